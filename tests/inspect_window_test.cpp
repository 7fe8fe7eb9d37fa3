// A click on the canvas with no tool latched: the Properties of what lies
// there, its highlight, Ctrl+C, and what clears them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "pick_fixture.h"
#include "view/fit_view.h"
#include "viewer/canvas.h"
#include "viewer/frm_drennic.h"
#include "viewer/file_properties.h"
#include "viewer/properties_panel.h"

using namespace DXF;

// The window is driven through real mouse and key events on an exposed canvas, so the pick, the
// panel, the highlight and the clipboard are tested together. The steps share one window, and each
// starts from the state the one before left.
TEST(InspectWindow, AClickShowsThePropertiesOfWhatLiesWithinFivePixels) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string text = fixture::PickDrawing();
  QFile file(folder.filePath("pick.dxf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.data(), qint64(text.size()));
  file.close();
  frmDrennic window(folder.path());
  window.SetMessageSink([](const QString&) {});
  window.resize(900, 700);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.OpenFile(folder.filePath("pick.dxf"));
  // Work may still be going on after a call returns, so each step waits up to 20 seconds for the
  // window to settle before anything is read.
  const auto settle = [&window] { EXPECT_TRUE(QTest::qWaitFor([&window] { return window.Settled(); }, 20000)); };
  settle();
  auto* canvas = window.findChild<DrennicCanvas*>("DrennicDXF");
  auto* panel = window.findChild<PropertiesPanel*>("propertiesPanel");
  ASSERT_NE(canvas, nullptr);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->Empty());
  const double pixel = canvas->UnitsPerPixel();
  // Callers give drawing coordinates with y upwards; the canvas counts y downwards, hence the
  // minus. Rounding to a whole pixel can shift the click by half a pixel, which is why the
  // distances tried, 3 and 8, stay well clear of the limit of 5.
  const auto click = [&](double x, double y) {
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->WidgetPoint(x, -y).toPoint());
    settle();
  };

  // Line 1 from (0, 0) to (100, 0), three pixels above it, then eight.
  click(50, 3 * pixel);
  ASSERT_FALSE(panel->Empty());
  EXPECT_TRUE(panel->Text().startsWith("Kind: LINE\nHandle: 1\n")) << panel->Text().toStdString();
  EXPECT_TRUE(panel->Text().contains("Length: 100\n"));
  ASSERT_TRUE(canvas->Highlight());
  EXPECT_NEAR(canvas->Highlight()->right(), 100, pixel);
  QTest::keyClick(canvas, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), panel->Text());
  click(50, 8 * pixel);
  EXPECT_TRUE(panel->Empty()) << "a click on nothing clears the pick";
  EXPECT_FALSE(canvas->Highlight());

  // The circle INNER draws inside OUTER; Esc clears it.
  click(154, -20);
  // The pick reaches through the insert to the circle itself, and a line of its own names the
  // insert that placed it.
  EXPECT_TRUE(panel->Text().contains("Handle: C1\n")) << panel->Text().toStdString();
  EXPECT_TRUE(panel->Text().contains("Inserted by: INSERT B2 (INNER)\n"));
  QTest::keyClick(canvas, Qt::Key_Escape);
  EXPECT_TRUE(panel->Empty());

  // The double click still fits the whole drawing; with the pan tool latched a click picks nothing.
  const UserScale fitted = ScaleOf(*canvas);
  // Zooming first gives the double click something to undo; otherwise the scales would agree even
  // if it did nothing.
  QTest::keyClick(canvas, Qt::Key_Plus);
  settle();
  QTest::mouseDClick(canvas, Qt::LeftButton, {}, canvas->WidgetPoint(50, 0).toPoint());
  settle();
  EXPECT_EQ(ScaleOf(*canvas), fitted);
  window.Navigation().ToggleTool(MouseTool::Pan);
  panel->Clear();
  click(50, 0);
  EXPECT_TRUE(panel->Empty());
}

// The header claims extents of 0 to 500 while the one line spans 1, 2 to 3, 4, so the two extents
// lines cannot be mistaken for each other. $TDUPDATE is a Julian day: 2451545 is noon on 1 January
// 2000, and the half day more gives midnight on the 2nd.
TEST(DrawingFacts, TheHeaderBesideWhatIsMeasuredAndCounted) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string text = fixture::Dxf(
      {{999, "made by hand"}, {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {9, "$INSUNITS"},
       {70, "77"}, {9, "$TDCREATE"}, {40, "1e300"}, {9, "$TDUPDATE"}, {40, "2451545.5"}, {9, "$EXTMIN"}, {10, "0"},
       {20, "0"}, {9, "$EXTMAX"}, {10, "500"}, {20, "500"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
       {0, "LINE"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}, {0, "REGION"}, {0, "ENDSEC"}, {0, "EOF"}});
  const QString path = folder.filePath("facts.dxf");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.data(), qint64(text.size()));
  file.close();
  fixture::Loaded loaded = fixture::LoadText(text);
  const PreparedDrawing drawing(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
  const QString facts = DrawingFactsText(path, drawing);
  for (const char* line : {"DXF version: AC1015 (R2000)\n", "Comment: made by hand\n",
                           "Units ($INSUNITS): 77 (no known unit)\n", "Created: (not a date: 1e+300)\n",
                           "Updated: 2000-01-02 00:00:00 UTC\n", "Extents (header): 0, 0 to 500, 500\n",
                           "Extents (measured): 1, 2 to 3, 4\n", "Entities: 1\n", "  LINE: 1\n",
                           "Not drawn: REGION ×1\n", "Problems: 0\n"})
    EXPECT_TRUE(facts.contains(QString::fromUtf8(line))) << line << "\n" << facts.toStdString();
}
