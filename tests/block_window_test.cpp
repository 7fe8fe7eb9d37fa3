// The window's list of blocks: a block library looked through block by
// block, each shown alone with its base point, and back to the drawing.

#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <string>

#include "dxf_fixture.h"
#include "viewer/block_list.h"
#include "viewer/canvas.h"
#include "viewer/frm_drennic.h"

using namespace DXF;
using fixture::Concat;
using fixture::Dxf;
using fixture::Pairs;

namespace {

// Opens DXF files written to a temporary folder in a real frmDrennic window and checks what its
// block list, status bar and canvas show. Block and Line build group pairs, kLibrary joins them
// into a whole file, and the BlockWindow fixture writes such text to disk, loads it and reads the
// picture back pixel by pixel. The window goes on working after a call returns, so Open and
// ClickRow end with Settle and Shows begins with it. A test that sends a key itself has to call
// Settle before it reads the list.
Pairs Block(const std::string& name, const char* baseX, const Pairs& entities) {
  return Concat({{{0, "BLOCK"}, {2, name}, {10, baseX}, {20, "0"}}, entities, {{0, "ENDBLK"}}});
}

// Runs from (x1, 0) to (x2, 10). The colour number decides what the tests look for in the picture:
// 3 comes out as pure green and 5 as pure blue.
Pairs Line(const char* color, const char* x1, const char* x2) {
  return {{0, "LINE"}, {62, color}, {10, x1}, {20, "0"}, {11, x2}, {21, "10"}};
}

// A library: a green block GREEN based at 100, a blue one BLUE that inserts
// GREEN twice, an anonymous one; nothing in the model space.
const std::string kLibrary = Dxf(Concat({{{0, "SECTION"}, {2, "BLOCKS"}},
                                         Block("GREEN", "100", Line("3", "0", "10")),
                                         Block("BLUE", "0",
                                               Concat({Line("5", "0", "50"),
                                                       {{0, "INSERT"}, {2, "GREEN"}, {10, "0"}, {20, "0"}},
                                                       {{0, "INSERT"}, {2, "GREEN"}, {10, "9"}, {20, "0"}}})),
                                         Block("*U1", "0", Line("1", "0", "1")),
                                         {{0, "ENDSEC"}, {0, "EOF"}}}));

class BlockWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    window = std::make_unique<frmDrennic>(folder.path());
    // Messages land in a list instead, so a test can end by asserting that loading and clicking
    // reported nothing.
    window->SetMessageSink([this](const QString& text) { messages << text; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Settle();
  }

  void Open(const QString& name, const std::string& bytes) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
    // Closed before the window opens it, because QFile buffers what is written and a reader could
    // otherwise find the file short.
    file.close();
    window->OpenFile(folder.filePath(name));
    Settle();
  }

  void Settle() { EXPECT_TRUE(QTest::qWaitFor([this] { return window->Settled(); }, 20000)) << "the window settles"; }

  QListWidget* List() { return window->Blocks()->List(); }
  DrennicCanvas* Canvas() { return window->findChild<DrennicCanvas*>("DrennicDXF"); }
  QString Message() { return window->findChild<QStatusBar*>()->currentMessage(); }
  // Looks for an exact match, so a pixel blended with its neighbour does not count. It settles
  // first, or the picture could still be the one from before the last click.
  bool Shows(QRgb color) {
    Settle();
    const QImage& image = Canvas()->Image();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == color) return true;
    return false;
  }
  // Scrolls first because visualItemRect answers in viewport coordinates: the centre of a row out
  // of sight would lie outside the viewport and the click would miss it.
  void ClickRow(int row) {
    QListWidgetItem* item = List()->item(row);
    List()->scrollToItem(item);
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, List()->visualItemRect(item).center());
    Settle();
  }

  // Declared before the window so that it is destroyed after it: the folder outlives the window
  // that was given its path.
  QTemporaryDir folder;
  std::unique_ptr<frmDrennic> window;
  QStringList messages;
};

}  // namespace

TEST_F(BlockWindow, ALibraryOpensOnItsBlocksWithTheirCounts) {
  Open("library.dxf", kLibrary);
  EXPECT_EQ(Message(), "model space is empty: 2 blocks");
  EXPECT_TRUE(List()->hasFocus());
  ASSERT_EQ(List()->count(), 3) << "the drawing, GREEN and BLUE; not *U1";
  EXPECT_EQ(List()->item(0)->text(), "Drawing");
  EXPECT_EQ(List()->item(1)->text(), "GREEN");
  // The first number counts the block's own entities, the second how often it is inserted. GREEN
  // has one line and is inserted twice by BLUE; BLUE has a line and two inserts, 3 in all, and
  // nothing inserts it.
  EXPECT_EQ(List()->item(1)->data(Qt::UserRole + 3).toString(), "1 \u00B7 \u00D72");
  EXPECT_EQ(List()->item(2)->text(), "BLUE");
  EXPECT_EQ(List()->item(2)->data(Qt::UserRole + 3).toString(), "3 \u00B7 \u00D70");
  EXPECT_FALSE(Shows(qRgb(0, 255, 0)));
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BlockWindow, ABlockChosenShowsAloneFittedWithItsBasePointUntilTheDrawingIsChosen) {
  Open("library.dxf", kLibrary);
  ClickRow(1);
  // Chosen counts blocks from 0 while row 0 of the list is the drawing, so row 1 is block 0 and
  // the drawing itself is -1.
  EXPECT_EQ(window->Blocks()->Chosen(), 0) << "GREEN, the first block of the file";
  EXPECT_TRUE(Shows(qRgb(0, 255, 0)));
  EXPECT_TRUE(Shows(qRgb(255, 0, 0))) << "the cross at the base point";
  EXPECT_FALSE(Shows(qRgb(0, 0, 255)));
  // Fitted around the line (0..10) and the base point at 100.
  const QPointF base = Canvas()->WidgetPoint(100, 0), start = Canvas()->WidgetPoint(0, 0);
  // A fit to the line alone would span 0 to 10 and leave x = 100 well past the right edge.
  EXPECT_GT(base.x(), 0);
  EXPECT_LT(base.x(), Canvas()->width());
  EXPECT_GT(start.x(), 0);
  EXPECT_NE(Message().indexOf("Block GREEN alone"), -1) << Message().toStdString();

  // The arrow keys step to the next block, which draws what it inserts.
  QTest::keyClick(List(), Qt::Key_Down);
  Settle();
  EXPECT_EQ(window->Blocks()->Chosen(), 1);
  EXPECT_TRUE(Shows(qRgb(0, 0, 255)));
  // GREEN's line runs from 0 to 10 with its base at 100, so the inserts at 0 and 9 put it at -100
  // to -90 and -91 to -81, left of BLUE's own line.
  EXPECT_TRUE(Shows(qRgb(0, 255, 0)));

  // Esc goes back to the drawing, which shows nothing; so does its row.
  Canvas()->setFocus();
  QTest::keyClick(Canvas(), Qt::Key_Escape);
  Settle();
  EXPECT_EQ(window->Blocks()->Chosen(), -1);
  EXPECT_EQ(List()->currentRow(), 0);
  EXPECT_FALSE(Shows(qRgb(0, 0, 255)));
  ClickRow(2);
  EXPECT_TRUE(Shows(qRgb(0, 0, 255)));
  ClickRow(0);
  EXPECT_EQ(window->Blocks()->Chosen(), -1);
  EXPECT_FALSE(Shows(qRgb(0, 0, 255)));
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(BlockWindow, ADrawingWithAModelSpaceOpensOnItAndAnotherLoadForgetsTheBlockShown) {
  Open("library.dxf", kLibrary);
  // BLUE is shown first so that the second load has a choice to forget.
  ClickRow(2);
  Open("site.dxf", Dxf(Concat({{{0, "SECTION"}, {2, "BLOCKS"}}, Block("DOOR", "0", Line("3", "0", "1")),
                               {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}}, Line("5", "0", "10"),
                               {{0, "ENDSEC"}, {0, "EOF"}}})));
  EXPECT_EQ(window->Blocks()->Chosen(), -1);
  ASSERT_EQ(List()->count(), 2);
  EXPECT_EQ(List()->item(1)->text(), "DOOR");
  EXPECT_EQ(Message().indexOf("model space is empty"), -1) << Message().toStdString();
  // The model space's line is blue and DOOR's is green, so these two checks tell which of them is
  // drawn.
  EXPECT_TRUE(Shows(qRgb(0, 0, 255)));
  EXPECT_FALSE(Shows(qRgb(0, 255, 0)));
}
