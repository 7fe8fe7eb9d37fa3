// LWPOLYLINE and POLYLINE drawn on the recording surface: bulges, widths,
// closing, vertex counts that lie, polyface and polygon meshes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawn_fixture.h"
#include "dxf_fixture.h"
#include "render/entity_rendering.h"
#include "render/recording_surface.h"
#include "render/renderer.h"
#include "view/fit_view.h"

using namespace DXF;
using fixture::Concat;
using fixture::Drawn;
using fixture::Pairs;

namespace {

// Drawn shows the square (-1000, -1000)..(1000, 1000) on 800 × 800 pixels:
// a pixel is 2.5 drawing units.

// The points of a surface call in drawing coordinates (y upwards again).
std::vector<Point> PointsOf(const SurfaceCall& call) {
  std::vector<Point> points;
  for (size_t k = 0; k + 1 < call.Args.size(); k += 2) points.push_back({call.Args[k], -call.Args[k + 1]});
  return points;
}

// A line as "x1,y1 x2,y2", rounded and with its ends in order, so that lists
// of lines compare whichever way each was drawn.
std::string InOrder(std::string a, std::string b) { return a < b ? a + " " + b : b + " " + a; }

std::string LineKey(const SurfaceCall& line) {
  const auto point = [](double x, double y) {
    return std::to_string(std::lround(x)) + "," + std::to_string(std::lround(-y));
  };
  return InOrder(point(line.Args[0], line.Args[1]), point(line.Args[2], line.Args[3]));
}

std::vector<std::string> SortedLines(const Drawn& drawn) {
  std::vector<std::string> keys;
  for (const SurfaceCall& line : drawn.surface.CallsNamed("Line")) keys.push_back(LineKey(line));
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Lines written "x1,y1 x2,y2" in any order, as LineKey spells them, sorted.
std::vector<std::string> Sorted(const std::vector<std::string>& lines) {
  std::vector<std::string> keys;
  for (const std::string& line : lines) {
    const size_t space = line.find(' ');
    keys.push_back(InOrder(line.substr(0, space), line.substr(space + 1)));
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

Pairs Vertex(const std::string& x, const std::string& y, const Pairs& more = {}) {
  return Concat({{{0, "VERTEX"}, {10, x}, {20, y}}, more});
}

Pairs Polyline(const Pairs& head, std::initializer_list<Pairs> vertices) {
  Pairs all = Concat({{{0, "POLYLINE"}, {66, "1"}}, head});
  for (const Pairs& vertex : vertices) all = Concat({all, vertex});
  return Concat({all, {{0, "SEQEND"}}});
}

// A face record of a polyface mesh; its own point lies far off, where
// nothing may be drawn.
Pairs Face(const std::string& a, const std::string& b, const std::string& c, const std::string& d = "0") {
  return {{0, "VERTEX"}, {10, "900"}, {20, "900"}, {70, "128"}, {71, a}, {72, b}, {73, c}, {74, d}};
}

const Pairs kSquarePositions = Concat({Vertex("0", "0", {{70, "192"}}), Vertex("100", "0", {{70, "192"}}),
                                       Vertex("100", "100", {{70, "192"}}), Vertex("0", "100", {{70, "192"}})});

Pairs PolyfaceSquare(std::initializer_list<Pairs> faces) {
  Pairs mesh = Concat({{{0, "POLYLINE"}, {66, "1"}, {70, "64"}, {71, "4"}, {72, "2"}}, kSquarePositions});
  for (const Pairs& face : faces) mesh = Concat({mesh, face});
  return Concat({mesh, {{0, "SEQEND"}}});
}

// A polygon mesh with the given counts over the grid x = 10 n, y = 10 m of
// `rows` × `columns` vertices.
Pairs Mesh(const std::string& flags, const std::string& m, const std::string& n, int rows, int columns) {
  Pairs mesh = {{0, "POLYLINE"}, {66, "1"}, {70, flags}, {71, m}, {72, n}};
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      mesh = Concat({mesh, Vertex(std::to_string(10 * column), std::to_string(10 * row), {{70, "64"}})});
  return Concat({mesh, {{0, "SEQEND"}}});
}

}  // namespace

TEST(PolylineKinds, StraightChainsAndMeshesDrawTheirLines) {
  struct Case {
    const char* name;
    Pairs entities;
    std::vector<std::string> lines;  // as LineKey spells them
  } cases[] = {
      {"an open LWPOLYLINE",
       {{0, "LWPOLYLINE"}, {90, "3"}, {10, "0"}, {20, "0"}, {10, "100"}, {20, "0"}, {10, "100"}, {20, "50"}},
       {"0,0 100,0", "100,0 100,50"}},
      {"a closed one closes",
       {{0, "LWPOLYLINE"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "100"}, {20, "0"}, {10, "100"}, {20, "50"}},
       {"0,0 100,0", "100,0 100,50", "0,0 100,50"}},
      {"a count of 90 for three vertices",
       {{0, "LWPOLYLINE"}, {90, "90"}, {10, "0"}, {20, "0"}, {10, "10"}, {20, "0"}, {10, "10"}, {20, "10"}},
       {"0,0 10,0", "10,0 10,10"}},
      {"a width under a pixel is a line",
       {{0, "LWPOLYLINE"}, {43, "2"}, {10, "0"}, {20, "0"}, {10, "100"}, {20, "0"}},
       {"0,0 100,0"}},
      {"groups before the first x belong to no vertex",
       {{0, "LWPOLYLINE"}, {20, "77"}, {42, "1"}, {10, "0"}, {20, "0"}, {10, "100"}, {20, "0"}},
       {"0,0 100,0"}},
      {"a 3D polyline by its x and y",
       Polyline({{70, "8"}},
                {Vertex("0", "0", {{30, "40"}, {70, "32"}}), Vertex("30", "40", {{30, "-9"}, {70, "32"}})}),
       {"0,0 30,40"}},
      {"a spline fit passes over its frame's control points",
       Polyline({{70, "4"}}, {Vertex("0", "0", {{70, "16"}}), Vertex("0", "0", {{70, "8"}}),
                              Vertex("50", "80", {{70, "16"}}), Vertex("50", "0", {{70, "8"}})}),
       {"0,0 50,0"}},
      {"a polyface of two triangles: the visible edges only",
       PolyfaceSquare({Face("1", "2", "-3"), Face("3", "4", "-1")}),
       {"0,0 100,0", "100,0 100,100", "0,100 100,100", "0,0 0,100"}},
      {"a polyface face of four, and numbers out of range passed over",
       PolyfaceSquare({Face("-1", "2", "3", "4"), Face("4", "99", "-1e300")}),
       {"100,0 100,100", "0,100 100,100", "0,0 0,100"}},
      {"a 3×2 mesh: its grid lines",
       Mesh("16", "3", "2", 3, 2),
       {"0,0 10,0", "0,10 10,10", "0,20 10,20", "0,0 0,10", "0,10 0,20", "10,0 10,10", "10,10 10,20"}},
      {"a mesh of 10^9 rows draws the rows it has",
       Mesh("16", "1e9", "2", 3, 2),
       {"0,0 10,0", "0,10 10,10", "0,20 10,20", "0,0 0,10", "0,10 0,20", "10,0 10,10", "10,10 10,20"}},
      {"a mesh closed in M and N",
       Mesh("49", "3", "3", 3, 3),
       {"0,0 10,0", "10,0 20,0", "0,0 20,0", "0,10 10,10", "10,10 20,10", "0,10 20,10", "0,20 10,20",
        "10,20 20,20", "0,20 20,20", "0,0 0,10", "0,10 0,20", "0,0 0,20", "10,0 10,10", "10,10 10,20",
        "10,0 10,20", "20,0 20,10", "20,10 20,20", "20,0 20,20"}},
      {"a mesh with more vertices than M × N, and one with N of 0",
       Concat({Mesh("16", "2", "2", 2, 3), Mesh("16", "3", "0", 1, 2)}),
       {"0,0 10,0", "20,0 0,10", "0,0 20,0", "10,0 0,10"}},
  };
  for (const Case& c : cases) {
    const Drawn drawn(c.entities);
    EXPECT_EQ(SortedLines(drawn), Sorted(c.lines)) << c.name;
    EXPECT_TRUE(drawn.surface.CallsNamed("Polygon").empty()) << c.name;
  }
}

TEST(PolylineKinds, ACountOfThreeForTenThousandVerticesDrawsThemAll) {
  Pairs entity = {{0, "LWPOLYLINE"}, {90, "3"}};
  for (int k = 0; k < 10'000; ++k) {
    entity.push_back({10, std::to_string(k % 100)});
    entity.push_back({20, std::to_string(k / 100)});
  }
  EXPECT_EQ(Drawn(entity).surface.CallsNamed("Line").size(), 9'999u);
}

// A bulge of 1 (or -1) from (0, 0) to (1000, 0) is the half circle about
// (500, 0): counter-clockwise, so on the right of the way it runs (below), for
// a positive bulge; a mirror carries the arc along.
TEST(PolylineKinds, BulgesAreArcsOnTheirSide) {
  const Pairs block = {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {0, "LWPOLYLINE"}, {10, "0"},
                       {20, "0"}, {42, "1"}, {10, "1000"}, {20, "0"}, {0, "ENDBLK"}, {0, "ENDSEC"}};
  struct Case {
    const char* name;
    std::string file;
    double side;  // the sign of y away from the chord
  } cases[] = {
      {"LWPOLYLINE",
       fixture::EntitiesFile({{0, "LWPOLYLINE"}, {10, "0"}, {20, "0"}, {42, "1"}, {10, "1000"}, {20, "0"}}), -1},
      {"LWPOLYLINE clockwise",
       fixture::EntitiesFile({{0, "LWPOLYLINE"}, {10, "0"}, {20, "0"}, {42, "-1"}, {10, "1000"}, {20, "0"}}), 1},
      {"POLYLINE", fixture::EntitiesFile(Polyline({}, {Vertex("0", "0", {{42, "1"}}), Vertex("1000", "0")})), -1},
      {"mirrored in y by an insertion",
       fixture::Dxf(Concat({block, {{0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, "B"}, {42, "-1"},
                                    {0, "ENDSEC"}, {0, "EOF"}}})),
       1},
  };
  for (const Case& c : cases) {
    const Drawn drawn(c.file);
    const auto lines = drawn.surface.CallsNamed("Line");
    ASSERT_GE(lines.size(), 8u) << c.name;
    EXPECT_NEAR(PointsOf(lines.front())[0].X, 0, 1e-3) << c.name;
    EXPECT_NEAR(PointsOf(lines.back())[1].X, 1000, 1e-3) << c.name;
    double furthest = 0;
    for (const SurfaceCall& line : lines) {
      for (const Point& p : PointsOf(line)) {
        EXPECT_NEAR(std::hypot(p.X - 500, p.Y), 500, 1e-3) << c.name;
        EXPECT_GE(p.Y * c.side, -1e-3) << c.name << ": on the wrong side";
        furthest = std::max(furthest, p.Y * c.side);
      }
    }
    EXPECT_NEAR(furthest, 500, 2.5) << c.name << ": within a pixel of the middle of the arc";
  }
}

TEST(PolylineKinds, WideSegmentsAreFilledBands) {
  struct Case {
    const char* name;
    Pairs entities;
    std::vector<Point> corners;  // of the one band
  } cases[] = {
      {"a constant width", {{0, "LWPOLYLINE"}, {43, "10"}, {10, "0"}, {20, "0"}, {10, "100"}, {20, "0"}},
       {{0, 5}, {100, 5}, {100, -5}, {0, -5}}},
      {"widths per vertex taper, and take the place of the constant one",
       {{0, "LWPOLYLINE"}, {43, "50"}, {10, "0"}, {20, "0"}, {40, "20"}, {41, "0"}, {10, "0"}, {20, "100"}},
       {{-10, 0}, {0, 100}, {0, 100}, {10, 0}}},
      {"a POLYLINE's default widths",
       Polyline({{40, "8"}, {41, "4"}}, {Vertex("0", "0"), Vertex("100", "0")}),
       {{0, 4}, {100, 2}, {100, -2}, {0, -4}}},
      {"a VERTEX's own widths",
       Polyline({{40, "8"}, {41, "4"}}, {Vertex("0", "0", {{40, "20"}, {41, "20"}}), Vertex("100", "0")}),
       {{0, 10}, {100, 10}, {100, -10}, {0, -10}}},
  };
  for (const Case& c : cases) {
    const Drawn drawn(c.entities);
    const auto bands = drawn.surface.CallsNamed("Polygon");
    ASSERT_EQ(bands.size(), 1u) << c.name;
    const std::vector<Point> corners = PointsOf(bands[0]);
    ASSERT_EQ(corners.size(), c.corners.size()) << c.name;
    for (size_t k = 0; k < corners.size(); ++k) {
      EXPECT_NEAR(corners[k].X, c.corners[k].X, 1e-3) << c.name << " corner " << k;
      EXPECT_NEAR(corners[k].Y, c.corners[k].Y, 1e-3) << c.name << " corner " << k;
    }
    EXPECT_TRUE(drawn.surface.CallsNamed("Line").empty()) << c.name;
  }
}

TEST(PolylineKinds, WideSegmentsMeetInMitresBevelledPastTheLimit) {
  const auto wide = [](const std::vector<Point>& vertices, const Pairs& more = {}) {
    Pairs polyline = {{0, "LWPOLYLINE"}, {43, "10"}};
    polyline.insert(polyline.end(), more.begin(), more.end());
    for (const Point& v : vertices) polyline.insert(polyline.end(), {{10, std::to_string(v.X)}, {20, std::to_string(v.Y)}});
    return polyline;
  };
  struct Case {
    const char* name;
    Pairs entities;
    size_t polygons;              // bands and joins
    std::vector<Point> join;      // the first join's corners: the vertex, the outer edges' ends and the mitre point
  } cases[] = {
      {"a left turn is mitred on the right", wide({{0, 0}, {100, 0}, {100, 100}}), 3,
       {{100, 0}, {100, -5}, {105, -5}, {105, 0}}},
      {"a right turn on the left", wide({{0, 0}, {100, 0}, {100, -100}}), 3, {{100, 0}, {100, 5}, {105, 5}, {105, 0}}},
      {"a wide angle's mitre point lies close",
       wide({{0, 0}, {100, 0}, {200, 100}}), 3, {{100, 0}, {100, -5}, {100 + 5 * std::tan(kPi / 8), -5},
                                                {100 + 5 * std::sqrt(0.5), -5 * std::sqrt(0.5)}}},
      {"a turn back past the limit is bevelled", wide({{0, 0}, {100, 0}, {0, 10}}), 3, {}},
      {"straight on needs no join", wide({{0, 0}, {100, 0}, {200, 0}}), 2, {}},
      {"a closed chain joins its last segment to its first",
       wide({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{70, "1"}}), 8, {{100, 0}, {100, -5}, {105, -5}, {105, 0}}},
      {"a thin segment after a wide one is no join",
       {{0, "LWPOLYLINE"}, {10, "0"}, {20, "0"}, {40, "10"}, {41, "10"}, {10, "100"}, {20, "0"}, {10, "100"}, {20, "100"}},
       1, {}},
  };
  for (const Case& c : cases) {
    const Drawn drawn(c.entities);
    const auto polygons = drawn.surface.CallsNamed("Polygon");
    ASSERT_EQ(polygons.size(), c.polygons) << c.name;
    if (c.join.empty()) continue;
    const std::vector<Point> join = PointsOf(polygons.at(1));
    ASSERT_EQ(join.size(), c.join.size()) << c.name;
    for (size_t k = 0; k < join.size(); ++k) {
      EXPECT_NEAR(join[k].X, c.join[k].X, 1e-3) << c.name << " corner " << k;
      EXPECT_NEAR(join[k].Y, c.join[k].Y, 1e-3) << c.name << " corner " << k;
    }
  }
  // Bevelled: a triangle from the vertex across the two outer ends, none of it beyond the limit.
  const Drawn back(wide({{0, 0}, {100, 0}, {0, 10}}));
  const std::vector<Point> bevel = PointsOf(back.surface.CallsNamed("Polygon").at(1));
  ASSERT_EQ(bevel.size(), 3u);
  for (const Point& p : bevel) EXPECT_LT(std::hypot(p.X - 100, p.Y), 4 * 10 + 1e-9);
  // The mitre point counts in the box, as it is drawn.
  const Drawn turn(wide({{0, 0}, {100, 0}, {100, 100}}));
  EXPECT_NEAR(turn.prepared.Extents().MinY, -5, 1e-9);
  EXPECT_NEAR(turn.prepared.Extents().MaxX, 105, 1e-9);
}

TEST(PolylineKinds, AWideArcIsOneBandAndAClosedPairOfBulgesACircle) {
  const Drawn ring({{0, "LWPOLYLINE"}, {70, "1"}, {43, "10"}, {10, "0"}, {20, "0"}, {42, "1"},
                                    {10, "100"}, {20, "0"}, {42, "1"}});
  const auto bands = ring.surface.CallsNamed("Polygon");
  ASSERT_EQ(bands.size(), 2u) << "one half each";
  for (const SurfaceCall& band : bands)
    for (const Point& p : PointsOf(band)) {
      const double distance = std::hypot(p.X - 50, p.Y);
      EXPECT_TRUE(std::fabs(distance - 45) < 1e-3 || std::fabs(distance - 55) < 1e-3) << distance;
    }
}

TEST(PolylineKinds, BoxesHoldTheArcsAndHalfTheWidths) {
  struct Case {
    const char* name;
    Pairs entities;
    Box box;
  } cases[] = {
      {"a bulged wide LWPOLYLINE",
       {{0, "LWPOLYLINE"}, {43, "10"}, {10, "0"}, {20, "0"}, {42, "1"}, {10, "100"}, {20, "0"}},
       {-5, -55, 105, 5}},
      {"a bulged POLYLINE", Polyline({}, {Vertex("0", "0", {{42, "-1"}}), Vertex("100", "0")}), {0, 0, 100, 50}},
      {"a polyface by its positions", PolyfaceSquare({Face("1", "2", "3")}), {0, 0, 100, 100}},
      {"a polygon mesh by its grid, without the vertices beyond it", Mesh("16", "1", "2", 2, 3), {0, 0, 10, 0}},
  };
  for (const Case& c : cases) {
    const Drawn drawn(c.entities);
    const Box& box = drawn.prepared.Facts(0).Bounds;
    EXPECT_NEAR(box.MinX, c.box.MinX, 1e-6) << c.name;
    EXPECT_NEAR(box.MinY, c.box.MinY, 1e-6) << c.name;
    EXPECT_NEAR(box.MaxX, c.box.MaxX, 1e-6) << c.name;
    EXPECT_NEAR(box.MaxY, c.box.MaxY, 1e-6) << c.name;
  }
}

TEST(PolylineKinds, SegmentsOutsideTheViewAreNotDrawn) {
  // The last segment, a half circle far outside the view, is not flattened.
  const Drawn drawn({{0, "LWPOLYLINE"}, {10, "0"}, {20, "0"}, {10, "100"}, {20, "0"},
                                     {10, "1e7"}, {20, "1e7"}, {42, "1"}, {10, "2e7"}, {20, "1e7"}});
  EXPECT_EQ(SortedLines(drawn), Sorted({"0,0 100,0", "100,0 10000000,10000000"}));
}

TEST(PolylineKinds, BadNumbersDrawWhatIsSound) {
  const Drawn drawn(
      {{0, "LWPOLYLINE"}, {70, "1"}, {43, "nan"}, {10, "0"}, {20, "0"}, {42, "1e308"}, {40, "1e308"}, {10, "x"},
       {20, "5"}, {10, "100"}, {20, "0"}, {42, "nan"}, {10, "1e308"}, {20, "-1e308"}, {10, "100"}, {20, "100"}});
  for (const SurfaceCall& call : drawn.surface.Calls)
    for (const double arg : call.Args) EXPECT_TRUE(std::isfinite(arg)) << call.Name;
  EXPECT_EQ(SortedLines(drawn), Sorted({"0,0 100,100"})) << "only the closing segment is sound";
}

TEST(PolylineKinds, FieldFilesDrawTheirPolylines) {
  const auto folder = fixture::CorpusFolder();
  if (folder.empty()) GTEST_SKIP() << fixture::NoFieldFiles();
  struct Case {
    const char* file;
    const char* call;  // a call that only the file's polylines make
    size_t least;
  } cases[] = {
      {"usa.dxf", "Line", 1000},              // only LWPOLYLINE
      {"POLI-ALL210_12.DXF", "Polygon", 20},  // wide POLYLINE segments
      {"hatches_1.dxf", "Line", 50},          // its LWPOLYLINEs, besides a few arcs
  };
  for (const Case& c : cases) {
    DxfReader reader;
    DxfDrawing drawing;
    ASSERT_TRUE(LoadDrawing(reader, (folder / c.file).string(), drawing).Loaded()) << c.file;
    const PreparedDrawing prepared(std::move(drawing), std::move(reader.LayerTable));
    RecordingSurface surface(1600, 1200);
    ASSERT_TRUE(FitToExtents(surface, prepared)) << c.file;
    DrawDrawing(surface, prepared, "");
    EXPECT_GE(surface.CallsNamed(c.call).size(), c.least) << c.file;
  }
}

// 10^5 copies of a LWPOLYLINE of a thousand vertices, all in view: its
// vertices count against the draw budget as VERTEX records do.
TEST(PolylineKinds, VerticesInBlocksCountAgainstTheDrawBudget) {
  const char* const names[] = {"B0", "B1", "B2", "B3", "B4", "B5"};
  Pairs file = {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, names[0]}, {0, "LWPOLYLINE"}};
  for (int k = 0; k < 1000; ++k) {
    file.push_back({10, std::to_string(k % 40)});
    file.push_back({20, std::to_string(k / 40)});
  }
  file.push_back({0, "ENDBLK"});
  for (size_t level = 1; level <= 5; ++level) {
    file = Concat({file, {{0, "BLOCK"}, {2, names[level]}}});
    for (int copy = 0; copy < 10; ++copy) file = Concat({file, {{0, "INSERT"}, {2, names[level - 1]}}});
    file.push_back({0, "ENDBLK"});
  }
  file = Concat({file, {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {2, "B5"}, {0, "ENDSEC"},
                        {0, "EOF"}}});
  auto loaded = fixture::LoadText(fixture::Dxf(file));
  const PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
  RecordingSurface surface(800, 800);
  surface.KeepAtMost = 0;
  ASSERT_TRUE(FitToExtents(surface, prepared));
  DrawDrawing(surface, prepared, "");
  EXPECT_GT(surface.CallCount, 100'000u) << "copies are drawn";
  EXPECT_LT(surface.CallCount, 2'500'000u) << "rather than 10^8 lines";
}
