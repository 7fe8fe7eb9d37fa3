// Solids, faces, points, infinite lines, leaders, multiple insertions and
// block base points on the recording surface; the scale that shows a chosen
// rectangle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "drawn_fixture.h"
#include "dxf_fixture.h"
#include "render/recording_surface.h"
#include "render/renderer.h"
#include "view/fit_view.h"
#include "view/view_scale.h"

using namespace DXF;
using fixture::Block;
using fixture::Concat;
using fixture::Dxf;
using fixture::Drawn;
using fixture::File;
using fixture::Pairs;

namespace {

const Pairs kUnitLine = {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}};

// Counts the lines drawn and keeps no call, for drawings of millions of lines.
class LineCounter final : public RecordingSurface {
 public:
  LineCounter() : RecordingSurface(800, 800) { KeepAtMost = 0; }
  void Line(float, float, float, float, Rgb) override { ++Lines; }
  size_t Lines = 0;
};

// The drawing points of a call: a line's two ends, a polygon's corners, a
// dot; the surface's y is the drawing's turned over.
std::vector<Point> PointsOf(const SurfaceCall& call) {
  std::vector<Point> points;
  for (size_t k = 0; k + 1 < call.Args.size() && (call.Name != "PSet" || k == 0); k += 2)
    points.push_back({call.Args[k], -call.Args[k + 1]});
  return points;
}

std::string Spelled(const std::vector<Point>& points) {
  std::ostringstream text;
  for (const Point& p : points) text << "(" << p.X << ", " << p.Y << ") ";
  return text.str();
}

bool Near(Point p, Point q, double tolerance = 1e-3) {
  return std::fabs(p.X - q.X) <= tolerance && std::fabs(p.Y - q.Y) <= tolerance;
}

bool SamePoints(const std::vector<Point>& found, const std::vector<Point>& expected) {
  return found.size() == expected.size() &&
         std::equal(found.begin(), found.end(), expected.begin(), [](Point p, Point q) { return Near(p, q); });
}

// The calls named `name`, each as its points.
std::vector<std::vector<Point>> Shapes(const Drawn& drawn, const std::string& name) {
  std::vector<std::vector<Point>> shapes;
  for (const SurfaceCall& call : drawn.Calls(name)) shapes.push_back(PointsOf(call));
  return shapes;
}

// The first point of each call named `name`, in drawing order.
std::vector<Point> Starts(const Drawn& drawn, const std::string& name) {
  std::vector<Point> starts;
  for (const auto& shape : Shapes(drawn, name)) starts.push_back(shape.at(0));
  return starts;
}

}  // namespace

TEST(MoreKinds, SolidsFacesPointsAndLeadersDrawTheirShapes) {
  struct Case {
    const char* name;
    Pairs blocks, entities;
    const char* call;
    std::vector<std::vector<Point>> shapes;
  } cases[] = {
      {"a SOLID's corners go 1, 2, 4, 3",
       {},
       {{0, "SOLID"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "0"}, {12, "0"}, {22, "100"}, {13, "100"}, {23, "100"}},
       "Polygon",
       {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}}},
      {"a SOLID whose last two corners are one point is a triangle",
       {},
       {{0, "SOLID"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "0"}, {12, "50"}, {22, "80"}, {13, "50"}, {23, "80"}},
       "Polygon",
       {{{0, 0}, {100, 0}, {50, 80}}}},
      {"a TRACE is filled as a SOLID",
       {},
       {{0, "TRACE"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "10"}, {12, "200"}, {22, "0"}, {13, "200"}, {23, "10"}},
       "Polygon",
       {{{0, 0}, {0, 10}, {200, 10}, {200, 0}}}},
      {"a SOLID in a turned block",
       Block("S", {{0, "SOLID"}, {11, "10"}, {12, "0"}, {22, "10"}, {13, "10"}, {23, "10"}}),
       {{0, "INSERT"}, {2, "S"}, {10, "100"}, {20, "0"}, {50, "90"}},
       "Polygon",
       {{{100, 0}, {100, 10}, {90, 10}, {90, 0}}}},
      {"a 3DFACE without its second edge (flag 2)",
       {},
       {{0, "3DFACE"},
        {10, "0"},
        {20, "0"},
        {30, "7"},
        {11, "100"},
        {21, "0"},
        {12, "100"},
        {22, "100"},
        {13, "0"},
        {23, "100"},
        {70, "2"}},
       "Line",
       {{{0, 0}, {100, 0}}, {{100, 100}, {0, 100}}, {{0, 100}, {0, 0}}}},
      {"a 3DFACE triangle has no edge of no length; flags 1 and 8 hide the first and the last",
       {},
       {{0, "3DFACE"},
        {10, "0"},
        {20, "0"},
        {11, "100"},
        {21, "0"},
        {12, "0"},
        {22, "100"},
        {13, "0"},
        {23, "100"},
        {70, "9"}},
       "Line",
       {{{100, 0}, {0, 100}}}},
      {"a POINT is a dot, in a block too",
       Block("P", {{0, "POINT"}, {10, "1"}, {20, "2"}}),
       {{0, "POINT"}, {10, "300"}, {20, "-400"}, {0, "INSERT"}, {2, "P"}, {10, "10"}, {20, "10"}, {41, "3"}, {42, "3"}},
       "PSet",
       {{{300, -400}}, {{13, 16}}}},
      {"a LEADER with its arrowhead as long as its text height, a third as wide",
       {},
       {{0, "LEADER"},
        {71, "1"},
        {40, "12"},
        {76, "3"},
        {10, "0"},
        {20, "0"},
        {10, "100"},
        {20, "0"},
        {10, "100"},
        {20, "50"}},
       "Polygon",
       {{{0, 0}, {12, 2}, {12, -2}}}},
      {"a LEADER without a text height: a quarter of its first segment; with no 71 it has one",
       {},
       {{0, "LEADER"}, {10, "0"}, {20, "0"}, {10, "0"}, {20, "-80"}},
       "Polygon",
       {{{0, 0}, {10.0 / 3, -20}, {-10.0 / 3, -20}}}},
      {"a LEADER's arrowhead never more than half its first segment",
       {},
       {{0, "LEADER"}, {40, "500"}, {10, "0"}, {20, "0"}, {10, "60"}, {20, "0"}},
       "Polygon",
       {{{0, 0}, {30, 5}, {30, -5}}}},
      {"a LEADER's segments, without an arrowhead when 71 is 0",
       {},
       {{0, "LEADER"}, {71, "0"}, {10, "0"}, {20, "0"}, {10, "100"}, {20, "0"}, {10, "100"}, {20, "50"}},
       "Line",
       {{{0, 0}, {100, 0}}, {{100, 0}, {100, 50}}}},
  };
  for (const Case& c : cases) {
    const Drawn drawn(File({.Blocks = c.blocks, .Entities = c.entities}));
    const auto shapes = Shapes(drawn, c.call);
    ASSERT_EQ(shapes.size(), c.shapes.size()) << c.name;
    for (size_t k = 0; k < shapes.size(); ++k)
      EXPECT_TRUE(SamePoints(shapes[k], c.shapes[k])) << c.name << ": " << Spelled(shapes[k]);
    EXPECT_TRUE(drawn.prepared.Model().Problems.empty()) << c.name;
  }
}

TEST(MoreKinds, InfiniteLinesAreCutToTheViewAndLeftOutOfTheExtents) {
  struct Case {
    const char* name;
    Pairs entities;
    std::vector<Point> along;  // points the one line drawn must pass through, or none for no line
    double fromX;              // where the drawn line starts along x (NAN: at the view's edge)
  } cases[] = {
      {"an XLINE crosses the whole view",
       {{0, "XLINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}},
       {{0, 0}, {500, 500}},
       NAN},
      {"an XLINE far off that crosses the view",
       {{0, "XLINE"}, {10, "9e6"}, {20, "9e6"}, {11, "-2"}, {21, "-2"}},
       {{0, 0}, {-300, -300}},
       NAN},
      {"an XLINE beside the view", {{0, "XLINE"}, {10, "5000"}, {20, "0"}, {11, "0"}, {21, "1"}}, {}, NAN},
      {"an XLINE of no direction", {{0, "XLINE"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "0"}}, {}, NAN},
      {"a RAY runs from its base",
       {{0, "RAY"}, {10, "-200"}, {20, "30"}, {11, "3"}, {21, "0"}},
       {{-200, 30}, {900, 30}},
       -200},
      {"a RAY pointing away from the view", {{0, "RAY"}, {10, "2000"}, {20, "0"}, {11, "1"}, {21, "0"}}, {}, NAN},
  };
  for (const Case& c : cases) {
    const Drawn drawn(File({.Entities = Concat({c.entities, {{0, "LINE"}, {10, "1"}, {20, "2"}, {11, "300"}, {21, "400"}}})}));
    const Box& extents = drawn.prepared.Extents();
    EXPECT_EQ(extents.MinX, 1) << c.name << ": the LINE alone gives the extents";
    EXPECT_EQ(extents.MaxY, 400) << c.name;
    auto lines = Shapes(drawn, "Line");
    ASSERT_FALSE(lines.empty()) << c.name;
    lines.pop_back();  // the LINE
    ASSERT_EQ(lines.size(), c.along.empty() ? 0u : 1u) << c.name;
    if (c.along.empty()) continue;
    const Point a = lines[0][0], b = lines[0][1];
    for (const Point& p : c.along) {
      const double cross = (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
      EXPECT_NEAR(cross / PointDistance(a, b), 0, 1e-6) << c.name << ": " << Spelled(lines[0]);
    }
    // The view shows ±1000 with a margin of 2% each side.
    const Box visible = VisibleBox(drawn.surface);
    for (const Point& end : lines[0]) {
      EXPECT_TRUE(end.X >= visible.MinX - 1e-6 && end.X <= visible.MaxX + 1e-6 && end.Y >= visible.MinY - 1e-6 &&
                  end.Y <= visible.MaxY + 1e-6)
          << c.name << ": " << Spelled(lines[0]);
    }
    const bool reachesAnEdge =
        std::fabs(std::fabs(b.X) - visible.MaxX) < 1e-6 || std::fabs(std::fabs(b.Y) - visible.MaxY) < 1e-6;
    EXPECT_TRUE(reachesAnEdge) << c.name << ": " << Spelled(lines[0]);
    if (!std::isnan(c.fromX)) {
      EXPECT_NEAR(a.X, c.fromX, 1e-6) << c.name;
    }
  }
}

TEST(MoreKinds, AMultipleInsertionDrawsItsGridTurnedWithTheInsertionNotScaled) {
  const Pairs grid = {{0, "INSERT"}, {2, "B"},  {10, "100"}, {20, "50"}, {41, "2"}, {42, "2"},
                      {50, "90"},    {70, "3"}, {71, "2"},   {44, "20"}, {45, "30"}};
  const Drawn drawn(File({.Blocks = Block("B", kUnitLine), .Entities = grid}));
  // Column c and row r start at the insertion point plus (20c, 30r) turned 90°: (-30r, 20c).
  std::vector<Point> expected;
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 3; ++column) expected.push_back({100.0 - 30 * row, 50.0 + 20 * column});
  EXPECT_TRUE(SamePoints(Starts(drawn, "Line"), expected)) << Spelled(Starts(drawn, "Line"));
  for (const auto& line : Shapes(drawn, "Line")) EXPECT_NEAR(line[1].Y - line[0].Y, 20, 1e-9) << "scaled and turned";
  // The box reaches the far cells: x from 70 (row 1), y up to 90 + 20 (column 2's line end).
  const Box& box = drawn.prepared.Extents();
  EXPECT_NEAR(box.MinX, 70, 1e-9);
  EXPECT_NEAR(box.MaxX, 100, 1e-9);
  EXPECT_NEAR(box.MinY, 50, 1e-9);
  EXPECT_NEAR(box.MaxY, 110, 1e-9);

  struct Case {
    const char* name;
    Pairs terms;
    size_t copies;
  } cases[] = {
      {"counts below 1 count as 1", {{70, "0"}, {71, "-4"}, {44, "10"}, {45, "10"}}, 1},
      {"copies with no spacing fall on one another: drawn once", {{70, "5"}, {71, "5"}}, 1},
      {"a count is a whole number", {{70, "2.9"}, {44, "15"}}, 2},
      {"a spacing beyond the doubles keeps one copy", {{70, "4"}, {71, "2"}, {44, "1e308"}, {45, "15"}}, 2},
  };
  for (const Case& c : cases) {
    const Drawn counted(File({.Blocks = Block("B", kUnitLine),
                              .Entities = Concat({{{0, "INSERT"}, {2, "B"}}, c.terms})}));
    EXPECT_EQ(counted.Calls("Line").size(), c.copies) << c.name;
  }
}

TEST(MoreKinds, HugeGridsEndWithinTheRedrawsBudget) {
  const Pairs huge = {{0, "INSERT"}, {2, "B"}, {70, "100000"}, {71, "100000"}, {44, "1"}, {45, "1"}};
  const Pairs nested = {{0, "INSERT"}, {2, "GRID"}, {70, "100000"}, {71, "100000"}, {44, "1e5"}, {45, "1e5"}};
  const Pairs gridBlock =
      Block("GRID", {{0, "INSERT"}, {2, "B"}, {70, "1000"}, {71, "1000"}, {44, "0.5"}, {45, "0.5"}});
  // Its middle in view: only the 21 x 21 cells there are asked for.
  const Pairs centred = {{0, "INSERT"},  {2, "B"},       {10, "-5e6"}, {20, "-5e6"},
                         {70, "100000"}, {71, "100000"}, {44, "100"},  {45, "100"}};
  struct Case {
    const char* name;
    Pairs entities;
    size_t least, most;
  } cases[] = {
      {"a grid of 10^10 cells", huge, 100'000, 2'000'000},
      {"a grid of grids", nested, 100'000, 2'000'000},
      {"a grid of 10^10 cells with its middle in view", centred, 21 * 21, 21 * 21},
  };
  for (const auto& [name, entities, least, most] : cases) {
    auto loaded = fixture::LoadText(File({.Blocks = Concat({Block("B", kUnitLine), gridBlock}), .Entities = entities}));
    const PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
    LineCounter surface;
    ApplyScale(surface, {-1000, -1000, 2000, 2000});
    DrawDrawing(surface, prepared, "");
    EXPECT_GE(surface.Lines, least) << name << ": the cells in view are drawn";
    EXPECT_LE(surface.Lines, most) << name << ": no more than the budget";
    if (entities == huge) {
      // The box is the corner cells': the first cell's line moved to the far column and row.
      EXPECT_NEAR(prepared.Extents().MaxX, 99999 + 10, 1e-6);
      EXPECT_NEAR(prepared.Extents().MaxY, 99999, 1e-6);
    }
  }
}

TEST(MoreKinds, ABlocksBasePointGoesToTheInsertionPoint) {
  const Pairs based = Block(
      "B", Concat({{{10, "5"}, {20, "5"}, {30, "9"}}, {{0, "LINE"}, {10, "5"}, {20, "5"}, {11, "15"}, {21, "5"}}}));
  struct Case {
    const char* name;
    Pairs entities;
    std::vector<std::vector<Point>> lines;
  } cases[] = {
      {"a plain insertion", {{0, "INSERT"}, {2, "B"}, {10, "100"}, {20, "100"}}, {{{100, 100}, {110, 100}}}},
      {"scaled and turned about the base",
       {{0, "INSERT"}, {2, "B"}, {10, "100"}, {20, "100"}, {41, "2"}, {42, "2"}, {50, "90"}},
       {{{100, 100}, {100, 120}}}},
      {"each cell of a grid",
       {{0, "INSERT"}, {2, "B"}, {10, "100"}, {20, "100"}, {70, "2"}, {44, "50"}},
       {{{100, 100}, {110, 100}}, {{150, 100}, {160, 100}}}},
      {"a dimension's block", {{0, "DIMENSION"}, {2, "B"}}, {{{0, 0}, {10, 0}}}},
  };
  for (const Case& c : cases) {
    const Drawn drawn(File({.Blocks = based, .Entities = c.entities}));
    const auto lines = Shapes(drawn, "Line");
    ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
    for (size_t k = 0; k < lines.size(); ++k)
      EXPECT_TRUE(SamePoints(lines[k], c.lines[k])) << c.name << ": " << Spelled(lines[k]);
    const Box& box = drawn.prepared.Extents();
    EXPECT_TRUE(Near({box.MinX, box.MinY}, c.lines.front()[0]) && Near({box.MaxX, box.MaxY}, c.lines.back()[1]))
        << c.name << ": the box moves with the base";
  }
  const auto loaded = fixture::LoadText(File({.Blocks = Block("B", {{10, "1e999"}, {20, "x"}})}));
  ASSERT_EQ(loaded.Drawing.Blocks.size(), 1u);
  EXPECT_EQ(loaded.Drawing.Blocks[0].BaseX, 0);
  EXPECT_EQ(loaded.Drawing.Blocks[0].BaseY, 0);
  EXPECT_EQ(loaded.Drawing.Problems.size(), 2u) << "a base point that is no number is reported";
}

TEST(MoreKinds, FieldFilesDrawTheirSolidsFacesPointsAndGrids) {
  const auto folder = fixture::CorpusFolder();
  if (folder.empty()) GTEST_SKIP() << fixture::NoFieldFiles();
  struct Case {
    const char* file;
    const char* call;
    size_t atLeast;
  } cases[] = {
      {"dimension_in_block.dxf", "Polygon", 4},       // the SOLID arrowheads of its dimension blocks
      {"Minimal_DXF_AC1006.dxf", "Line", 4 + 3 + 1},  // a square face, a flat one of three edges, a LINE
      {"uncommon.dxf", "Polygon", 1},
      {"uncommon.dxf", "PSet", 6},
      {"multi_insert_with_attribs.dxf", "Circle", 25},  // a 5 x 5 grid of flags
  };
  for (const Case& c : cases) {
    std::ifstream in(folder / c.file, std::ios::binary);
    const Drawn field(std::string(std::istreambuf_iterator<char>(in), {}), {.Fitted = true});
    EXPECT_GE(field.Calls(c.call).size(), c.atLeast) << c.file;
  }
}

TEST(ViewScale, TheRectangleFillsOneSideAndIsCentredAlongTheOther) {
  struct Case {
    const char* name;
    Box box;
    double width, height;
    Box pixels;  // where the rectangle's corners land, in pixels from the top-left
  } cases[] = {
      {"wider than the canvas", {0, 0, 100, 50}, 200, 200, {0, 50, 200, 150}},
      {"taller than the canvas", {-10, -10, 10, 30}, 400, 200, {150, 0, 250, 200}},
      {"in the canvas's proportions", {5, 5, 25, 20}, 400, 300, {0, 0, 400, 300}},
  };
  for (const Case& c : cases) {
    const auto scale = ViewScale(c.box, c.width, c.height);
    ASSERT_TRUE(scale) << c.name;
    const auto pixelX = [&](double x) { return (x - scale->Left) / scale->Width * c.width; };
    const auto pixelY = [&](double y) { return (-y - scale->Top) / scale->Height * c.height; };
    EXPECT_NEAR(pixelX(c.box.MinX), c.pixels.MinX, 1e-3) << c.name;
    EXPECT_NEAR(pixelX(c.box.MaxX), c.pixels.MaxX, 1e-3) << c.name;
    EXPECT_NEAR(pixelY(c.box.MaxY), c.pixels.MinY, 1e-3) << c.name << ": the top";
    EXPECT_NEAR(pixelY(c.box.MinY), c.pixels.MaxY, 1e-3) << c.name << ": the bottom";
  }
  EXPECT_FALSE(ViewScale(Box(), 100, 100)) << "an empty box";
  EXPECT_FALSE(ViewScale({3, 4, 3, 4}, 100, 100)) << "a box of no size";
  EXPECT_FALSE(ViewScale({0, 0, 1e35, 1}, 100, 100)) << "beyond single precision";
  EXPECT_FALSE(ViewScale({1e9, 1e9, 1e9 + 1e-3, 1e9 + 1e-3}, 100, 100)) << "finer than single precision";
  EXPECT_FALSE(ViewScale({0, 0, 1, 1}, 0, 100)) << "a canvas of no width";
}
