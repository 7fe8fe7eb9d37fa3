// The window as it keeps up with the hand: drawings read and pictures drawn in
// the background, the last picture moved at once, the exact one after.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <string>

#include "dxf_fixture.h"
#include "raster/raster_surface.h"
#include "render/renderer.h"
#include "view/fit_view.h"
#include "viewer/canvas.h"
#include "viewer/frm_drennic.h"

using namespace DXF;

namespace {

// A grid of crossed squares and circles in six colours over 1000 x 1000
// units, and one red line along y = 500: enough entities that a redraw is
// still under way when the next mouse move comes.
std::string BusyDrawing() {
  fixture::Pairs entities;
  for (int row = 0; row < 40; ++row) {
    for (int column = 0; column < 40; ++column) {
      const std::string x = std::to_string(column * 25), y = std::to_string(row * 25);
      const std::string x2 = std::to_string(column * 25 + 20), y2 = std::to_string(row * 25 + 20);
      const std::string color = std::to_string(2 + (row + column) % 6);
      entities.insert(entities.end(), {{0, "LINE"}, {62, color}, {10, x}, {20, y}, {11, x2}, {21, y2}});
      entities.insert(entities.end(), {{0, "LINE"}, {62, color}, {10, x}, {20, y2}, {11, x2}, {21, y}});
      entities.insert(entities.end(), {{0, "CIRCLE"}, {62, color}, {10, x}, {20, y}, {40, "9"}});
    }
  }
  entities.insert(entities.end(), {{0, "LINE"}, {62, "1"}, {10, "0"}, {20, "500"}, {11, "1000"}, {21, "500"}});
  return fixture::EntitiesFile(entities);
}

const std::string kBlueSquare = fixture::EntitiesFile({
    {0, "LINE"}, {62, "5"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "0"},
    {0, "LINE"}, {62, "5"}, {10, "100"}, {20, "0"}, {11, "100"}, {21, "100"},
    {0, "LINE"}, {62, "5"}, {10, "100"}, {20, "100"}, {11, "0"}, {21, "100"},
    {0, "LINE"}, {62, "5"}, {10, "0"}, {20, "100"}, {11, "0"}, {21, "0"},
});

class WindowSpeed : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    Write("busy.dxf", BusyDrawing());
    Write("square.dxf", kBlueSquare);
    window = std::make_unique<frmDrennic>(folder.path());
    window->SetMessageSink([this](const QString& text) { messages << text; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    canvas = window->findChild<DrennicCanvas*>("DrennicDXF");
    ASSERT_NE(canvas, nullptr);
  }

  void Write(const QString& name, const std::string& bytes) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
  }

  // Waits for every load and redraw, and for what the loads that were
  // dropped post when they end.
  void Settle() {
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->Settled(); }, 20000)) << "the window settles";
    QApplication::processEvents();
  }

  void Open(const QString& name) {
    window->OpenFile(folder.filePath(name));
    Settle();
  }

  // The view drawn afresh on a surface of the canvas's own.
  QImage FreshRedraw() {
    RasterSurface fresh(canvas->WidthPixels(), canvas->HeightPixels());
    ApplyScale(fresh, ScaleOf(*canvas));
    DrawDrawing(fresh, *window->Prepared(), window->Navigation().Shown(), window->Navigation().State().Colors);
    return fresh.Image();
  }

  // What the widget shows now, in device pixels, at the drawing point (x, y).
  QRgb ShownAt(double x, double drawingY) {
    const QImage shown = canvas->grab().toImage();
    const QPointF at = canvas->WidgetPoint(x, -drawingY) * canvas->devicePixelRatioF();
    return shown.pixel(qRound(at.x()), qRound(at.y())) & 0xFFFFFF;
  }

  void Wheel(QPoint at, int notches) {
    QWheelEvent wheel(at, canvas->mapToGlobal(at), {}, {0, 120 * notches}, Qt::NoButton, {}, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(canvas, &wheel);
  }

  QTemporaryDir folder;
  std::unique_ptr<frmDrennic> window;
  DrennicCanvas* canvas = nullptr;
  QStringList messages;
};

}  // namespace

// Every step is sent at once, the redraws of the views between overtaken;
// meanwhile the red line is where the view puts it, in the last picture
// moved; at the end the canvas holds what a fresh redraw of the view draws.
TEST_F(WindowSpeed, MovesOfTheViewEndInTheFreshRedrawOfTheLastView) {
  Open("busy.dxf");
  ASSERT_TRUE(window->Prepared());
  const std::pair<const char*, std::function<void()>> sequences[] = {
      {"pan",
       [&] {
         QTest::mouseClick(window->findChild<QToolButton*>("optMouse(0)"), Qt::LeftButton);
         QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(200, 150));
         for (int step = 1; step <= 12; ++step) {
           QTest::mouseMove(canvas, QPoint(200 + 7 * step, 150 - 3 * step));
           EXPECT_EQ(ShownAt(300, 500), 0xFF0000u) << "step " << step;
         }
         QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(284, 114));
       }},
      {"wheel spin",
       [&] {
         for (int notch = 0; notch < 5; ++notch) {
           Wheel(QPoint(180, 140), 1);
           EXPECT_EQ(ShownAt(canvas->UserPoint(QPointF(180, 140)).x(), 500), 0xFF0000u) << "notch " << notch;
         }
         Wheel(QPoint(120, 160), -2);
       }},
      {"zoom buttons and a fit",
       [&] {
         QTest::mouseClick(window->findChild<QToolButton*>("cmdZoomIn"), Qt::LeftButton);
         QTest::mouseClick(window->findChild<QToolButton*>("cmdZoomIn"), Qt::LeftButton);
         QTest::mouseDClick(canvas, Qt::LeftButton, {}, QPoint(10, 10));
       }},
  };
  for (const auto& [name, moves] : sequences) {
    SCOPED_TRACE(name);
    moves();
    Settle();
    EXPECT_TRUE(canvas->ShowsCurrentView());
    EXPECT_EQ(canvas->Image(), FreshRedraw());
  }
}

TEST_F(WindowSpeed, ACancelledLoadKeepsTheDrawingShown) {
  Open("square.dxf");
  const QString shownPath = window->CurrentPath();
  const UserScale view = ScaleOf(*canvas);
  const QImage picture = canvas->Image();
  const std::pair<const char*, std::function<void()>> cancels[] = {
      {"Esc", [&] { QTest::keyClick(window.get(), Qt::Key_Escape); }},
      {"from the code", [&] { window->CancelLoad(); }},
  };
  for (const auto& [name, cancel] : cancels) {
    SCOPED_TRACE(name);
    window->OpenFile(folder.filePath("busy.dxf"));
    cancel();
    EXPECT_TRUE(window->findChild<QStatusBar*>("StatusLine")->currentMessage().contains("cancelled"));
    Settle();
    EXPECT_EQ(window->CurrentPath(), shownPath);
    EXPECT_EQ(window->CurrentDrawing().Entities.size(), 4u) << "the square's four lines";
    EXPECT_FLOAT_EQ(ScaleOf(*canvas).Left, view.Left);
    EXPECT_EQ(canvas->Image(), picture);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
  }
}

// A second open cancels the first: the drawing shown is the second's, and
// the first never shows, whichever ends first.
TEST_F(WindowSpeed, TheLastOfSeveralOpensWins) {
  Write("broken.dxf", "not a drawing\n");
  const struct {
    QStringList opened;
    const char* shown;
    int messages;
  } cases[] = {
      {{"busy.dxf", "square.dxf"}, "square.dxf", 0},
      {{"square.dxf", "busy.dxf", "square.dxf"}, "square.dxf", 0},
      {{"square.dxf", "busy.dxf"}, "busy.dxf", 0},
      {{"busy.dxf", "broken.dxf"}, "busy.dxf", 1},  // the drawing before stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened.join(", ").toStdString());
    messages.clear();
    for (const QString& name : c.opened) window->OpenFile(folder.filePath(name));
    Settle();
    EXPECT_EQ(window->CurrentPath(), folder.filePath(c.shown));
    EXPECT_EQ(messages.size(), c.messages);
    EXPECT_EQ(canvas->Image(), FreshRedraw());
  }
}
