#include "viewer/frm_drennic.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QResizeEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "dxf/block_list.h"
#include "dxf/entity_parser.h"
#include "raster/qt_painting.h"
#include "render/block_alone.h"
#include "view/entity_pick.h"
#include "view/entity_properties.h"
#include "view/fit_view.h"
#include "viewer/block_list.h"
#include "viewer/canvas.h"
#include "viewer/file_browser.h"
#include "viewer/layout_tabs.h"
#include "viewer/file_properties.h"
#include "viewer/find_bar.h"
#include "viewer/list_items.h"
#include "viewer/problems_panel.h"
#include "viewer/properties_panel.h"
#include "viewer/tool_icons.h"

namespace DXF {

namespace {

// A small square of a layer's colour, outlined so that white shows on white.
QIcon Swatch(Rgb color) {
  QPixmap swatch(12, 12);
  swatch.fill(QColor(color.R, color.G, color.B));
  QPainter painter(&swatch);
  painter.setPen(QColor(128, 128, 128));
  painter.drawRect(0, 0, 11, 11);
  return QIcon(swatch);
}

constexpr auto kCaption = "DXF Pellorin";
constexpr int kKeyRole = Qt::UserRole + 1;
// The items a turn of the event loop adds to the panel's lists, so that a
// folder of a hundred thousand files never holds up the window.
constexpr size_t kItemsPerTurn = 400;
constexpr int kLayerIndexRole = Qt::UserRole + 2;  // the layer's index in the prepared drawing
// A tree of more layers than this could not be used, and would take long to fill.
constexpr size_t kLayersListed = 20000;
// How near a measure click must come to a snap point, in logical pixels.
constexpr double kSnapReach = 8;

// "HATCH ×12, MTEXT ×3 not drawn", empty when every entity is drawn.
QString NotDrawnLine(const DxfDrawing& drawing) {
  const std::string kinds = DescribeSkippedKinds(drawing.SkippedKinds);
  return kinds.empty() ? QString() : QString::fromStdString(kinds) + " not drawn";
}

QToolButton* ToolButton(QWidget* parent, const QString& name, const QIcon& icon, const QString& tip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(icon);
  button->setIconSize({16, 16});
  button->setToolTip(tip);
  button->setAutoRaise(false);
  // A latched tool looks pressed in: darker, with a dark border.
  button->setStyleSheet("QToolButton { background-color: rgb(192, 192, 192); border: 1px solid rgb(128, 128, 128); }"
                        "QToolButton:hover { background-color: rgb(208, 208, 208); }"
                        "QToolButton:checked { background-color: rgb(120, 150, 200); border: 2px solid rgb(20, 40, 90); }");
  return button;
}

// The keys of the View menu, which a list's typing to find a name leaves to the menu.
bool IsViewKey(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Equal:
    case Qt::Key_M:
      return true;
    default:
      return false;
  }
}

QListWidgetItem* DrawingItem(const DrawingFile& file) {
  auto* item = new QListWidgetItem(file.Name);
  item->setData(kPathRole, file.Path);
  item->setData(kAsideRole, FileSizeText(file.Size));
  return item;
}

QListWidgetItem* SubFolderItem(const FolderEntry& entry, const QIcon& icon) {
  auto* item = new QListWidgetItem(icon, entry.Label);
  item->setData(kPathRole, entry.Path);
  item->setData(kIndentRole, entry.Indent);
  item->setToolTip(entry.Path);
  return item;
}

// The first local DXF file among dropped URLs; empty when there is none.
QString DroppedDrawing(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile() && url.toLocalFile().endsWith(".dxf", Qt::CaseInsensitive)) return url.toLocalFile();
  return {};
}

}  // namespace

frmDrennic::frmDrennic(const QString& startFolder, QWidget* parent)
    : QWidget(parent), DrennicDXF(new DrennicCanvas(this)), navigation_(*DrennicDXF) {
  showMessage_ = [this](const QString& text) { QMessageBox::warning(this, "DXF Pellorin", text); };
  setObjectName("frmDrennic");
  setWindowTitle(kCaption);
  setWindowIcon(ViewerIcon());
  setAcceptDrops(true);
  load_ = new BackgroundLoad(this);
  redraw_ = new BackgroundRedraw(this);
  progressTimer_ = new QTimer(this);
  progressTimer_->setInterval(50);
  lister_ = new FolderLister(this);
  watcher_ = new QFileSystemWatcher(this);
  fillTimer_ = new QTimer(this);
  fillTimer_->setSingleShot(true);
  fillTimer_->setInterval(0);
  navigation_.DrawElsewhere = [this] { RequestRedraw(); };
  BuildControls();
  ConnectControls();
  ConnectMenu();
  AddColourActions();
  resize(Twips(8805) + PanelWidth(), Twips(9165) + menuBar_->sizeHint().height() + status_->sizeHint().height());
  SetFolder(startFolder);
}

frmDrennic::~frmDrennic() { DrennicDXF->SetEventHandler(nullptr); }

int frmDrennic::Twips(int twips) const { return int(std::lround(twips * logicalDpiX() / 1440.0)); }

// The menu bar on top; below it the canvas and the panel, split so that the
// panel can be widened; the status line at the bottom. The layout in twips
// layout is the start size, and the lists and the tree grow with the window.
void frmDrennic::BuildControls() {
  menuBar_ = new QMenuBar(this);
  menu_ = BuildMainMenu(*menuBar_);
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setChildrenCollapsible(false);
  DrennicDXF->setObjectName("DrennicDXF");
  DrennicDXF->setMinimumSize(Twips(1500), Twips(1500));
  // The keys of the View menu reach it wherever the focus was before.
  DrennicDXF->setFocusPolicy(Qt::StrongFocus);
  DrennicDXF->SetEventHandler(this);
  layoutTabs_ = new LayoutTabs(this);
  splitter_->addWidget(WithTabsAbove(DrennicDXF, layoutTabs_));
  BuildPanel();
  splitter_->addWidget(picControls);
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 0);
  splitter_->setSizes({Twips(8805) - splitter_->handleWidth(), PanelWidth()});
  status_ = new StatusLine(this);
  problemsPanel_ = new ProblemsPanel(this);
  findBar_ = new FindBar(DrennicDXF);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(menuBar_);
  layout->addWidget(splitter_, 1);
  layout->addWidget(status_);
}

void frmDrennic::BuildPanel() {
  picControls = new QWidget(this);
  picControls->setObjectName("picControls");
  picControls->setMinimumWidth(Twips(2760));

  Disque = new QComboBox(picControls);
  Disque->setObjectName("Disque");
  Disque->setMinimumHeight(Twips(315));
  for (const Drive& drive : ListDrives()) Disque->addItem(drive.Label, drive.Path);

  pathLine_ = new QLineEdit(picControls);
  pathLine_->setObjectName("pathLine");
  pathLine_->setPlaceholderText("Folder or drawing ⏎");
  pathLine_->setClearButtonEnabled(true);

  auto* delegate = new ListItemDelegate(picControls);
  Repertoire = new QListWidget(picControls);
  Repertoire->setObjectName("Repertoire");
  Repertoire->setItemDelegate(delegate);
  Repertoire->setMinimumHeight(Twips(900));

  Fichier = new QListWidget(picControls);
  Fichier->setObjectName("Fichier");
  Fichier->setItemDelegate(delegate);
  Fichier->setMinimumHeight(Twips(900));
  Fichier->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Fichier->setTextElideMode(Qt::ElideMiddle);
  // Every row is one line of one font: the list need not measure each row
  // anew whenever rows are added, which made a folder of 100,000 files take
  // a minute to fill.
  Fichier->setUniformItemSizes(true);

  frameAffichage = new QGroupBox("Affichage", picControls);
  frameAffichage->setObjectName("frameAffichage");
  frameAffichage->setFixedSize(Twips(2535), Twips(975));
  optMousePan = ToolButton(frameAffichage, "optMouse(0)", HandIcon(), "Pan");
  optMousePan->setGeometry(Twips(50), Twips(240), Twips(615), Twips(615));
  optMousePan->setCheckable(true);
  optMouseMagnify = ToolButton(frameAffichage, "optMouse(1)", MagnifierIcon(), "Magnify");
  optMouseMagnify->setGeometry(Twips(650), Twips(240), Twips(615), Twips(615));
  optMouseMagnify->setCheckable(true);
  cmdZoomIn = ToolButton(frameAffichage, "cmdZoomIn", PlusIcon(), "Zoom in");
  cmdZoomIn->setGeometry(Twips(1250), Twips(240), Twips(615), Twips(615));
  cmdZoomOut = ToolButton(frameAffichage, "cmdZoomOut", MinusIcon(), "Zoom out");
  cmdZoomOut->setGeometry(Twips(1850), Twips(240), Twips(615), Twips(615));
  optMouseCenter = new QToolButton(frameAffichage);
  optMouseCenter->setObjectName("optMouse(4)");
  optMouseCenter->setText("Center");
  optMouseCenter->setCheckable(true);
  optMouseCenter->setGeometry(Twips(3600), Twips(240), Twips(855), Twips(255));

  frmLayer = new QGroupBox("Layer", picControls);
  frmLayer->setObjectName("frmLayer");
  TreeViewLayer = new QTreeWidget(frmLayer);
  TreeViewLayer->setObjectName("TreeViewLayer");
  TreeViewLayer->setHeaderHidden(true);
  // A long layer name scrolls the tree sideways rather than being cut.
  TreeViewLayer->header()->setStretchLastSection(false);
  TreeViewLayer->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  TreeViewLayer->setTextElideMode(Qt::ElideNone);
  TreeViewLayer->setContextMenuPolicy(Qt::ActionsContextMenu);
  const std::pair<const char*, LayerShown (*)(LayerShown)> listedChoices[] = {
      {"Show all", [](LayerShown) { return LayerShown::Shown; }},
      {"Hide all", [](LayerShown) { return LayerShown::Hidden; }},
      {"Invert", [](LayerShown was) { return was == LayerShown::Shown ? LayerShown::Hidden : LayerShown::Shown; }},
  };
  for (const auto& [text, choose] : listedChoices) {
    auto* action = new QAction(text, TreeViewLayer);
    connect(action, &QAction::triggered, this, [this, choose = choose] { ChooseListedLayers(choose); });
    TreeViewLayer->addAction(action);
  }
  layerFilter_ = new QLineEdit(frmLayer);
  layerFilter_->setObjectName("layerFilter");
  layerFilter_->setPlaceholderText("Filter layers");
  layerFilter_->setClearButtonEnabled(true);
  for (QWidget* list : std::initializer_list<QWidget*>{Repertoire, Fichier, TreeViewLayer}) list->installEventFilter(this);
  auto* layerLayout = new QVBoxLayout(frmLayer);
  layerLayout->setContentsMargins(Twips(120), Twips(120), Twips(120), Twips(120));
  layerLayout->addWidget(layerFilter_);
  layerLayout->addWidget(TreeViewLayer);

  // The first heights, in twips, are the lists' and the tree's shares of the height.
  auto* layout = new QVBoxLayout(picControls);
  layout->setContentsMargins(Twips(120), Twips(120), Twips(105), Twips(120));
  layout->setSpacing(Twips(45));
  layout->addWidget(Disque);
  layout->addWidget(pathLine_);
  layout->addWidget(Repertoire, 1665);
  layout->addWidget(Fichier, 1650);
  layout->addWidget(frameAffichage);
  layout->addWidget(frmLayer, 4215);
  // Below the layers, in sight while a library is looked through block by block.
  blockList_ = new BlockList(picControls);
  layout->addWidget(blockList_, 3000);
  properties_ = new PropertiesPanel(picControls);
  layout->addWidget(properties_, 4215);
}

void frmDrennic::ConnectControls() {
  connect(Disque, &QComboBox::activated, this, &frmDrennic::DriveChanged);
  connect(pathLine_, &QLineEdit::returnPressed, this, [this] { GoToPath(pathLine_->text()); });
  connect(Repertoire, &QListWidget::itemActivated, this, &frmDrennic::FolderActivated);
  connect(Fichier, &QListWidget::itemClicked, this, &frmDrennic::FileClicked);
  connect(Fichier, &QListWidget::itemActivated, this, &frmDrennic::FileClicked);
  connect(TreeViewLayer, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { NodeClicked(item); });
  connect(TreeViewLayer, &QTreeWidget::itemPressed, this, [this] { checkToggled_ = nullptr; });
  connect(TreeViewLayer, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { NodeChecked(item); });
  connect(layerFilter_, &QLineEdit::textChanged, this, &frmDrennic::FilterLayerTree);
  connect(optMousePan, &QToolButton::clicked, this, [this] { ToolClicked(MouseTool::Pan); });
  connect(optMouseMagnify, &QToolButton::clicked, this, [this] { ToolClicked(MouseTool::Magnify); });
  connect(cmdZoomIn, &QToolButton::clicked, this, [this] { navigation_.ZoomIn(); });
  connect(cmdZoomOut, &QToolButton::clicked, this, [this] { navigation_.ZoomOut(); });
  connect(DrennicDXF, &DrennicCanvas::Resized, this,
          [this](double oldWidth, double oldHeight) { navigation_.Resized(oldWidth, oldHeight); });
  connect(DrennicDXF, &DrennicCanvas::WheelTurned, this,
          [this](double steps, QPointF at) { navigation_.WheelZoom(steps, at.x(), at.y()); });
  connect(status_, &StatusLine::ProblemsClicked, this, &frmDrennic::ShowProblems);
  connect(load_, &BackgroundLoad::Finished, this, &frmDrennic::LoadFinished);
  connect(load_, &BackgroundLoad::SnapsGathered, this, &frmDrennic::SnapsGathered);
  connect(redraw_, &BackgroundRedraw::Drawn, this, &frmDrennic::PictureDrawn);
  connect(progressTimer_, &QTimer::timeout, this, &frmDrennic::ShowLoadProgress);
  connect(lister_, &FolderLister::Listed, this, &frmDrennic::FolderListed);
  connect(fillTimer_, &QTimer::timeout, this, &frmDrennic::FillListsFurther);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& changed) {
    if (changed == folder_) lister_->List(folder_);
  });
  auto* escape = new QShortcut(Qt::Key_Escape, this);
  connect(escape, &QShortcut::activated, this, [this] {
    if (load_->Loading()) CancelLoad();
    else if (findBar_->isVisible()) findBar_->Close();
    else if (!measuring_ && blockList_->Chosen() >= 0) ShowBlock(-1);
    else {
      SetMeasuring(false);
      ClearPick();
    }
  });
  connect(blockList_, &BlockList::BlockChosen, this, &frmDrennic::ShowBlock);
  // Only while measuring: otherwise an A is the lists' to find a name by.
  areaKey_ = new QShortcut(Qt::Key_A, this);
  areaKey_->setEnabled(false);
  connect(areaKey_, &QShortcut::activated, this, &frmDrennic::SwitchMeasureMode);
}

void frmDrennic::ConnectMenu() {
  connect(menu_.Open, &QAction::triggered, this, &frmDrennic::ChooseFile);
  connect(menu_.Reload, &QAction::triggered, this, [this] {
    if (!filePath_.isEmpty()) OpenPath(filePath_);
  });
  connect(menu_.Export, &QAction::triggered, this, &frmDrennic::ChooseExport);
  connect(menu_.Print, &QAction::triggered, this, &frmDrennic::ChoosePrint);
  connect(menu_.Quit, &QAction::triggered, this, &QWidget::close);
  connect(menu_.Copy, &QAction::triggered, properties_, &PropertiesPanel::Copy);
  connect(menu_.Properties, &QAction::triggered, this, [this] {
    if (prepared_) ShowDrawingFacts(this, path_, *prepared_);
  });
  connect(menu_.Find, &QAction::triggered, findBar_, &FindBar::Open);
  connect(menu_.FindNext, &QAction::triggered, findBar_, [this] { findBar_->isVisible() ? findBar_->Next() : findBar_->Open(); });
  connect(menu_.FindPrevious, &QAction::triggered, findBar_,
          [this] { findBar_->isVisible() ? findBar_->Previous() : findBar_->Open(); });
  connect(findBar_, &FindBar::ShowPlace, this, &frmDrennic::ShowFound);
  connect(findBar_, &FindBar::ShowNothing, this, [this] { DrennicDXF->SetHighlight(std::nullopt); });
  connect(menu_.Fit, &QAction::triggered, this, &frmDrennic::ZoomToExtents);
  connect(layoutTabs_, &LayoutTabs::SheetChosen, this, [this](std::optional<size_t> layout) {
    navigation_.ShowSheet(layout);
    DrennicDXF->setFocus();
  });
  connect(menu_.ZoomIn, &QAction::triggered, this, [this] { navigation_.ZoomIn(); });
  connect(menu_.ZoomOut, &QAction::triggered, this, [this] { navigation_.ZoomOut(); });
  connect(menu_.Antialias, &QAction::toggled, this, &frmDrennic::SetAntialiasing);
  connect(menu_.Measure, &QAction::toggled, this, &frmDrennic::SetMeasuring);
  connect(menu_.About, &QAction::triggered, this, &frmDrennic::ShowAbout);
}

// Typing in the folder and file lists and the layer tree finds a name: the
// printable keys go to the list there, but for those of the View menu (+, -,
// =, M), which zoom and measure wherever the focus is but in a text field.
bool frmDrennic::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!key->text().isEmpty() && key->text().at(0).isPrint() && !IsViewKey(*key) &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      event->accept();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The colour options of the View menu, for this session only.
void frmDrennic::AddColourActions() {
  cadColoursAction_ = menu_.CadColours;
  darkBackgroundAction_ = menu_.DarkBackground;
  connect(cadColoursAction_, &QAction::toggled, this, [this](bool on) {
    ColorChoice colors = navigation_.State().Colors;
    colors.Scheme = on ? ColorScheme::Cad : ColorScheme::Design;
    ShowInColors(colors);
  });
  connect(darkBackgroundAction_, &QAction::toggled, this, [this](bool on) {
    ColorChoice colors = navigation_.State().Colors;
    colors.Back = on ? Background::Black : Background::White;
    ShowInColors(colors);
  });
  connect(menu_.Lineweights, &QAction::toggled, this, [this](bool on) {
    ColorChoice colors = navigation_.State().Colors;
    colors.Lineweights = on;
    ShowInColors(colors);
  });
  drawingFontsAction_ = menu_.DrawingFonts;
  connect(drawingFontsAction_, &QAction::toggled, this, &frmDrennic::ShowDrawingFonts);
}

// The fonts change the texts' boxes, worked out as a drawing is prepared, and
// so the extents and what a view leaves out. The drawing shown is never
// changed while the redraws read it: it is prepared anew in the background,
// and stays shown until the new one's first picture. A file being read is
// read again in the fonts chosen.
void frmDrennic::ShowDrawingFonts(bool on) {
  ShowBlock(-1);  // the drawing loaded is prepared anew, not a block alone
  navigation_.SetDrawingFonts(on);
  TextSettings text = SurfaceTextSettings(on);
  if (load_->Loading() && loadingSource_ == LoadSource::File) return load_->Start(loadingPath_, std::move(text));
  if (!prepared_ || prepared_->Text().DrawingFonts == on) {
    // A preparation in the fonts chosen before is no longer wanted.
    if (load_->Loading()) {
      load_->Cancel();
      status_->clearMessage();
    }
    return;
  }
  loadingSource_ = LoadSource::DrawingShown;
  loading_ = QFileInfo(path_).fileName();
  loadingPath_ = filePath_;
  load_->Reprepare(prepared_, filePath_, std::move(text));
  status_->showMessage("Preparing " + loading_ + (on ? " in its own fonts" : " in the one face") + "  \u00B7  Esc cancels");
}

void frmDrennic::ShowFontsOfDrawing() {
  const bool on = prepared_ ? prepared_->Text().DrawingFonts : navigation_.State().DrawingFonts;
  navigation_.SetDrawingFonts(on);
  const QSignalBlocker quiet(drawingFontsAction_);
  drawingFontsAction_->setChecked(on);
}

void frmDrennic::ShowInColors(const ColorChoice& colors) {
  DrennicDXF->SetBackColor(ToQColor(BackgroundColor(colors.Back)));
  navigation_.SetColors(colors);
  PaintLayerSwatches();
}

void frmDrennic::SetFolder(const QString& folder) {
  folder_ = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  pathLine_->setText(QDir::toNativeSeparators(folder_));
  ShowFolderChain();
  Fichier->clear();
  listing_.reset();
  listedWhole_ = false;
  fillTimer_->stop();
  if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
  watcher_->addPath(folder_);
  lister_->List(folder_);
  // The drive list shows the drive the folder lies on.
  int best = -1, bestLength = -1;
  for (int i = 0; i < Disque->count(); ++i) {
    const QString root = Disque->itemData(i).toString();
    if ((folder_ == root || folder_.startsWith(root.endsWith('/') ? root : root + '/')) && root.size() > bestLength)
      best = i, bestLength = int(root.size());
  }
  if (best >= 0) Disque->setCurrentIndex(best);
}

void frmDrennic::ShowFolderChain() {
  Repertoire->clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const std::vector<FolderEntry> chain = FolderChain(folder_);
  for (const FolderEntry& entry : chain) {
    QListWidgetItem* item = SubFolderItem(entry, open);
    if (entry.Current) {
      QFont bold = item->font();
      bold.setBold(true);
      item->setFont(bold);
    }
    Repertoire->addItem(item);
    if (entry.Current) Repertoire->setCurrentItem(item);
  }
  chainRows_ = int(chain.size());
}

void frmDrennic::FolderListed(const QString& folder, const std::shared_ptr<const FolderContents>& contents) {
  if (folder != folder_) return;
  if (listedWhole_) return TakeChanges(*contents);
  // A listing that comes while the lists are filled from an earlier one starts them again.
  Fichier->clear();
  while (Repertoire->count() > chainRows_) delete Repertoire->takeItem(chainRows_);
  listing_ = contents;
  foldersListed_ = drawingsListed_ = 0;
  FillListsFurther();
}

void frmDrennic::FillListsFurther() {
  if (!listing_) return;
  const QIcon closed = style()->standardIcon(QStyle::SP_DirIcon);
  size_t room = kItemsPerTurn;
  for (; room > 0 && foldersListed_ < listing_->SubFolders.size(); --room)
    Repertoire->addItem(SubFolderItem(listing_->SubFolders[foldersListed_++], closed));
  const size_t firstAdded = drawingsListed_;
  for (; room > 0 && drawingsListed_ < listing_->Drawings.size(); --room)
    Fichier->addItem(DrawingItem(listing_->Drawings[drawingsListed_++]));
  for (size_t i = firstAdded; i < drawingsListed_; ++i)
    if (listing_->Drawings[i].Path == filePath_) Fichier->setCurrentRow(int(i));
  if (foldersListed_ < listing_->SubFolders.size() || drawingsListed_ < listing_->Drawings.size())
    return fillTimer_->start();
  if (!listing_->Readable) {
    auto* notice = new QListWidgetItem("(this folder cannot be read)");
    notice->setFlags(Qt::NoItemFlags);
    Fichier->addItem(notice);
  }
  listing_.reset();
  listedWhole_ = true;
}

namespace {

// What the file list shows of a drawing, beside the listing: its name and path.
struct ListedName {
  QString Name;
  QByteArray Path;
};

// Walks a list and a new listing in the same order, telling each drawing
// that stays, each that went and each that came, at the row it has in the
// list once the changes before it are made.
template <typename Kept, typename Gone, typename Came>
void WalkChanges(const std::vector<ListedName>& listed, const std::vector<DrawingFile>& drawings, Kept&& kept,
                 Gone&& gone, Came&& came) {
  int row = 0;
  size_t old = 0, now = 0;
  while (old < listed.size() || now < drawings.size()) {
    if (old < listed.size() && now < drawings.size() && listed[old].Path == drawings[now].Path) {
      kept(row++, drawings[now++]);
      ++old;
    } else if (old < listed.size() &&
               (now == drawings.size() ||
                ListedBefore(listed[old].Name, listed[old].Path, drawings[now].Name, drawings[now].Path))) {
      gone(row);
      ++old;
    } else {
      came(row++, drawings[now++]);
    }
  }
}

}  // namespace

// Only what changed changes, so that the selection and the scrolling stay.
// Many changes, or a folder that can no longer be read or can again, fill
// the lists anew, a share at a time.
void frmDrennic::TakeChanges(const FolderContents& contents) {
  std::vector<ListedName> listed;
  bool wasReadable = true;
  for (int row = 0; row < Fichier->count(); ++row) {
    const QListWidgetItem* item = Fichier->item(row);
    if (!(item->flags() & Qt::ItemIsEnabled)) wasReadable = false;  // the notice
    else listed.push_back({item->text(), item->data(kPathRole).toByteArray()});
  }
  size_t changes = 0;
  WalkChanges(listed, contents.Drawings, [](int, const DrawingFile&) {}, [&](int) { ++changes; },
              [&](int, const DrawingFile&) { ++changes; });
  QStringList subFolders, listedSubFolders;
  for (const FolderEntry& entry : contents.SubFolders) subFolders << entry.Path;
  for (int row = chainRows_; row < Repertoire->count(); ++row)
    listedSubFolders << Repertoire->item(row)->data(kPathRole).toString();
  const bool foldersChanged = subFolders != listedSubFolders;
  if (changes > kItemsPerTurn || !wasReadable || !contents.Readable ||
      (foldersChanged && size_t(subFolders.size()) > kItemsPerTurn)) {
    listedWhole_ = false;
    return FolderListed(folder_, std::make_shared<const FolderContents>(contents));
  }
  if (foldersChanged) {
    while (Repertoire->count() > chainRows_) delete Repertoire->takeItem(chainRows_);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirIcon);
    for (const FolderEntry& entry : contents.SubFolders) Repertoire->addItem(SubFolderItem(entry, closed));
  }
  WalkChanges(
      listed, contents.Drawings,
      [this](int row, const DrawingFile& file) { Fichier->item(row)->setData(kAsideRole, FileSizeText(file.Size)); },
      [this](int row) { delete Fichier->takeItem(row); },
      [this](int row, const DrawingFile& file) { Fichier->insertItem(row, DrawingItem(file)); });
  SelectShownFile();
}

void frmDrennic::SelectShownFile() {
  for (int row = 0; row < Fichier->count(); ++row)
    if (Fichier->item(row)->data(kPathRole).toByteArray() == filePath_) return Fichier->setCurrentRow(row);
}

int frmDrennic::PanelWidth() const {
  constexpr int kNameChars = 32;
  const QFontMetrics metrics = Fichier->fontMetrics();
  const int margins = picControls->layout()->contentsMargins().left() + picControls->layout()->contentsMargins().right();
  const int frame = 2 * Fichier->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Fichier);
  // The style's margins around an item's text, and a little air.
  const int textMargins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Fichier) + 1) + 8;
  // A lower-case letter of middling width stands for a name's characters.
  const int names = metrics.horizontalAdvance(QString(kNameChars, QChar('n'))) + textMargins;
  int aside = 0;
  for (const int64_t size : {999, 999000, 999900000})
    aside = std::max(aside, ListItemDelegate::AsideWidth(metrics, FileSizeText(size)));
  return std::max(margins + frame + names + aside, picControls->minimumWidth());
}

void frmDrennic::GoToPath(const QString& typed) {
  QString path = typed.trimmed();
  if (path.startsWith("~")) path = QDir::homePath() + path.mid(1);
  const QFileInfo target(QDir(folder_).absoluteFilePath(QDir::fromNativeSeparators(path)));
  if (target.isDir()) return SetFolder(target.absoluteFilePath());
  const std::string reason = WhyFileCannotBeRead(QFile::encodeName(target.absoluteFilePath()).toStdString());
  if (reason.empty()) OpenFile(target.absoluteFilePath());
  else showMessage_(QString::fromStdString(reason));
}

void frmDrennic::DriveChanged(int index) { SetFolder(Disque->itemData(index).toString()); }

void frmDrennic::FolderActivated(QListWidgetItem* item) {
  if (item && item->data(kPathRole).isValid()) SetFolder(item->data(kPathRole).toString());
}

void frmDrennic::FileClicked(QListWidgetItem* item) {
  if (!item || !(item->flags() & Qt::ItemIsEnabled) || !item->data(kPathRole).isValid()) return;
  OpenPath(item->data(kPathRole).toByteArray());
}

void frmDrennic::OpenFile(const QString& path) {
  OpenPath(QFile::encodeName(QFileInfo(path).absoluteFilePath()));
}

void frmDrennic::OpenPath(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  const QString folder = QFile::decodeName(slash <= 0 ? QByteArray("/") : path.left(slash));
  if (QDir::cleanPath(folder) != folder_) SetFolder(folder);
  loading_ = QFile::decodeName(path.mid(slash + 1));
  loadingPath_ = path;
  loadingSource_ = LoadSource::File;
  load_->Start(path, SurfaceTextSettings(navigation_.State().DrawingFonts));
  loadClock_.start();
  progressTimer_->start();
}

void frmDrennic::CancelLoad() {
  if (!load_->Loading()) return;
  load_->Cancel();
  if (loadingSource_ == LoadSource::DrawingShown) {
    ShowFontsOfDrawing();
    status_->showMessage("Preparing " + loading_ + " cancelled: the drawing shown stays in its fonts", 5000);
    return;
  }
  EndLoadProgress();
  status_->showMessage("Opening " + loading_ + " cancelled: the drawing shown stays", 5000);
}

bool frmDrennic::Settled() const {
  return load_->Idle() && redraw_->Idle() && DrennicDXF->ShowsCurrentView() && lister_->Idle() && !listing_;
}

// A bar of the bytes read, for a load that lasts longer than a glance.
void frmDrennic::ShowLoadProgress() {
  constexpr qint64 kQuickLoadMs = 200;
  if (loadClock_.elapsed() < kQuickLoadMs) return;
  status_->ShowLoading(loading_, load_->BytesDone(), load_->BytesTotal());
}

void frmDrennic::EndLoadProgress() {
  progressTimer_->stop();
  status_->ShowLoading({}, 0, 0);
}

// The drawing read replaces the one shown, which stays on screen until the
// new one's first picture is ready; a file that could not be read leaves it.
void frmDrennic::LoadFinished(const std::shared_ptr<LoadedDrawing>& loaded) {
  if (loaded->Source == LoadSource::DrawingShown) return TakeReprepared(loaded);
  EndLoadProgress();
  if (!loaded->Result.Loaded()) {
    showMessage_("The drawing cannot be opened.\n\n" + QString::fromStdString(loaded->Result.Message));
    return;
  }
  SetMeasuring(false);  // which empties the status line's coordinates
  ClearPick();
  setWindowTitle(kCaption);  // of the drawing shown before
  DrennicDXF->setFocus();
  navigation_.SetDrawing(nullptr);
  snapGrid_.reset();
  std::shared_ptr<const PreparedDrawing> previous = std::exchange(prepared_, loaded->Prepared);
  findBar_->SetDrawing(prepared_);
  navigation_.SetDrawing(prepared_.get());
  layoutTabs_->ShowSheetsOf(prepared_->Model());
  filePath_ = loaded->Path;
  path_ = QFile::decodeName(filePath_);
  const QFileInfo file(path_);
  SelectShownFile();
  ZoomToExtents();  // the last job asked of the previous drawing is replaced here
  DrennicDXF->HoldPicture();
  redraw_->LetGo(std::move(previous));
  RebuildLayerTree();
  firstPicture_ = LoadSummary{file.fileName(), loaded->ReadMs, -1, loaded->Entities};
  ReportLoad(loaded->BlockErrors, *firstPicture_);
  loaded_ = prepared_;
  ListBlocksOfLoaded();
}

// A block library, with nothing in its model space, opens on its list of blocks.
void frmDrennic::ListBlocksOfLoaded() {
  const std::vector<BlockSummary> blocks = ListBlocks(loaded_->Model());
  blockList_->Fill(blocks);
  if (blocks.empty() || !ModelSpaceEmpty(loaded_->Model())) return;
  status_->showMessage(QString("model space is empty: %1 block%2").arg(blocks.size()).arg(blocks.size() == 1 ? "" : "s"));
  blockList_->List()->setFocus();
}

void frmDrennic::ShowBlock(int index) {
  if (!loaded_ || (index < 0 && prepared_ == loaded_)) return blockList_->ShowChosen(-1);
  std::shared_ptr<PreparedDrawing> shown = loaded_;
  if (index >= 0) {
    try {
      shown = std::make_shared<PreparedDrawing>(BlockAloneDrawing(*loaded_, size_t(index)), loaded_->Layers(),
                                                loaded_->Text());
    } catch (const std::bad_alloc&) {
      status_->showMessage("not enough memory to show the block alone");
      return blockList_->ShowChosen(prepared_ == loaded_ ? -1 : blockList_->Chosen());
    }
  }
  SetMeasuring(false);
  navigation_.SetDrawing(nullptr);
  snapGrid_.reset();
  std::shared_ptr<const PreparedDrawing> previous = std::exchange(prepared_, std::move(shown));
  navigation_.SetDrawing(prepared_.get());
  ZoomToExtents();
  DrennicDXF->HoldPicture();
  redraw_->LetGo(std::move(previous));
  RebuildLayerTree();
  blockList_->ShowChosen(index);
  if (index < 0) return status_->clearMessage();
  const DxfBlock& block = loaded_->Model().Blocks[size_t(index)];
  status_->showMessage(QString("Block %1 alone, its base point marked: Esc returns to the drawing")
                           .arg(QString::fromStdString(block.Name)));
}

void frmDrennic::TakeReprepared(const std::shared_ptr<LoadedDrawing>& loaded) {
  status_->clearMessage();
  if (!loaded->Result.Loaded()) {
    ShowFontsOfDrawing();
    showMessage_(QString::fromStdString(loaded->Result.Message));
    return;
  }
  // The same model and layer table give the same layer indices: the choice holds.
  assert(navigation_.Shown().size() == loaded->Prepared->LayerCount());
  snapGrid_.reset();
  std::shared_ptr<const PreparedDrawing> previous = std::exchange(prepared_, loaded->Prepared);
  loaded_ = prepared_;  // never a block alone, which ShowDrawingFonts left first
  findBar_->SetDrawing(prepared_);
  navigation_.ReplaceDrawing(prepared_.get());  // the last job asked of the previous drawing is replaced here
  redraw_->LetGo(std::move(previous));
}

void frmDrennic::SnapsGathered(const std::shared_ptr<const PreparedDrawing>& drawing,
                               const std::shared_ptr<const SnapGrid>& snaps) {
  if (drawing == prepared_) snapGrid_ = snaps;
}

void frmDrennic::RequestRedraw() {
  const ViewState& state = navigation_.State();
  redraw_->Request({prepared_, state, QSize(DrennicDXF->WidthPixels(), DrennicDXF->HeightPixels()),
                    generations_.Asked(prepared_.get(), state),
                    navigation_.Panning ? PictureUnderway::Finish : PictureUnderway::GiveUp});
  DrennicDXF->update();
}

// A picture newer than the one shown, of what is wanted, is shown at once,
// moved to the view when the view went on meanwhile; older ones are dropped.
void frmDrennic::PictureDrawn(const RedrawnImage& picture) {
  if (!generations_.TakeDrawn(picture.Generation)) return;
  if (picture.OutOfMemory) return ReportNotDrawn();
  DrennicDXF->ShowDrawn(picture.Image, picture.View);
  load_->PictureShown();
  if (generations_.IsLastAsked(picture.Generation)) navigation_.ImageReplaced();
  if (firstPicture_) {
    firstPicture_->DrawMs = picture.DrawMs;
    status_->ShowDrawing(CurrentDrawing(), *firstPicture_);
    firstPicture_.reset();
  }
}

// The picture shown stays; the held picture of another drawing goes, which
// the drawing now shown would seem to be.
void frmDrennic::ReportNotDrawn() {
  if (firstPicture_) {
    DrennicDXF->ClearPicture();
    status_->ShowDrawing(CurrentDrawing(), *firstPicture_);
    firstPicture_.reset();
  }
  status_->showMessage("not enough memory to draw " + path_);
}

// The first failure inside a block stops the user with a message; the other
// problems are counted in the status line, listed by the problems panel.
void frmDrennic::ReportLoad(const std::vector<std::string>& blockErrors, const LoadSummary& summary) {
  const DxfDrawing& drawing = CurrentDrawing();
  status_->ShowDrawing(drawing, summary);
  problemsPanel_->ShowProblems(summary.Name, drawing.Problems, drawing.UnlistedProblems);
  if (drawing.Problems.empty() && drawing.UnlistedProblems == 0) problemsPanel_->hide();
  if (!blockErrors.empty()) showMessage_(QString::fromStdString(blockErrors.front()));
}

void frmDrennic::ShowProblems() {
  problemsPanel_->show();
  problemsPanel_->raise();
  problemsPanel_->activateWindow();
}

void frmDrennic::RebuildLayerTree() {
  {
    // Building the nodes changes them: no check box is toggled by that.
    const QSignalBlocker quiet(TreeViewLayer);
    FillLayerTree();
  }
  checkToggled_ = nullptr;
  ShowLayerChoice();
}

void frmDrennic::FillLayerTree() {
  TreeViewLayer->clear();
  auto* root = new QTreeWidgetItem(TreeViewLayer, {"Affichage des Layers "});
  root->setData(0, kKeyRole, "LAYER");
  // Kinds that are not drawn are no problem of the file: told here, without a message box.
  root->setToolTip(0, NotDrawnLine(CurrentDrawing()));
  static const std::vector<DxfLayer> kNoLayers;
  const std::vector<DxfLayer>& layers = prepared_ ? prepared_->Layers() : kNoLayers;
  const size_t listed = std::min(layers.size(), kLayersListed);
  for (size_t i = 0; i < listed; ++i) {
    auto* node = new QTreeWidgetItem(root, {QString::fromStdString(layers[i].Name)});
    node->setData(0, kKeyRole, QString("Layer%1").arg(i));
    node->setData(0, kLayerIndexRole, prepared_->LayerIndex(layers[i].Name));
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
  }
  if (listed < layers.size()) {
    auto* more = new QTreeWidgetItem(root, {QString("(%1 more layers)").arg(layers.size() - listed)});
    more->setFlags(Qt::NoItemFlags);
  }
  root->setExpanded(true);  PaintLayerSwatches();
  FilterLayerTree();
}

void frmDrennic::FilterLayerTree() {
  QTreeWidgetItem* root = TreeViewLayer->topLevelItem(0);
  const QString text = layerFilter_->text();
  for (int i = 0; root && i < root->childCount(); ++i) {
    QTreeWidgetItem* node = root->child(i);
    // The count of layers not listed is no layer: it stays in sight.
    if (!node->data(0, kLayerIndexRole).isValid()) continue;
    node->setHidden(!node->text(0).contains(text, Qt::CaseInsensitive));
  }
}

void frmDrennic::ChooseListedLayers(LayerShown (*choose)(LayerShown)) {
  QTreeWidgetItem* root = TreeViewLayer->topLevelItem(0);
  if (!prepared_ || !root) return;
  ShownLayers shown = navigation_.Shown();
  for (int i = 0; i < root->childCount(); ++i) {
    const QTreeWidgetItem* node = root->child(i);
    const QVariant index = node->data(0, kLayerIndexRole);
    if (node->isHidden() || !index.isValid()) continue;
    const auto layer = size_t(index.toInt());
    if (layer < shown.size()) shown[layer] = choose(shown[layer]);
  }
  navigation_.ShowLayers(std::move(shown));
  ShowLayerChoice();
}

// Each layer's swatch, in the colours the drawing is shown in.
void frmDrennic::PaintLayerSwatches() {
  if (!prepared_ || TreeViewLayer->topLevelItemCount() == 0) return;
  QTreeWidgetItem* root = TreeViewLayer->topLevelItem(0);
  for (int i = 0; i < root->childCount(); ++i) {
    QTreeWidgetItem* node = root->child(i);
    const QVariant index = node->data(0, kLayerIndexRole);
    if (!index.isValid()) continue;
    const ColorChoice& colors = navigation_.State().Colors;
    Rgb color = ViewerColorOn(prepared_->LayerRgb(index.toInt()), colors.Back);
    if (colors.Scheme == ColorScheme::Cad) {
      const CadLook& look = prepared_->LayerCadLook(index.toInt());
      color = look.Source == ColorSource::Foreground ? ForegroundColor(colors.Back) : look.Color;
    }
    node->setIcon(0, Swatch(color));
  }
}

void frmDrennic::NodeClicked(QTreeWidgetItem* item) {
  if (!item || !(item->flags() & Qt::ItemIsEnabled)) return;
  // A click on a check box has toggled it already: it is no choice of one layer.
  if (std::exchange(checkToggled_, nullptr) == item) return;
  if (item->data(0, kKeyRole).toString() == "LAYER") ReAfficheDXF("");
  else ReAfficheDXF(item->text(0));
}

void frmDrennic::NodeChecked(QTreeWidgetItem* item) {
  const QVariant index = item->data(0, kLayerIndexRole);
  if (!index.isValid() || !prepared_) return;
  ShownLayers shown = navigation_.Shown();
  const auto layer = size_t(index.toInt());
  if (layer >= shown.size()) return;
  checkToggled_ = item;
  shown[layer] = item->checkState(0) == Qt::Checked ? LayerShown::Shown : LayerShown::Hidden;
  navigation_.ShowLayers(std::move(shown));
}

void frmDrennic::ShowLayerChoice() {
  const QSignalBlocker quiet(TreeViewLayer);
  const ShownLayers& shown = navigation_.Shown();
  QTreeWidgetItem* root = TreeViewLayer->topLevelItem(0);
  for (int i = 0; root && i < root->childCount(); ++i) {
    QTreeWidgetItem* node = root->child(i);
    const QVariant index = node->data(0, kLayerIndexRole);
    if (!index.isValid()) continue;
    const auto layer = size_t(index.toInt());
    const bool checked = layer < shown.size() && shown[layer] == LayerShown::Shown;
    node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  }
}

void frmDrennic::ReAfficheDXF(const QString& layer) {
  navigation_.Redraw(layer.toStdString());
  ShowLayerChoice();
}

void frmDrennic::ShowFound(const TextPlace& place) {
  if (!prepared_) return;
  const bool hidden = IsHidden(*prepared_, place, navigation_.Shown());
  if (hidden) {
    ShownLayers shown = navigation_.Shown();
    for (const int layer : {place.Layer, prepared_->Facts(place.TopLevel).Layer})
      if (size_t(layer) < shown.size()) shown[size_t(layer)] = LayerShown::Shown;
    navigation_.ShowLayers(std::move(shown));
    ShowLayerChoice();
  }
  findBar_->MarkHidden(hidden);
  Box marked = place.Bounds;
  if (marked.Empty()) marked.Extend(place.At.X, place.At.Y);
  navigation_.ShowScale(FoundTextScale(place, prepared_->Extents(), DrennicDXF->Width(), DrennicDXF->Height()));
  DrennicDXF->SetHighlight(QRectF(QPointF(marked.MinX, -marked.MaxY), QPointF(marked.MaxX, -marked.MinY)));
}

void frmDrennic::ZoomToExtents() {
  if (!navigation_.ZoomToExtents() && prepared_)
    status_->showMessage("Nothing to fit: the layers shown draw nothing, or lie too far apart to be shown at once",
                         8000);
  ShowTool();
}

void frmDrennic::ToolClicked(MouseTool tool) {
  SetMeasuring(false);
  navigation_.ToggleTool(tool);
  ShowTool();
}

// The buttons show the navigation's tool: at most one is selected.
void frmDrennic::ShowTool() {
  optMousePan->setChecked(navigation_.LatchedTool == MouseTool::Pan);
  optMouseMagnify->setChecked(navigation_.LatchedTool == MouseTool::Magnify);
}

void frmDrennic::SetMeasuring(bool on) {
  measure_.Cancel();
  lastMeasured_.reset();
  area_.Corners.clear();
  DrennicDXF->SetMarks({});
  if (!on) measuringArea_ = false;
  status_->ShowMeasure(!on             ? QString()
                       : measuringArea_ ? "Measure area: click the corners, or a closed entity (A: distance, Esc ends)"
                                        : "Measure: click the first point (A: area, Esc ends)");
  if (measuring_ == on) return;
  measuring_ = on;
  areaKey_->setEnabled(on);
  menu_.Measure->setChecked(on);
  if (on && navigation_.LatchedTool != MouseTool::None) {
    navigation_.ToggleTool(navigation_.LatchedTool);
    ShowTool();
  }
  DrennicDXF->setCursor(on ? Qt::PointingHandCursor : Qt::CrossCursor);
}

void frmDrennic::SwitchMeasureMode() {
  if (!measuring_) return;
  measuringArea_ = !measuringArea_;
  SetMeasuring(true);
}

void frmDrennic::SetAntialiasing(bool on) {
  const Antialiasing smoothing = on ? Antialiasing::On : Antialiasing::Off;
  DrennicDXF->SetAntialiasing(smoothing);
  menu_.Antialias->setChecked(on);
  navigation_.SetSmoothing(smoothing);
}

Point frmDrennic::MeasurePoint(float x, float y, std::optional<SnapPoint>& snapped) const {
  const Point at{double(x), -double(y)};
  snapped.reset();
  // The snap points are the model space's: on a sheet a measure is taken in paper units, unsnapped.
  if (snapGrid_ && !navigation_.State().Layout) snapped = snapGrid_->Nearest(at, kSnapReach * DrennicDXF->UnitsPerPixel());
  return snapped ? snapped->At : at;
}

void frmDrennic::MouseDown(int button, int, float x, float y) {
  if (!measuring_ && button == 1 && navigation_.LatchedTool == MouseTool::None) PickAt(x, y);
  if (!measuring_) return navigation_.MouseDown(x, y);
  if (button != 1) return;
  if (measuringArea_) return AreaClick(x, y);
  std::optional<SnapPoint> snapped;
  const Point at = MeasurePoint(x, y, snapped);
  const QPointF surfacePoint(at.X, -at.Y);
  lastMeasured_ = measure_.Click(at);
  if (const std::optional<Measurement>& done = lastMeasured_) {
    status_->ShowMeasure(QString::fromStdString(DescribeMeasurement(*done, CurrentDrawing().Units)));
    DrennicDXF->SetMarks({std::nullopt, QPointF(done->From.X, -done->From.Y), surfacePoint});
  } else {
    status_->ShowMeasure("Measure: click the second point");
    DrennicDXF->SetMarks({std::nullopt, surfacePoint, surfacePoint});
  }
}

void frmDrennic::AreaClick(float x, float y) {
  std::optional<SnapPoint> snapped;
  const Point at = MeasurePoint(x, y, snapped);
  const int units = CurrentDrawing().Units;
  // A snapped click is a corner: a polygon may start at a closed entity's vertex.
  if (area_.Corners.empty() && !snapped && prepared_) {
    const PickView view{ScaleOf(*DrennicDXF), DrennicDXF->WidthPixels(), DrennicDXF->HeightPixels(),
                        &navigation_.Shown()};
    try {
      const std::optional<PickedEntity> picked =
          PickEntity(*prepared_, at, 5 * DrennicDXF->UnitsPerPixel(), view);
      if (const std::optional<EnclosedArea> enclosed = picked ? PickedArea(*prepared_, *picked) : std::nullopt) {
        status_->ShowMeasure(QString::fromStdString(DescribeArea(enclosed->Area, enclosed->Perimeter, units)));
        const Box& box = picked->Bounds;
        DrennicDXF->SetHighlight(box.Empty() ? std::nullopt
                                             : std::optional(QRectF(QPointF(box.MinX, -box.MaxY),
                                                                    QPointF(box.MaxX, -box.MinY))));
        return;
      }
    } catch (const std::bad_alloc&) {
      status_->showMessage("Not enough memory to tell what lies there", 8000);
      return;
    }
  }
  area_.Corners.push_back(at);
  status_->ShowMeasure(QString::fromStdString(DescribeArea(area_.Area(), area_.Perimeter(), units)) +
                       (area_.Corners.size() == 1 ? QString("  (1 corner)")
                                                  : QString("  (%1 corners)").arg(area_.Corners.size())));
  // The side closing the polygon, from the first corner to the last.
  const Point& first = area_.Corners.front();
  DrennicDXF->SetMarks({std::nullopt, QPointF(first.X, -first.Y), QPointF(at.X, -at.Y)});
}

void frmDrennic::MouseMove(int, int, float x, float y) {
  setWindowTitle("DXF Pellorin -- (" + FormatCoordinate(double(x)) + "," + FormatCoordinate(-double(y)) + ")");
  status_->ShowCursor(double(x), -double(y));
  if (!measuring_) return navigation_.MouseMove(x, y);
  std::optional<SnapPoint> snapped;
  const Point at = MeasurePoint(x, y, snapped);
  CanvasMarks marks;
  if (snapped) marks.Snap = QPointF(at.X, -at.Y);
  if (measuringArea_) {
    // The side the next corner would add.
    if (!area_.Corners.empty()) {
      marks.From = QPointF(area_.Corners.back().X, -area_.Corners.back().Y);
      marks.To = QPointF(at.X, -at.Y);
    }
  } else if (const std::optional<Point>& from = measure_.Started()) {
    marks.From = QPointF(from->X, -from->Y);
    marks.To = QPointF(at.X, -at.Y);
  } else if (lastMeasured_) {
    // The line measured stays until the next measurement starts.
    marks.From = QPointF(lastMeasured_->From.X, -lastMeasured_->From.Y);
    marks.To = QPointF(lastMeasured_->To.X, -lastMeasured_->To.Y);
  }
  DrennicDXF->SetMarks(marks);
}

// What is pending besides the user's input, repaints among it, runs before
// the release acts: the release is queued behind it, not handled in an event
// loop of its own inside this one.
void frmDrennic::MouseUp(int, int, float, float) {
  if (measuring_) return;
  QMetaObject::invokeMethod(this, [this] {
    // The view the pan ends on is wanted now, not the one the picture under way shows.
    if (navigation_.Panning) redraw_->GiveUpUnderway();
    navigation_.MouseUp();
  }, Qt::QueuedConnection);
}

void frmDrennic::DblClick() { ZoomToExtents(); }

void frmDrennic::PickAt(float x, float y) {
  if (!prepared_) return;
  const PickView view{ScaleOf(*DrennicDXF), DrennicDXF->WidthPixels(), DrennicDXF->HeightPixels(),
                      &navigation_.Shown()};
  std::optional<PickedEntity> picked;
  try {
    picked = PickEntity(*prepared_, {x, -double(y)}, 5 * DrennicDXF->UnitsPerPixel(), view);
    if (!picked) return ClearPick();
    properties_->Show(DescribePick(*prepared_, *picked));
  } catch (const std::bad_alloc&) {
    status_->showMessage("Not enough memory to tell what lies there", 8000);
    return ClearPick();
  }
  const Box& box = picked->Bounds;
  DrennicDXF->SetHighlight(box.Empty() ? std::nullopt
                                       : std::optional(QRectF(QPointF(box.MinX, -box.MaxY), QPointF(box.MaxX, -box.MinY))));
}

void frmDrennic::ClearPick() {
  properties_->Clear();
  DrennicDXF->SetHighlight(std::nullopt);
}

void frmDrennic::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedDrawing(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void frmDrennic::dropEvent(QDropEvent* event) {
  const QString file = DroppedDrawing(event->mimeData());
  if (file.isEmpty()) return;
  event->acceptProposedAction();
  OpenFile(file);
}

void frmDrennic::ChooseFile() {
  const QString file = QFileDialog::getOpenFileName(this, "Open a drawing", folder_,
                                                    "Drawings (*.dxf *.DXF *.Dxf *.dXf *.dxF *.DXf *.DxF *.dXF);;All files (*)");
  if (!file.isEmpty()) OpenFile(file);
}

bool frmDrennic::ExportTo(const ExportChoice& choice, QString& error) {
  if (!prepared_) {
    error = "There is no drawing to export.";
    return false;
  }
  return ExportDrawingAs(*prepared_, choice, navigation_.State(), path_, error);
}

void frmDrennic::ChooseExport() {
  if (!prepared_) return showMessage_("Open a drawing first: there is nothing to export.");
  const std::optional<ExportChoice> choice = AskExport(this, path_, DrennicDXF->size() * devicePixelRatioF());
  if (!choice) return;
  QString error;
  if (!ExportTo(*choice, error)) showMessage_(error);
  else status_->showMessage("Written: " + QDir::toNativeSeparators(choice->Path), 5000);
}

bool frmDrennic::PrintTo(QPrinter& printer, const PrintChoice& choice, QString& error) {
  if (!prepared_) {
    error = "There is no drawing to print.";
    return false;
  }
  return PrintDrawing(printer, *prepared_, choice, navigation_.State(), path_, error);
}

void frmDrennic::ChoosePrint() {
  if (!prepared_) return showMessage_("Open a drawing first: there is nothing to print.");
  QPrinter printer(QPrinter::HighResolution);
  const std::optional<PrintChoice> choice = AskPrint(this, printer);
  if (!choice) return;
  QString error;
  const QString where = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
  if (!PrintTo(printer, *choice, error)) showMessage_(error);
  else status_->showMessage("Printed on " + where, 5000);
}

void frmDrennic::ShowAbout() {
  QMessageBox::about(this, "About DXF Pellorin",
                     QString("<h3>DXF Pellorin %1</h3>"
                             "<p>A viewer of two-dimensional DXF drawings.</p>"
                             "<p>Qt %2 (built with Qt %3)</p>"
                             "<p>Licence: %4</p>")
                         .arg(PELLORIN_VERSION, qVersion(), QT_VERSION_STR, PELLORIN_LICENCE));
}

}  // namespace DXF
