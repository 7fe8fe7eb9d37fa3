// MULTILEADER: its groups read by section, and its leaders, arrowheads,
// dog-legs and text drawn on the recording surface.

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dxf/entity_kind.h"
#include "dxf/mleader_content.h"
#include "drawn_fixture.h"
#include "dxf_fixture.h"
#include "render/prepared_drawing.h"
#include "render/recording_surface.h"
#include "render/renderer.h"
#include "render/text_placement.h"
#include "view/fit_view.h"
#include "view/view_scale.h"

using namespace DXF;
using fixture::Pairs;

namespace {

// A MULTILEADER as CAD programs write one: its text "NOTE" top-left at
// (20, 10), 2 high, and one leader from (0, 0) by (5, 5) to its landing at
// (10, 10) with a dog-leg of 4 along x; then the terms after its context
// data, whose codes 10, 20, 41 and 42 mean other things there.
Pairs Leader(const Pairs& context = {}, const Pairs& after = {}, const char* keyword = "MULTILEADER") {
  Pairs groups = {{0, keyword}, {8, "0"}, {100, "AcDbMLeader"}, {300, "CONTEXT_DATA{"}, {40, "1"}, {10, "14"},
                  {20, "10"}, {41, "2"}, {140, "1.5"}, {290, "1"}, {304, "NOTE"}, {12, "20"}, {22, "10"}, {13, "1"},
                  {23, "0"}, {171, "1"}};
  groups.insert(groups.end(), context.begin(), context.end());
  const Pairs leader = {{302, "LEADER{"}, {290, "1"}, {10, "10"}, {20, "10"},  {11, "1"},  {21, "0"},
                        {40, "4"},        {304, "LEADER_LINE{"}, {10, "0"}, {20, "0"}, {10, "5"}, {20, "5"},
                        {305, "}"},       {303, "}"},   {301, "}"}};
  groups.insert(groups.end(), leader.begin(), leader.end());
  const Pairs common = {{170, "1"}, {91, "-1056964608"}, {291, "1"}, {41, "99"}, {42, "99"}, {10, "77"}, {20, "77"}};
  groups.insert(groups.end(), common.begin(), common.end());
  groups.insert(groups.end(), after.begin(), after.end());
  return groups;
}

MLeaderContent Read(const Pairs& entity) {
  const fixture::Loaded loaded = fixture::LoadText(fixture::EntitiesFile(entity));
  EXPECT_EQ(loaded.Drawing.Entities.size(), 1u);
  EXPECT_EQ(loaded.Drawing.Entities[0].KindId, EntityKind::MultiLeader);
  return ReadMLeaderContent(RepeatedGroupsOf(loaded.Drawing.Entities[0]));
}

std::string Spelled(const std::vector<MLeaderPoint>& points) {
  char text[64];
  std::string spelled;
  for (const MLeaderPoint& p : points) {
    std::snprintf(text, sizeof text, "(%g,%g)", p.X, p.Y);
    spelled += text;
  }
  return spelled;
}

TEST(MLeaderContent, EachCodeIsReadByTheSectionItStandsIn) {
  for (const char* keyword : {"MULTILEADER", "MLEADER"}) {
    const MLeaderContent content = Read(Leader({}, {}, keyword));
    EXPECT_TRUE(content.HasText) << keyword;
    EXPECT_EQ(content.Text.String, "NOTE");
    EXPECT_DOUBLE_EQ(content.TextHeight, 2);
    EXPECT_DOUBLE_EQ(content.ArrowheadSize, 1.5);
    EXPECT_DOUBLE_EQ(content.Text.Location.X, 20);
    EXPECT_DOUBLE_EQ(content.Text.Location.Y, 10);
    ASSERT_EQ(content.Leaders.size(), 1u);
    const MLeaderBranch& leader = content.Leaders[0];
    EXPECT_TRUE(leader.HasLanding);
    EXPECT_DOUBLE_EQ(leader.Landing.X, 10);
    EXPECT_DOUBLE_EQ(leader.DoglegLength, 4);
    ASSERT_EQ(leader.Lines.size(), 1u);
    EXPECT_EQ(Spelled(leader.Lines[0]), "(0,0)(5,5)");
    EXPECT_EQ(content.LineKind, MLeaderLineKind::Straight);
    EXPECT_FALSE(content.HasBlock);
  }
}

TEST(MLeaderContent, SectionsOutOfPlaceAndTermsAfterTheContextAreTold) {
  const struct {
    const char* Name;
    Pairs Entity;
    const char* Text;   // the text read
    const char* Lines;  // each leader's lines, leaders apart by "|", lines by " "
  } kCases[] = {
      {"the text may read like a marker: only inside a leader does 304 open a line",
       Pairs{{0, "MULTILEADER"}, {300, "CONTEXT_DATA{"}, {304, "LEADER_LINE{"}, {302, "LEADER{"}, {304, "LEADER_LINE{"},
             {10, "1"}, {20, "2"}, {305, "}"}, {303, "}"}, {301, "}"}},
       "LEADER_LINE{", "(1,2)"},
      {"lines and leaders left open end with the groups",
       Pairs{{0, "MULTILEADER"}, {300, "CONTEXT_DATA{"}, {302, "LEADER{"}, {304, "LEADER_LINE{"}, {10, "1"},
             {20, "1"}, {304, "LEADER_LINE{"}, {10, "2"}, {20, "2"}, {302, "LEADER{"}, {304, "LEADER_LINE{"},
             {10, "3"}, {20, "3"}},
       "", "(1,1) (2,2)|(3,3)"},
      {"markers outside the context data open nothing, and 304 there is no text",
       Pairs{{0, "MULTILEADER"}, {302, "LEADER{"}, {304, "LEADER_LINE{"}, {10, "1"}, {20, "1"}, {305, "}"},
             {303, "}"}, {304, "stray"}, {301, "}"}},
       "", ""},
      {"a y before any x and a vertex without a y",
       Pairs{{0, "MULTILEADER"}, {300, "CONTEXT_DATA{"}, {302, "LEADER{"}, {304, "LEADER_LINE{"}, {20, "9"}, {10, "4"},
             {10, "5"}, {20, "6"}, {305, "}"}},
       "", "(4,0)(5,6)"},
      {"a long text in several 304 chunks, and one that reads as a number",
       Pairs{{0, "MULTILEADER"}, {300, "CONTEXT_DATA{"}, {304, "first part, "}, {304, "1.50"}, {301, "}"}},
       "first part,1.50", ""},
  };
  for (const auto& c : kCases) {
    const MLeaderContent content = Read(c.Entity);
    EXPECT_EQ(content.Text.String, c.Text) << c.Name;
    std::string lines;
    for (size_t l = 0; l < content.Leaders.size(); ++l) {
      if (l > 0) lines += "|";
      for (size_t k = 0; k < content.Leaders[l].Lines.size(); ++k) {
        if (k > 0) lines += ' ';
        lines += Spelled(content.Leaders[l].Lines[k]);
      }
    }
    EXPECT_EQ(lines, c.Lines) << c.Name;
  }
}

TEST(MLeaderContent, TheBlockContentAndTheColoursAreRead) {
  const MLeaderContent content = Read(
      Leader({{90, "-1023410174"}, {296, "1"}, {341, "1E5"}, {15, "3"}, {25, "4"}, {16, "2"}, {26, "2"}, {46, "0.5"}},
             {{170, "0"}, {91, "-1040187392"}}));
  EXPECT_TRUE(content.HasBlock);
  EXPECT_EQ(content.Block.Handle, "1E5") << "a handle is hexadecimal, not the number 1e5";
  EXPECT_DOUBLE_EQ(content.Block.Location.Y, 4);
  EXPECT_DOUBLE_EQ(content.Block.Scale.X, 2);
  EXPECT_EQ(content.Text.Color, (MTextColor{MTextColor::Source::Number, 2}));
  EXPECT_EQ(content.LineKind, MLeaderLineKind::Invisible);
  EXPECT_EQ(content.LineColor, (MTextColor{MTextColor::Source::True, 0}));

  const struct {
    double Value;
    MTextColor Color;
  } kColours[] = {
      {-1073741824, {}},                                    // 0xC0000000: by layer
      {-1056964608, {}},                                    // 0xC1000000: by block
      {-1040187392 + 0x123456, {MTextColor::Source::True, 0x123456}},  // 0xC2......
      {-1023410176 + 5, {MTextColor::Source::Number, 5}},  // 0xC30000..
      {5, {}},
      {1e300, {}},
      {NAN, {}},
  };
  for (const auto& c : kColours) EXPECT_EQ(MLeaderColorOf(c.Value), c.Color) << c.Value;
}

using fixture::Drawn;

// What a MULTILEADER here is drawn in: (-10, -20)..(30, 20).
const fixture::Showing kView = fixture::Square(40, 10, 0);

// Surface coordinates have y downwards.
std::string Segments(const std::vector<SurfaceCall>& lines) {
  char text[96];
  std::string spelled;
  for (const SurfaceCall& line : lines) {
    std::snprintf(text, sizeof text, "(%g,%g)-(%g,%g) ", line.Args[0], -line.Args[1], line.Args[2], -line.Args[3]);
    spelled += text;
  }
  return spelled;
}

TEST(MLeaderDrawing, TheArrowheadIsTheContextsOwnSizeWhateverItsScale) {
  // The context's 140 is in drawing units, its scale (40) in it already; an
  // entity's 42, used where the context gives none, is not.
  const struct {
    const char* what;
    Pairs context;
    double length;
  } cases[] = {
      {"scale 40, size 1.5", {{40, "40"}, {140, "1.5"}}, 1.5},
      {"scale 0.5, size 1.5", {{40, "0.5"}, {140, "1.5"}}, 1.5},
      {"scale 0.02, no size of the context: the entity's 99 scaled", {{40, "0.02"}, {140, "0"}}, 99 * 0.02},
  };
  for (const auto& c : cases) {
    Pairs leader = Leader();
    // The later 40 and 140 of the context data override those of the fixture.
    const auto at = std::find_if(leader.begin(), leader.end(), [](const auto& g) { return g.first == 304; });
    leader.insert(at, c.context.begin(), c.context.end());
    const Drawn drawn(leader);
    const auto arrows = drawn.Calls("Polygon");
    ASSERT_EQ(arrows.size(), 1u) << c.what;
    const std::vector<double>& head = arrows[0].Args;
    const double baseX = (head[2] + head[4]) / 2, baseY = -(head[3] + head[5]) / 2;
    EXPECT_NEAR(std::hypot(baseX - head[0], baseY + head[1]), c.length, 1e-6) << c.what;
  }
}

TEST(MLeaderDrawing, LeaderLinesRunToTheLandingWithADoglegAndAnArrowheadAtTheirStart) {
  const Drawn drawn(Leader(), kView);
  EXPECT_EQ(Segments(drawn.Calls("Line")), "(0,0)-(5,5) (5,5)-(10,10) (10,10)-(14,10) ");
  const auto arrows = drawn.Calls("Polygon");
  ASSERT_EQ(arrows.size(), 1u);
  const std::vector<double>& head = arrows[0].Args;
  ASSERT_EQ(head.size(), 6u);
  // Its tip at the first vertex, its base 1.5 (the context's 140) back along the line, 0.5 wide.
  EXPECT_NEAR(head[0], 0, 1e-9);
  EXPECT_NEAR(head[1], 0, 1e-9);
  const double baseX = (head[2] + head[4]) / 2, baseY = -(head[3] + head[5]) / 2;
  EXPECT_NEAR(baseX, 1.5 / std::sqrt(2), 1e-6);
  EXPECT_NEAR(baseY, 1.5 / std::sqrt(2), 1e-6);
  EXPECT_NEAR(std::hypot(head[2] - head[4], head[3] - head[5]), 0.5, 1e-6);

  const auto runs = drawn.Calls("TextRun");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].Text, "NOTE");
  // Attached at its top left: the baseline one text height below (20, 10).
  EXPECT_NEAR(runs[0].Args[0], 20, 1e-6);
  EXPECT_NEAR(-runs[0].Args[1], 8, 1e-6);
  EXPECT_NEAR(runs[0].Args[2], 2, 1e-6);
}

TEST(MLeaderDrawing, TermsChangeWhatIsDrawn) {
  const struct {
    const char* Name;
    Pairs Entity;
    size_t Lines, Arrows;
    const char* Texts;  // of the text runs, apart by "|"
  } kCases[] = {
      {"invisible leaders: the text alone", Leader({}, {{170, "0"}}), 0, 0, "NOTE"},
      {"no dog-leg", Leader({}, {{291, "0"}}), 2, 1, "NOTE"},
      {"no arrowhead size: none from the context, the one after it", Leader({{140, "0"}}), 3, 1, "NOTE"},
      {"a second 304 continues the text, its codes read",
       Leader({{171, "9"}, {43, "3"}, {304, "{\\C1;A}\\PB"}}), 3, 1, "NOTE|A|B"},
      {"no text", Pairs{{0, "MULTILEADER"}, {300, "CONTEXT_DATA{"}, {302, "LEADER{"}, {10, "1"}, {20, "1"},
                        {304, "LEADER_LINE{"}, {10, "0"}, {20, "0"}}, 1, 0, ""},
  };
  for (const auto& c : kCases) {
    const Drawn drawn(c.Entity, kView);
    EXPECT_EQ(drawn.Calls("Line").size(), c.Lines) << c.Name;
    EXPECT_EQ(drawn.Calls("Polygon").size(), c.Arrows) << c.Name;
    std::string texts;
    for (const SurfaceCall& run : drawn.Calls("TextRun")) texts += (texts.empty() ? "" : "|") + run.Text;
    EXPECT_EQ(texts, c.Texts) << c.Name;
  }
}

TEST(MLeaderDrawing, BadTermsDrawOnlyWhatIsSound) {
  const Pairs kBad[] = {
      Leader({{12, "1e308"}, {22, "nan"}, {41, "1e308"}, {140, "1e308"}, {40, "-3"}}),
      Leader({{13, "0"}, {23, "0"}, {42, "1e300"}, {41, "0"}, {45, "1e300"}, {171, "77"}}),
      Pairs{{0, "MULTILEADER"}, {300, "CONTEXT_DATA{"}, {140, "1"}, {302, "LEADER{"}, {10, "1e308"}, {20, "-1e308"},
            {11, "1e308"}, {21, "1e308"}, {40, "1e308"}, {304, "LEADER_LINE{"}, {10, "1e308"}, {20, "1e308"},
            {10, "1e308"}, {20, "1e308"}, {10, "nan"}, {20, "0"}},
      // Every vertex on the tip: no direction for an arrowhead.
      Pairs{{0, "MULTILEADER"}, {300, "CONTEXT_DATA{"}, {140, "1"}, {302, "LEADER{"}, {10, "2"}, {20, "2"},
            {304, "LEADER_LINE{"}, {10, "2"}, {20, "2"}, {10, "2"}, {20, "2"}},
  };
  for (const Pairs& entity : kBad) {
    const Drawn drawn(entity, kView);
    for (const SurfaceCall& call : drawn.surface.Calls)
      for (const double arg : call.Args) EXPECT_TRUE(std::isfinite(arg)) << call.Name;
    const Box box = drawn.prepared.Extents();
    if (!box.Empty()) {
      EXPECT_TRUE(std::isfinite(box.MinX) && std::isfinite(box.MaxY));
    }
  }
}

TEST(MLeaderDrawing, TheBoxHoldsLeadersArrowheadsAndText) {
  const Box withText = Drawn(Leader(), kView).prepared.Extents();
  EXPECT_NEAR(withText.MinX, 0, 1e-6);
  EXPECT_NEAR(withText.MinY, 0, 1e-6);
  EXPECT_NEAR(withText.MaxY, 10 + (kInkAbove - 1) * 2, 1e-6)
      << "the accents over the capitals of the text attached at its top, 2 high";
  EXPECT_GT(withText.MaxX, 20);
  // A level leader: only its arrowhead, 0.5 wide, reaches above and below it.
  const Box level = Drawn(Pairs{{0, "MULTILEADER"}, {300, "CONTEXT_DATA{"}, {140, "1.5"}, {302, "LEADER{"}, {10, "6"},
                                {20, "0"}, {304, "LEADER_LINE{"}, {10, "0"}, {20, "0"}}, kView)
                        .prepared.Extents();
  EXPECT_NEAR(level.MinY, -0.25, 1e-9);
  EXPECT_NEAR(level.MaxY, 0.25, 1e-9);
  EXPECT_NEAR(level.MaxX, 6, 1e-9);
}

TEST(MLeaderDrawing, FieldFileDrawsItsTwoMultileaders) {
  const std::filesystem::path folder = fixture::CorpusFolder();
  if (folder.empty()) GTEST_SKIP() << fixture::NoFieldFiles();
  std::ifstream in(folder / "uncommon.dxf", std::ios::binary);
  fixture::Loaded loaded = fixture::LoadText({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  const PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
  RecordingSurface surface(1600, 1200);
  ApplyScale(surface, {83, -58, 8, 6.5});
  DrawDrawing(surface, prepared, "");
  size_t leaderTexts = 0;
  for (const SurfaceCall& run : surface.CallsNamed("TextRun")) leaderTexts += run.Text == "LEADER";
  EXPECT_EQ(leaderTexts, 2u);
  EXPECT_GE(surface.CallsNamed("Polygon").size(), 2u);
}

}  // namespace
