#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "dxf/drawing_model.h"
#include "dxf/loader.h"
#include "render/prepared_drawing.h"
#include "viewer/status_line.h"
#include "view/measuring.h"
#include "view/navigation.h"
#include "view/redraw_generations.h"
#include "view/snapping.h"
#include "view/text_search.h"
#include "viewer/background_load.h"
#include "viewer/background_redraw.h"
#include "viewer/export_dialog.h"
#include "viewer/print_dialog.h"
#include "viewer/main_menu.h"

class QAction;
class QComboBox;
class QFileSystemWatcher;
class QTimer;
class QGroupBox;
class QLineEdit;
class QShortcut;
class QMenuBar;
class QPrinter;
class QSplitter;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace DXF {

class BlockList;
class DrennicCanvas;
class LayoutTabs;
class FindBar;
class PropertiesPanel;
class FolderLister;
class ProblemsPanel;
struct FolderContents;

// The viewer's window: a menu bar, a file browser, the tool buttons and the
// layer tree in a panel on the right, the canvas on the left, a status line
// below. It owns the loaded drawing and turns the user's events into calls of
// the reader, the navigation and the measuring.
class frmDrennic : public QWidget, private SurfaceEvents {
  Q_OBJECT

 public:
  explicit frmDrennic(const QString& startFolder, QWidget* parent = nullptr);
  ~frmDrennic() override;

  // Opens a drawing as a click on its name does, the browser moved to its
  // folder. The file is read in the background, the drawing shown staying
  // until the new one is ready; a load under way is cancelled for this one.
  void OpenFile(const QString& path);
  // Stops the load under way, as Esc does: the drawing shown stays.
  void CancelLoad();
  // No load is under way, not even one cancelled, the canvas shows the
  // picture of its view as it stands, not the last picture moved, and the
  // folder shown is listed whole.
  bool Settled() const;
  // Shows the layer `layer` alone, or every layer when it is empty, from now
  // on: the layer tree's check boxes follow.
  void ReAfficheDXF(const QString& layer);
  // Fits the whole drawing into the canvas and draws it (the double click).
  void ZoomToExtents();
  // Shows the folder in the directory list and its drawings in the file
  // list. The folder is listed in the background and the lists filled a
  // share at a time; they follow what is added to the folder or taken away.
  void SetFolder(const QString& folder);
  // What Enter in the path line does: a folder is shown, a file opened, and
  // anything else told why it cannot be opened, as a load words it.
  void GoToPath(const QString& path);
  // Writes the drawing shown as the File menu's Export does once asked; false,
  // with the reason in `error`, when nothing is loaded or it cannot be written.
  [[nodiscard]] bool ExportTo(const ExportChoice& choice, QString& error);
  // Prints the drawing shown as the File menu's Print does once asked, in the
  // colours and with the layers shown; false, with the reason in `error`,
  // when nothing is loaded or it cannot be printed.
  [[nodiscard]] bool PrintTo(QPrinter& printer, const PrintChoice& choice, QString& error);
  // Latches the measure tool, or releases it and forgets a measurement under way.
  void SetMeasuring(bool on);
  // While measuring, from distances to areas and back.
  void SwitchMeasureMode();
  void SetAntialiasing(bool on);

  // The file shown, empty before the first load.
  const QString& CurrentPath() const { return path_; }

  // Where the window's messages go from now on: a message box, unless
  // replaced (tests do).
  void SetMessageSink(std::function<void(const QString& text)> sink) { showMessage_ = std::move(sink); }

  // The loaded drawing with its layer table, and what the renderer derived
  // from both; none until a file was read. Shared with the redraws under way.
  const std::shared_ptr<PreparedDrawing>& Prepared() const { return prepared_; }
  // Checkable, with keys: the CAD colour table (Ctrl+Shift+C) and a dark
  // background (Ctrl+Shift+B), for this session; switching redraws at once.
  QAction* CadColoursAction() const { return cadColoursAction_; }
  QAction* DarkBackgroundAction() const { return darkBackgroundAction_; }
  // Checkable (Ctrl+Shift+F), for this session: each text in its style's font.
  QAction* DrawingFontsAction() const { return drawingFontsAction_; }

  // The loaded drawing; an empty one until a file was read.
  const DxfDrawing& CurrentDrawing() const { return prepared_ ? prepared_->Model() : noDrawing_; }

  // The list of the drawing's blocks, and the block shown alone, if any.
  BlockList* Blocks() const { return blockList_; }
  // Shows block `index` of the drawing loaded (in DxfDrawing::Blocks) alone,
  // fitted, its base point marked; -1 shows the drawing again.
  void ShowBlock(int index);

  // The view over the canvas: its state, its tool, a pan or a band under way.
  Navigator& Navigation() { return navigation_; }
  const Navigator& Navigation() const { return navigation_; }

 private:
  std::function<void(const QString& text)> showMessage_;
  std::shared_ptr<PreparedDrawing> prepared_;
  QAction* cadColoursAction_ = nullptr;
  QAction* darkBackgroundAction_ = nullptr;
  QAction* drawingFontsAction_ = nullptr;
  // Made before the navigation, which works on it.
  DrennicCanvas* DrennicDXF;
  Navigator navigation_;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void BuildPanel();
  void ConnectControls();
  void ConnectMenu();
  void ChooseFile();
  void ChooseExport();
  void ChoosePrint();
  void ShowAbout();
  void ShowProblems();
  // The drawing point a measure click at the surface point (x, y) takes: the nearest snap point within reach.
  Point MeasurePoint(float x, float y, std::optional<SnapPoint>& snapped) const;
  int Twips(int twips) const;
  void FileClicked(QListWidgetItem* item);
  // Opens the file at the absolute `path`, in the file system's bytes, as OpenFile does.
  void OpenPath(const QByteArray& path);
  // The panel's start width: room for the names of most drawings, about 32 characters, with their sizes.
  int PanelWidth() const;
  void ShowFolderChain();
  void FolderListed(const QString& folder, const std::shared_ptr<const FolderContents>& contents);
  // Fills the lists from a share more of the listing; goes on at the next turn of the event loop.
  void FillListsFurther();
  // A listing of the folder shown, once more: only what changed changes in the lists.
  void TakeChanges(const FolderContents& contents);
  // The drawing shown, selected in the file list when it is listed.
  void SelectShownFile();
  void FolderActivated(QListWidgetItem* item);
  void DriveChanged(int index);
  void NodeClicked(QTreeWidgetItem* item);
  // A layer's check box, toggled: that layer is shown or hidden, the others stay.
  void NodeChecked(QTreeWidgetItem* item);
  // The check boxes as the navigation's layer choice stands.
  void ShowLayerChoice();
  // The layers whose names hold the filter's text, in any case, listed; the others' rows hidden.
  void FilterLayerTree();
  // Each layer listed (the filter's rows) shown as `choose` has it, from how it is shown; the others stay.
  void ChooseListedLayers(LayerShown (*choose)(LayerShown));
  void ToolClicked(MouseTool tool);
  void ShowTool();
  void RebuildLayerTree();
  void FillLayerTree();
  void PaintLayerSwatches();
  void ReportLoad(const std::vector<std::string>& blockErrors, const LoadSummary& summary);
  void LoadFinished(const std::shared_ptr<LoadedDrawing>& loaded);
  void ListBlocksOfLoaded();
  // The drawing shown, prepared anew in other fonts, replaces it at the same view, with the same layers.
  void TakeReprepared(const std::shared_ptr<LoadedDrawing>& loaded);
  void ShowDrawingFonts(bool on);
  // The "Drawing's fonts" check mark as the drawing shown is drawn.
  void ShowFontsOfDrawing();
  void SnapsGathered(const std::shared_ptr<const PreparedDrawing>& drawing, const std::shared_ptr<const SnapGrid>& snaps);
  void ShowLoadProgress();
  void EndLoadProgress();
  // The view as it stands, asked of the background redraw.
  void RequestRedraw();
  void PictureDrawn(const RedrawnImage& picture);
  void ReportNotDrawn();
  // A place the find bar found: zoomed to, highlighted, its layers ticked on when they hide it.
  void ShowFound(const TextPlace& place);
  // A click with no tool latched at the surface point (x, y): the entity drawn within 5 pixels, shown
  // in the Properties and highlighted; a click on nothing clears both.
  void PickAt(float x, float y);
  void ClearPick();
  void AddColourActions();
  void ShowInColors(const ColorChoice& colors);

  void MouseDown(int button, int shift, float x, float y) override;
  // A click measuring an area: a closed entity clicked first gives its own; otherwise a corner more.
  void AreaClick(float x, float y);
  void MouseMove(int button, int shift, float x, float y) override;
  void MouseUp(int button, int shift, float x, float y) override;
  void DblClick() override;

  QMenuBar* menuBar_ = nullptr;
  MainMenu menu_;
  QSplitter* splitter_ = nullptr;
  LayoutTabs* layoutTabs_ = nullptr;  // above the canvas
  StatusLine* status_ = nullptr;
  ProblemsPanel* problemsPanel_ = nullptr;
  FindBar* findBar_ = nullptr;
  PropertiesPanel* properties_ = nullptr;
  QWidget* picControls = nullptr;
  QComboBox* Disque = nullptr;
  QLineEdit* pathLine_ = nullptr;
  QListWidget* Repertoire = nullptr;
  QListWidget* Fichier = nullptr;
  QGroupBox* frameAffichage = nullptr;
  QToolButton* optMousePan = nullptr;       // optMouse(0)
  QToolButton* optMouseMagnify = nullptr;   // optMouse(1)
  QToolButton* optMouseCenter = nullptr;    // optMouse(4), beyond the frame's edge
  QToolButton* cmdZoomIn = nullptr;
  QToolButton* cmdZoomOut = nullptr;
  QGroupBox* frmLayer = nullptr;
  QTreeWidget* TreeViewLayer = nullptr;
  QLineEdit* layerFilter_ = nullptr;
  BlockList* blockList_ = nullptr;
  // The drawing loaded, which prepared_ is unless a block is shown alone.
  std::shared_ptr<PreparedDrawing> loaded_;
  QString folder_;
  QString path_;          // the drawing shown, as shown
  QByteArray filePath_;   // and as the file system spells it
  FolderLister* lister_ = nullptr;
  QFileSystemWatcher* watcher_ = nullptr;
  std::shared_ptr<const FolderContents> listing_;  // of the folder shown, while the lists are filled from it
  size_t foldersListed_ = 0, drawingsListed_ = 0;  // how much of it is in the lists
  QTimer* fillTimer_ = nullptr;
  int chainRows_ = 0;      // the folder and its parents, at the top of the folder list
  bool listedWhole_ = false;  // the lists show the folder's last listing, whole
  BackgroundLoad* load_ = nullptr;
  BackgroundRedraw* redraw_ = nullptr;
  QString loading_;       // the name of the file a load under way reads, or prepares anew
  QByteArray loadingPath_;  // and its path
  LoadSource loadingSource_ = LoadSource::File;
  QElapsedTimer loadClock_;
  QTimer* progressTimer_ = nullptr;
  // Which pictures of the redraws asked are shown.
  RedrawGenerations generations_;
  // The status line's report of the drawing loaded last, until its first picture tells the time it took.
  std::optional<LoadSummary> firstPicture_;
  std::shared_ptr<const SnapGrid> snapGrid_;  // of the drawing shown, once gathered
  MeasureTool measure_;
  std::optional<Measurement> lastMeasured_;
  bool measuring_ = false;
  // While measuring, whether clicks take an area (A switches) rather than a distance.
  bool measuringArea_ = false;
  AreaMeasurement area_;  // the polygon clicked so far
  QShortcut* areaKey_ = nullptr;
  // The node whose check box the last click toggled, which is then no click on its name.
  QTreeWidgetItem* checkToggled_ = nullptr;
  const DxfDrawing noDrawing_;
};

}  // namespace DXF
