// Linetypes and lineweights as CAD programs plot them: the LTYPE table's
// patterns under CAD colours, scaled by $LTSCALE and an entity's 48, and
// lineweights (370) when they are asked for.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dxf_fixture.h"
#include "render/dash_pattern.h"
#include "render/recording_surface.h"
#include "render/renderer.h"

using namespace DXF;
using fixture::Concat;
using fixture::Dxf;
using fixture::Pairs;

namespace {

// Builds small DXF texts in memory, loads and prepares them, draws them on a recording surface and
// compares the calls recorded there with positions worked out by hand. Linetype and LineWith make
// pieces of a file as code and value pairs, File joins them into sections, and Draw carries the
// text through to lists of x ranges, pen widths and load problems. Tests that look at text, arcs
// or dash styles repeat Draw's steps themselves, since Draw keeps only the Line calls. Most test
// lines run from x = 0 to 10 inside a view from -1 to 11, so cuts at a line's end are not confused
// with cuts at the view's edge.
constexpr ColorChoice kCad{ColorScheme::Cad, Background::White};

// An LTYPE entry of the dash lengths given.
Pairs Linetype(const std::string& name, const std::vector<std::string>& lengths) {
  // The count in 73 is taken from the list, so it agrees with the 49 groups that follow. An empty
  // list gives an entry with a 73 of 0 and no 49, which is how the tests write a linetype without
  // a pattern.
  Pairs entry{{0, "LTYPE"}, {2, name}, {70, "0"}, {73, std::to_string(lengths.size())}};
  for (const std::string& length : lengths) entry.push_back({49, length});
  return entry;
}

// The LTYPE and LAYER tables and the other sections are written even when their pairs are empty,
// so {} means an empty table, not an absent one. Blocks must bring their own BLOCK and ENDBLK
// pairs.
std::string File(const Pairs& header, const Pairs& linetypes, const Pairs& layers, const Pairs& blocks,
                 const Pairs& entities) {
  return Dxf(Concat({{{0, "SECTION"}, {2, "HEADER"}}, header, {{0, "ENDSEC"}},
                     {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}}, linetypes, {{0, "ENDTAB"}},
                     {{0, "TABLE"}, {2, "LAYER"}}, layers, {{0, "ENDTAB"}, {0, "ENDSEC"}},
                     {{0, "SECTION"}, {2, "BLOCKS"}}, blocks, {{0, "ENDSEC"}},
                     {{0, "SECTION"}, {2, "ENTITIES"}}, entities, {{0, "ENDSEC"}, {0, "EOF"}}}));
}

// A line from (0, 0) to (10, 0) with the groups given.
Pairs LineWith(const Pairs& groups) {
  // The caller's groups go between the 0 and the coordinates. They must hold no 0 group, which
  // would begin another entity and take the coordinates with it.
  return Concat({{{0, "LINE"}}, groups, {{10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}}});
}

// Dashes and Widths grow together, one element for each recorded Line call, so the same index
// means the same line.
struct Drawn {
  std::vector<std::pair<double, double>> Dashes;  // x from and to of each line drawn
  std::vector<double> Widths;                    // the pen width at each line
  std::vector<std::string> Problems;
};

// Draws `text` with its view `span` drawing units across 800 pixels from x = -1.
Drawn Draw(const std::string& text, ColorChoice colors = kCad, double span = 12) {
  fixture::Loaded loaded = fixture::LoadText(text);
  Drawn drawn;
  // The problems are copied out first, because the next statement moves loaded.Drawing away.
  for (const LoadProblem& problem : loaded.Drawing.Problems) drawn.Problems.push_back(problem.Message);
  PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
  RecordingSurface surface(800, 800);
  surface.SetScaleLeft(-1);
  // The view is as high as it is wide and centred on y = 0, where the test lines lie: at a span of
  // 12 it runs from -6 to 6.
  surface.SetScaleTop(float(-span / 2));
  surface.SetScaleWidth(float(span));
  surface.SetScaleHeight(float(span));
  DrawDrawing(surface, prepared, prepared.AllLayers(), colors);
  // A pen width holds until the next SetDrawWidth, so the last one seen is carried along to each
  // line. It stands at 1 until the first such call.
  double width = 1;
  for (const SurfaceCall& call : surface.Calls) {
    if (call.Name == "SetDrawWidth") width = call.Args.at(0);
    if (call.Name != "Line") continue;
    drawn.Dashes.push_back({call.Args.at(0), call.Args.at(2)});
    drawn.Widths.push_back(width);
  }
  return drawn;
}

// The size is asserted first so that the loop can't index past the shorter list. A failed ASSERT
// leaves only this helper, so the calling test goes on to its next case.
void ExpectDashes(const Drawn& drawn, const std::vector<std::pair<double, double>>& expected, const std::string& label) {
  ASSERT_EQ(drawn.Dashes.size(), expected.size()) << label;
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_NEAR(drawn.Dashes[k].first, expected[k].first, 1e-4) << label << " dash " << k;
    EXPECT_NEAR(drawn.Dashes[k].second, expected[k].second, 1e-4) << label << " dash " << k;
  }
}

bool Reports(const Drawn& drawn, const std::string& words) {
  for (const std::string& problem : drawn.Problems)
    if (problem.find(words) != std::string::npos) return true;
  return false;
}

}  // namespace

// Both scales multiply the pattern of 0.5 and -0.25. With $LTSCALE 2 and a 48 of 2.5 the factor is
// 5: dashes of 2.5 and gaps of 1.25, so dashes start at 0, 3.75 and 7.5. With a 48 of 4 the dash
// starting at 9 would reach 11 and is cut at 10.
TEST(Linetypes, ALineIsDashedByItsPatternTimesLtscaleAndItsOwnScale) {
  const Pairs dashed = Linetype("DASHED", {"0.5", "-0.25"});
  const struct {
    const char* Label;
    std::string LtScale, OwnScale;
    std::vector<std::pair<double, double>> Dashes;
  } kCases[] = {
      {"at scale 1", "1", "1", {}},
      {"$LTSCALE 2", "2", "1", {{0, 1}, {1.5, 2.5}, {3, 4}, {4.5, 5.5}, {6, 7}, {7.5, 8.5}, {9, 10}}},
      {"48 of 4", "1", "4", {{0, 2}, {3, 5}, {6, 8}, {9, 10}}},
      {"both", "2", "2.5", {{0, 2.5}, {3.75, 6.25}, {7.5, 10}}},
  };
  for (const auto& c : kCases) {
    const Drawn drawn = Draw(File({{9, "$LTSCALE"}, {40, c.LtScale}}, dashed, {}, {},
                                  LineWith({{6, "DASHED"}, {48, c.OwnScale}})));
    // An empty list marks the case whose dashes are too many to write out; its count and last dash
    // are checked instead.
    if (c.Dashes.empty()) {
      // Dashes of 0.5 and gaps of 0.25: 13 periods along the line, the last cut at its end.
      ASSERT_EQ(drawn.Dashes.size(), 14u) << c.Label;
      // Thirteen periods of 0.75 end at 9.75, where the fourteenth dash starts; it would reach
      // 10.25 but stops with the line.
      EXPECT_NEAR(drawn.Dashes[13].first, 9.75, 1e-4) << c.Label;
      EXPECT_NEAR(drawn.Dashes[13].second, 10, 1e-4) << c.Label;
    } else {
      ExpectDashes(drawn, c.Dashes, c.Label);
    }
  }
}

TEST(Linetypes, APolylineStartsItsPatternAtEachVertexUnlessFlag128RunsItOn) {
  const Pairs dashed = Linetype("DASHED", {"1", "-0.5"});
  const auto polyline = [](const std::string& flags) {
    return Pairs{{0, "LWPOLYLINE"}, {6, "DASHED"}, {90, "3"}, {70, flags}, {10, "0"}, {20, "0"},
                 {10, "1.2"},       {20, "0"},     {10, "2.4"}, {20, "0"}};
  };
  // The older POLYLINE has its vertices as entities of their own, up to SEQEND, so the flag and
  // the linetype must carry over from the header entity to the whole path.
  const auto heavy = [](const std::string& flags) {
    return Pairs{{0, "POLYLINE"}, {6, "DASHED"}, {66, "1"}, {70, flags}, {0, "VERTEX"}, {10, "0"}, {20, "0"},
                 {0, "VERTEX"},   {10, "1.2"},   {20, "0"}, {0, "VERTEX"}, {10, "2.4"}, {20, "0"}, {0, "SEQEND"}};
  };
  // Vertices lie at 0, 1.2 and 2.4, and the period is 1.5. Started anew, the second segment has
  // its dash from 1.2 to 2.2; run on, the gap from 1 to 1.5 crosses the vertex and the next dash
  // is cut at 2.4. The middle vertex falls in a gap, so no dash is split into two lines there.
  const std::vector<std::pair<double, double>> anew{{0, 1}, {1.2, 2.2}}, runningOn{{0, 1}, {1.5, 2.4}};
  const struct {
    const char* Label;
    Pairs Entity;
    std::vector<std::pair<double, double>> Dashes;
  } kCases[] = {
      {"LWPOLYLINE", polyline("0"), anew},
      {"LWPOLYLINE flag 128", polyline("128"), runningOn},
      {"POLYLINE", heavy("0"), anew},
      {"POLYLINE flag 128", heavy("128"), runningOn},
  };
  for (const auto& c : kCases) ExpectDashes(Draw(File({}, dashed, {}, {}, c.Entity)), c.Dashes, c.Label);
}

TEST(Linetypes, ByLayerAndByBlockResolveAndContinuousIsSolid) {
  const Pairs linetypes = Concat({Linetype("DASHED", {"2", "-1"}), Linetype("CONTINUOUS", {})});
  const Pairs layers{{0, "LAYER"}, {2, "HIDDENLINES"}, {6, "DASHED"}, {0, "LAYER"}, {2, "0"}, {6, "CONTINUOUS"}};
  // The block's line has the coordinates of LineWith and is inserted at the origin, so the same
  // expected dashes serve for insertions and plain lines.
  const Pairs block{{0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"},          {0, "LINE"}, {8, "0"}, {6, "BYBLOCK"},
                    {10, "0"},    {20, "0"}, {11, "10"}, {21, "0"}, {0, "ENDBLK"}};
  const auto insert = [](const std::string& linetype) {
    return Pairs{{0, "INSERT"}, {2, "B"}, {6, linetype}, {10, "0"}, {20, "0"}};
  };
  // The pattern of 2 and -1 repeats every 3 units, and its fourth dash is cut from 11 to 10. A
  // solid line is one Line call over the whole length. The lower-case "dashed" below must find
  // DASHED, so names are matched without regard to case.
  const std::vector<std::pair<double, double>> dashes{{0, 2}, {3, 5}, {6, 8}, {9, 10}}, solid{{0, 10}};
  const struct {
    const char* Label;
    Pairs Entities;
    std::vector<std::pair<double, double>> Dashes;
  } kCases[] = {
      {"BYLAYER on a dashed layer", LineWith({{8, "HIDDENLINES"}}), dashes},
      {"no linetype on a dashed layer", LineWith({{8, "HIDDENLINES"}, {6, "BYLAYER"}}), dashes},
      {"its own on a continuous layer", LineWith({{6, "dashed"}}), dashes},
      {"CONTINUOUS on a dashed layer", LineWith({{8, "HIDDENLINES"}, {6, "CONTINUOUS"}}), solid},
      {"BYBLOCK in a dashed insertion", insert("DASHED"), dashes},
      {"BYBLOCK in a continuous insertion", insert("CONTINUOUS"), solid},
      {"BYBLOCK at the top level", LineWith({{6, "BYBLOCK"}}), solid},
  };
  for (const auto& c : kCases) ExpectDashes(Draw(File({}, linetypes, layers, block, c.Entities)), c.Dashes, c.Label);
  // Without CAD colours the name table of dash styles holds: one line, dashed by the pen.
  EXPECT_EQ(Draw(File({}, linetypes, layers, block, LineWith({{6, "DASHED"}})), ColorChoice{}).Dashes.size(), 1u);
  // An entry without a pattern is drawn by the dash style of its name, as a file without the table.
  for (const Pairs& table : {Pairs{}, Linetype("HIDDEN", {})}) {
    fixture::Loaded loaded = fixture::LoadText(File({}, table, {}, {}, LineWith({{6, "HIDDEN"}})));
    PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
    RecordingSurface surface(800, 800);
    surface.SetScaleLeft(-1), surface.SetScaleTop(-6), surface.SetScaleWidth(12), surface.SetScaleHeight(12);
    DrawDrawing(surface, prepared, prepared.AllLayers(), kCad);
    const std::vector<SurfaceCall> styles = surface.CallsNamed("SetDrawStyle");
    // Calling back() on an empty vector is undefined, so the test stops here if no style was set.
    ASSERT_FALSE(styles.empty());
    // The table's size tells the two cases apart in a failure: 0 without an entry, 4 for the
    // entry's four pairs.
    EXPECT_EQ(styles.back().Args.at(0), double(DrawStyle::Dash)) << table.size();
    EXPECT_EQ(surface.CallsNamed("Line").size(), 1u);
  }
}

TEST(Linetypes, APatternFinerThanAPixelDrawsSolid) {
  // 1 + 1 units a period: 2 elements over 2 pixels is as fine as a pattern draws.
  const std::string text = File({}, Linetype("DASHED", {"1", "-1"}), {}, {}, LineWith({{6, "DASHED"}}));
  // The cases stand just either side of the limit: at 0.99 units a pixel the period covers about
  // 2.02 pixels and the line's five dashes are drawn, at 1.01 about 1.98 and it becomes one line.
  const struct {
    double UnitsPerPixel;
    size_t Lines;
  } kCases[] = {{0.5, 5}, {0.99, 5}, {1.01, 1}, {2, 1}};
  for (const auto& c : kCases)
    EXPECT_EQ(Draw(text, kCad, 800 * c.UnitsPerPixel).Dashes.size(), c.Lines) << c.UnitsPerPixel << " units a pixel";
}

TEST(Linetypes, TextElementsAreWrittenAlongTheLineInTheirGaps) {
  Pairs gas = Linetype("GAS", {"2", "-1"});
  // These groups follow the last 49, so they belong to the gap of -1 and not to the dash. The gap
  // begins 2 units into each period of 3, which puts the texts at 2, 5 and 8 before the offset in
  // 44 is added.
  gas.insert(gas.end(), {{74, "2"}, {75, "0"}, {46, "0.5"}, {50, "0"}, {44, "0.1"}, {45, "-0.25"}, {9, "GAS"}});
  fixture::Loaded loaded = fixture::LoadText(File({}, gas, {}, {}, LineWith({{6, "GAS"}})));
  PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
  RecordingSurface surface(800, 800);
  surface.SetScaleLeft(-1), surface.SetScaleTop(-6), surface.SetScaleWidth(12), surface.SetScaleHeight(12);
  DrawDrawing(surface, prepared, prepared.AllLayers(), kCad);
  const std::vector<SurfaceCall> texts = surface.CallsNamed("TextRun");
  ASSERT_EQ(texts.size(), 3u);  // at 2, 5 and 8; the one at 11 lies past the line's end
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(texts[k].Text, "GAS");
    EXPECT_NEAR(texts[k].Args.at(0), 2.1 + 3.0 * double(k), 1e-4);  // 44 along the line
    EXPECT_NEAR(texts[k].Args.at(1), 0.25, 1e-4);                  // 45 across it, drawing y upwards
    EXPECT_NEAR(texts[k].Args.at(2), 0.5, 1e-4);                   // 46 high, along +x
  }
}

// Each case must still draw at least one line. MostLines is an upper bound, not an exact count: 5
// is what a pattern of 1 and -1 gives over 10 units, and 1 means solid.
TEST(Linetypes, BadPatternsAndScalesDrawWhatTheySoundlyCanAndAreReported) {
  std::vector<std::string> many;
  // Two lengths a turn make a million elements in all.
  for (int k = 0; k < 500'000; ++k) many.insert(many.end(), {"0.5", "-0.5"});
  const struct {
    const char* Label;
    Pairs Header, Linetypes, Line;
    const char* Reported;
    size_t MostLines;
  } kCases[] = {
      {"a million elements", {}, Linetype("MANY", many), LineWith({{6, "MANY"}}), "elements", 10},
      {"all lengths zero", {}, Linetype("ZERO", {"0", "0"}), LineWith({{6, "ZERO"}}), "every dash length", 1},
      {"a NaN length", {}, Linetype("NAN", {"nan", "-1"}), LineWith({{6, "NAN"}}), "not a finite number", 1},
      {"a negative total", {}, Concat({Linetype("NEG", {"1", "-1"}), {{40, "-2"}}}), LineWith({{6, "NEG"}}), nullptr,
       5},
      {"$LTSCALE 0", {{9, "$LTSCALE"}, {40, "0"}}, Linetype("D", {"1", "-1"}), LineWith({{6, "D"}}), "$LTSCALE", 5},
      {"$LTSCALE 1e300", {{9, "$LTSCALE"}, {40, "1e300"}}, Linetype("D", {"1", "-1"}), LineWith({{6, "D"}}),
       "$LTSCALE", 5},
      {"48 of NaN", {}, Linetype("D", {"1", "-1"}), LineWith({{6, "D"}, {48, "nan"}}), "linetype scale (48)", 5},
      {"48 of -3", {}, Linetype("D", {"1", "-1"}), LineWith({{6, "D"}, {48, "-3"}}), "linetype scale (48)", 5},
      {"a lineweight of 999", {}, {}, LineWith({{370, "999"}}), "lineweight (370)", 1},
      {"gaps alone", {}, Linetype("GAPS", {"-1", "-2"}), LineWith({{6, "GAPS"}}), "gaps alone", 1},
      {"a line of 10^30", {}, Linetype("D", {"1", "-1"}),
       {{0, "LINE"}, {6, "D"}, {10, "-1e30"}, {20, "0"}, {11, "1e30"}, {21, "0"}}, nullptr, 12},
  };
  for (const auto& c : kCases) {
    const Drawn drawn = Draw(File(c.Header, c.Linetypes, {}, {}, c.Line));
    EXPECT_GE(drawn.Dashes.size(), 1u) << c.Label;
    EXPECT_LE(drawn.Dashes.size(), c.MostLines) << c.Label;
    // A null Reported means that no problem at all may be listed. The text after << is evaluated
    // only when the check fails, so front() is reached only when there is a problem to show.
    if (c.Reported) EXPECT_TRUE(Reports(drawn, c.Reported)) << c.Label;
    else EXPECT_TRUE(drawn.Problems.empty()) << c.Label << ": " << drawn.Problems.front();
  }
}

TEST(Linetypes, DashesOfPathsFarLargerThanTheViewAreCutToIt) {
  // A pattern of 2 units along paths a million times longer than the view is wide.
  const struct {
    // The circle's top and the arc's lowest point, at 270 degrees, both touch (5, 0), so each
    // passes through the middle of the view almost flat. The line alone has ten million periods,
    // nearly all of them outside the view.
    const char* Label;
    Pairs Entity;
  } kCases[] = {
      {"a line", {{0, "LINE"}, {6, "D"}, {10, "-1e7"}, {20, "0"}, {11, "1e7"}, {21, "0"}}},
      {"a circle through the view", {{0, "CIRCLE"}, {6, "D"}, {10, "5"}, {20, "-1e6"}, {40, "1e6"}}},
      {"an arc through the view", {{0, "ARC"}, {6, "D"}, {10, "5"}, {20, "1e6"}, {40, "1e6"}, {50, "180"}, {51, "359"}}},
  };
  for (const auto& c : kCases) {
    fixture::Loaded loaded = fixture::LoadText(File({}, Linetype("D", {"1", "-1"}), {}, {}, c.Entity));
    PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
    RecordingSurface surface(800, 800);
    surface.SetScaleLeft(-1), surface.SetScaleTop(-6), surface.SetScaleWidth(12), surface.SetScaleHeight(12);
    DrawDrawing(surface, prepared, prepared.AllLayers(), kCad);
    // A dash of a curve may be recorded as a Line or an Arc, so both are counted. A view 12 units
    // wide holds about six periods of 2, and the bounds leave room for dashes cut at its edges.
    const size_t drawn = surface.CallsNamed("Line").size() + surface.CallsNamed("Arc").size();
    EXPECT_GT(drawn, 4u) << c.Label;
    EXPECT_LT(drawn, 12u) << c.Label;
  }
}

// A 370 is in hundredths of a millimetre, and the width is that times 96 / 25.4, rounded to whole
// pixels and at least 1. So 50 gives 1.89, drawn as 2, and 120 gives 4.54, drawn as 5. The values
// -2 and -3 stand for BYBLOCK and DEFAULT, and a line without a 370 takes its layer's.
TEST(Lineweights, AWeightIsDrawnAtNinetySixDotsAnInch) {
  const Pairs layers{{0, "LAYER"}, {2, "HEAVY"}, {370, "100"}, {0, "LAYER"}, {2, "0"}};
  const Pairs block{{0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"}, {0, "LINE"}, {370, "-2"},
                    {10, "0"},    {20, "0"}, {11, "10"}, {21, "0"}, {0, "ENDBLK"}};
  // Only the lineweights are switched on and the colours stay at their defaults, so the widths are
  // shown not to depend on the CAD scheme.
  ColorChoice weights;
  weights.Lineweights = true;
  const struct {
    const char* Label;
    Pairs Header, Entities;
    double Pixels;
  } kCases[] = {
      {"0.50 mm", {}, LineWith({{370, "50"}}), 2},
      {"2.11 mm", {}, LineWith({{370, "211"}}), 8},
      {"0 mm is a pixel", {}, LineWith({{370, "0"}}), 1},
      {"BYLAYER of 1.00 mm", {}, LineWith({{8, "HEAVY"}}), 4},
      {"DEFAULT of $LWDEFAULT 0.70 mm", {{9, "$LWDEFAULT"}, {370, "70"}}, LineWith({{370, "-3"}}), 3},
      {"BYBLOCK of 1.20 mm", {}, Pairs{{0, "INSERT"}, {2, "B"}, {370, "120"}, {10, "0"}, {20, "0"}}, 5},
      {"its 39 is passed over", {}, LineWith({{39, "9"}, {370, "50"}}), 2},
  };
  for (const auto& c : kCases) {
    const Drawn drawn = Draw(File(c.Header, {}, layers, block, c.Entities), weights);
    ASSERT_EQ(drawn.Widths.size(), 1u) << c.Label;
    EXPECT_EQ(drawn.Widths[0], c.Pixels) << c.Label;
  }
  // Off, the pen width (39) holds.
  EXPECT_EQ(Draw(File({}, {}, {}, {}, LineWith({{39, "3"}, {370, "211"}})), ColorChoice{}).Widths.at(0), 3);
}
