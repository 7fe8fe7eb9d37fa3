#include "viewer/main_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace DXF {

namespace {

QAction* AddAction(QMenu& menu, const QString& text, const QList<QKeySequence>& keys) {
  QAction* action = menu.addAction(text);
  action->setShortcuts(keys);
  return action;
}

}  // namespace

MainMenu BuildMainMenu(QMenuBar& bar) {
  MainMenu menu;
  QMenu& file = *bar.addMenu("&File");
  menu.Open = AddAction(file, "&Open\u2026", {QKeySequence::Open});
  menu.Reload = AddAction(file, "&Reload", {Qt::Key_F5});
  menu.Export = AddAction(file, "&Export\u2026", {});
  menu.Print = AddAction(file, "&Print\u2026", {QKeySequence::Print});
  menu.Properties = AddAction(file, "Propert&ies\u2026", {});
  file.addSeparator();
  menu.Quit = AddAction(file, "&Quit", {QKeySequence(Qt::CTRL | Qt::Key_Q)});

  QMenu& edit = *bar.addMenu("&Edit");
  menu.Copy = AddAction(edit, "&Copy Properties", {QKeySequence::Copy});
  menu.Find = AddAction(edit, "&Find\u2026", {QKeySequence::Find});
  menu.FindNext = AddAction(edit, "Find &Next", {Qt::Key_F3});
  menu.FindPrevious = AddAction(edit, "Find &Previous", {QKeySequence(Qt::SHIFT | Qt::Key_F3)});

  QMenu& view = *bar.addMenu("&View");
  menu.Fit = AddAction(view, "&Fit", {Qt::Key_Home});
  // "=" is "+" without Shift on most keyboards.
  menu.ZoomIn = AddAction(view, "Zoom &In", {Qt::Key_Plus, Qt::Key_Equal});
  menu.ZoomOut = AddAction(view, "Zoom &Out", {Qt::Key_Minus});
  view.addSeparator();
  menu.Antialias = AddAction(view, "&Antialiasing", {});
  menu.Antialias->setCheckable(true);
  menu.Measure = AddAction(view, "&Measure", {Qt::Key_M});
  menu.Measure->setCheckable(true);
  view.addSeparator();
  menu.CadColours = AddAction(view, "&CAD colours and linetypes", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)});
  menu.CadColours->setCheckable(true);
  menu.CadColours->setObjectName("actCadColours");
  menu.DarkBackground = AddAction(view, "&Dark background", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B)});
  menu.DarkBackground->setCheckable(true);
  menu.DarkBackground->setObjectName("actDarkBackground");
  menu.Lineweights = AddAction(view, "&Lineweights", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W)});
  menu.Lineweights->setCheckable(true);
  menu.Lineweights->setObjectName("actLineweights");
  menu.DrawingFonts = AddAction(view, "Drawing's &fonts", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)});
  menu.DrawingFonts->setCheckable(true);
  menu.DrawingFonts->setObjectName("actDrawingFonts");

  QMenu& help = *bar.addMenu("&Help");
  menu.About = AddAction(help, "&About", {});
  return menu;
}

}  // namespace DXF
