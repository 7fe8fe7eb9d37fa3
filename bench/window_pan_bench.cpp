// window_pan_bench FILE.dxf [MOVES]: opens FILE in the viewer's window, pans
// across it with MOVES mouse moves at 60 a second, then spins the wheel ten
// notches, and prints what a user would feel: the frames shown, the longest
// time the event loop was held up, and how long after the last move the
// exact picture came. Run it under Xvfb or with QT_QPA_PLATFORM=offscreen;
// taskset -c 0,1 gives it two cores. With PELLORIN_SHOTS=DIR set, pictures of
// the window along the way are written there, to be looked at.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <sched.h>

#include "viewer/canvas.h"
#include "viewer/frm_drennic.h"

namespace {

// The longest gap between the firings of a timer that asks to fire every
// millisecond: how long the event loop was held up at most.
class Watchdog : public QObject {
 public:
  Watchdog() {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
      longest_ = std::max(longest_, clock_.nsecsElapsed());
      clock_.restart();
    });
  }
  void Start() {
    longest_ = 0;
    clock_.start();
    timer_.start(1);
  }
  double LongestMs() const { return double(longest_) / 1e6; }


 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 longest_ = 0;
};

// Counts the canvas's repaints.
class FrameCounter : public QObject {
 public:
  int Frames = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Frames;
    return false;
  }
};

// Runs the event loop until `done`, or for at most `limitMs`, asking every
// few milliseconds from a timer of the loop. Not QTest::qWaitFor: it sleeps
// 10 ms between its turns of the loop, which the watchdog would count as the
// window's own blocking.
template <typename Done>
bool WaitFor(Done done, int limitMs) {
  if (done()) return true;
  QEventLoop loop;
  QTimer ask, limit;
  QObject::connect(&ask, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  limit.setSingleShot(true);
  ask.start(2);
  limit.start(limitMs);
  loop.exec();
  return done();
}

// Calls `step(i)` for i in [0, count) every `intervalMs`, from a timer of the
// event loop, which idles between the steps as it does under a user's hand.
template <typename Step>
void Paced(int count, int intervalMs, Step step) {
  QEventLoop loop;
  QTimer pace;
  pace.setTimerType(Qt::PreciseTimer);
  int next = 0;
  QObject::connect(&pace, &QTimer::timeout, &loop, [&] {
    if (next == count) return loop.quit();
    step(next++);
  });
  pace.start(intervalMs);
  loop.exec();
}

// The window as it looks now, written to $PELLORIN_SHOTS/NAME.png when that is set.
void Shot(QWidget& window, const char* name) {
  const QString folder = qEnvironmentVariable("PELLORIN_SHOTS");
  if (!folder.isEmpty()) window.grab().save(folder + "/" + name + ".png");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_pan_bench FILE.dxf [MOVES]\n");
    return 2;
  }
  const QString file = QFileInfo(argv[1]).absoluteFilePath();
  const int moves = argc > 2 ? std::max(1, std::atoi(argv[2])) : 120;
  DXF::frmDrennic window(QFileInfo(file).absolutePath());
  window.SetMessageSink([](const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
  window.resize(1500, 950);
  window.show();
  (void)QTest::qWaitForWindowExposed(&window);
  auto* canvas = window.findChild<DXF::DrennicCanvas*>("DrennicDXF");
  FrameCounter frames;
  canvas->installEventFilter(&frames);
  Watchdog watchdog;

  QElapsedTimer clock;
  clock.start();
  watchdog.Start();
  window.OpenFile(file);
  QTimer::singleShot(300, &window, [&window] { Shot(window, "loading"); });
  // The stages a user sees: the drawing read and prepared, its first exact
  // picture (the status line tells its drawing time), and the window at rest,
  // the snap points gathered too.
  if (!WaitFor([&] { return bool(window.Prepared()); }, 120000)) return 1;
  const double handedOverMs = double(clock.nsecsElapsed()) / 1e6;
  const auto* status = window.findChild<QLabel*>("StatusDrawing");
  if (!status) return 1;
  WaitFor([&] { return status->text().contains(", drawn "); }, 120000);
  const double pictureMs = double(clock.nsecsElapsed()) / 1e6;
  if (!WaitFor([&] { return window.Settled() && window.Prepared(); }, 120000)) return 1;
  cpu_set_t cores;
  const int usable = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
  std::printf("%s: %zu entities, %d x %d pixels, %d cores\n", qPrintable(QFileInfo(file).fileName()),
              window.CurrentDrawing().Entities.size(), canvas->WidthPixels(), canvas->HeightPixels(), usable);
  std::printf("open: read and prepared in %.0f ms, the first picture at %.0f ms, at rest at %.0f ms; longest block "
              "of the event loop %.1f ms\n",
              handedOverMs, pictureMs, double(clock.nsecsElapsed()) / 1e6, watchdog.LongestMs());
  std::printf("status line: %s\n", qPrintable(status->text()));

  // What the measure itself shows with nothing to do: the floor of the figures below.
  watchdog.Start();
  Paced(60, 16, [](int) {});
  std::printf("idle: longest block %.1f ms\n", watchdog.LongestMs());

  QTest::mouseClick(window.findChild<QToolButton*>("optMouse(0)"), Qt::LeftButton);
  const QPoint from(canvas->width() / 2, canvas->height() / 2);
  QTest::mousePress(canvas, Qt::LeftButton, {}, from);
  QApplication::processEvents();
  frames.Frames = 0;
  watchdog.Start();
  clock.restart();
  QPoint at = from;
  Paced(moves, 16, [&](int i) {
    // A circle of 150 pixels' radius, once round.
    const double angle = 2 * 3.14159265 * i / moves;
    at = from + QPoint(int(150 * std::sin(angle)), int(150 * (1 - std::cos(angle))));
    QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &move);
    if (i == moves / 8) Shot(window, "panning");
  });
  QApplication::processEvents();
  const double panMs = double(clock.nsecsElapsed()) / 1e6;
  Shot(window, "pan-last-move");
  const int panFrames = frames.Frames;
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, at);
  clock.restart();
  WaitFor([&] { return window.Settled(); }, 60000);
  Shot(window, "pan-settled");
  std::printf("pan: %d moves in %.0f ms, %d frames (%.1f a second), longest block %.1f ms, exact picture %.0f ms "
              "after the release\n",
              moves, panMs, panFrames, panFrames * 1000.0 / panMs, watchdog.LongestMs(),
              double(clock.nsecsElapsed()) / 1e6);

  frames.Frames = 0;
  watchdog.Start();
  clock.restart();
  Paced(10, 30, [&](int notch) {
    QWheelEvent wheel(from, canvas->mapToGlobal(from), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    if (notch == 2) Shot(window, "wheel");
  });
  QApplication::processEvents();
  const int wheelFrames = frames.Frames;
  const double spinMs = double(clock.nsecsElapsed()) / 1e6;
  clock.restart();
  WaitFor([&] { return window.Settled(); }, 60000);
  Shot(window, "wheel-settled");
  std::printf("wheel: 10 notches in %.0f ms, %d frames, longest block %.1f ms, exact picture %.0f ms after the last\n",
              spinMs, wheelFrames, watchdog.LongestMs(), double(clock.nsecsElapsed()) / 1e6);

  // A new picture asked a fifth into one nobody wants any more: the fitted
  // drawing in the other background, then back, each a whole picture.
  window.ZoomToExtents();
  WaitFor([&] { return window.Settled(); }, 60000);
  const auto pictureOf = [&] {
    clock.restart();
    window.DarkBackgroundAction()->trigger();
    WaitFor([&] { return window.Settled(); }, 60000);
    return double(clock.nsecsElapsed()) / 1e6;
  };
  const double wholeMs = std::min(pictureOf(), pictureOf());
  window.DarkBackgroundAction()->trigger();
  clock.restart();
  WaitFor([&] { return double(clock.nsecsElapsed()) / 1e6 >= wholeMs / 5; }, 60000);
  clock.restart();
  window.DarkBackgroundAction()->trigger();
  WaitFor([&] { return window.Settled(); }, 60000);
  const double replacedMs = double(clock.nsecsElapsed()) / 1e6;
  std::printf("asked a fifth into a picture of %.0f ms, the new one is shown %.0f ms later (%.2f pictures)\n",
              wholeMs, replacedMs, replacedMs / wholeMs);
  return 0;
}
