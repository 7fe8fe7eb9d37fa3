#pragma once

class QAction;
class QMenuBar;

namespace DXF {

// The actions of the window's menu bar, with their shortcuts; the window
// connects them.
struct MainMenu {
  QAction* Open = nullptr;
  QAction* Reload = nullptr;
  QAction* Export = nullptr;
  QAction* Print = nullptr;
  QAction* Properties = nullptr;  // the facts of the drawing shown
  QAction* Quit = nullptr;
  QAction* Copy = nullptr;          // the Properties of the pick, as text
  QAction* Find = nullptr;          // opens the find bar
  QAction* FindNext = nullptr;
  QAction* FindPrevious = nullptr;
  QAction* Fit = nullptr;
  QAction* ZoomIn = nullptr;
  QAction* ZoomOut = nullptr;
  QAction* Antialias = nullptr;  // checkable, off at start
  QAction* Measure = nullptr;    // checkable: the measure tool is latched
  QAction* CadColours = nullptr;      // checkable: the drawing's own colours instead of the sixteen
  QAction* DarkBackground = nullptr;  // checkable
  QAction* Lineweights = nullptr;     // checkable: each line in its lineweight instead of its pen width
  QAction* DrawingFonts = nullptr;    // checkable: each text in its style's font instead of the one face
  QAction* About = nullptr;
};

// Fills `bar` with the File, Edit, View and Help menus.
MainMenu BuildMainMenu(QMenuBar& bar);

}  // namespace DXF
