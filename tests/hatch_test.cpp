// HATCH drawn on the recording surface: the area its boundary paths fill by
// its style, its pattern lines cut to that area, its gradients, and what the
// load report says of a broken one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dxf/hatch_shape.h"
#include "drawn_fixture.h"
#include "dxf_fixture.h"
#include "render/hatch_geometry.h"
#include "render/recording_surface.h"
#include "render/renderer.h"

using namespace DXF;
using fixture::Concat;
using fixture::Pairs;

namespace {

using fixture::Drawn;

// What the hatches here are drawn in: the square of 20 drawing units about (5, 5).
const fixture::Showing kView = fixture::Square(20, 5, 5);

// A recorded FillPath or FillGradient area: its rule and its rings in drawing coordinates.
struct FilledArea {
  FillRule Rule = FillRule::EvenOdd;
  std::vector<std::vector<Point>> Rings;

  explicit FilledArea(const SurfaceCall& call) {
    size_t k = call.Name == "FillGradient" ? 9 : 1;
    Rule = call.Args[0] == 1 ? FillRule::Winding : FillRule::EvenOdd;
    while (k < call.Args.size()) {
      const auto count = static_cast<size_t>(call.Args[k++]);
      std::vector<Point> ring;
      for (size_t p = 0; p < count; ++p, k += 2) ring.push_back({call.Args[k], -call.Args[k + 1]});
      Rings.push_back(ring);
    }
  }
  // Whether the area covers p, by the rule, from the crossings of a ray to +x.
  bool Covers(Point p) const {
    int crossings = 0, winding = 0;
    for (const std::vector<Point>& ring : Rings)
      for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const Point a = ring[j], b = ring[i];
        if ((a.Y > p.Y) == (b.Y > p.Y)) continue;
        if (p.X >= a.X + (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y)) continue;
        ++crossings;
        winding += b.Y > a.Y ? 1 : -1;
      }
    return Rule == FillRule::EvenOdd ? crossings % 2 == 1 : winding != 0;
  }
  Box Bounds() const {
    Box box;
    for (const auto& ring : Rings)
      for (const Point& p : ring) box.Extend(p.X, p.Y);
    return box;
  }
};

Pairs Hatch(const Pairs& body) { return Concat({{{0, "HATCH"}, {8, "0"}, {62, "1"}}, body}); }

// The polyline path through (x, y) pairs, none bulged.
Pairs PolylinePath(const std::vector<Point>& points, int flags = 2) {
  Pairs path = {{92, std::to_string(flags)}, {72, "0"}, {73, "1"}, {93, std::to_string(points.size())}};
  for (const Point& p : points) path.insert(path.end(), {{10, std::to_string(p.X)}, {20, std::to_string(p.Y)}});
  return Concat({path, {{97, "0"}}});
}

Pairs Square(double from, double to, int flags = 2) {
  return PolylinePath({{from, from}, {to, from}, {to, to}, {from, to}}, flags);
}

Pairs SolidHatch(const Pairs& paths, int style, int pathCount) {
  return Hatch(Concat({{{2, "SOLID"}, {70, "1"}, {91, std::to_string(pathCount)}}, paths, {{75, std::to_string(style)}}}));
}

struct AreaCase {
  const char* Name;
  Pairs Entities;
  std::vector<Point> Inside, Outside;
  FillRule Rule;
};

TEST(HatchBoundary, FillsTheAreaItsPathsAndStyleGive) {
  // A line along y = 0 closed by a half circle above it, about (5, 0).
  const auto halfDisc = [](const char* fromX, const char* toX) {
    return Pairs{{92, "1"}, {93, "2"}, {72, "1"}, {10, fromX}, {20, "0"}, {11, toX}, {21, "0"}, {72, "2"},
                 {10, "5"},  {20, "0"}, {40, "5"}};
  };
  const Pairs nested = Concat({Square(0, 10, 3), Square(3, 7, 2)});
  const std::vector<AreaCase> cases = {
      {"polyline path with a bulge below its first side",
       {SolidHatch({{92, "2"}, {72, "1"}, {73, "1"}, {93, "4"}, {10, "0"}, {20, "0"}, {42, "1"}, {10, "10"}, {20, "0"},
                    {42, "0"}, {10, "10"}, {20, "10"}, {42, "0"}, {10, "0"}, {20, "10"}, {42, "0"}, {97, "0"}},
                   0, 1)},
       {{5, -4.5}, {5, 5}, {1, -2}},
       {{5, -5.5}, {0.5, -4}, {11, 5}},
       FillRule::EvenOdd},
      {"edge path of a line and a counter-clockwise arc",
       {SolidHatch(Concat({halfDisc("0", "10"), {{50, "0"}, {51, "180"}, {73, "1"}, {97, "0"}}}), 0, 1)},
       {{5, 4.5}, {1.5, 1}, {8.5, 1}},
       {{5, -0.5}, {5, 5.5}, {0.5, 4.5}},
       FillRule::EvenOdd},
      // Clockwise edges give their angles mirrored: -180 to -360 clockwise is the upper half too.
      {"edge path of a line and a clockwise arc",
       {SolidHatch(Concat({halfDisc("10", "0"), {{50, "180"}, {51, "360"}, {73, "0"}, {97, "0"}}}), 0, 1)},
       {{5, 4.5}, {1.5, 1}},
       {{5, -0.5}, {5, -4.5}},
       FillRule::EvenOdd},
      {"nested pair, odd parity: a hole", {SolidHatch(nested, 0, 2)}, {{1, 1}, {9, 5}}, {{5, 5}, {11, 5}},
       FillRule::EvenOdd},
      {"nested pair, outermost: a hole", {SolidHatch(nested, 1, 2)}, {{1, 1}}, {{5, 5}}, FillRule::EvenOdd},
      {"three deep, outermost: the island in the hole stays empty",
       {SolidHatch(Concat({nested, Square(4, 6)}), 1, 3)}, {{1, 1}}, {{5, 5}, {3.5, 5}}, FillRule::EvenOdd},
      {"three deep, odd parity: the island is filled", {SolidHatch(Concat({nested, Square(4, 6)}), 0, 3)},
       {{1, 1}, {5, 5}}, {{3.5, 5}}, FillRule::EvenOdd},
      {"nested pair, ignore: the outer ring whole", {SolidHatch(nested, 2, 2)}, {{1, 1}, {5, 5}}, {{11, 5}},
       FillRule::Winding},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const Drawn drawn(fixture::EntitiesFile(c.Entities), kView);
    const auto fills = drawn.Calls("FillPath");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].Color, (Rgb{255, 0, 0}));
    const FilledArea area(fills[0]);
    EXPECT_EQ(area.Rule, c.Rule);
    for (const Point& p : c.Inside) EXPECT_TRUE(area.Covers(p)) << p.X << ", " << p.Y;
    for (const Point& p : c.Outside) EXPECT_FALSE(area.Covers(p)) << p.X << ", " << p.Y;
    EXPECT_TRUE(drawn.Problems().empty()) << drawn.Problems()[0].Message;
  }
}

TEST(HatchBoundary, BoxIsTheBoundarysWithItsArcs) {
  // A circle of radius 4 about (5, 5) as one arc edge, and a bulged polyline path.
  const Drawn drawn(fixture::EntitiesFile(Concat(
      {SolidHatch({{92, "1"}, {93, "1"}, {72, "2"}, {10, "5"}, {20, "5"}, {40, "4"}, {50, "0"}, {51, "360"}, {73, "1"}},
                  0, 1),
       SolidHatch({{92, "2"}, {72, "1"}, {73, "1"}, {93, "2"}, {10, "2"}, {20, "0"}, {42, "1"}, {10, "8"}, {20, "0"},
                   {42, "1"}},
                  0, 1)})), kView);
  const Box circle = drawn.prepared.Facts(0).Bounds, disc = drawn.prepared.Facts(1).Bounds;
  EXPECT_NEAR(circle.MinX, 1, 1e-9);
  EXPECT_NEAR(circle.MaxY, 9, 1e-9);
  EXPECT_NEAR(disc.MinY, -3, 1e-9);
  EXPECT_NEAR(disc.MaxY, 3, 1e-9);
  const auto fills = drawn.Calls("FillPath");
  ASSERT_EQ(fills.size(), 2u);
  const Box ring = FilledArea(fills[0]).Bounds();
  EXPECT_NEAR(ring.MinX, 1, 0.05);
  EXPECT_NEAR(ring.MaxX, 9, 0.05);
}

TEST(HatchBoundary, LiesInItsObjectCoordinates) {
  // Seen from below (extrusion 0, 0, -1) the object x axis points west.
  const Drawn drawn(fixture::EntitiesFile(
      Concat({SolidHatch(Square(2, 6), 0, 1), {{210, "0"}, {220, "0"}, {230, "-1"}}})), kView);
  const Box box = drawn.prepared.Facts(0).Bounds;
  EXPECT_NEAR(box.MinX, -6, 1e-9);
  EXPECT_NEAR(box.MaxX, -2, 1e-9);
  EXPECT_NEAR(box.MinY, 2, 1e-9);
  const auto fills = drawn.Calls("FillPath");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_TRUE(FilledArea(fills[0]).Covers({-4, 4}));
  EXPECT_FALSE(FilledArea(fills[0]).Covers({4, 4}));
}

// The segments the Line calls draw, in drawing coordinates, sorted.
struct Segment {
  double X1, Y1, X2, Y2;
};
std::vector<Segment> SegmentsOf(const Drawn& drawn) {
  std::vector<Segment> segments;
  for (const SurfaceCall& line : drawn.Calls("Line")) {
    double x1 = line.Args[0], y1 = -line.Args[1], x2 = line.Args[2], y2 = -line.Args[3];
    if (x2 < x1 || (x2 == x1 && y2 < y1)) std::swap(x1, x2), std::swap(y1, y2);
    segments.push_back({x1, y1, x2, y2});
  }
  std::sort(segments.begin(), segments.end(),
            [](const Segment& a, const Segment& b) { return a.Y1 != b.Y1 ? a.Y1 < b.Y1 : a.X1 < b.X1; });
  return segments;
}

// A pattern hatch of the square 0..10 (with a hole 3..7 when asked) and one
// family of pattern lines.
std::string PatternFile(const Pairs& line, bool withHole = false) {
  const Pairs paths = withHole ? Concat({Square(0, 10, 3), Square(3, 7)}) : Square(0, 10, 3);
  return fixture::EntitiesFile(Hatch(Concat({{{2, "TEST"}, {70, "0"}, {91, withHole ? "2" : "1"}}, paths,
                                             {{75, "0"}, {76, "1"}, {52, "0"}, {41, "1"}, {78, "1"}}, line})));
}

TEST(HatchPattern, LinesAreCutToTheBoundary) {
  // Horizontal lines through y = 0.5, 1.5, ... 9.5.
  const Pairs horizontal = {{53, "0"}, {43, "0"}, {44, "0.5"}, {45, "0"}, {46, "1"}, {79, "0"}};
  {
    const std::vector<Segment> lines = SegmentsOf(Drawn(PatternFile(horizontal), kView));
    ASSERT_EQ(lines.size(), 10u);
    for (size_t k = 0; k < lines.size(); ++k) {
      EXPECT_NEAR(lines[k].Y1, 0.5 + double(k), 1e-4);
      EXPECT_NEAR(lines[k].Y2, lines[k].Y1, 1e-4);
      EXPECT_NEAR(lines[k].X1, 0, 1e-4);
      EXPECT_NEAR(lines[k].X2, 10, 1e-4);
    }
  }
  {
    // The lines through the hole (y 3.5 to 6.5) break at its sides.
    const std::vector<Segment> lines = SegmentsOf(Drawn(PatternFile(horizontal, true), kView));
    ASSERT_EQ(lines.size(), 14u);
    const auto it = std::find_if(lines.begin(), lines.end(), [](const Segment& s) { return std::fabs(s.Y1 - 4.5) < 1e-4; });
    ASSERT_NE(it, lines.end());
    EXPECT_NEAR(it[0].X2, 3, 1e-4);
    EXPECT_NEAR(it[1].X1, 7, 1e-4);
  }
  {
    // Dashed 2 on, 1 off from x = 0; a dot (0) draws a point.
    const Pairs dashed = {{53, "0"}, {43, "0"}, {44, "0.5"}, {45, "0"}, {46, "5"}, {79, "3"}, {49, "2"}, {49, "-1"}, {49, "0"}};
    const Drawn drawn(PatternFile(dashed), kView);
    const std::vector<Segment> lines = SegmentsOf(drawn);
    // Rows y = 0.5 and 5.5, dashes [0,2] [3,5] [6,8] [9,10] each.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_NEAR(lines[1].X1, 3, 1e-4);
    EXPECT_NEAR(lines[1].X2, 5, 1e-4);
    EXPECT_NEAR(lines[3].X2, 10, 1e-4);
    EXPECT_EQ(drawn.Calls("PSet").size(), 6u);  // dots at x = 3, 6, 9 on both rows
  }
  {
    // A 45° family: every segment ends on the square's sides.
    const Pairs diagonal = {{53, "45"}, {43, "0"}, {44, "0"}, {45, "-0.7071"}, {46, "0.7071"}, {79, "0"}};
    const std::vector<Segment> lines = SegmentsOf(Drawn(PatternFile(diagonal), kView));
    ASSERT_GE(lines.size(), 13u);
    const auto onSide = [](double x, double y) {
      return std::fabs(x) < 1e-3 || std::fabs(x - 10) < 1e-3 || std::fabs(y) < 1e-3 || std::fabs(y - 10) < 1e-3;
    };
    for (const Segment& s : lines) {
      EXPECT_TRUE(onSide(s.X1, s.Y1) && onSide(s.X2, s.Y2)) << s.X1 << "," << s.Y1 << " " << s.X2 << "," << s.Y2;
      EXPECT_NEAR(s.Y2 - s.Y1, s.X2 - s.X1, 1e-4);
    }
  }
}

TEST(HatchPattern, LinesTooFineOrEndlessBecomeATone) {
  struct ToneCase {
    const char* Name;
    Pairs Line;
  };
  const std::vector<ToneCase> cases = {
      {"lines closer than a pixel", {{53, "0"}, {43, "0"}, {44, "0"}, {45, "0"}, {46, "0.001"}}},
      {"no offset between lines", {{53, "30"}, {43, "0"}, {44, "0"}, {45, "0"}, {46, "0"}}},
      {"offset along the lines only", {{53, "0"}, {43, "0"}, {44, "0"}, {45, "3"}, {46, "0"}}},
      // Line numbers past 2^52 are not one apart: counting them would never end.
      {"a base point far away", {{53, "0"}, {43, "0"}, {44, "1e300"}, {45, "0"}, {46, "1"}}},
  };
  for (const ToneCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const Drawn drawn(PatternFile(c.Line), kView);
    EXPECT_TRUE(drawn.Calls("Line").empty());
    const auto fills = drawn.Calls("FillPath");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].Color, (Rgb{255, 128, 128}));  // red halfway to the white background
  }
  // Dashes of no length along lines a pixel apart draw the lines whole, not endless dots.
  const Drawn dots(PatternFile({{53, "0"}, {43, "0"}, {44, "0.5"}, {45, "0"}, {46, "1"}, {79, "2"}, {49, "0"}, {49, "0"}}), kView);
  EXPECT_EQ(dots.Calls("Line").size(), 10u);
  EXPECT_TRUE(dots.Calls("PSet").empty());
}

TEST(HatchGradient, RunsBetweenItsColoursOrFillsItsFirst) {
  const auto gradientFile = [](const std::string& name) {
    return fixture::EntitiesFile(Hatch(Concat(
        {{{2, "SOLID"}, {70, "1"}, {91, "1"}}, Square(0, 10),
         {{75, "0"}, {76, "1"}, {98, "0"}, {450, "1"}, {452, "1"}, {453, "2"}, {460, "0"}, {463, "0"}, {63, "1"},
          {463, "1"}, {63, "5"}, {421, "65280"}, {470, name}}})));
  };
  {
    const Drawn drawn(gradientFile("LINEAR"), kView);
    const auto gradients = drawn.Calls("FillGradient");
    ASSERT_EQ(gradients.size(), 1u);
    const SurfaceCall& g = gradients[0];
    EXPECT_EQ(g.Args[1], 0);  // linear
    EXPECT_NEAR(g.Args[2], 0, 1e-4);
    EXPECT_NEAR(g.Args[4], 10, 1e-4);
    EXPECT_NEAR(g.Args[3], g.Args[5], 1e-4);
    EXPECT_EQ(g.Color, (Rgb{255, 0, 0}));
    EXPECT_EQ((Rgb{uint8_t(g.Args[6]), uint8_t(g.Args[7]), uint8_t(g.Args[8])}), (Rgb{0, 255, 0}));  // the true colour wins
    EXPECT_TRUE(FilledArea(g).Covers({5, 5}));
  }
  {
    const auto gradients = Drawn(gradientFile("INVSPHERICAL"), kView).Calls("FillGradient");
    ASSERT_EQ(gradients.size(), 1u);
    EXPECT_EQ(gradients[0].Args[1], 2);  // radial, the first colour at the centre
    EXPECT_NEAR(gradients[0].Args[2], 5, 1e-4);
    EXPECT_EQ(gradients[0].Color, (Rgb{255, 0, 0}));
  }
  {
    const Drawn drawn(gradientFile("NO_SUCH_GRADIENT"), kView);
    EXPECT_TRUE(drawn.Calls("FillGradient").empty());
    const auto fills = drawn.Calls("FillPath");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].Color, (Rgb{255, 0, 0}));
  }
}

TEST(HatchProblems, BrokenBoundariesDrawWhatTheyCanAndAreReported) {
  struct BrokenCase {
    const char* Name;
    Pairs Body;
    const char* Reported;  // a phrase of the report line
    size_t Fills;          // FillPath calls: 0 when the hatch is dropped
  };
  const Pairs openPath = {{92, "1"}, {93, "2"}, {72, "1"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"},
                          {72, "1"}, {10, "10"}, {20, "5"}, {11, "0"}, {21, "10"}};
  const std::vector<BrokenCase> cases = {
      {"a billion paths announced", Concat({{{91, "1000000000"}}, Square(0, 10)}),
       "announces 1000000000 paths (91), holds 1", 1},
      {"a billion edges announced",
       {{91, "1"}, {92, "1"}, {93, "1000000000"}, {72, "2"}, {10, "5"}, {20, "5"}, {40, "4"}, {50, "0"}, {51, "360"}},
       "path 1 announces 1000000000 edges (93), holds 1", 1},
      {"an open edge path", Concat({{{91, "1"}}, openPath}), "path 1 is open", 1},
      {"a path with no edges beside a good one", Concat({{{91, "2"}, {92, "1"}, {93, "0"}}, Square(0, 10)}),
       "path 1 has no edges", 1},
      {"a spline edge without knots",
       {{91, "1"}, {92, "1"}, {93, "2"}, {72, "4"}, {94, "3"}, {95, "0"}, {96, "4"}, {10, "0"}, {20, "0"}, {10, "3"},
        {20, "6"}, {10, "7"}, {20, "6"}, {10, "10"}, {20, "0"}, {72, "1"}, {10, "10"}, {20, "0"}, {11, "0"}, {21, "0"}},
       "path 1 has a spline edge without knots", 1},
      {"an edge of unknown type", Concat({{{91, "1"}}, openPath, {{72, "9"}}}), "edge of unknown type (72) 9", 1},
      {"only paths with no edges", {{91, "1"}, {92, "1"}, {93, "3"}}, "dropped: none of its 1 boundary paths", 0},
      {"no boundary at all", {{91, "0"}}, "dropped: it has no boundary path", 0},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const Drawn drawn(fixture::EntitiesFile(Hatch(Concat({{{2, "SOLID"}, {70, "1"}}, c.Body}))), kView);
    EXPECT_EQ(drawn.Calls("FillPath").size(), c.Fills);
    ASSERT_EQ(drawn.Problems().size(), 1u);
    EXPECT_NE(drawn.Problems()[0].Message.find(c.Reported), std::string::npos) << drawn.Problems()[0].Message;
    EXPECT_EQ(drawn.Problems()[0].Line, 5);  // the line of the 0 group
  }
}

// The field files' hatches are all drawn, each filling the box it reports.
TEST(HatchFieldFiles, EveryHatchIsFilled) {
  const std::filesystem::path corpus = fixture::CorpusFolder();
  if (corpus.empty()) GTEST_SKIP() << fixture::NoFieldFiles();
  for (const auto& [name, hatches] : {std::pair{"hatches_1.dxf", 10u}, std::pair{"clockwise_arcs_hatch.dxf", 1u}}) {
    SCOPED_TRACE(name);
    DxfReader reader;
    DxfDrawing drawing;
    ASSERT_TRUE(LoadDrawing(reader, (corpus / name).string(), drawing).Loaded());
    EXPECT_TRUE(drawing.Problems.empty()) << drawing.Problems[0].Message;
    size_t count = 0;
    for (const DxfEntity& e : drawing.Entities) {
      if (e.KindId != EntityKind::Hatch) continue;
      ++count;
      const HatchShape shape = DecodeHatch(e);
      const Box box = HatchShapeBox(shape);
      const HatchRings rings = BoundaryRings(shape, 1e-3);
      ASSERT_FALSE(rings.Ends.empty());
      Box ringBox;
      for (const Point& p : rings.Points) ringBox.Extend(p.X, p.Y);
      EXPECT_NEAR(ringBox.MinX, box.MinX, 1e-2);
      EXPECT_NEAR(ringBox.MaxY, box.MaxY, 1e-2);
    }
    EXPECT_EQ(count, hatches);
  }
}

}  // namespace
