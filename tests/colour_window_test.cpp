// The window's colour actions: their keys switch the colours at once.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "dxf_fixture.h"
#include "viewer/canvas.h"
#include "viewer/frm_drennic.h"

using namespace DXF;

TEST(ColourActions, KeysSwitchTableAndBackgroundAtOnce) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // A line in colour 30 (black in the viewer's own table, orange in CAD colours).
  const std::string text = fixture::EntitiesFile({{0, "LINE"}, {62, "30"}, {10, "0"}, {20, "50"}, {11, "100"}, {21, "50"}});
  QFile file(folder.filePath("line.dxf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.data(), qint64(text.size()));
  file.close();
  frmDrennic window(folder.path());
  window.SetMessageSink([](const QString&) {});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.OpenFile(folder.filePath("line.dxf"));
  auto* canvas = window.findChild<DrennicCanvas*>("DrennicDXF");
  ASSERT_NE(canvas, nullptr);
  // The window redraws in the background: a look at the canvas waits for its picture.
  const auto settled = [&window] { return QTest::qWaitFor([&window] { return window.Settled(); }, 20000); };
  const auto lineColor = [canvas, settled] {
    EXPECT_TRUE(settled());
    const QPointF at = canvas->WidgetPoint(50, -50);
    return canvas->Image().pixel(qRound(at.x()), qRound(at.y())) & 0xFFFFFF;
  };
  const auto corner = [canvas, settled] {
    EXPECT_TRUE(settled());
    return canvas->Image().pixel(0, 0) & 0xFFFFFF;
  };
  EXPECT_EQ(lineColor(), 0x000000u);
  QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(window.CadColoursAction()->isChecked());
  EXPECT_EQ(lineColor(), 0xFF7F00u);
  QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(window.DarkBackgroundAction()->isChecked());
  EXPECT_EQ(corner(), 0x000000u);
  QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(lineColor(), 0xFFFFFFu) << "what the viewer's own table draws black is white on black";
  QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(corner(), 0xFFFFFFu);
}
