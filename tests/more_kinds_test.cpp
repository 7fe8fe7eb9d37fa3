// Solids, faces, points and their header styles, infinite lines, leaders,
// meshes, multilines, the dimensions drawn by their blocks, multiple
// insertions and block base points on the recording surface; the scale that
// shows a chosen rectangle.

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
      {"uncommon.dxf", "Circle", 1 + 6},  // its CIRCLE, and its six POINTs circled by its $PDMODE 35
      {"multi_insert_with_attribs.dxf", "Circle", 25},  // a 5 x 5 grid of flags
  };
  for (const Case& c : cases) {
    std::ifstream in(folder / c.file, std::ios::binary);
    const Drawn field(std::string(std::istreambuf_iterator<char>(in), {}), {.Fitted = true});
    EXPECT_GE(field.Calls(c.call).size(), c.atLeast) << c.file;
  }
}


namespace {

std::string WithHeader(const Pairs& header, const Pairs& entities, const Pairs& objects = {}) {
  return Dxf(Concat({{{0, "SECTION"}, {2, "HEADER"}}, header, {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}},
                     entities, {{0, "ENDSEC"}, {0, "SECTION"}, {2, "OBJECTS"}}, objects,
                     {{0, "ENDSEC"}, {0, "EOF"}}}));
}

// Whether some line of the load report holds `part`; any line when it is empty.
bool Reports(const Drawn& drawn, const std::string& part) {
  const auto& problems = drawn.prepared.Model().Problems;
  if (part.empty()) return problems.empty();
  return std::any_of(problems.begin(), problems.end(),
                     [&](const LoadProblem& p) { return p.Message.find(part) != std::string::npos; });
}

std::string ReportOf(const Drawn& drawn) {
  std::string all;
  for (const LoadProblem& p : drawn.prepared.Model().Problems) all += std::to_string(p.Line) + ": " + p.Message + "\n";
  return all;
}

// The lines drawn, each with its ends in order of x, then y, sorted: the
// set of segments whatever their order or direction.
std::vector<std::pair<Point, Point>> Segments(const Drawn& drawn) {
  std::vector<std::pair<Point, Point>> segments;
  const auto before = [](Point a, Point b) {
    return std::round(a.X * 1e3) != std::round(b.X * 1e3) ? a.X < b.X : a.Y < b.Y;
  };
  for (const auto& line : Shapes(drawn, "Line")) {
    Point a = line.at(0), b = line.at(1);
    if (before(b, a)) std::swap(a, b);
    segments.emplace_back(a, b);
  }
  std::sort(segments.begin(), segments.end(), [&](const auto& s, const auto& t) {
    return before(s.first, t.first) || (!before(t.first, s.first) && before(s.second, t.second));
  });
  return segments;
}

bool HasSegment(const Drawn& drawn, Point a, Point b) {
  for (const auto& [p, q] : Segments(drawn))
    if ((Near(p, a) && Near(q, b)) || (Near(p, b) && Near(q, a))) return true;
  return false;
}

// A MESH of `vertices` (x, y pairs) and `faces` (each its indices), with
// the counts the file gives: the true ones unless `counts` says otherwise.
Pairs Mesh(const std::vector<Point>& vertices, const std::vector<std::vector<int>>& faces, int vertexCount = -1,
           int faceListSize = -1) {
  Pairs mesh = {{0, "MESH"}, {71, "2"}, {72, "0"}, {91, "0"}};
  mesh.push_back({92, std::to_string(vertexCount >= 0 ? vertexCount : int(vertices.size()))});
  for (const Point& v : vertices) mesh.insert(mesh.end(), {{10, std::to_string(v.X)}, {20, std::to_string(v.Y)}, {30, "0"}});
  size_t values = 0;
  for (const auto& face : faces) values += face.size() + 1;
  mesh.push_back({93, std::to_string(faceListSize >= 0 ? faceListSize : int(values))});
  for (const auto& face : faces) {
    mesh.push_back({90, std::to_string(face.size())});
    for (const int index : face) mesh.push_back({90, std::to_string(index)});
  }
  return mesh;
}

const std::vector<Point> kTwoSquares = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {200, 0}, {200, 100}};

}  // namespace

TEST(Mesh, EachEdgeOfItsFacesIsDrawnOnceAndBadIndicesAreLeftOut) {
  struct Case {
    const char* name;
    Pairs mesh;
    size_t lines;
    const char* report;  // a part of the load report; empty for none
  } cases[] = {
      {"two squares share one edge", Mesh(kTwoSquares, {{0, 1, 2, 3}, {1, 4, 5, 2}}), 7, ""},
      {"a face given twice, once turned", Mesh(kTwoSquares, {{0, 1, 2, 3}, {3, 2, 1, 0}}), 4, ""},
      {"a triangle and a face of one index", Mesh(kTwoSquares, {{0, 1, 2}, {4}}), 3, ""},
      {"an index beyond the vertices drops the two edges that meet it",
       Mesh(kTwoSquares, {{0, 1, 9, 3}}), 2, "2 of its edges name a vertex beyond its 6"},
      {"a negative index is beyond the vertices too", Mesh(kTwoSquares, {{0, 1, -1}}), 1, "beyond its 6"},
      {"a vertex count that lies", Mesh(kTwoSquares, {{0, 1, 2, 3}}, 1000), 4, "vertex count (92) says 1000, it has 6"},
      {"a face list size that lies", Mesh(kTwoSquares, {{0, 1, 2, 3}}, -1, 3), 4, "face list size (93) says 3, it has 5"},
      {"a face whose count runs past the list",
       Concat({Mesh(kTwoSquares, {{0, 1, 2}}), {{90, "1000000000"}, {90, "4"}, {90, "5"}}}), 4,
       "1 of its faces end before their count"},
      {"a last face of a count and no index", Concat({Mesh(kTwoSquares, {{0, 1, 2}}), {{90, "3"}}}), 3,
       "1 of its faces end before their count"},
      {"without faces, its edge list",
       Concat({Mesh(kTwoSquares, {}), {{94, "2"}, {90, "0"}, {90, "4"}, {90, "4"}, {90, "5"}}}), 2, ""},
      {"the overrides after the creases are not faces",
       Concat({Mesh(kTwoSquares, {{0, 1, 2}}), {{95, "0"}, {90, "1"}, {91, "0"}, {92, "1"}, {90, "0"}, {90, "5"}}}), 3,
       ""},
  };
  for (const Case& c : cases) {
    const Drawn drawn(File({.Entities = c.mesh}));
    EXPECT_EQ(drawn.Calls("Line").size(), c.lines) << c.name << "\n" << Spelled(Starts(drawn, "Line"));
    EXPECT_TRUE(Reports(drawn, c.report)) << c.name << "\n" << ReportOf(drawn);
  }
  const Drawn squares(File({.Entities = Mesh(kTwoSquares, {{0, 1, 2, 3}, {1, 4, 5, 2}})}));
  EXPECT_TRUE(HasSegment(squares, {100, 0}, {100, 100}));
  EXPECT_TRUE(HasSegment(squares, {200, 0}, {200, 100}));
  EXPECT_FALSE(HasSegment(squares, {0, 0}, {100, 100}));
}

TEST(Dimensions, ArcAndLargeRadialDimensionsDrawTheirBlocks) {
  for (const char* kind : {"DIMENSION", "ARC_DIMENSION", "LARGE_RADIAL_DIMENSION"}) {
    const Drawn drawn(File({.Blocks = Block("*D7", {{0, "LINE"}, {10, "10"}, {20, "20"}, {11, "300"}, {21, "20"}}),
                            .Entities = {{0, kind}, {2, "*D7"}, {10, "300"}, {20, "20"}, {13, "10"}, {23, "20"}}}));
    ASSERT_EQ(drawn.Calls("Line").size(), 1u) << kind;
    EXPECT_TRUE(HasSegment(drawn, {10, 20}, {300, 20})) << kind;
    EXPECT_TRUE(Reports(drawn, "")) << kind << ReportOf(drawn);
    const Drawn missing(File({.Entities = {{0, kind}, {2, "*D8"}}}));
    EXPECT_TRUE(Reports(missing, "\"*D8\" is not defined")) << kind;
  }
}

TEST(PointStyles, EachModeDrawsItsFigureAtItsSize) {
  struct Case {
    const char* mode;
    size_t dots, lines, circles;
  } cases[] = {
      {"0", 1, 0, 0},  {"1", 0, 0, 0},  {"2", 0, 2, 0},  {"3", 0, 2, 0},  {"4", 0, 1, 0},
      {"32", 1, 0, 1}, {"33", 0, 0, 1}, {"34", 0, 2, 1}, {"64", 1, 4, 0}, {"67", 0, 6, 0},
      {"100", 0, 5, 1},
  };
  const Pairs point = {{0, "POINT"}, {10, "100"}, {20, "200"}};
  for (const Case& c : cases) {
    const Drawn drawn(WithHeader({{9, "$PDMODE"}, {70, c.mode}, {9, "$PDSIZE"}, {40, "40"}}, point));
    EXPECT_EQ(drawn.Calls("PSet").size(), c.dots) << c.mode;
    EXPECT_EQ(drawn.Calls("Line").size(), c.lines) << c.mode;
    ASSERT_EQ(drawn.Calls("Circle").size(), c.circles) << c.mode;
    if (c.circles) {
      EXPECT_NEAR(drawn.Calls("Circle")[0].Args[2], 20, 1e-3) << c.mode;
    }
    EXPECT_TRUE(Reports(drawn, "")) << c.mode << ReportOf(drawn);
  }
  const Drawn plus(WithHeader({{9, "$PDMODE"}, {70, "2"}, {9, "$PDSIZE"}, {40, "40"}}, point));
  EXPECT_TRUE(HasSegment(plus, {80, 200}, {120, 200}));
  EXPECT_TRUE(HasSegment(plus, {100, 180}, {100, 220}));
  const Drawn cross(WithHeader({{9, "$PDMODE"}, {70, "3"}, {9, "$PDSIZE"}, {40, "40"}}, point));
  EXPECT_TRUE(HasSegment(cross, {80, 180}, {120, 220}));
  const Drawn tick(WithHeader({{9, "$PDMODE"}, {70, "4"}, {9, "$PDSIZE"}, {40, "40"}}, point));
  EXPECT_TRUE(HasSegment(tick, {100, 200}, {100, 220}));
  const Drawn square(WithHeader({{9, "$PDMODE"}, {70, "65"}, {9, "$PDSIZE"}, {40, "40"}}, point));
  EXPECT_TRUE(HasSegment(square, {80, 180}, {120, 180}));
  EXPECT_TRUE(HasSegment(square, {120, 180}, {120, 220}));
  // A figure of drawing units counts in the extents.
  const Box box = plus.prepared.Extents();
  EXPECT_NEAR(box.MinX, 80, 1e-9);
  EXPECT_NEAR(box.MaxY, 220, 1e-9);
}

TEST(PointStyles, SizesOfNoneOrBelowZeroAreSharesOfTheViewAndBadHeadersAreReported) {
  const Pairs point = {{0, "POINT"}, {10, "100"}, {20, "200"}};
  struct Case {
    const char* name;
    Pairs header;
    double viewShare;  // of the half-width of the plus, as a share of the view's height; 0 for a dot
    const char* report;
  } cases[] = {
      {"no size: 5 %", {{9, "$PDMODE"}, {70, "2"}}, 0.025, ""},
      {"size 0: 5 %", {{9, "$PDMODE"}, {70, "2"}, {9, "$PDSIZE"}, {40, "0"}}, 0.025, ""},
      {"size -20: 20 %", {{9, "$PDMODE"}, {70, "2"}, {9, "$PDSIZE"}, {40, "-20"}}, 0.1, ""},
      {"size NaN", {{9, "$PDMODE"}, {70, "2"}, {9, "$PDSIZE"}, {40, "nan"}}, 0.025, "$PDSIZE nan is no size"},
      {"size 1e300", {{9, "$PDMODE"}, {70, "2"}, {9, "$PDSIZE"}, {40, "1e300"}}, 0.025, "$PDSIZE 1e300 is no size"},
      {"mode 5 is no shape", {{9, "$PDMODE"}, {70, "5"}}, 0, "$PDMODE 5 is no point mode"},
      {"mode 128 is no frame", {{9, "$PDMODE"}, {70, "128"}}, 0, "$PDMODE 128 is no point mode"},
      {"mode -2", {{9, "$PDMODE"}, {70, "-2"}}, 0, "$PDMODE -2 is no point mode"},
      {"mode 2.5", {{9, "$PDMODE"}, {70, "2.5"}}, 0, "$PDMODE 2.5 is no point mode"},
  };
  for (const Case& c : cases) {
    const Drawn drawn(WithHeader(c.header, point));
    EXPECT_TRUE(Reports(drawn, c.report)) << c.name << "\n" << ReportOf(drawn);
    if (c.viewShare == 0) {
      EXPECT_EQ(drawn.Calls("PSet").size(), 1u) << c.name;
      EXPECT_TRUE(drawn.Calls("Line").empty()) << c.name;
      continue;
    }
    const Box view = VisibleBox(drawn.surface);
    const double half = c.viewShare * (view.MaxY - view.MinY);
    EXPECT_TRUE(HasSegment(drawn, {100 - half, 200}, {100 + half, 200})) << c.name << " " << half << "\n"
                                                                         << Spelled(Starts(drawn, "Line"));
  }
  // Zoomed far out, a figure sized by the view is still drawn whole, not as a speck.
  fixture::Loaded loaded = fixture::LoadText(WithHeader({{9, "$PDMODE"}, {70, "3"}}, point));
  PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
  RecordingSurface surface(800, 800);
  ApplyScale(surface, {-1e7, -1e7, 2e7, 2e7});
  DrawDrawing(surface, prepared, "");
  EXPECT_EQ(surface.CallsNamed("Line").size(), 2u);
}

namespace {

Pairs MLine(const std::string& style, const std::vector<Point>& vertices, const std::vector<Point>& miters,
            const Pairs& more = {}) {
  Pairs mline = Concat({{{0, "MLINE"}, {2, style}}, more, {{72, std::to_string(vertices.size())}}});
  for (size_t k = 0; k < vertices.size(); ++k) {
    const Point v = vertices[k];
    const Point next = k + 1 < vertices.size() ? vertices[k + 1] : v;
    const Point previous = k > 0 ? vertices[k - 1] : v;
    const Point towards = k + 1 < vertices.size() ? Point{next.X - v.X, next.Y - v.Y} : Point{v.X - previous.X, v.Y - previous.Y};
    const double length = std::hypot(towards.X, towards.Y);
    mline.insert(mline.end(), {{11, std::to_string(v.X)}, {21, std::to_string(v.Y)}, {31, "0"},
                               {12, std::to_string(towards.X / length)}, {22, std::to_string(towards.Y / length)}});
    if (k < miters.size())
      mline.insert(mline.end(), {{13, std::to_string(miters[k].X)}, {23, std::to_string(miters[k].Y)}, {33, "0"}});
  }
  return mline;
}

Pairs MlineStyle(const std::string& name, const std::string& handle, int flags, const std::vector<double>& offsets,
                 int fillColor = 256) {
  Pairs style = {{0, "MLINESTYLE"}, {5, handle}, {100, "AcDbMlineStyle"}, {2, name}, {70, std::to_string(flags)},
                 {3, ""}, {62, std::to_string(fillColor)}, {51, "90"}, {52, "90"}, {71, std::to_string(offsets.size())}};
  for (const double offset : offsets) style.insert(style.end(), {{49, std::to_string(offset)}, {62, "256"}, {6, "BYLAYER"}});
  return style;
}

const double kHalfRoot = std::sqrt(0.5);
// Along x to (100, 0), then up to (100, 100): the miter at the bend halves it.
const std::vector<Point> kBend = {{0, 0}, {100, 0}, {100, 100}};
const std::vector<Point> kBendMiters = {{0, 1}, {-kHalfRoot, kHalfRoot}, {-1, 0}};

}  // namespace

TEST(MLineDrawing, ElementsFollowTheVerticesAtTheirOffsetsWithTheirCaps) {
  struct Case {
    const char* name;
    Pairs mline, objects;
    std::vector<std::pair<Point, Point>> segments;  // some of the lines drawn
    size_t lines, polygons;
    const char* report;
  } cases[] = {
      {"a missing style draws two elements at ±0.5 times the scale, mitred at the bend",
       MLine("NONE", kBend, kBendMiters, {{40, "10"}, {70, "1"}}), {},
       {{{0, 5}, {95, 5}}, {{95, 5}, {95, 100}}, {{0, -5}, {105, -5}}, {{105, -5}, {105, 100}}}, 4, 0,
       "the MLINE style \"NONE\" is not defined"},
      {"top justification puts the elements below the vertices",
       MLine("NONE", {{0, 0}, {100, 0}}, {{0, 1}, {0, 1}}, {{40, "10"}, {70, "0"}}), {},
       {{{0, 0}, {100, 0}}, {{0, -10}, {100, -10}}}, 2, 0, "not defined"},
      {"bottom justification puts them above",
       MLine("NONE", {{0, 0}, {100, 0}}, {{0, 1}, {0, 1}}, {{40, "10"}, {70, "2"}}), {},
       {{{0, 0}, {100, 0}}, {{0, 10}, {100, 10}}}, 2, 0, "not defined"},
      {"vertices without miters are mitred by their segments",
       MLine("NONE", kBend, {}, {{40, "10"}, {70, "1"}}), {},
       {{{0, 5}, {95, 5}}, {{105, -5}, {105, 100}}}, 4, 0, "3 of its 3 vertices have no miter"},
      {"its style found by handle, with a line cap at the start and one at the end",
       MLine("OTHER", {{0, 0}, {100, 0}}, {{0, 1}, {0, 1}}, {{340, "1F"}, {40, "1"}, {70, "1"}}),
       MlineStyle("WALL", "1F", 16 | 256, {10, 0, -10}),
       {{{0, 10}, {100, 10}}, {{0, 0}, {100, 0}}, {{0, -10}, {100, -10}}, {{0, 10}, {0, -10}}, {{100, 10}, {100, -10}}},
       5, 0, ""},
      {"found by name in another case; caps left out by the multiline's flags",
       MLine("wall", {{0, 0}, {100, 0}}, {{0, 1}, {0, 1}}, {{40, "1"}, {70, "1"}, {71, "12"}}),
       MlineStyle("WALL", "1F", 16 | 256, {10, -10}), {{{0, 10}, {100, 10}}}, 2, 0, ""},
      {"a closed multiline has no caps and closes each element",
       MLine("WALL", {{0, 0}, {100, 0}, {100, 100}}, {}, {{40, "1"}, {70, "1"}, {71, "2"}}),
       MlineStyle("WALL", "1F", 16 | 256, {10, -10}), {}, 6, 0, "no miter"},
      {"a filled style fills between its outermost elements",
       MLine("WALL", {{0, 0}, {100, 0}}, {{0, 1}, {0, 1}}, {{40, "1"}, {70, "1"}}),
       MlineStyle("WALL", "1F", 1, {10, -10}, 3), {}, 2, 1, ""},
  };
  for (const Case& c : cases) {
    const Drawn drawn(WithHeader({}, c.mline, c.objects));
    EXPECT_EQ(drawn.Calls("Line").size(), c.lines) << c.name << "\n" << Spelled(Starts(drawn, "Line"));
    EXPECT_EQ(drawn.Calls("Polygon").size(), c.polygons) << c.name;
    for (const auto& [a, b] : c.segments)
      EXPECT_TRUE(HasSegment(drawn, a, b)) << c.name << ": " << Spelled({a, b}) << "\n" << Spelled(Starts(drawn, "Line"));
    EXPECT_TRUE(Reports(drawn, c.report)) << c.name << "\n" << ReportOf(drawn);
  }
}

TEST(MLineDrawing, ArcCapsBulgeBeyondTheEndsAndHugeStylesAreCut) {
  const Pairs mline = MLine("WALL", {{0, 0}, {100, 0}}, {{0, 1}, {0, 1}}, {{40, "1"}, {70, "1"}});
  // The outer arc at the start and inner arcs at the end of four elements.
  const Drawn arcs(WithHeader({}, mline, MlineStyle("WALL", "2A", 64 | 512, {20, 10, -10, -20})));
  Box box;
  for (const auto& line : Shapes(arcs, "Line"))
    for (const Point& p : line) box.Extend(p.X, p.Y);
  EXPECT_NEAR(box.MinX, -20, 0.1);  // the outer arc at the start, of radius 20
  EXPECT_NEAR(box.MaxX, 110, 0.1);  // the inner arc at the end joins ±10
  EXPECT_NEAR(arcs.prepared.Extents().MinX, -20, 0.1);
  std::vector<double> offsets(kMostMlineElements + 3);
  for (size_t k = 0; k < offsets.size(); ++k) offsets[k] = double(k);
  const Drawn huge(WithHeader({}, mline, MlineStyle("WALL", "2A", 0, offsets)));
  EXPECT_EQ(huge.Calls("Line").size(), kMostMlineElements);
  EXPECT_TRUE(Reports(huge, "only the first " + std::to_string(kMostMlineElements) + " are drawn")) << ReportOf(huge);
}

TEST(MoreKinds, ASplineLeaderIsSmoothThroughItsVertices) {
  const Pairs vertices = {{10, "0"}, {20, "0"}, {10, "100"}, {20, "100"}, {10, "200"}, {20, "0"}};
  const Drawn straight(File({.Entities = Concat({{{0, "LEADER"}, {71, "0"}, {72, "0"}}, vertices})}));
  EXPECT_EQ(straight.Calls("Line").size(), 2u);
  const Drawn smooth(File({.Entities = Concat({{{0, "LEADER"}, {71, "0"}, {72, "1"}}, vertices})}));
  const auto lines = Shapes(smooth, "Line");
  ASSERT_GT(lines.size(), 8u);
  EXPECT_TRUE(Near(lines.front().front(), {0, 0}));
  EXPECT_TRUE(Near(lines.back().back(), {200, 0}));
  bool throughTheMiddle = false;
  for (const auto& line : lines) throughTheMiddle = throughTheMiddle || PointDistance(line[0], {100, 100}) < 3;
  EXPECT_TRUE(throughTheMiddle);
  // Not the straight path: a point of the curve lies off both segments.
  double farthest = 0;
  for (const auto& line : lines) farthest = std::max(farthest, std::fabs(line[0].Y - (line[0].X <= 100 ? line[0].X : 200 - line[0].X)));
  EXPECT_GT(farthest, 2);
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
