// "Drawing's fonts" in the window: the drawing shown is prepared anew in the
// background and replaces the one shown at the same view, with the same
// layers and colours; quick toggles end in the last one's state.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dxf_fixture.h"
#include "raster/qt_painting.h"
#include "raster/raster_surface.h"
#include "render/renderer.h"
#include "view/fit_view.h"
#include "viewer/canvas.h"
#include "viewer/frm_drennic.h"

using namespace DXF;

namespace {

// STANDARD in an SHX font: a light face under the drawing's fonts, and
// narrower than the one heavy face, so that the texts' boxes change too.
// Each layer holds a text; WALLS frames the drawing.
const std::string kStyledDrawing = fixture::Dxf({
    {0, "SECTION"}, {2, "TABLES"},
    {0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {2, "STANDARD"}, {3, "romans.shx"}, {0, "ENDTAB"},
    {0, "TABLE"}, {2, "LAYER"},
    {0, "LAYER"}, {2, "WALLS"}, {62, "5"}, {0, "LAYER"}, {2, "NOTES"}, {62, "1"},
    {0, "ENDTAB"}, {0, "ENDSEC"},
    {0, "SECTION"}, {2, "ENTITIES"},
    {0, "LINE"}, {8, "WALLS"}, {10, "0"}, {20, "0"}, {11, "200"}, {21, "0"},
    {0, "LINE"}, {8, "WALLS"}, {10, "200"}, {20, "0"}, {11, "200"}, {21, "100"},
    {0, "LINE"}, {8, "WALLS"}, {10, "200"}, {20, "100"}, {11, "0"}, {21, "100"},
    {0, "LINE"}, {8, "WALLS"}, {10, "0"}, {20, "100"}, {11, "0"}, {21, "0"},
    {0, "TEXT"}, {8, "WALLS"}, {10, "10"}, {20, "60"}, {40, "16"}, {1, "Heavy or light"},
    {0, "TEXT"}, {8, "NOTES"}, {10, "10"}, {20, "20"}, {40, "12"}, {1, "A note"},
    {0, "ENDSEC"}, {0, "EOF"},
});

class FontsWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath("styled.dxf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kStyledDrawing.data(), qint64(kStyledDrawing.size()));
    file.close();
    window = std::make_unique<frmDrennic>(folder.path());
    window->SetMessageSink([this](const QString& text) { messages << text; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    canvas = window->findChild<DrennicCanvas*>("DrennicDXF");
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(window->DrawingFontsAction(), nullptr);
  }

  void Settle() {
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->Settled(); }, 20000)) << "the window settles";
    QApplication::processEvents();
  }

  void Open() {
    window->OpenFile(folder.filePath("styled.dxf"));
    Settle();
    ASSERT_TRUE(window->Prepared());
  }

  // The view drawn on a surface of the canvas's own from the file prepared
  // afresh, with or without the drawing's fonts, the window's layers and
  // colours. Prepared and drawn on a thread of its own, as the window does.
  QImage FreshRedraw(bool drawingFonts) {
    const auto width = canvas->WidthPixels(), height = canvas->HeightPixels();
    const UserScale view = ScaleOf(*canvas);
    const QColor back = canvas->BackColor();
    const ShownLayers shown = window->Navigation().Shown();
    const ColorChoice colors = window->Navigation().State().Colors;
    QImage image;
    std::thread([&] {
      fixture::Loaded loaded = fixture::LoadText(kStyledDrawing);
      const PreparedDrawing fresh(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable),
                                  {drawingFonts, RunFontMeasure()});
      RasterSurface surface(width, height);
      surface.SetBackColor(back);
      ApplyScale(surface, view);
      DrawDrawing(surface, fresh, shown, colors);
      image = surface.Image();
    }).join();
    return image;
  }

  // The canvas shows the fresh redraw in the fonts `on` says, not the other.
  // Text drawn by surfaces with different histories of fonts was seen a
  // pixel apart at some glyph edges: the pictures are compared by how many
  // pixels differ, against how many the fonts change.
  void ExpectFreshRedraw(bool on) {
    const QImage wanted = FreshRedraw(on), other = FreshRedraw(!on);
    const qsizetype fontsChange = PixelsApart(wanted, other);
    ASSERT_GT(fontsChange, 200) << "the fonts show on the picture";
    EXPECT_LT(PixelsApart(canvas->Image(), wanted) * 8, fontsChange);
  }

  static qsizetype PixelsApart(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return qsizetype(a.width()) * a.height();
    qsizetype apart = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) apart += a.pixel(x, y) != b.pixel(x, y);
    return apart;
  }

  QTreeWidgetItem* LayerNode(const QString& name) {
    QTreeWidgetItem* root = window->findChild<QTreeWidget*>("TreeViewLayer")->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
      if (root->child(i)->text(0) == name) return root->child(i);
    return nullptr;
  }

  void ExpectSameView(const UserScale& view) {
    const UserScale now = ScaleOf(*canvas);
    EXPECT_EQ(now.Left, view.Left);
    EXPECT_EQ(now.Top, view.Top);
    EXPECT_EQ(now.Width, view.Width);
    EXPECT_EQ(now.Height, view.Height);
  }

  QTemporaryDir folder;
  std::unique_ptr<frmDrennic> window;
  DrennicCanvas* canvas = nullptr;
  QStringList messages;
};

}  // namespace

TEST_F(FontsWindow, TogglingKeepsTheViewTheLayersAndTheColours) {
  Open();
  QTest::mouseClick(window->findChild<QToolButton*>("cmdZoomIn"), Qt::LeftButton);
  window->DarkBackgroundAction()->trigger();
  QTreeWidgetItem* notes = LayerNode("NOTES");
  ASSERT_NE(notes, nullptr);
  notes->setCheckState(0, Qt::Unchecked);
  Settle();
  const UserScale view = ScaleOf(*canvas);
  const ShownLayers shown = window->Navigation().Shown();
  const ColorChoice colors = window->Navigation().State().Colors;
  ASSERT_NE(shown, window->Prepared()->OwnLayerStates()) << "a choice of layers of the user's own";
  ExpectFreshRedraw(false);

  const std::shared_ptr<const PreparedDrawing> before = window->Prepared();
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    const std::shared_ptr<const PreparedDrawing> shownBefore = window->Prepared();
    window->DrawingFontsAction()->trigger();
    EXPECT_EQ(window->Prepared(), shownBefore) << "the drawing shown stays until the new one is ready";
    Settle();
    EXPECT_NE(window->Prepared(), shownBefore);
    EXPECT_EQ(window->Prepared()->Text().DrawingFonts, on);
    EXPECT_EQ(shownBefore->Text().DrawingFonts, !on) << "the drawing other threads read is never changed";
    ExpectSameView(view);
    EXPECT_EQ(window->Navigation().Shown(), shown);
    EXPECT_EQ(notes->checkState(0), Qt::Unchecked);
    EXPECT_EQ(LayerNode("WALLS")->checkState(0), Qt::Checked);
    EXPECT_EQ(window->Navigation().State().Colors, colors);
    EXPECT_TRUE(window->DarkBackgroundAction()->isChecked());
    EXPECT_TRUE(canvas->ShowsCurrentView());
    ExpectFreshRedraw(on);
  }
  EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
}

// However the toggles fall among the loads, the window ends in the fonts of
// the last: the check mark, the drawing handed over and its picture agree.
TEST_F(FontsWindow, QuickTogglesEndInTheStateOfTheLast) {
  const auto toggle = [this] { window->DrawingFontsAction()->trigger(); };
  const auto handedOver = [this](const std::shared_ptr<const PreparedDrawing>& before) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Prepared() != before; }, 20000)) << "a drawing is handed over";
  };
  const struct {
    const char* what;
    std::function<void()> toggles;
    bool fontsAfter;
    bool keepsView;  // false where a load of the file fits the drawing anew
  } cases[] = {
      {"twice at once", [&] { toggle(), toggle(); }, false, true},
      {"three times at once", [&] { toggle(), toggle(), toggle(); }, true, true},
      {"twice, the first handed over but not yet drawn",
       [&] {
         const std::shared_ptr<const PreparedDrawing> before = window->Prepared();
         toggle();
         handedOver(before);
         toggle();
       },
       false, true},
      {"once, and Esc", [&] { toggle(), QTest::keyClick(window.get(), Qt::Key_Escape); }, false, true},
      {"once while the file is read", [&] { window->OpenFile(folder.filePath("styled.dxf")), toggle(); }, true,
       false},
      {"twice while the file is read",
       [&] { window->OpenFile(folder.filePath("styled.dxf")), toggle(), toggle(); }, false, false},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (window->DrawingFontsAction()->isChecked()) toggle();
    Settle();
    ASSERT_FALSE(window->Prepared()->Text().DrawingFonts);
    QTest::mouseClick(window->findChild<QToolButton*>("cmdZoomOut"), Qt::LeftButton);
    Settle();
    const UserScale view = ScaleOf(*canvas);
    c.toggles();
    Settle();
    EXPECT_EQ(window->DrawingFontsAction()->isChecked(), c.fontsAfter);
    EXPECT_EQ(window->Prepared()->Text().DrawingFonts, c.fontsAfter);
    if (c.keepsView) ExpectSameView(view);
    ExpectFreshRedraw(c.fontsAfter);
  }
  EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
}
