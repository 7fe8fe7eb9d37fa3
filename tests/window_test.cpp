// The viewer's window driven as a user drives it, offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QSet>
#include <QStatusBar>
#include <QComboBox>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QHelpEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolTip>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "dxf_fixture.h"
#include "view/fit_view.h"
#include "viewer/canvas.h"
#include "viewer/command_line.h"
#include "viewer/export_dialog.h"
#include "viewer/list_items.h"
#include "viewer/print_dialog.h"
#include "viewer/file_browser.h"
#include "viewer/frm_drennic.h"
#include "viewer/status_line.h"

using namespace DXF;
using fixture::Dxf;

namespace {

// Two layers: a red horizontal line on RED, a blue vertical one on BLUE.
const std::string kTwoLayers = Dxf({
    {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
    {0, "LAYER"}, {2, "0"}, {62, "7"}, {0, "LAYER"}, {2, "RED"}, {62, "1"}, {0, "LAYER"}, {2, "BLUE"}, {62, "5"},
    {0, "ENDTAB"}, {0, "ENDSEC"},
    {0, "SECTION"}, {2, "ENTITIES"},
    {0, "LINE"}, {8, "RED"}, {10, "0"}, {20, "50"}, {11, "100"}, {21, "50"},
    {0, "LINE"}, {8, "BLUE"}, {10, "50"}, {20, "0"}, {11, "50"}, {21, "100"},
    {0, "ENDSEC"}, {0, "EOF"},
});

class Window : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    Write("two_layers.dxf", kTwoLayers);
    Write("BROKEN.DXF", "this is not a drawing\n");
    Write("notes.txt", "not listed\n");
    window = std::make_unique<frmDrennic>(folder.path());
    window->SetMessageSink([this](const QString& text) { messages << text; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Settle();
  }

  void Write(const QString& name, const std::string& bytes) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
  }

  template <typename T>
  T* Find(const char* name) {
    T* child = window->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  // The folder chosen last is listed in the background first.
  void ClickFile(const QString& name) {
    Settle();
    auto* list = Find<QListWidget>("Fichier");
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    list->scrollToItem(found[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
    Settle();
  }

  // Loads and redraws run in the background: a check of what they make waits for them.
  void Settle() { EXPECT_TRUE(QTest::qWaitFor([this] { return window->Settled(); }, 20000)) << "the window settles"; }

  DrennicCanvas* Canvas() { return Find<DrennicCanvas>("DrennicDXF"); }
  // The image has device pixels: twice as many a side as the widget at a scale of 2.
  QRgb PixelAt(double x, double drawingY) {
    Settle();
    const QPointF at = Canvas()->WidgetPoint(x, -drawingY) * Canvas()->devicePixelRatioF();
    return Canvas()->Image().pixel(qRound(at.x()), qRound(at.y()));
  }
  // Whether any pixel of the canvas is of `color`.
  bool Shows(QRgb color) {
    Settle();
    const QImage& image = Canvas()->Image();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == color) return true;
    return false;
  }
  UserScale Scale() { return ScaleOf(*Canvas()); }
  QPoint WidgetAt(double x, double y) { return Canvas()->WidgetPoint(x, y).toPoint(); }

  QTemporaryDir folder;
  std::unique_ptr<frmDrennic> window;
  QStringList messages;
};

}  // namespace

TEST_F(Window, ListsDrawingsOfTheFolderInAnyCase) {
  auto* files = Find<QListWidget>("Fichier");
  QStringList names;
  for (int i = 0; i < files->count(); ++i) names << files->item(i)->text();
  EXPECT_EQ(names, (QStringList{"BROKEN.DXF", "two_layers.dxf"}));
  EXPECT_GT(Find<QComboBox>("Disque")->count(), 0);
  EXPECT_EQ(window->windowTitle(), "DXF Pellorin");
}

TEST_F(Window, ClickingAFileFillsTheTreeAndFitsTheView) {
  ClickFile("two_layers.dxf");
  auto* tree = Find<QTreeWidget>("TreeViewLayer");
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* root = tree->topLevelItem(0);
  EXPECT_EQ(root->text(0), "Affichage des Layers ");
  EXPECT_TRUE(root->isExpanded());
  ASSERT_EQ(root->childCount(), 3);
  EXPECT_EQ(root->child(1)->text(0), "RED");
  EXPECT_EQ(root->child(2)->data(0, Qt::UserRole + 1).toString(), "Layer2");
  // The 100 x 100 box with its 15-unit margin on the left and above.
  EXPECT_FLOAT_EQ(Scale().Left, -15);
  EXPECT_FLOAT_EQ(Scale().Top, -115);
  EXPECT_GE(Scale().Width, 130);
  EXPECT_NEAR(Scale().Height / Scale().Width, double(Canvas()->height()) / Canvas()->width(), 1e-3);
  EXPECT_EQ(PixelAt(25, 50), qRgb(255, 0, 0));
  EXPECT_EQ(PixelAt(50, 75), qRgb(0, 0, 255));
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Window, ABundledSampleOpensFitted) {
  window->SetFolder(QString::fromStdString(fixture::SamplesFolder().string()));
  ClickFile("floor_plan_r2000.dxf");
  auto* tree = Find<QTreeWidget>("TreeViewLayer");
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  ASSERT_EQ(tree->topLevelItem(0)->childCount(), 5);
  EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), "WALLS");
  // The whole plan is in view: its outer wall runs from (0, 0) to (12000, 8000).
  EXPECT_LE(Scale().Left, 0);
  EXPECT_GE(Scale().Left + Scale().Width, 12000);
  EXPECT_LE(Scale().Top, -8000);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Window, ALayerNodeShowsThatLayerAloneAndTheRootShowsAll) {
  ClickFile("two_layers.dxf");
  auto* tree = Find<QTreeWidget>("TreeViewLayer");
  QTreeWidgetItem* blue = tree->topLevelItem(0)->child(2);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(blue).center());
  EXPECT_EQ(PixelAt(50, 75), qRgb(0, 0, 255));
  EXPECT_EQ(PixelAt(25, 50), qRgb(255, 255, 255)) << "the RED layer is hidden";
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
  EXPECT_EQ(PixelAt(25, 50), qRgb(255, 0, 0));
}

TEST_F(Window, EachLayerShowsItsColourBesideItsName) {
  ClickFile("two_layers.dxf");
  QTreeWidgetItem* root = Find<QTreeWidget>("TreeViewLayer")->topLevelItem(0);
  const auto swatch = [&](int i) { return root->child(i)->icon(0).pixmap(12, 12).toImage().pixel(6, 6); };
  // Layer 0 is colour 7, which the viewer's own table draws black on white.
  EXPECT_EQ(swatch(0), qRgb(0, 0, 0));
  EXPECT_EQ(swatch(1), qRgb(255, 0, 0));
  EXPECT_EQ(swatch(2), qRgb(0, 0, 255));
  window->CadColoursAction()->setChecked(true);
  window->DarkBackgroundAction()->setChecked(true);
  EXPECT_EQ(swatch(0), qRgb(255, 255, 255)) << "colour 7 on the dark background";
}

TEST_F(Window, ZoomButtonsReachTheNavigation) {
  ClickFile("two_layers.dxf");
  const UserScale before = Scale();
  QTest::mouseClick(Find<QToolButton>("cmdZoomIn"), Qt::LeftButton);
  EXPECT_FLOAT_EQ(Scale().Width, before.Width * 0.75f);
  QTest::mouseClick(Find<QToolButton>("cmdZoomOut"), Qt::LeftButton);
  EXPECT_FLOAT_EQ(Scale().Width, before.Width * 0.75f * 1.25f);
  EXPECT_EQ(Scale().Left, before.Left);
}

TEST_F(Window, TheLayerChoiceLastsThroughEveryChangeOfTheView) {
  ClickFile("two_layers.dxf");
  auto* tree = Find<QTreeWidget>("TreeViewLayer");
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)->child(2)).center());
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"zoom in", [&] { QTest::mouseClick(Find<QToolButton>("cmdZoomIn"), Qt::LeftButton); }},
      {"zoom out", [&] { QTest::mouseClick(Find<QToolButton>("cmdZoomOut"), Qt::LeftButton); }},
      {"wheel",
       [&] {
         const QPoint at(120, 90);
         QWheelEvent wheel(at, Canvas()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
         QApplication::sendEvent(Canvas(), &wheel);
       }},
      {"pan",
       [&] {
         QTest::mouseClick(Find<QToolButton>("optMouse(0)"), Qt::LeftButton);
         QTest::mousePress(Canvas(), Qt::LeftButton, {}, QPoint(100, 100));
         QTest::mouseMove(Canvas(), QPoint(103, 101));
         QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, QPoint(103, 101));
       }},
      {"fit", [&] { QTest::mouseDClick(Canvas(), Qt::LeftButton, {}, QPoint(10, 10)); }},
      {"resize",
       [&] {
         window->resize(window->width() + 40, window->height() + 30);
         QApplication::processEvents();
       }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    change();
    EXPECT_EQ(PixelAt(50, 75), qRgb(0, 0, 255));
    EXPECT_FALSE(Shows(qRgb(255, 0, 0))) << "RED stays hidden";
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(tree->topLevelItem(0)->child(2)->checkState(0), Qt::Checked);
  }
}

TEST_F(Window, CheckBoxesStartWithTheLayersStatesAndShowOrHideOneLayer) {
  // BLUE is off (a negative colour), FROZEN frozen; RED frames the drawing, as hidden layers are not fitted.
  Write("states.dxf", Dxf({
      {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
      {0, "LAYER"}, {2, "RED"}, {62, "1"}, {0, "LAYER"}, {2, "BLUE"}, {62, "-5"},
      {0, "LAYER"}, {2, "FROZEN"}, {70, "1"}, {62, "3"},
      {0, "ENDTAB"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ENTITIES"},
      {0, "LINE"}, {8, "RED"}, {10, "0"}, {20, "50"}, {11, "100"}, {21, "50"},
      {0, "LINE"}, {8, "RED"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "100"},
      {0, "LINE"}, {8, "BLUE"}, {10, "50"}, {20, "0"}, {11, "50"}, {21, "100"},
      {0, "LINE"}, {8, "FROZEN"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "100"},
      {0, "ENDSEC"}, {0, "EOF"},
  }));
  window->SetFolder(folder.path());
  ClickFile("states.dxf");
  auto* tree = Find<QTreeWidget>("TreeViewLayer");
  QTreeWidgetItem* root = tree->topLevelItem(0);
  ASSERT_EQ(root->childCount(), 3);
  EXPECT_EQ(root->child(0)->checkState(0), Qt::Checked);
  EXPECT_EQ(root->child(1)->checkState(0), Qt::Unchecked) << "off";
  EXPECT_EQ(root->child(2)->checkState(0), Qt::Unchecked) << "frozen";
  EXPECT_EQ(PixelAt(50, 75), qRgb(255, 255, 255)) << "an off layer is hidden";
  EXPECT_EQ(PixelAt(75, 75), qRgb(255, 255, 255)) << "a frozen layer is hidden";

  root->child(1)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(PixelAt(50, 75), qRgb(0, 0, 255)) << "its check box shows the off layer, in its colour";
  EXPECT_EQ(PixelAt(25, 50), qRgb(255, 0, 0)) << "the others stay";
  EXPECT_EQ(PixelAt(75, 75), qRgb(255, 255, 255));

  root->child(0)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(PixelAt(25, 50), qRgb(255, 255, 255));
  EXPECT_EQ(PixelAt(50, 75), qRgb(0, 0, 255));

  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(root).center());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(root->child(i)->checkState(0), Qt::Checked) << "the root shows all";
  EXPECT_EQ(PixelAt(75, 75), qRgb(0, 255, 0));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(root->child(0)).center());
  EXPECT_EQ(root->child(0)->checkState(0), Qt::Checked) << "a click on a name shows that layer alone";
  EXPECT_EQ(root->child(1)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(root->child(2)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(PixelAt(50, 75), qRgb(255, 255, 255));
}

TEST_F(Window, TheLayerFilterListsMatchingNamesAndItsMenuActsOnThoseListed) {
  // Three layers: RED and "red dot" (read as "RED DOT") match "Red", BLUE does not.
  Write("filtered.dxf", Dxf({
      {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
      {0, "LAYER"}, {2, "RED"}, {62, "1"}, {0, "LAYER"}, {2, "BLUE"}, {62, "5"},
      {0, "LAYER"}, {2, "red dot"}, {62, "3"},
      {0, "ENDTAB"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ENTITIES"},
      {0, "LINE"}, {8, "RED"}, {10, "0"}, {20, "50"}, {11, "100"}, {21, "50"},
      {0, "LINE"}, {8, "BLUE"}, {10, "50"}, {20, "0"}, {11, "50"}, {21, "100"},
      {0, "LINE"}, {8, "red dot"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "100"},
      {0, "ENDSEC"}, {0, "EOF"},
  }));
  window->SetFolder(folder.path());
  ClickFile("filtered.dxf");
  auto* tree = Find<QTreeWidget>("TreeViewLayer");
  auto* filter = Find<QLineEdit>("layerFilter");
  ASSERT_TRUE(tree && filter);
  EXPECT_EQ(filter->placeholderText(), "Filter layers");
  QTreeWidgetItem* root = tree->topLevelItem(0);
  ASSERT_EQ(root->childCount(), 3);
  // The tree's root of the drawing shown: another drawing's tree is built anew.
  const auto listed = [&] {
    QStringList names;
    const QTreeWidgetItem* shown = tree->topLevelItem(0);
    for (int i = 0; i < shown->childCount(); ++i)
      if (!shown->child(i)->isHidden()) names << shown->child(i)->text(0);
    return names.join(",").toStdString();
  };
  const std::pair<const char*, const char*> filters[] = {
      {"r", "RED,RED DOT"}, {"Red", "RED,RED DOT"}, {"d d", "RED DOT"}, {"BLUE", "BLUE"},
      {"green", ""}, {"", "RED,BLUE,RED DOT"},
  };
  for (const auto& [typed, names] : filters) {
    filter->clear();
    QTest::keyClicks(filter, typed);
    EXPECT_EQ(listed(), names) << "filtered by '" << typed << "'";
    EXPECT_FALSE(root->isHidden()) << "the root stays";
  }

  const auto action = [&](const QString& text) -> QAction* {
    for (QAction* each : tree->actions())
      if (each->text() == text) return each;
    ADD_FAILURE() << text.toStdString();
    return nullptr;
  };
  const auto checks = [&] {
    std::string states;
    for (int i = 0; i < root->childCount(); ++i) states += root->child(i)->checkState(0) == Qt::Checked ? '1' : '0';
    return states;
  };
  QTest::keyClicks(filter, "red");
  action("Hide all")->trigger();
  EXPECT_EQ(checks(), "010") << "only the layers listed are hidden";
  EXPECT_FALSE(Shows(qRgb(255, 0, 0)));
  EXPECT_FALSE(Shows(qRgb(0, 255, 0)));
  EXPECT_EQ(PixelAt(50, 75), qRgb(0, 0, 255)) << "BLUE stays";

  root->child(0)->setCheckState(0, Qt::Checked);
  action("Invert")->trigger();
  EXPECT_EQ(checks(), "011");
  EXPECT_FALSE(Shows(qRgb(255, 0, 0)));
  EXPECT_TRUE(Shows(qRgb(0, 255, 0)));

  filter->clear();
  QTest::keyClicks(filter, "blue");
  action("Invert")->trigger();
  EXPECT_EQ(checks(), "001");
  EXPECT_FALSE(Shows(qRgb(0, 0, 255)));
  filter->clear();
  action("Show all")->trigger();
  EXPECT_EQ(checks(), "111") << "an empty filter lists every layer";
  EXPECT_EQ(PixelAt(25, 50), qRgb(255, 0, 0));
  EXPECT_EQ(PixelAt(50, 75), qRgb(0, 0, 255));

  QTest::keyClicks(filter, "blue");
  ClickFile("two_layers.dxf");
  EXPECT_EQ(listed(), "BLUE") << "another drawing's tree is filtered as typed";
}

TEST_F(Window, ToolButtonsShowTheNavigationsTool) {
  auto* pan = Find<QToolButton>("optMouse(0)");
  auto* magnify = Find<QToolButton>("optMouse(1)");
  EXPECT_EQ(pan->toolTip(), "Pan");
  EXPECT_EQ(magnify->toolTip(), "Magnify");
  QTest::mouseClick(pan, Qt::LeftButton);
  EXPECT_TRUE(pan->isChecked());
  EXPECT_EQ(window->Navigation().LatchedTool, MouseTool::Pan);
  QTest::mouseClick(magnify, Qt::LeftButton);
  EXPECT_TRUE(magnify->isChecked());
  EXPECT_FALSE(pan->isChecked());
  EXPECT_EQ(window->Navigation().LatchedTool, MouseTool::Magnify);
  QTest::mouseClick(magnify, Qt::LeftButton);
  EXPECT_FALSE(magnify->isChecked()) << "a click on the selected button releases it";
  EXPECT_EQ(window->Navigation().LatchedTool, MouseTool::None);
  QTest::mouseClick(pan, Qt::LeftButton);
  QTest::mouseDClick(Canvas(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(pan->isChecked()) << "the fit releases the tool";
  EXPECT_EQ(window->Navigation().LatchedTool, MouseTool::None);
  EXPECT_FALSE(window->findChild<QToolButton*>("optMouse(4)")->isVisibleTo(window.get()) &&
               window->findChild<QToolButton*>("optMouse(4)")->geometry().intersects(
                   window->findChild<QWidget*>("frameAffichage")->rect()))
      << "Center lies beyond the frame";
}

TEST_F(Window, MouseEventsReachTheNavigation) {
  ClickFile("two_layers.dxf");
  QTest::mouseClick(Find<QToolButton>("optMouse(0)"), Qt::LeftButton);
  const QPoint from(100, 100), to(160, 130);
  const QPointF grabbed = Canvas()->UserPoint(from);
  QTest::mousePress(Canvas(), Qt::LeftButton, {}, from);
  EXPECT_TRUE(window->Navigation().Panning);
  QTest::mouseMove(Canvas(), to);
  EXPECT_NEAR(Canvas()->UserPoint(to).x(), grabbed.x(), 1e-3);
  EXPECT_NEAR(Canvas()->UserPoint(to).y(), grabbed.y(), 1e-3);
  // A release acts once what was pending before it has run.
  const auto release = [this](QPoint at) {
    QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, at);
    QCoreApplication::sendPostedEvents();
  };
  release(to);
  EXPECT_FALSE(window->Navigation().Panning);

  QTest::mouseClick(Find<QToolButton>("optMouse(1)"), Qt::LeftButton);
  const QPoint bandFrom = WidgetAt(10, -60), bandTo = WidgetAt(40, -45);
  const QPointF userFrom = Canvas()->UserPoint(bandFrom), userTo = Canvas()->UserPoint(bandTo);
  QTest::mousePress(Canvas(), Qt::LeftButton, {}, bandFrom);
  QTest::mouseMove(Canvas(), bandTo);
  EXPECT_TRUE(window->Navigation().Banding);
  release(bandTo);
  EXPECT_FALSE(window->Navigation().Banding);
  EXPECT_NEAR(Scale().Left, userFrom.x(), 1e-3);
  EXPECT_NEAR(Scale().Top, userFrom.y(), 1e-3);
  EXPECT_NEAR(Scale().Width, userTo.x() - userFrom.x(), 1e-3);

  const QPoint at(120, 90);
  const QPointF under = Canvas()->UserPoint(at);
  const float width = Scale().Width;
  QWheelEvent wheel(at, Canvas()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Canvas(), &wheel);
  EXPECT_FLOAT_EQ(Scale().Width, width * 0.75f);
  EXPECT_NEAR(Canvas()->UserPoint(at).x(), under.x(), 1e-3) << "the wheel zooms about the cursor";
  EXPECT_NEAR(Canvas()->UserPoint(at).y(), under.y(), 1e-3);
}

TEST_F(Window, CaptionShowsTheCursorsDrawingCoordinates) {
  // Half a unit a pixel, from (0, -10): the pixel (24, 7) is the surface point (12, -6.5).
  ApplyScale(*Canvas(), {0, -10, float(Canvas()->width()) / 2, float(Canvas()->height()) / 2});
  const QLocale system;
  const struct {
    QLocale locale;
    const char* caption;
  } cases[] = {
      {QLocale::c(), "DXF Pellorin -- (12.000,6.500)"},
      {QLocale(QLocale::German), "DXF Pellorin -- (12,000,6,500)"},
  };
  for (const auto& c : cases) {
    QLocale::setDefault(c.locale);
    QTest::mouseMove(Canvas(), QPoint(30, 30));
    QTest::mouseMove(Canvas(), QPoint(24, 7));
    EXPECT_EQ(window->windowTitle(), c.caption);
  }
  QLocale::setDefault(system);
}

TEST_F(Window, AResizeKeepsThePanelAtTheRightAndTheSizeOfAUnit) {
  ClickFile("two_layers.dxf");
  const double unit = double(Scale().Width) / Canvas()->WidthPixels();
  const float left = Scale().Left;
  auto* files = Find<QListWidget>("Fichier");
  const int filesHeight = files->height();
  window->resize(900, 900);
  QApplication::processEvents();
  auto* panel = Find<QWidget>("picControls");
  const QRect inWindow(panel->mapTo(window.get(), QPoint(0, 0)), panel->size());
  EXPECT_EQ(inWindow.right(), 899);
  EXPECT_LE(inWindow.bottom(), Find<QWidget>("StatusLine")->geometry().top());
  EXPECT_GT(files->height(), filesHeight) << "the lists grow with the window";
  EXPECT_LT(Canvas()->mapTo(window.get(), QPoint(Canvas()->width() - 1, 0)).x(), inWindow.left());
  EXPECT_EQ(Canvas()->Image().size(), Canvas()->size() * Canvas()->devicePixelRatioF());
  EXPECT_NEAR(double(Scale().Width) / Canvas()->WidthPixels(), unit, unit * 1e-6);  // single precision
  EXPECT_EQ(Scale().Left, left);
  EXPECT_EQ(PixelAt(25, 50), qRgb(255, 0, 0)) << "the new size is drawn";
}

TEST_F(Window, ABrokenFileShowsItsMessageAndTheWindowLivesOn) {
  QTest::mouseDClick(Canvas(), Qt::LeftButton, {}, QPoint(10, 10));  // a fit with nothing loaded
  ClickFile("BROKEN.DXF");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("BROKEN.DXF"));
  EXPECT_TRUE(messages[0].contains("not a DXF"));
  ClickFile("two_layers.dxf");
  EXPECT_EQ(messages.size(), 1);
  EXPECT_EQ(Find<QTreeWidget>("TreeViewLayer")->topLevelItem(0)->childCount(), 3);
  EXPECT_EQ(PixelAt(25, 50), qRgb(255, 0, 0));
  ClickFile("BROKEN.DXF");
  EXPECT_EQ(PixelAt(25, 50), qRgb(255, 0, 0)) << "a file that cannot be read leaves the drawing shown";
}

// A block's failure keeps its message box; the other problems are counted in
// the status line and listed, with their lines, in a panel that is not modal.
TEST_F(Window, ProblemsOfALoadAreCountedAndListedWithoutAModalBox) {
  Write("damaged.dxf", Dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {0, "LINE"}, {62, "x"},
                            {0, "ENDBLK"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {11, "9"},
                            {0, "LINE"}, {62, "y"}, {0, "ENDSEC"}, {0, "EOF"}}));
  window->SetFolder(folder.path());
  ClickFile("damaged.dxf");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("ERROR  ")) << messages[0].toStdString();
  EXPECT_EQ(window->CurrentDrawing().Entities.size(), 1u);
  auto* button = Find<QPushButton>("StatusProblems");
  EXPECT_EQ(button->text(), "2 problems");
  // It looks and behaves like a link.
  EXPECT_TRUE(button->font().underline());
  EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(button->toolTip().contains("line number")) << button->toolTip().toStdString();
  auto* panel = Find<QDialog>("ProblemsPanel");
  EXPECT_FALSE(panel->isVisible());
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(panel->isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  auto* table = Find<QTableWidget>("ProblemsTable");
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(0, 0)->text(), "11");
  EXPECT_EQ(table->item(1, 0)->text(), "27");
  EXPECT_FALSE(table->item(1, 1)->text().isEmpty());

  ClickFile("two_layers.dxf");
  EXPECT_TRUE(button->isHidden()) << "a clean file has no problems to show";
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(Window, TheStatusLineTellsNameVersionCountsAndWhatIsNotDrawn) {
  const fixture::Pairs unread = {{0, "REGION"}, {0, "3DSOLID"}, {0, "REGION"}};
  Write("unread.dxf",
        Dxf(fixture::Concat({{{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"},
                              {0, "SECTION"}, {2, "ENTITIES"}},
                             unread, {{0, "LINE"}, {11, "9"}, {0, "CIRCLE"}, {40, "2"}, {0, "ENDSEC"}, {0, "EOF"}}})));
  Write("unread_damaged.dxf", fixture::EntitiesFile(fixture::Concat({unread, {{0, "LINE"}, {62, "x"}}})));
  window->SetFolder(folder.path());
  ClickFile("unread.dxf");
  EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
  const QString status = Find<QLabel>("StatusDrawing")->text();
  for (const char* told : {"unread.dxf", "AC1015", "2 entities", "REGION ×2, 3DSOLID ×1 not drawn", "read ", "drawn "})
    EXPECT_TRUE(status.contains(QString::fromUtf8(told))) << told << " in " << status.toStdString();
  EXPECT_TRUE(Find<QPushButton>("StatusProblems")->isHidden());
  EXPECT_EQ(Find<QTreeWidget>("TreeViewLayer")->topLevelItem(0)->toolTip(0).toStdString(),
            "REGION ×2, 3DSOLID ×1 not drawn");
  ClickFile("unread_damaged.dxf");
  EXPECT_TRUE(messages.isEmpty()) << "problems no longer stop the user";
  EXPECT_EQ(Find<QPushButton>("StatusProblems")->text(), "1 problem");
  EXPECT_EQ(Find<QTableWidget>("ProblemsTable")->item(0, 0)->text(), "13");
  EXPECT_TRUE(Find<QLabel>("StatusDrawing")->text().contains("REGION ×2, 3DSOLID ×1 not drawn"));
}

TEST_F(Window, FolderAndFileListsShowBareNamesWithDepthAndSize) {
  ASSERT_TRUE(QDir(folder.path()).mkdir("sub"));
  window->SetFolder(folder.path());
  Settle();
  auto* folders = Find<QListWidget>("Repertoire");
  int previousDepth = -1;
  for (int i = 0; i < folders->count(); ++i) {
    const QListWidgetItem* item = folders->item(i);
    EXPECT_FALSE(item->text().startsWith(' ')) << item->text().toStdString();
    EXPECT_GE(item->data(kIndentRole).toInt(), previousDepth);
    previousDepth = item->data(kIndentRole).toInt();
  }
  EXPECT_EQ(folders->item(folders->count() - 1)->text(), "sub");
  EXPECT_EQ(folders->currentItem()->data(kPathRole).toString(), QDir::cleanPath(folder.path()));
  auto* files = Find<QListWidget>("Fichier");
  const QListWidgetItem* drawing = files->findItems("two_layers.dxf", Qt::MatchExactly).value(0);
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->data(kPathRole).toString(), folder.filePath("two_layers.dxf"));
  EXPECT_EQ(drawing->data(kAsideRole).toString(), QString("%1 bytes").arg(kTwoLayers.size()));

  // Typing finds a name.
  files->setFocus();
  QTest::keyClick(files, Qt::Key_T);
  EXPECT_EQ(files->currentItem()->text(), "two_layers.dxf");
  QTest::keyClick(files, Qt::Key_B, {}, 1000);  // after the typing pause: a new search
  EXPECT_EQ(files->currentItem()->text(), "BROKEN.DXF");
}

TEST_F(Window, ATypedPathShowsAFolderOrOpensADrawing) {
  ASSERT_TRUE(QDir(folder.path()).mkdir("inner"));
  Write("inner/deep.dxf", kTwoLayers);
  auto* line = Find<QLineEdit>("pathLine");
  const auto type = [&](const QString& text) {
    line->setText(text);
    QTest::keyClick(line, Qt::Key_Return);
    Settle();
  };
  type(folder.filePath("inner"));
  EXPECT_EQ(Find<QListWidget>("Fichier")->count(), 1);
  EXPECT_TRUE(window->CurrentPath().isEmpty());
  type("deep.dxf");  // beside the folder shown
  EXPECT_EQ(window->CurrentPath(), folder.filePath("inner/deep.dxf"));
  EXPECT_EQ(PixelAt(25, 50), qRgb(255, 0, 0));
  EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();

  // What cannot be opened is told as a load tells it, not as missing.
  ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("fifo.dxf")).constData(), 0644), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", folder.filePath("zero.dxf")));
  ASSERT_TRUE(QFile::link(folder.filePath("loop.dxf"), folder.filePath("loop.dxf")));
  Write("locked.dxf", kTwoLayers);
  ASSERT_TRUE(QFile::setPermissions(folder.filePath("locked.dxf"), QFileDevice::WriteOwner));
  const struct {
    const char* name;
    const char* told;
  } refused[] = {
      {"fifo.dxf", ": is not a regular file"},
      {"zero.dxf", ": is not a regular file"},
      {"loop.dxf", ": Too many levels of symbolic links"},
      {"locked.dxf", ": Permission denied"},
      {"no such thing", ": No such file or directory"},
  };
  for (const auto& c : refused) {
    if (std::string(c.name) == "locked.dxf" && ::geteuid() == 0) continue;  // root reads it
    SCOPED_TRACE(c.name);
    messages.clear();
    type(folder.filePath(c.name));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], folder.filePath(c.name) + c.told);
  }
  EXPECT_EQ(window->CurrentPath(), folder.filePath("inner/deep.dxf")) << "the drawing shown stays";
}

TEST_F(Window, ADroppedDrawingOpens) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(folder.filePath("notes.txt"))});
  QDragEnterEvent refused(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(window.get(), &refused);
  EXPECT_FALSE(refused.isAccepted()) << "a file that is no drawing is not taken";
  data.setUrls({QUrl::fromLocalFile(folder.filePath("notes.txt")), QUrl::fromLocalFile(folder.filePath("two_layers.dxf"))});
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(window.get(), &drop);
  Settle();
  EXPECT_EQ(window->CurrentPath(), folder.filePath("two_layers.dxf"));
  EXPECT_EQ(PixelAt(25, 50), qRgb(255, 0, 0));
}

// Two clicks near the ends of the red line, each within reach of its snap point.
TEST_F(Window, MeasuringSnapsToEndPointsAndTellsTheDistance) {
  ClickFile("two_layers.dxf");
  QTest::keyClick(Canvas(), Qt::Key_M);
  const double pixel = Canvas()->UnitsPerPixel();
  QTest::mouseClick(Canvas(), Qt::LeftButton, {}, WidgetAt(3 * pixel, -50 - 2 * pixel));
  QTest::mouseClick(Canvas(), Qt::LeftButton, {}, WidgetAt(100 - 4 * pixel, -50 + 3 * pixel));
  const QString told = Find<QLabel>("StatusPoint")->text();
  EXPECT_TRUE(told.startsWith("distance 100.000  dx 100.000  dy 0.000  angle 0.00")) << told.toStdString();
  EXPECT_EQ(window->Navigation().LatchedTool, MouseTool::None) << "measuring leaves the navigation alone";
  QTest::mouseClick(Find<QToolButton>("optMouse(0)"), Qt::LeftButton);
  EXPECT_FALSE(Find<QLabel>("StatusPoint")->text().startsWith("distance")) << "a tool ends the measuring";
  QTest::mousePress(Canvas(), Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_TRUE(window->Navigation().Panning);
  QTest::mouseRelease(Canvas(), Qt::LeftButton, {}, QPoint(100, 100));
}

TEST_F(Window, MeasuringAnAreaTellsThePolygonSoFarOrAClosedEntitysOwn) {
  ClickFile("two_layers.dxf");
  QTest::keyClick(Canvas(), Qt::Key_M);
  QTest::keyClick(Canvas(), Qt::Key_A);
  const auto told = [&] { return Find<QLabel>("StatusPoint")->text().toStdString(); };
  const double pixel = Canvas()->UnitsPerPixel();
  // The lines' ends, a pixel or two off: each click snaps to one, round a diamond.
  const struct {
    double x, y;
    const char* shown;
  } corners[] = {
      {0, 50, "area 0.000  perimeter 0.000  (1 corner)"},
      {50, 0, "area 0.000  perimeter 141.421  (2 corners)"},
      {100, 50, "area 2500.000  perimeter 241.421  (3 corners)"},
      {50, 100, "area 5000.000  perimeter 282.843  (4 corners)"},
  };
  for (const auto& c : corners) {
    QTest::mouseClick(Canvas(), Qt::LeftButton, {}, WidgetAt(c.x + 2 * pixel, -c.y - pixel));
    EXPECT_EQ(told(), c.shown);
  }
  QTest::keyClick(Canvas(), Qt::Key_A);
  QTest::mouseClick(Canvas(), Qt::LeftButton, {}, WidgetAt(0, -50));
  QTest::mouseClick(Canvas(), Qt::LeftButton, {}, WidgetAt(100, -50));
  EXPECT_TRUE(QString::fromStdString(told()).startsWith("distance 100.000")) << "A again measures distances";

  // A circle of radius 40, clicked on its outline away from the points it snaps to.
  Write("circle.dxf", Dxf({{0, "SECTION"}, {2, "ENTITIES"},
                           {0, "CIRCLE"}, {8, "0"}, {10, "50"}, {20, "50"}, {40, "40"},
                           {0, "ENDSEC"}, {0, "EOF"}}));
  window->SetFolder(folder.path());
  ClickFile("circle.dxf");
  QTest::keyClick(Canvas(), Qt::Key_M);
  QTest::keyClick(Canvas(), Qt::Key_A);
  QTest::mouseClick(Canvas(), Qt::LeftButton, {}, WidgetAt(50 + 40 * std::cos(0.5), -50 - 40 * std::sin(0.5)));
  EXPECT_EQ(told(), "area 5026.548  perimeter 251.327");
  QTest::keyClick(Canvas(), Qt::Key_Escape);
  EXPECT_EQ(told(), "") << "Esc ends measuring";
  QTest::keyClick(Canvas(), Qt::Key_M);
  EXPECT_TRUE(QString::fromStdString(told()).startsWith("Measure: click the first point")) << "measuring starts with distances";
}

TEST_F(Window, ExportWritesEachTypeTheNameAsksFor) {
  ClickFile("two_layers.dxf");
  const struct {
    const char* name;
    ExportArea area;
    QByteArray magic;
  } cases[] = {
      {"view.png", ExportArea::CurrentView, "\x89PNG"},
      {"whole.PNG", ExportArea::WholeDrawing, "\x89PNG"},
      {"view.jpg", ExportArea::CurrentView, "\xFF\xD8\xFF"},
      {"whole.svg", ExportArea::WholeDrawing, "<?xml"},
      {"whole.pdf", ExportArea::WholeDrawing, "%PDF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString error;
    ASSERT_TRUE(window->ExportTo({folder.filePath(c.name), c.area, {200, 100}}, error)) << error.toStdString();
    QFile written(folder.filePath(c.name));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(16).startsWith(c.magic));
  }
  const QImage view(folder.filePath("view.png"));
  EXPECT_EQ(view.size(), QSize(200, 100));
  QString error;
  EXPECT_FALSE(window->ExportTo({folder.filePath("drawing.bmp"), ExportArea::WholeDrawing, {200, 100}}, error));
  EXPECT_TRUE(error.contains(".png")) << error.toStdString();
}

// What the screen shows is what is written: the layers ticked, CAD colours
// and the dark background, the view as it stands; the whole drawing centred.
TEST_F(Window, ExportWritesWhatTheCanvasShows) {
  Write("three_layers.dxf", Dxf({
      {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
      {0, "LAYER"}, {2, "WHITE"}, {62, "7"}, {0, "LAYER"}, {2, "RED"}, {62, "1"}, {0, "LAYER"}, {2, "OFF"}, {62, "-30"},
      {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
      {0, "LINE"}, {8, "WHITE"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "40"},
      {0, "LINE"}, {8, "RED"}, {10, "0"}, {20, "40"}, {11, "100"}, {21, "0"},
      {0, "CIRCLE"}, {8, "OFF"}, {10, "300"}, {20, "20"}, {40, "10"},
      {0, "ENDSEC"}, {0, "EOF"}}));
  window->SetFolder(folder.path());
  ClickFile("three_layers.dxf");
  const auto layer = [this](const char* name) {
    const auto found = Find<QTreeWidget>("TreeViewLayer")->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(found.size(), 1) << name;
    return found.value(0);
  };
  ASSERT_TRUE(layer("RED") && layer("OFF"));
  layer("RED")->setCheckState(0, Qt::Unchecked);
  layer("OFF")->setCheckState(0, Qt::Checked);  // off in the file
  window->CadColoursAction()->trigger();
  window->DarkBackgroundAction()->trigger();
  window->ZoomToExtents();
  Settle();
  EXPECT_EQ(PixelAt(300, 30), qRgb(255, 127, 0)) << "the fit frames a layer ticked on";
  const QImage canvas = Canvas()->Image().convertToFormat(QImage::Format_RGB32);
  QString error;
  const QString view = folder.filePath("view.png");
  ASSERT_TRUE(window->ExportTo({view, ExportArea::CurrentView, canvas.size()}, error)) << error.toStdString();
  EXPECT_EQ(QImage(view).convertToFormat(QImage::Format_RGB32), canvas) << "pixel for pixel";

  // Only the white line, whose ink the whole drawing's image frames with
  // margins alike on either side.
  layer("OFF")->setCheckState(0, Qt::Unchecked);
  Settle();
  const QString whole = folder.filePath("whole.png");
  ASSERT_TRUE(window->ExportTo({whole, ExportArea::WholeDrawing, {401, 201}}, error)) << error.toStdString();
  const QImage image(whole);
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0)) << "on the dark background";
  QRect ink;
  bool red = false;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == qRgb(255, 255, 255)) ink |= QRect(x, y, 1, 1);
      red |= image.pixel(x, y) == qRgb(255, 0, 0);
    }
  EXPECT_FALSE(red) << "RED stays hidden";
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_NEAR(ink.left(), image.width() - 1 - ink.right(), 1) << "centred across";
  EXPECT_NEAR(ink.top(), image.height() - 1 - ink.bottom(), 1) << "and down";
}

// A view asked for and given up again and again, choices changed while a
// file loads, a file replaced between two reloads, a layer far beyond any
// fit ticked on: the window ends each usable, showing what is wanted.
TEST_F(Window, StaysUsableUnderRequestsLoadsAndFilesThatChange) {
  ClickFile("two_layers.dxf");
  const UserScale fitted = Scale();
  for (int i = 0; i < 1000; ++i) {
    window->Navigation().ZoomIn();
    window->ZoomToExtents();  // the zoomed picture under way is given up
  }
  Settle();
  EXPECT_TRUE(Canvas()->ShowsCurrentView());
  EXPECT_EQ(Scale(), fitted);
  EXPECT_EQ(PixelAt(50, 75), qRgb(0, 0, 255));

  window->OpenFile(folder.filePath("two_layers.dxf"));
  window->CadColoursAction()->trigger();
  window->DarkBackgroundAction()->trigger();
  Settle();
  EXPECT_EQ(window->Navigation().State().Colors, (ColorChoice{ColorScheme::Cad, Background::Black}));
  EXPECT_EQ(PixelAt(50, 75), qRgb(0, 0, 255));
  EXPECT_EQ(Canvas()->Image().pixel(0, 0), qRgb(0, 0, 0));
  window->CadColoursAction()->trigger();
  window->DarkBackgroundAction()->trigger();

  QAction* reload = nullptr;
  for (QAction* action : window->findChildren<QAction*>())
    if (action->text() == "&Reload") reload = action;
  ASSERT_NE(reload, nullptr);
  Write("two_layers.dxf", Dxf({
      {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
      {0, "LAYER"}, {2, "GREEN"}, {62, "3"}, {0, "LAYER"}, {2, "FAR"}, {62, "-1"},
      {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
      {0, "LINE"}, {8, "GREEN"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "10"},
      {0, "LINE"}, {8, "FAR"}, {10, "-1e300"}, {20, "0"}, {11, "1e300"}, {21, "0"},
      {0, "ENDSEC"}, {0, "EOF"}}));
  reload->trigger();
  Settle();
  auto* tree = Find<QTreeWidget>("TreeViewLayer");
  ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "GREEN");
  EXPECT_EQ(PixelAt(5, 5), qRgb(0, 255, 0));
  const UserScale greenFit = Scale();
  tree->topLevelItem(0)->child(1)->setCheckState(0, Qt::Checked);
  window->ZoomToExtents();
  Settle();
  EXPECT_EQ(Scale(), greenFit) << "a fit that cannot be held leaves the view";
  auto* status = window->findChild<QStatusBar*>();
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->currentMessage().contains("Nothing to fit")) << status->currentMessage().toStdString();

  Write("two_layers.dxf", "this is no drawing any more\n");
  messages.clear();
  reload->trigger();
  Settle();
  EXPECT_EQ(messages.size(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "GREEN") << "the drawing shown stays";
  EXPECT_EQ(PixelAt(5, 5), qRgb(0, 255, 0));
}

TEST(CommandLine, TakesAtMostOneDrawing) {
  EXPECT_EQ(ParseCommandLine({"pellorin"}).File, "");
  EXPECT_TRUE(ParseCommandLine({"pellorin"}).Error.isEmpty());
  EXPECT_EQ(ParseCommandLine({"pellorin", "plan.dxf"}).File, "plan.dxf");
  for (const QStringList& refused : {QStringList{"pellorin", "a.dxf", "b.dxf"}, QStringList{"pellorin", "--helpful"}}) {
    const CommandLine command = ParseCommandLine(refused);
    EXPECT_TRUE(command.File.isEmpty());
    EXPECT_TRUE(command.Reply.isEmpty());
    EXPECT_TRUE(command.Error.contains("usage: pellorin [FILE.dxf]")) << command.Error.toStdString();
  }
}

// Answered wherever they stand, whatever else is given: nothing is opened.
TEST(CommandLine, AnswersHelpAndVersion) {
  struct Case {
    QStringList Arguments;
    QString Reply;
  };
  const Case cases[] = {
      {{"pellorin", "--help"}, "usage: pellorin [FILE.dxf]\n"},
      {{"pellorin", "plan.dxf", "-h"}, "--version    print the version and exit"},
      {{"pellorin", "--bogus", "a.dxf", "--version"}, "pellorin " PELLORIN_VERSION "\n"},
  };
  for (const Case& c : cases) {
    const CommandLine command = ParseCommandLine(c.Arguments);
    EXPECT_TRUE(command.Reply.contains(c.Reply)) << command.Reply.toStdString();
    EXPECT_TRUE(command.Error.isEmpty() && command.File.isEmpty()) << c.Arguments.join(' ').toStdString();
  }
}

TEST(CommandLine, KnowsWhetherAPlatformCanBeHad) {
  struct Case {
    DisplaySettings Settings;
    bool CanBeHad;
  };
  const Case cases[] = {
      {{"", "", ""}, false},
      {{"", ":0", ""}, true},
      {{"", "", "wayland-0"}, true},
      {{"xcb", "", "wayland-0"}, false},
      {{"wayland-egl", ":0", ""}, false},
      {{"wayland;xcb", ":0", ""}, true},
      {{"xcb:nograb;", "", ""}, false},
      {{"offscreen", "", ""}, true},
      {{"vnc:size=800x600", "", ""}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CanHavePlatform(c.Settings), c.CanBeHad)
        << c.Settings.Platform.toStdString() << " DISPLAY=" << c.Settings.X11Display.toStdString()
        << " WAYLAND_DISPLAY=" << c.Settings.WaylandDisplay.toStdString();
}

// Antialiasing smooths the lines with shades between a line's colour and the
// background; off, the image holds only the drawing's colours, as it always did.
TEST_F(Window, AntialiasingIsOffByDefaultAndSmoothsWhenOn) {
  Write("slant.dxf", fixture::EntitiesFile({{0, "LINE"}, {62, "1"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "37"}}));
  window->SetFolder(folder.path());
  ClickFile("slant.dxf");
  const auto shades = [this] {
    Settle();
    QSet<QRgb> seen;
    const QImage& image = Canvas()->Image();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
    return seen.size();
  };
  QAction* antialias = nullptr;
  for (QAction* action : window->findChildren<QAction*>())
    if (action->text() == "&Antialiasing") antialias = action;
  ASSERT_NE(antialias, nullptr);
  EXPECT_FALSE(antialias->isChecked());
  EXPECT_EQ(shades(), 2) << "red on white";
  antialias->trigger();
  EXPECT_GT(shades(), 4);
  antialias->trigger();
  EXPECT_EQ(shades(), 2);
}

TEST(PrintScale, ReadsTheRatioAsTyped) {
  const struct {
    const char* typed;
    std::optional<double> denominator;
  } cases[] = {
      {"1:100", 100}, {" 1 : 50 ", 50}, {"1:2.5", 2.5}, {"1:2,5", 2.5}, {"200", 200},
      {"Fit to the sheet", std::nullopt}, {"1:0", std::nullopt}, {"2:100", std::nullopt}, {"", std::nullopt},
      {"1:-5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseScale(c.typed), c.denominator) << c.typed;
}

// The print dialog opens on the area and the scale, not folded away behind its options.
TEST(PrintDialog, ShowsTheAreaAndTheScaleAtOnce) {
  QPrinter printer;
  bool seen = false;
  QTimer::singleShot(0, [&seen] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    auto* area = dialog->findChild<QComboBox*>("printArea");
    auto* scale = dialog->findChild<QComboBox*>("printScale");
    seen = area && scale && area->isVisible() && scale->isVisible();
    qobject_cast<QDialog*>(dialog)->reject();
  });
  EXPECT_FALSE(AskPrint(nullptr, printer).has_value());
  EXPECT_TRUE(seen);
}

// Printing is the PDF export's painting on a printer: here one that writes a PDF file.
TEST_F(Window, PrintsTheWholeDrawingOrTheViewFittedOrAtAScale) {
  QString error;
  QPrinter unused;
  EXPECT_FALSE(window->PrintTo(unused, {}, error));
  EXPECT_TRUE(error.contains("no drawing")) << error.toStdString();
  ClickFile("two_layers.dxf");
  const struct {
    const char* name;
    PrintChoice choice;
  } cases[] = {
      {"whole.pdf", {ExportArea::WholeDrawing, 0}},
      {"view.pdf", {ExportArea::CurrentView, 0}},
      {"whole at 1:1.pdf", {ExportArea::WholeDrawing, 1}},
      {"view at 1:100.pdf", {ExportArea::CurrentView, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(c.name));
    ASSERT_TRUE(window->PrintTo(printer, c.choice, error)) << error.toStdString();
    QFile printed(folder.filePath(c.name));
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.read(8).startsWith("%PDF"));
  }
}

namespace {

QAction* ActionNamed(QWidget& window, const QString& text) {
  for (QAction* action : window.findChildren<QAction*>())
    if (action->text() == text) return action;
  return nullptr;
}

}  // namespace

// The View menu's keys reach the view from a list (whose typing finds a
// name from the other letters) and from the canvas, never from a text
// field, where they are typed; the menus' shortcuts work everywhere.
TEST_F(Window, TheViewKeysWorkWhereverTheFocusIsButInATextField) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  ClickFile("two_layers.dxf");
  EXPECT_EQ(QApplication::focusWidget(), Canvas()) << "an opened drawing takes the focus";
  auto* files = Find<QListWidget>("Fichier");
  QAction* measure = ActionNamed(*window, "&Measure");
  ASSERT_NE(measure, nullptr);
  const float fitted = Scale().Width;
  const struct {
    Qt::Key key;
    float width;  // of the view after it, as a share of the fitted one
    bool measuring;
  } keys[] = {
      {Qt::Key_Plus, 0.75f, false}, {Qt::Key_Equal, 0.75f * 0.75f, false}, {Qt::Key_Minus, 0.75f * 0.75f * 1.25f, false},
      {Qt::Key_Home, 1, false},     {Qt::Key_M, 1, true},                   {Qt::Key_Escape, 1, false},
  };
  for (QWidget* focus : std::initializer_list<QWidget*>{files, Canvas()}) {
    SCOPED_TRACE(focus->objectName().toStdString());
    focus->setFocus();
    QListWidgetItem* current = files->currentItem();
    for (const auto& k : keys) {
      SCOPED_TRACE(QKeySequence(k.key).toString().toStdString());
      QTest::keyClick(QApplication::focusWidget(), k.key);
      EXPECT_FLOAT_EQ(Scale().Width, fitted * k.width);
      EXPECT_EQ(measure->isChecked(), k.measuring);
    }
    EXPECT_EQ(files->currentItem(), current) << "the list did not look for a name";
  }

  auto* line = Find<QLineEdit>("pathLine");
  QTest::mouseClick(line, Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), line);
  line->end(false);
  QTest::keyClicks(line, "+=-M");
  EXPECT_TRUE(line->text().endsWith("+=-M")) << line->text().toStdString();
  QTest::keyClick(line, Qt::Key_Home);
  EXPECT_EQ(line->cursorPosition(), 0) << "Home is the line's own";
  EXPECT_FLOAT_EQ(Scale().Width, fitted);
  EXPECT_FALSE(measure->isChecked());
  QTest::keyClick(line, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(window->DarkBackgroundAction()->isChecked()) << "a menu's shortcut works in the line too";

  QTest::mouseClick(Canvas(), Qt::LeftButton, {}, QPoint(30, 30));
  EXPECT_EQ(QApplication::focusWidget(), Canvas()) << "a click on the canvas takes the focus back";
}

TEST_F(Window, AnotherDrawingForgetsTheCursorsCoordinates) {
  Write("other.dxf", kTwoLayers);
  window->SetFolder(folder.path());
  ClickFile("two_layers.dxf");
  QTest::mouseMove(Canvas(), QPoint(40, 40));
  ASSERT_NE(window->windowTitle(), "DXF Pellorin");
  ASSERT_FALSE(Find<QLabel>("StatusPoint")->text().isEmpty());
  ClickFile("other.dxf");
  EXPECT_EQ(window->windowTitle(), "DXF Pellorin");
  EXPECT_TRUE(Find<QLabel>("StatusPoint")->text().isEmpty());
}

// Names that start alike stay apart: the panel shows 32 characters of a
// name beside its size, a longer name is cut in the middle and shown whole
// as its tooltip, and a long layer name scrolls the tree sideways.
TEST_F(Window, ThePanelShowsLongNamesWholeOrAsATooltip) {
  const QString fits = "example_survey_plan_north_03.dxf";
  const QString cut = "example_survey_plan_north_sector_revision_11_final_issue.dxf";
  ASSERT_EQ(fits.size(), 32);
  const std::string longLayer(90, 'W');
  Write(fits, kTwoLayers);
  Write(cut, Dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, longLayer}, {62, "1"},
                  {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, longLayer},
                  {11, "9"}, {0, "ENDSEC"}, {0, "EOF"}}));
  window->SetFolder(folder.path());
  Settle();
  auto* files = Find<QListWidget>("Fichier");
  const auto tooltipOf = [&](const QString& name) {
    QToolTip::hideText();
    const QListWidgetItem* item = files->findItems(name, Qt::MatchExactly).value(0);
    EXPECT_NE(item, nullptr) << name.toStdString();
    if (!item) return QString();
    files->scrollToItem(item);
    const QPoint at = files->visualItemRect(item).center();
    QHelpEvent help(QEvent::ToolTip, at, files->viewport()->mapToGlobal(at));
    QApplication::sendEvent(files->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tooltipOf(fits), "") << "shown whole";
  EXPECT_EQ(tooltipOf(cut), cut);

  ClickFile(cut);
  auto* tree = Find<QTreeWidget>("TreeViewLayer");
  const QTreeWidgetItem* layer = nullptr;
  for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i)
    if (tree->topLevelItem(0)->child(i)->text(0).toStdString() == longLayer) layer = tree->topLevelItem(0)->child(i);
  ASSERT_NE(layer, nullptr);
  EXPECT_GE(tree->columnWidth(0), tree->fontMetrics().horizontalAdvance(layer->text(0)));
  EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
}

TEST(FileSizeText, SaysDecimalUnitsAsFileManagersDo) {
  const QLocale system;
  QLocale::setDefault(QLocale::c());
  const struct {
    int64_t bytes;
    const char* shown;
  } cases[] = {
      {0, "0 bytes"},        {1, "1 byte"},           {3, "3 bytes"},          {999, "999 bytes"},
      {1000, "1 kB"},        {512000, "512 kB"},      {999499, "999 kB"},      {999500, "1.0 MB"},
      {58000000, "58.0 MB"}, {58 * 1048576, "60.8 MB"}, {999949999, "999.9 MB"}, {1200000000, "1.2 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileSizeText(c.bytes).toStdString(), c.shown) << c.bytes;
  QLocale::setDefault(system);
}

// Files added to the folder shown and taken away show in the list, which
// keeps the drawing shown selected.
TEST_F(Window, TheFileListFollowsTheFolder) {
  ClickFile("two_layers.dxf");
  auto* files = Find<QListWidget>("Fichier");
  const auto names = [&] {
    QStringList listed;
    for (int i = 0; i < files->count(); ++i) listed << files->item(i)->text();
    return listed;
  };
  Write("added.dxf", kTwoLayers);
  EXPECT_TRUE(QTest::qWaitFor([&] { return names() == QStringList{"added.dxf", "BROKEN.DXF", "two_layers.dxf"}; }))
      << names().join(" ").toStdString();
  ASSERT_TRUE(QFile::remove(folder.filePath("BROKEN.DXF")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return names() == QStringList{"added.dxf", "two_layers.dxf"}; }))
      << names().join(" ").toStdString();
  ASSERT_NE(files->currentItem(), nullptr);
  EXPECT_EQ(files->currentItem()->text(), "two_layers.dxf");
}

// A name with the byte 0xE9 alone, which is no UTF-8: listed with a
// replacement character, opened, reloaded and exported by its own bytes.
TEST_F(Window, ANameThatIsNotUtf8IsListedOpenedReloadedAndExported) {
  const QByteArray path = QFile::encodeName(folder.path()) + "/a_bad\xE9name.dxf";
  {
    std::FILE* file = std::fopen(path.constData(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(kTwoLayers.data(), 1, kTwoLayers.size(), file);
    std::fclose(file);
  }
  window->SetFolder(folder.path());
  const QString shown = QString("a_bad") + QChar(QChar::ReplacementCharacter) + "name.dxf";
  ClickFile(shown);
  EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
  EXPECT_EQ(PixelAt(25, 50), qRgb(255, 0, 0));
  EXPECT_EQ(window->CurrentPath(), folder.filePath(shown));
  EXPECT_TRUE(Find<QLabel>("StatusDrawing")->text().startsWith(shown));
  ActionNamed(*window, "&Reload")->trigger();
  Settle();
  EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
  EXPECT_EQ(Find<QListWidget>("Fichier")->currentItem()->text(), shown);
  QString error;
  ASSERT_TRUE(window->ExportTo({folder.filePath("bad.png"), ExportArea::WholeDrawing, {64, 48}}, error))
      << error.toStdString();
  EXPECT_EQ(QImage(folder.filePath("bad.png")).size(), QSize(64, 48));
}

// The lists fill a share at a time, the event loop turning between the
// shares; a folder chosen while another is listed replaces it.
TEST_F(Window, AFolderOfManyFilesFillsTheListAShareATime) {
  constexpr int kFiles = 3000;
  QTemporaryDir many;
  ASSERT_TRUE(many.isValid());
  for (int i = kFiles - 1; i >= 0; --i) {
    QFile file(many.filePath(QString("plan_%1.dxf").arg(i, 4, 10, QChar('0'))));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  auto* files = Find<QListWidget>("Fichier");
  std::vector<int> counts;  // the list's length at each turn of the loop
  QTimer probe;
  probe.setInterval(0);
  QObject::connect(&probe, &QTimer::timeout, [&] { counts.push_back(files->count()); });
  probe.start();
  window->SetFolder(many.path());
  Settle();
  probe.stop();
  ASSERT_EQ(files->count(), kFiles);
  for (int i = 0; i < kFiles; ++i)
    ASSERT_EQ(files->item(i)->text(), QString("plan_%1.dxf").arg(i, 4, 10, QChar('0')));
  int steps = 0, largest = 0;
  for (size_t k = 1; k < counts.size(); ++k) {
    steps += counts[k] > counts[k - 1];
    largest = std::max(largest, counts[k] - counts[k - 1]);
  }
  EXPECT_GE(steps, 4);
  EXPECT_LE(largest, kFiles / 4) << "never most of the list in one turn";

  window->SetFolder(many.path());
  window->SetFolder(folder.path());
  Settle();
  QStringList names;
  for (int i = 0; i < files->count(); ++i) names << files->item(i)->text();
  EXPECT_EQ(names, (QStringList{"BROKEN.DXF", "two_layers.dxf"}));
}

// What the status line shows never asks the window for more width, even at
// its narrowest.
TEST_F(Window, TheStatusLineNeverWidensTheWindow) {
  ClickFile("two_layers.dxf");
  window->resize(window->minimumSizeHint().width(), window->height());
  QApplication::processEvents();
  const QSize size = window->size();
  const int narrowest = window->minimumSizeHint().width();
  auto* status = window->findChild<StatusLine*>();
  ASSERT_NE(status, nullptr);
  status->ShowCursor(-123456789.125, -987654321.5);
  status->ShowLoading(QString(120, 'n') + ".dxf", 10, 100);
  status->ShowMeasure("distance 123456789.000  dx 123456789.000  dy 0.000  angle 0.00\u00B0 millimetres");
  QApplication::processEvents();
  EXPECT_EQ(window->size(), size);
  EXPECT_EQ(window->minimumSizeHint().width(), narrowest);
}

// The file proposed is the drawing's own name in its folder, its extension
// following the type chosen; the image's sides follow each other in the
// view's shape unless told not to.
TEST_F(Window, ExportProposesTheDrawingsNameAndKeepsTheViewsShape) {
  ClickFile("two_layers.dxf");
  QStringList proposed;
  std::vector<QSize> sides;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    proposed << dialog->selectedFiles().value(0);
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    for (const int type : {2, 0}) {  // SVG, then PNG again
      types->setCurrentIndex(type);
      emit types->activated(type);
      proposed << dialog->selectedFiles().value(0);
    }
    QTimer::singleShot(0, [&] {
      QWidget* options = QApplication::activeModalWidget();
      ASSERT_NE(options, nullptr);
      auto* width = options->findChild<QSpinBox*>("ExportWidth");
      auto* height = options->findChild<QSpinBox*>("ExportHeight");
      auto* keep = options->findChild<QCheckBox*>("ExportKeepShape");
      ASSERT_TRUE(width && height && keep);
      sides.emplace_back(width->value(), height->value());
      width->setValue(600);
      sides.emplace_back(width->value(), height->value());
      height->setValue(100);
      sides.emplace_back(width->value(), height->value());
      keep->setChecked(false);
      width->setValue(500);
      sides.emplace_back(width->value(), height->value());
      qobject_cast<QDialog*>(options)->accept();
    });
    qobject_cast<QDialog*>(dialog)->accept();
  });
  const std::optional<ExportChoice> choice = AskExport(window.get(), window->CurrentPath(), QSize(300, 200));
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(proposed, (QStringList{folder.filePath("two_layers.png"), folder.filePath("two_layers.svg"),
                                   folder.filePath("two_layers.png")}));
  EXPECT_EQ(sides, (std::vector<QSize>{{300, 200}, {600, 400}, {150, 100}, {500, 100}}));
  EXPECT_EQ(choice->Path, folder.filePath("two_layers.png"));
  EXPECT_EQ(choice->Pixels, QSize(500, 100));
}
