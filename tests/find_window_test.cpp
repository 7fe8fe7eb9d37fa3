// The find bar in the window: its keys, its count, the view and highlight of
// each place found, and hidden layers shown for one.

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <memory>

#include "find_fixture.h"
#include "view/fit_view.h"
#include "viewer/canvas.h"
#include "viewer/find_bar.h"
#include "viewer/frm_drennic.h"

using namespace DXF;

namespace {

class FindWindow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    const std::string text = fixture::FindDrawing();
    QFile file(folder.filePath("find.dxf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
    file.close();
    window = std::make_unique<frmDrennic>(folder.path());
    window->SetMessageSink([](const QString&) {});
    window->resize(900, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->OpenFile(folder.filePath("find.dxf"));
    Settle();
    bar = window->findChild<FindBar*>("findBar");
    canvas = window->findChild<DrennicCanvas*>("DrennicDXF");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(canvas, nullptr);
  }

  void Settle() { EXPECT_TRUE(QTest::qWaitFor([this] { return window->Settled(); }, 20000)); }
  QLineEdit* Query() { return bar->findChild<QLineEdit*>("findQuery"); }
  QString Count() { return bar->findChild<QLabel*>("findCount")->text(); }
  // The drawing point at the middle of the canvas.
  Point Centre() {
    const UserScale scale = ScaleOf(*canvas);
    return {scale.Left + scale.Width / 2.0, -(scale.Top + scale.Height / 2.0)};
  }
  void Type(const QString& text) {
    QTest::keyClicks(Query(), text);
    Settle();
  }
  void Key(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(to, key, modifiers);
    Settle();
  }

  QTemporaryDir folder;
  std::unique_ptr<frmDrennic> window;
  FindBar* bar = nullptr;
  DrennicCanvas* canvas = nullptr;
};

}  // namespace

TEST_F(FindWindow, KeysStepThroughThePlacesEachZoomedToAndHighlighted) {
  EXPECT_FALSE(bar->isVisible());
  Key(canvas, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(bar->isVisible());
  EXPECT_TRUE(Query()->hasFocus());
  Type("v-20");
  EXPECT_EQ(Count(), "1 of 4");
  // The MTEXT hanging from (30, 40), one unit high: about a tenth of the
  // canvas high, a little less where its width asks for more room.
  const auto aboutATenth = [this] {
    EXPECT_GE(ScaleOf(*canvas).Height, 10 - 1e-3);
    EXPECT_LE(ScaleOf(*canvas).Height, 15);
  };
  aboutATenth();
  ASSERT_TRUE(canvas->Highlight());
  EXPECT_NEAR(canvas->Highlight()->left(), 30, 1e-6);
  EXPECT_NEAR(canvas->Highlight()->top(), -40, 0.5) << "its top, y negated";
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* count;
    Point near;  // of the place shown
  } steps[] = {
      {Qt::Key_Return, {}, "2 of 4", {102, 4}},               // TAG's text, twice as large
      {Qt::Key_Return, {}, "3 of 4", {101, 5}},               // the attribute
      {Qt::Key_F3, {}, "4 of 4", {198, 1}},                   // TAG turned a quarter
      {Qt::Key_Return, {}, "1 of 4", {30, 40}},               // round to the first
      {Qt::Key_Return, Qt::ShiftModifier, "4 of 4", {198, 1}},  // and back
      {Qt::Key_F3, Qt::ShiftModifier, "3 of 4", {101, 5}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.count);
    Key(Query(), step.key, step.modifiers);
    EXPECT_EQ(Count(), step.count);
    const Point centre = Centre();
    EXPECT_LT(std::hypot(centre.X - step.near.X, centre.Y - step.near.Y), ScaleOf(*canvas).Height / 2);
  }
  aboutATenth();  // the attribute is one unit high

  // Esc closes the bar and takes the highlight away; the view stays.
  const UserScale before = ScaleOf(*canvas);
  Key(Query(), Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(canvas->Highlight());
  EXPECT_EQ(ScaleOf(*canvas), before);
  // F3 with the bar closed opens it again on the same query.
  Key(canvas, Qt::Key_F3);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(Query()->text(), "v-20");
}

TEST_F(FindWindow, APlaceOnAHiddenLayerIsMarkedAndItsLayerTickedOn) {
  auto* tree = window->findChild<QTreeWidget*>("TreeViewLayer");
  ASSERT_NE(tree, nullptr);
  const auto offNode = [tree]() -> QTreeWidgetItem* {
    QTreeWidgetItem* root = tree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
      if (root->child(i)->text(0) == "OFF") return root->child(i);
    return nullptr;
  };
  ASSERT_NE(offNode(), nullptr);
  EXPECT_EQ(offNode()->checkState(0), Qt::Unchecked);
  Key(canvas, Qt::Key_F, Qt::ControlModifier);
  bar->SetQuery("sight");  // at once: a part of the word typed would find the place before
  Settle();
  EXPECT_EQ(Count(), "1 of 1 (hidden layer)");
  EXPECT_EQ(offNode()->checkState(0), Qt::Checked);
  const int off = window->Prepared()->LayerIndex("OFF");
  EXPECT_EQ(window->Navigation().Shown()[size_t(off)], LayerShown::Shown);

  // Nothing found: no count of places, no highlight.
  Query()->clear();
  Type("no such words");
  EXPECT_EQ(Count(), "0 of 0");
  EXPECT_FALSE(canvas->Highlight());
}

TEST(FindBarAlone, TheCountOfVeryManyPlacesSaysThereAreMore) {
  fixture::Pairs entities;
  for (int k = 0; k < 10'500; ++k)
    entities.insert(entities.end(), {{0, "TEXT"}, {10, std::to_string(k)}, {20, "0"}, {40, "1"}, {1, "tag"}});
  fixture::Loaded loaded = fixture::LoadText(fixture::EntitiesFile(entities));
  auto drawing = std::make_shared<PreparedDrawing>(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
  FindBar bar;
  bar.SetDrawing(drawing);
  bar.Open();
  bar.SetQuery("TAG");
  EXPECT_EQ(bar.CountText(), "1 of 10000+");
  bar.Previous();
  EXPECT_EQ(bar.CountText(), "10000 of 10000+");
  bar.SetQuery("");
  EXPECT_EQ(bar.CountText(), "0 of 0");
}
