// Snapping and measuring on a loaded drawing, without Qt.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dxf_fixture.h"
#include "render/prepared_drawing.h"
#include "view/measuring.h"
#include "view/snapping.h"

using namespace DXF;

namespace {

std::unique_ptr<PreparedDrawing> Prepare(const std::string& text) {
  fixture::Loaded loaded = fixture::LoadText(text);
  EXPECT_TRUE(loaded.Result.Loaded()) << loaded.Result.Message;
  return std::make_unique<PreparedDrawing>(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
}

// A line (0,0)-(100,0); an arc about (200,0) of radius 10 from 0° to 90°; a
// circle about (0,100); a polyline through (50,50) and (60,70); a text, which
// gives no point.
const std::string kShapes = fixture::EntitiesFile({
    {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "100"}, {21, "0"},
    {0, "ARC"}, {10, "200"}, {20, "0"}, {40, "10"}, {50, "0"}, {51, "90"},
    {0, "CIRCLE"}, {10, "0"}, {20, "100"}, {40, "30"},
    {0, "POLYLINE"}, {0, "VERTEX"}, {10, "50"}, {20, "50"}, {0, "VERTEX"}, {10, "60"}, {20, "70"}, {0, "SEQEND"},
    {0, "TEXT"}, {10, "300"}, {20, "300"}, {40, "5"}, {1, "x"},
});

}  // namespace

TEST(Snapping, PicksSnapToTheNearestPointWithinTheRadius) {
  const auto drawing = Prepare(kShapes);
  const SnapGrid grid(*drawing);
  EXPECT_EQ(grid.PointCount(), 3u + 4u + 1u + 2u);
  const double sq = std::sqrt(0.5) * 10;
  const struct {
    const char* name;
    Point pick;
    double radius;
    std::optional<Point> snapped;
    SnapKind kind;
  } cases[] = {
      {"line start", {1, 1}, 3, Point{0, 0}, SnapKind::End},
      {"line end", {99, -2}, 3, Point{100, 0}, SnapKind::End},
      {"line middle", {52, 1}, 3, Point{50, 0}, SnapKind::Mid},
      {"between, too far", {25, 0}, 3, std::nullopt, SnapKind::End},
      {"arc centre", {201, 1}, 3, Point{200, 0}, SnapKind::Centre},
      {"arc start", {210, 1}, 3, Point{210, 0}, SnapKind::End},
      {"arc end", {200, 11}, 3, Point{200, 10}, SnapKind::End},
      {"arc middle at 45°", {200 + sq, sq + 1}, 3, Point{200 + sq, sq}, SnapKind::Mid},
      {"circle centre, not its rim", {1, 99}, 3, Point{0, 100}, SnapKind::Centre},
      {"circle rim", {30, 100}, 3, std::nullopt, SnapKind::End},
      {"polyline vertex", {59, 69}, 3, Point{60, 70}, SnapKind::End},
      {"the nearer of two", {52, 48}, 5, Point{50, 50}, SnapKind::End},
      {"a text gives none", {300, 300}, 3, std::nullopt, SnapKind::End},
      {"far outside the grid", {-1e6, 5e6}, 3, std::nullopt, SnapKind::End},
      {"a radius over everything", {1e3, 1e3}, 1e9, Point{200 + sq, sq}, SnapKind::Mid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<SnapPoint> found = grid.Nearest(c.pick, c.radius);
    ASSERT_EQ(found.has_value(), c.snapped.has_value());
    if (!found) continue;
    EXPECT_NEAR(found->At.X, c.snapped->X, 1e-9);
    EXPECT_NEAR(found->At.Y, c.snapped->Y, 1e-9);
    EXPECT_EQ(found->Kind, c.kind);
  }
}

TEST(Snapping, ADrawingWithoutPointsAndBadInputsSnapNowhere) {
  const auto empty = Prepare(fixture::EntitiesFile({{0, "TEXT"}, {1, "only text"}}));
  const SnapGrid grid(*empty);
  EXPECT_FALSE(grid.Nearest({0, 0}, 1e9));
  const auto one = Prepare(fixture::EntitiesFile({{0, "CIRCLE"}, {10, "5"}, {20, "5"}, {40, "1"}}));
  const SnapGrid single(*one);
  EXPECT_TRUE(single.Nearest({5, 5}, 0)) << "a grid of one point, of no extent";
  EXPECT_FALSE(single.Nearest({5, 5}, std::nan("")));
  EXPECT_FALSE(single.Nearest({std::nan(""), 5}, 10));
  // The middle of a line whose ends are near the largest doubles lies beyond them: it is left out.
  const auto far = Prepare(fixture::EntitiesFile({{0, "LINE"}, {10, "1e308"}, {20, "0"}, {11, "1.5e308"}, {21, "0"}}));
  const SnapGrid ends(*far);
  EXPECT_EQ(ends.PointCount(), 2u);
  const std::optional<SnapPoint> end = ends.Nearest({1e308, 1}, 10);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->At.X, 1e308);
  EXPECT_EQ(end->Kind, SnapKind::End);
}

// Points spread over many cells: the grid finds what a walk over every point finds.
TEST(Snapping, TheGridFindsWhatASearchOfEveryPointFinds) {
  fixture::Pairs lines;
  for (int i = 0; i < 2000; ++i) {
    const int x = (i * 7919) % 1000, y = (i * 104729) % 700;
    lines.insert(lines.end(), {{0, "LINE"}, {10, std::to_string(x)}, {20, std::to_string(y)},
                               {11, std::to_string(x + i % 13)}, {21, std::to_string(y - i % 7)}});
  }
  const auto drawing = Prepare(fixture::EntitiesFile(lines));
  const SnapGrid grid(*drawing);
  std::vector<SnapPoint> all;
  for (const DxfEntity& entity : drawing->Model().Entities) AppendSnapPoints(entity, all);
  for (int k = 0; k < 300; ++k) {
    const Point pick{(k * 37) % 1010 - 5.5, (k * 53) % 710 - 5.25};
    const double radius = 1 + k % 9;
    double best = radius * radius + 1e-12;
    bool any = false;
    for (const SnapPoint& p : all) {
      const double d = (p.At.X - pick.X) * (p.At.X - pick.X) + (p.At.Y - pick.Y) * (p.At.Y - pick.Y);
      if (d <= radius * radius && d < best) best = d, any = true;
    }
    const std::optional<SnapPoint> found = grid.Nearest(pick, radius);
    ASSERT_EQ(found.has_value(), any) << pick.X << "," << pick.Y;
    if (found) {
      const double d = (found->At.X - pick.X) * (found->At.X - pick.X) + (found->At.Y - pick.Y) * (found->At.Y - pick.Y);
      EXPECT_NEAR(d, best, 1e-9);
    }
  }
}

TEST(Measuring, TwoClicksGiveDistanceDeltasAndAngle) {
  MeasureTool tool;
  EXPECT_FALSE(tool.Click({1, 1}));
  ASSERT_TRUE(tool.Started());
  const std::optional<Measurement> m = tool.Click({-2, -3});
  ASSERT_TRUE(m);
  EXPECT_FALSE(tool.Started()) << "the second click ends it";
  EXPECT_DOUBLE_EQ(m->Distance(), 5);
  EXPECT_DOUBLE_EQ(m->Dx(), -3);
  EXPECT_DOUBLE_EQ(m->Dy(), -4);
  EXPECT_NEAR(m->AngleDegrees(), 233.1301, 1e-4) << "counter-clockwise from +x, into [0, 360)";
  EXPECT_EQ(DescribeMeasurement(*m, 0), "distance 5.000  dx -3.000  dy -4.000  angle 233.13\u00B0");
  tool.Click({0, 0});
  tool.Cancel();
  EXPECT_FALSE(tool.Started());
  EXPECT_FALSE(tool.Click({0, 0})) << "after a cancel a click starts anew";
}

TEST(Measuring, TheHeaderUnitsNameTheDistance) {
  const struct {
    const char* units;
    int code;
    const char* name;
  } cases[] = {{"1", 1, "inches"},      {"2", 2, "feet"},   {"4", 4, "millimetres"},
               {"5", 5, "centimetres"}, {" 6", 6, "metres"}, {"0", 0, ""},
               {"x", 0, ""},            {"99", 99, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    const fixture::Loaded loaded = fixture::LoadText(
        fixture::Dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {9, "$INSUNITS"},
                      {70, c.units}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}}));
    ASSERT_TRUE(loaded.Result.Loaded());
    EXPECT_EQ(loaded.Drawing.Units, c.code);
    EXPECT_EQ(loaded.Drawing.Version, "AC1015");
    EXPECT_EQ(UnitName(c.code), c.name);
  }
  EXPECT_EQ(DescribeMeasurement({{0, 0}, {0, 2}}, 4), "distance 2.000 millimetres  dx 0.000  dy 2.000  angle 90.00\u00B0");
}

namespace {

// Block B: a line (0,0)-(10,0) drawn from its base point (5, 0); block NEST
// inserts B at (100, 0); block SELF, a short line, inserts itself twice,
// which no walk may follow for ever; block D is a dimension's picture, a circle about (7, 7).
std::string WithBlocks(const fixture::Pairs& entities) {
  return fixture::Dxf(fixture::Concat({
      {{0, "SECTION"}, {2, "BLOCKS"},
       {0, "BLOCK"}, {2, "B"}, {10, "5"}, {20, "0"},
       {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {0, "ENDBLK"},
       {0, "BLOCK"}, {2, "NEST"}, {0, "INSERT"}, {2, "B"}, {10, "100"}, {20, "0"}, {0, "ENDBLK"},
       {0, "BLOCK"}, {2, "SELF"}, {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
       {0, "INSERT"}, {2, "SELF"}, {10, "1"}, {20, "0"},
       {0, "INSERT"}, {2, "SELF"}, {10, "0"}, {20, "1"}, {0, "ENDBLK"},
       {0, "BLOCK"}, {2, "D"}, {0, "CIRCLE"}, {10, "7"}, {20, "7"}, {40, "1"}, {0, "ENDBLK"},
       {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}},
      entities,
      {{0, "ENDSEC"}, {0, "EOF"}},
  }));
}

}  // namespace

// What a copy of a block draws snaps where that copy draws it.
// The polygon so far after each corner, closed back to its first: area and perimeter.
TEST(Measuring, AnAreaGrowsCornerByCornerClosedToTheFirst) {
  struct Case {
    const char* name;
    std::vector<Point> corners;
    double area, perimeter;  // after the last corner
  };
  const Case cases[] = {
      {"one corner", {{3, 4}}, 0, 0},
      {"two corners: a side there and back", {{0, 0}, {3, 4}}, 0, 10},
      {"a 3-4-5 triangle", {{0, 0}, {4, 0}, {4, 3}}, 6, 12},
      {"the same clockwise", {{0, 0}, {4, 3}, {4, 0}}, 6, 12},
      {"a square of side 2 away from the origin", {{10, 10}, {12, 10}, {12, 12}, {10, 12}}, 4, 8},
      {"an L of three unit squares", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 3, 8},
      {"corners on a line enclose nothing", {{0, 0}, {1, 1}, {3, 3}}, 0, 3 * std::sqrt(2.0) * 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AreaMeasurement polygon;
    for (const Point& corner : c.corners) polygon.Corners.push_back(corner);
    EXPECT_NEAR(polygon.Area(), c.area, 1e-9);
    EXPECT_NEAR(polygon.Perimeter(), c.perimeter, 1e-9);
  }
  // The square clicked corner by corner: what the status line shows after each click.
  const Point square[] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
  const std::pair<double, double> soFar[] = {{0, 0}, {0, 10}, {12.5, 10 + 5 * std::sqrt(2.0)}, {25, 20}};
  AreaMeasurement polygon;
  for (size_t i = 0; i < std::size(square); ++i) {
    polygon.Corners.push_back(square[i]);
    EXPECT_NEAR(polygon.Area(), soFar[i].first, 1e-9) << "after corner " << i + 1;
    EXPECT_NEAR(polygon.Perimeter(), soFar[i].second, 1e-9) << "after corner " << i + 1;
  }
  EXPECT_EQ(DescribeArea(polygon.Area(), polygon.Perimeter(), 0), "area 25.000  perimeter 20.000");
  EXPECT_EQ(DescribeArea(polygon.Area(), polygon.Perimeter(), 6), "area 25.000 square metres  perimeter 20.000 metres");
}

TEST(Snapping, PointsOfInsertedBlocksLieWhereEachCopyDrawsThem) {
  const struct {
    const char* name;
    fixture::Pairs entities;
    std::vector<Point> snaps;  // each a snap point that must be found
    std::vector<Point> none;   // where none may be
  } cases[] = {
      {"an insertion at (20, 30): the base point goes there",
       {{0, "INSERT"}, {2, "B"}, {10, "20"}, {20, "30"}},
       {{15, 30}, {25, 30}, {20, 30}},
       {{0, 0}, {10, 0}}},
      {"scaled twice and turned a quarter",
       {{0, "INSERT"}, {2, "B"}, {10, "0"}, {20, "0"}, {41, "2"}, {42, "2"}, {50, "90"}},
       {{0, -10}, {0, 10}, {0, 0}},
       {{10, 0}}},
      {"mirrored by a negative x scale",
       {{0, "INSERT"}, {2, "B"}, {10, "0"}, {20, "0"}, {41, "-1"}},
       {{5, 0}, {-5, 0}},
       {}},
      {"a grid of two columns 50 apart and two rows 40 apart",
       {{0, "INSERT"}, {2, "B"}, {10, "0"}, {20, "0"}, {70, "2"}, {71, "2"}, {44, "50"}, {45, "40"}},
       {{-5, 0}, {45, 0}, {-5, 40}, {55, 40}},
       {{105, 0}}},
      {"a block inserting a block: both placements",
       {{0, "INSERT"}, {2, "NEST"}, {10, "0"}, {20, "1000"}},
       {{95, 1000}, {105, 1000}},
       {{95, 0}}},
      {"a dimension's picture",
       {{0, "DIMENSION"}, {2, "D"}},
       {{7, 7}},
       {}},
      {"an insertion whose extrusion points down: x mirrored",
       {{0, "INSERT"}, {2, "B"}, {10, "20"}, {20, "0"}, {210, "0"}, {220, "0"}, {230, "-1"}},
       {{-15, 0}, {-25, 0}},
       {{15, 0}}},
      {"the vertices of a LWPOLYLINE",
       {{0, "LWPOLYLINE"}, {90, "3"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}, {42, "1"}, {10, "5"}, {20, "-6"}},
       {{1, 2}, {3, 4}, {5, -6}},
       {{3, 2}}},
      {"a block of no name and one of an unknown name draw nothing",
       {{0, "INSERT"}, {10, "0"}, {20, "0"}, {0, "INSERT"}, {2, "NONE"}, {10, "0"}, {20, "0"}},
       {},
       {{0, 0}, {-5, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto drawing = Prepare(WithBlocks(c.entities));
    const SnapGrid grid(*drawing);
    for (const Point& at : c.snaps) {
      const std::optional<SnapPoint> found = grid.Nearest({at.X + 0.01, at.Y - 0.01}, 0.1);
      ASSERT_TRUE(found) << at.X << "," << at.Y;
      EXPECT_NEAR(found->At.X, at.X, 1e-9);
      EXPECT_NEAR(found->At.Y, at.Y, 1e-9);
    }
    for (const Point& at : c.none) EXPECT_FALSE(grid.Nearest(at, 0.1)) << at.X << "," << at.Y;
  }
}

// Blocks that insert one another, or a grid of a billion cells, end within
// the budget: the walk takes its budget's worth of points and stops.
TEST(Snapping, InsertionsWithoutEndStopAtTheBudget) {
  const struct {
    const char* name;
    fixture::Pairs entities;
  } cases[] = {
      {"a block inserting itself twice", {{0, "INSERT"}, {2, "SELF"}, {10, "0"}, {20, "0"}}},
      {"a grid of 100000 x 100000 copies",
       {{0, "INSERT"}, {2, "B"}, {70, "100000"}, {71, "100000"}, {44, "20"}, {45, "1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto drawing = Prepare(WithBlocks(c.entities));
    const SnapGrid grid(*drawing);
    EXPECT_GT(grid.PointCount(), 1000u);
    EXPECT_LE(int64_t(grid.PointCount()), kMostBlockVisits);
  }
}
