// The window when memory runs out on the thread that draws its pictures: it
// says so, keeps the picture it showed, and draws the next view asked.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "tests/dxf_fixture.h"
#include "tests/failing_allocation.h"
#include "viewer/canvas.h"
#include "viewer/frm_drennic.h"

using namespace DXF;

TEST(WindowOutOfMemory, APictureThatCannotBeDrawnIsReportedAndTheLastOneStays) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath("line.dxf");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fixture::EntitiesFile({{0, "LINE"}, {62, "1"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "50"}}).c_str());
  }
  frmDrennic window(folder.path());
  QStringList messages;
  window.SetMessageSink([&messages](const QString& text) { messages << text; });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const auto settle = [&] { return QTest::qWaitFor([&] { return window.Settled(); }, 20000); };
  window.OpenFile(path);
  ASSERT_TRUE(settle());
  auto* canvas = window.findChild<DrennicCanvas*>("DrennicDXF");
  auto* status = window.findChild<QStatusBar*>("StatusLine");
  ASSERT_TRUE(canvas && status);
  const QImage shown = canvas->Image().copy();

  // The first allocation of the redraw's thread fails; the window's own go on.
  fixture::StartCountingAllocations(1, fixture::CountedThreads::OthersOnly);
  window.Navigation().ZoomIn();
  const bool reported = QTest::qWaitFor([&] { return status->currentMessage().startsWith("not enough memory"); }, 20000);
  fixture::StopCountingAllocations();
  ASSERT_TRUE(fixture::AllocationFailed());
  ASSERT_TRUE(reported);
  EXPECT_EQ(status->currentMessage(), "not enough memory to draw " + path);
  EXPECT_TRUE(canvas->Image() == shown) << "the picture shown stays";
  EXPECT_TRUE(messages.isEmpty());

  window.ZoomToExtents();
  ASSERT_TRUE(settle()) << "the next view is drawn";
  EXPECT_TRUE(canvas->Image() == shown) << "fitted again, the same picture";
}
