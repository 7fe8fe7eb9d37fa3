// folder_list_bench FOLDER: opens the viewer's window elsewhere, then shows
// FOLDER in its panel, as a click on it does, and prints how long the file
// list took to fill and the longest time the event loop was held up
// meanwhile: what a user feels on a folder of many files. Run it with
// QT_QPA_PLATFORM=offscreen or under Xvfb; bench/many-files makes a folder.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "viewer/frm_drennic.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: folder_list_bench FOLDER\n");
    return 2;
  }
  const QString folder = QDir(argv[1]).absolutePath();
  const qsizetype files = QDir(folder).entryList({"*.dxf", "*.DXF"}, QDir::Files).size();
  DXF::frmDrennic window(QDir::tempPath());
  window.show();
  (void)QTest::qWaitForWindowExposed(&window);
  auto* list = window.findChild<QListWidget*>("Fichier");
  if (!list) return 1;

  // A timer that asks to fire every millisecond: the longest gap between
  // its firings is the longest the event loop was held up.
  QElapsedTimer sinceTick, clock;
  qint64 longest = 0;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    longest = std::max(longest, sinceTick.nsecsElapsed());
    sinceTick.restart();
  });
  QEventLoop loop;
  QTimer ask;
  QObject::connect(&ask, &QTimer::timeout, &loop, [&] {
    if (list->count() >= files) loop.quit();
  });
  sinceTick.start();
  tick.start(1);
  clock.start();
  window.SetFolder(folder);  // the click's own work counts too
  const double clickMs = double(sinceTick.nsecsElapsed()) / 1e6;
  longest = std::max(longest, sinceTick.nsecsElapsed());
  sinceTick.restart();
  ask.start(1);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
  std::printf("%lld files listed in %.0f ms; the click itself %.1f ms, longest block of the event loop %.1f ms\n",
              static_cast<long long>(list->count()), double(clock.nsecsElapsed()) / 1e6, clickMs,
              double(longest) / 1e6);
  return list->count() >= files ? 0 : 1;
}
