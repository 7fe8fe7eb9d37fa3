// Splines, ellipses, circles and arcs under any mapping, and entities in
// their object coordinate system, drawn on the recording surface.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawn_fixture.h"
#include "dxf_fixture.h"
#include "render/curves.h"
#include "render/primitives.h"
#include "render/recording_surface.h"
#include "render/renderer.h"

using namespace DXF;
using fixture::Block;
using fixture::Concat;
using fixture::Dxf;
using fixture::Drawn;
using fixture::File;
using fixture::Pairs;
using fixture::Square;

namespace {

// The drawing points the Line calls join, in order, without repeats.
std::vector<Point> Chain(const Drawn& drawn) {
  std::vector<Point> points;
  for (const SurfaceCall& line : drawn.Calls("Line")) {
    const Point from{line.Args[0], -line.Args[1]}, to{line.Args[2], -line.Args[3]};
    if (points.empty() || PointDistance(points.back(), from) > 1e-4) points.push_back(from);
    points.push_back(to);
  }
  return points;
}

// The box worked out for the first entity of `kind`.
Box BoxOf(const Drawn& drawn, EntityKind kind) {
  const auto& entities = drawn.prepared.Model().Entities;
  for (size_t i = 0; i < entities.size(); ++i)
    if (entities[i].KindId == kind) return drawn.prepared.Facts(i).Bounds;
  ADD_FAILURE() << "no entity of the kind";
  return {};
}

// The distance from p to the chain of segments through `points`.
double DistanceToChain(Point p, const std::vector<Point>& points) {
  double nearest = 1e300;
  for (size_t k = 1; k < points.size(); ++k) {
    const Point a = points[k - 1], b = points[k];
    const double dx = b.X - a.X, dy = b.Y - a.Y, length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2, 0.0, 1.0) : 0;
    nearest = std::min(nearest, PointDistance(p, {a.X + t * dx, a.Y + t * dy}));
  }
  return nearest;
}

void ExpectNear(Point actual, Point expected, double tolerance, const std::string& what) {
  EXPECT_NEAR(actual.X, expected.X, tolerance) << what;
  EXPECT_NEAR(actual.Y, expected.Y, tolerance) << what;
}

const Pairs kClampedQuadraticKnots = {{40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"}};

}  // namespace

TEST(Splines, DrawTheirCurveWithinAPixel) {
  struct Case {
    const char* name;
    Pairs spline;
    Point first, last;
    std::vector<Point> passes;  // points the curve runs through
    bool (*onCurve)(Point);     // every vertex of the chain lies on the curve
  } cases[] = {
      {"degree 2",
       Concat({{{0, "SPLINE"}, {71, "2"}}, kClampedQuadraticKnots,
               {{10, "0"}, {20, "0"}, {10, "1"}, {20, "2"}, {10, "2"}, {20, "0"}}}),
       {0, 0}, {2, 0}, {{1, 1}}, [](Point p) { return std::fabs(p.Y - p.X * (2 - p.X)) < 1e-5; }},
      {"rational quarter circle",
       Concat({{{0, "SPLINE"}, {70, "12"}, {71, "2"}}, kClampedQuadraticKnots,
               {{41, "1"}, {41, "0.70710678118654752"}, {41, "1"}, {10, "10"}, {20, "0"}, {10, "10"}, {20, "10"},
                {10, "0"}, {20, "10"}}}),
       {10, 0}, {0, 10}, {{10 * std::sqrt(0.5), 10 * std::sqrt(0.5)}},
       [](Point p) { return std::fabs(VectorLength(p.X, p.Y) - 10) < 1e-5; }},
      {"through fit points (72 to 74 say nothing)",
       {{0, "SPLINE"}, {71, "3"}, {72, "0"}, {73, "0"}, {74, "9"}, {11, "0"}, {21, "0"}, {11, "5"}, {21, "5"},
        {11, "10"}, {21, "0"}, {11, "15"}, {21, "5"}},
       {0, 0}, {15, 5}, {{5, 5}, {10, 0}}, [](Point) { return true; }},
  };
  for (const Case& c : cases) {
    // A view 20 units wide: a fortieth of a unit a pixel.
    const Drawn drawn(fixture::EntitiesFile(c.spline), Square(20, 5, 5));
    const std::vector<Point> chain = Chain(drawn);
    ASSERT_GT(chain.size(), 8u) << c.name;
    ExpectNear(chain.front(), c.first, 1e-5, std::string(c.name) + ": its start");
    ExpectNear(chain.back(), c.last, 1e-5, std::string(c.name) + ": its end");
    for (const Point p : c.passes) EXPECT_LT(DistanceToChain(p, chain), drawn.UnitsPerPixel()) << c.name;
    for (const Point p : chain) EXPECT_TRUE(c.onCurve(p)) << c.name << " at " << p.X << ", " << p.Y;
  }
}

TEST(Splines, ZoomedInTheyTakeMoreSegments) {
  const std::string file = fixture::EntitiesFile(Concat(
      {{{0, "SPLINE"}, {71, "2"}}, kClampedQuadraticKnots, {{10, "0"}, {20, "0"}, {10, "100"}, {20, "200"}, {10, "200"}, {20, "0"}}}));
  const Drawn whole(file, Square(400, 100, 50)), close(file, Square(4, 100, 100));
  const size_t far = whole.Calls("Line").size(), near = close.Calls("Line").size();
  EXPECT_GE(far, 4u);
  EXPECT_GT(near, 4 * far) << "the chain follows the pixel";
  const std::vector<Point> chain = Chain(close);
  for (size_t k = 1; k < chain.size(); ++k) {
    // The parabola y = x (2 - x / 100) bends at most 1/50 a unit: a chord's
    // middle stays within a pixel of it.
    const Point middle{(chain[k - 1].X + chain[k].X) / 2, (chain[k - 1].Y + chain[k].Y) / 2};
    if (std::fabs(middle.X - 100) < 2) {
      EXPECT_LT(std::fabs(middle.Y - middle.X * (2 - middle.X / 100)), close.UnitsPerPixel());
    }
  }
}

TEST(Splines, TheReaderDropsTheOnesThatCannotBeDrawn) {
  const Pairs threePoints = {{10, "0"}, {20, "0"}, {10, "1"}, {20, "1"}, {10, "2"}, {20, "0"}};
  struct Case {
    const char* name;
    Pairs groups;  // after the keyword
    const char* problem;  // nullptr: kept and drawn
  } cases[] = {
      {"degree 50", Concat({{{71, "50"}}, threePoints}), "its degree (71) 50 is not a whole number from 1 to 10"},
      {"degree 0", Concat({{{71, "0"}}, threePoints}), "its degree (71) 0"},
      {"degree 2.5", Concat({{{71, "2.5"}}, threePoints}), "its degree (71) 2.5"},
      {"degree 3 on three points", Concat({{{71, "3"}}, threePoints}),
       "it has 3 control points, fewer than its degree 3 + 1"},
      {"one fit point", {{71, "3"}, {11, "1"}, {21, "1"}}, "it has no control points and 1 fit points"},
      {"nothing", {{71, "1"}}, "it has no control points and 0 fit points"},
      {"degree 2, no knots", Concat({{{71, "2"}}, threePoints}), nullptr},
      {"degree 2, knots out of order", Concat({{{71, "2"}, {40, "1"}, {40, "0"}, {40, "5"}}, threePoints}), nullptr},
      {"degree 2, weights 0 and -1", Concat({{{71, "2"}, {41, "0"}, {41, "-1"}, {41, "1"}}, threePoints}), nullptr},
      {"no degree: 3", Concat({{{10, "3"}, {20, "3"}}, threePoints}), nullptr},
  };
  for (const Case& c : cases) {
    const Drawn drawn(fixture::EntitiesFile(Concat({{{0, "LINE"}, {11, "1"}, {0, "SPLINE"}}, c.groups})), Square(20));
    const auto& problems = drawn.prepared.Model().Problems;
    if (!c.problem) {
      EXPECT_TRUE(problems.empty()) << c.name << ": " << problems.front().Message;
      EXPECT_GT(drawn.Calls("Line").size(), 2u) << c.name << ": drawn";
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << c.name;
    EXPECT_EQ(problems[0].Line, 9) << c.name;
    EXPECT_NE(problems[0].Message.find(std::string("SPLINE at line 9 dropped: ") + c.problem), std::string::npos)
        << c.name << ": " << problems[0].Message;
    EXPECT_EQ(drawn.Calls("Line").size(), 1u) << c.name << ": only the line";
  }
}

TEST(ObjectCoordinates, AnExtrusionDownMirrorsX) {
  const Pairs down = {{210, "0"}, {220, "0"}, {230, "-1"}};
  const Drawn drawn(File({.Blocks = Block("B", {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}}),
                          .Entities = Concat({{{0, "CIRCLE"}, {10, "50"}, {20, "30"}, {40, "2"}}, down,
                                              {{0, "ARC"}, {10, "100"}, {20, "0"}, {40, "5"}, {50, "0"}, {51, "90"}},
                                              down, {{0, "INSERT"}, {2, "B"}, {10, "200"}, {20, "7"}}, down,
                                              {{0, "TEXT"}, {10, "300"}, {20, "0"}, {40, "4"}, {1, "T"}}, down,
                                              {{0, "CIRCLE"}, {10, "50"}, {20, "30"}, {40, "3"}, {210, "0"},
                                               {220, "0"}, {230, "0"}}})}));
  const auto circles = drawn.Calls("Circle");
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_EQ(circles[0].Args, (std::vector<double>{-50, -30, 2}));
  EXPECT_EQ(circles[1].Args, (std::vector<double>{50, -30, 3})) << "an extrusion of (0, 0, 0) is (0, 0, 1)";

  std::vector<std::pair<double, double>> pieces;
  ArcPieces(90, 180, [&](float a, float b) { pieces.emplace_back(a, b); });
  const auto arcs = drawn.Calls("Arc");
  ASSERT_EQ(arcs.size(), pieces.size());
  EXPECT_EQ(arcs[0].Args[0], -100);
  for (size_t i = 0; i < arcs.size(); ++i) {
    EXPECT_NEAR(arcs[i].Args[3], pieces[i].first, 1e-6) << "from 90° to 180°";
    EXPECT_NEAR(arcs[i].Args[4], pieces[i].second, 1e-6);
  }

  const auto lines = drawn.Calls("Line");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Args, (std::vector<double>{-200, -7, -210, -7})) << "the block's line, mirrored with its insert";

  // The text is mirrored with its plane, glyphs and all; under two pixels
  // high here, it is the line along its baseline, from the mirrored point
  // leftwards.
  EXPECT_TRUE(drawn.Calls("Print").empty());
  EXPECT_NEAR(lines[1].Args[0], -300, 1e-3);
  EXPECT_NEAR(lines[1].Args[1], 0, 1e-3);
  EXPECT_LT(lines[1].Args[2], -300) << "mirrored along the baseline";
  EXPECT_NEAR(lines[1].Args[3], 0, 1e-3);
}

TEST(ObjectCoordinates, TiltedEntitiesAreDrawnAndBoxedInPlan) {
  // Extrusion (0.6, 0, 0.8): the object x axis is (0, 0, 1) × N made unit,
  // (0, 1, 0), and its y axis N × x = (-0.8, 0, 0.6), in plan (-0.8, 0).
  const Pairs tilted = {{210, "0.6"}, {220, "0"}, {230, "0.8"}};
  const Drawn drawn(fixture::EntitiesFile(Concat(
      {{{0, "CIRCLE"}, {10, "500"}, {20, "0"}, {40, "100"}}, tilted,
       {{0, "POLYLINE"}}, tilted, {{0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "VERTEX"}, {10, "100"}, {20, "50"}}})));
  EXPECT_TRUE(drawn.Calls("Circle").empty()) << "a tilted circle is an ellipse";
  const Box box = BoxOf(drawn, EntityKind::Circle);
  EXPECT_NEAR(box.MinX, -80, 1e-9);
  EXPECT_NEAR(box.MaxX, 80, 1e-9);
  EXPECT_NEAR(box.MinY, 400, 1e-9);
  EXPECT_NEAR(box.MaxY, 600, 1e-9);
  const auto lines = drawn.Calls("Line");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().Args, (std::vector<double>{0, 0, -40, -100})) << "the polyline's second vertex in plan";
  for (size_t k = 0; k + 1 < lines.size(); ++k) {
    const double x = lines[k].Args[0], y = -lines[k].Args[1];
    EXPECT_NEAR(x * x / (80 * 80) + (y - 500) * (y - 500) / (100 * 100), 1, 1e-5) << "on the ellipse";
  }
}

TEST(SkewedCircles, AreEllipsesThatKeepTheirEnds) {
  struct Case {
    const char* name;
    Pairs entity;
    std::string sx, sy;
    Point first, last;  // where the chain starts and ends, in the drawing
    double semiX, semiY;  // the axes of the ellipse it lies on, about the origin
  } cases[] = {
      {"circle at scale (2, 1)", {{0, "CIRCLE"}, {40, "30"}}, "2", "1", {60, 0}, {60, 0}, 60, 30},
      {"quarter arc mirrored at scale (-2, 1)", {{0, "ARC"}, {40, "30"}, {50, "0"}, {51, "90"}}, "-2", "1",
       {-60, 0}, {0, 30}, 60, 30},
      {"arc through 0° at scale (1, -3)", {{0, "ARC"}, {40, "30"}, {50, "270"}, {51, "90"}}, "1", "-3", {0, 90},
       {0, -90}, 30, 90},
  };
  for (const Case& c : cases) {
    const Drawn drawn(File({.Blocks = Block("B", c.entity),
                            .Entities = {{0, "INSERT"}, {2, "B"}, {41, c.sx}, {42, c.sy}}}), Square(400));
    EXPECT_TRUE(drawn.Calls("Circle").empty() && drawn.Calls("Arc").empty()) << c.name;
    const std::vector<Point> chain = Chain(drawn);
    ASSERT_GT(chain.size(), 2u) << c.name;
    ExpectNear(chain.front(), c.first, 1e-4, std::string(c.name) + ": its start");
    ExpectNear(chain.back(), c.last, 1e-4, std::string(c.name) + ": its end");
    double widest = 0, highest = 0;
    for (const Point p : chain) {
      EXPECT_NEAR(p.X * p.X / (c.semiX * c.semiX) + p.Y * p.Y / (c.semiY * c.semiY), 1, 1e-5) << c.name;
      widest = std::max(widest, std::fabs(p.X));
      highest = std::max(highest, std::fabs(p.Y));
    }
    EXPECT_NEAR(widest, c.semiX, 0.05 * c.semiX) << c.name;
    EXPECT_NEAR(highest, c.semiY, 0.05 * c.semiY) << c.name;
  }
}

TEST(SkewedCircles, SegmentsFollowThePixelAndTheView) {
  const std::string file = File({.Blocks = Block("B", {{0, "CIRCLE"}, {40, "100"}}),
                                 .Entities = {{0, "INSERT"}, {2, "B"}, {41, "2"}, {42, "1"}}});
  const Drawn whole(file, Square(2000));
  EXPECT_LE(whole.Calls("Line").size(), 64u);
  // Zoomed onto its right end: a fortieth of a unit a pixel.
  const Drawn close(file, Square(20, 200, 0));
  const auto lines = close.Calls("Line");
  ASSERT_GE(lines.size(), 4u);
  EXPECT_LE(lines.size(), 64u) << "only the part in view";
  for (const SurfaceCall& line : lines) {
    const Point from{line.Args[0], -line.Args[1]}, to{line.Args[2], -line.Args[3]};
    EXPECT_TRUE(std::fabs(from.Y) < 15 || std::fabs(to.Y) < 15) << "near the view";
    // Back in the block the middle of a chord lies inside the circle; the
    // stretch of 2 at most turns that into the distance in the drawing.
    const Point middle{(from.X + to.X) / 4, (from.Y + to.Y) / 2};
    EXPECT_LT(2 * (100 - VectorLength(middle.X, middle.Y)), close.UnitsPerPixel());
  }
  // A tiny ellipse costs a few segments.
  const Drawn tiny(fixture::EntitiesFile({{0, "ELLIPSE"}, {11, "10"}, {40, "0.5"}, {42, "6.2831853"}}), Square(2000));
  EXPECT_GE(tiny.Calls("Line").size(), 2u * kMinArcChords);
  EXPECT_LE(tiny.Calls("Line").size(), 4u * kMinArcChords);
}

TEST(SkewedCircles, AnArcFarLargerThanTheViewCostsWhatShows) {
  const Point centre{0, 0}, u{1e6, 0}, v{0, 5e5};
  size_t all = 0, shown = 0;
  ConjugateEllipseSegments(centre, u, v, 0, 2 * kPi, 4096, nullptr, [&](Point, Point) { ++all; });
  EXPECT_EQ(all, 8192u);
  Box view;
  view.Extend(1e6 - 10, -10);
  view.Extend(1e6 + 10, 10);
  Point first{}, last{};
  ConjugateEllipseSegments(centre, u, v, 0, 2 * kPi, 4096, &view, [&](Point from, Point to) {
    if (shown++ == 0) first = from;
    last = to;
  });
  EXPECT_GE(shown, 2u) << "the segments on either side of (1e6, 0)";
  EXPECT_LE(shown, 8u);
  EXPECT_TRUE(view.Intersects([&] {
    Box b;
    b.Extend(first.X, first.Y);
    b.Extend(last.X, last.Y);
    return b;
  }()));
}

TEST(Ellipses, ParametersAxesAndExtrusion) {
  struct Case {
    const char* name;
    Pairs groups;   // after the keyword, about the centre (10, 20)
    Point first, last;  // relative to the centre
  } cases[] = {
      {"end below start runs through 2π", {{11, "4"}, {40, "0.5"}, {41, "4.712388980385"}, {42, "0"}}, {0, -2},
       {4, 0}},
      {"major axis along -y", {{11, "0"}, {21, "-4"}, {40, "0.5"}, {41, "0"}, {42, "1.5707963267949"}}, {0, -4},
       {2, 0}},
      {"extrusion down: the minor axis clockwise",
       {{11, "4"}, {40, "0.5"}, {41, "0"}, {42, "1.5707963267949"}, {230, "-1"}}, {4, 0}, {0, -2}},
      {"no parameters: the whole ellipse", {{11, "4"}, {40, "0.5"}}, {4, 0}, {4, 0}},
  };
  for (const Case& c : cases) {
    const Drawn drawn(fixture::EntitiesFile(Concat({{{0, "ELLIPSE"}, {10, "10"}, {20, "20"}}, c.groups})), Square(40));
    const std::vector<Point> chain = Chain(drawn);
    ASSERT_GT(chain.size(), 2u) << c.name;
    ExpectNear(chain.front(), {10 + c.first.X, 20 + c.first.Y}, 1e-5, std::string(c.name) + ": its start");
    ExpectNear(chain.back(), {10 + c.last.X, 20 + c.last.Y}, 1e-5, std::string(c.name) + ": its end");
  }
}

TEST(Ellipses, UnderASkewingInsertTheyAreTheMappedEllipse) {
  // The block's ellipse, axes (4, 0) and (0, 2), inserted at scale (1, 3)
  // and turned 30°: every point is the mapped point of the same parameter.
  const Drawn drawn(File({.Blocks = Block("E", {{0, "ELLIPSE"}, {11, "4"}, {40, "0.5"}, {41, "0"}, {42, "3"}}),
                          .Entities = {{0, "INSERT"}, {2, "E"}, {10, "5"}, {41, "1"}, {42, "3"}, {50, "30"}}}),
                    Square(40));
  const Mapping m(5, 0, 1, 3, kPi / 6);
  const std::vector<Point> chain = Chain(drawn);
  ASSERT_GT(chain.size(), 8u);
  ExpectNear(chain.front(), m.Apply(4, 0), 1e-5, "its start");
  ExpectNear(chain.back(), m.Apply(4 * std::cos(3.0), 2 * std::sin(3.0)), 1e-5, "its end");
  for (const Point p : chain) {
    // Back in the block: on the ellipse.
    const double u = p.X - 5, v = p.Y;
    const double bx = u * std::cos(kPi / 6) + v * std::sin(kPi / 6), by = (-u * std::sin(kPi / 6) + v * std::cos(kPi / 6)) / 3;
    EXPECT_NEAR(bx * bx / 16 + by * by / 4, 1, 1e-5);
  }
}

TEST(CurveBoxes, AreTheSweptExtent) {
  struct Case {
    const char* name;
    Pairs entity;
    EntityKind kind;
    Box expected;
  } cases[] = {
      {"quarter arc", {{0, "ARC"}, {40, "10"}, {50, "0"}, {51, "90"}}, EntityKind::Arc, {0, 0, 10, 10}},
      {"arc through 0°", {{0, "ARC"}, {10, "5"}, {40, "10"}, {50, "270"}, {51, "90"}}, EntityKind::Arc,
       {5, -10, 15, 10}},
      {"half ellipse", {{0, "ELLIPSE"}, {11, "10"}, {40, "0.5"}, {41, "0"}, {42, "3.14159265358979"}},
       EntityKind::Ellipse, {-10, 0, 10, 5}},
      {"ellipse along -y, end below start",
       {{0, "ELLIPSE"}, {11, "0"}, {21, "-10"}, {40, "0.5"}, {41, "4.71238898038469"}, {42, "0"}},
       EntityKind::Ellipse, {-5, -10, 0, 0}},
      {"circle in object coordinates", {{0, "CIRCLE"}, {10, "5"}, {40, "1"}, {230, "-1"}}, EntityKind::Circle,
       {-6, -1, -4, 1}},
      {"spline", Concat({{{0, "SPLINE"}, {71, "2"}}, kClampedQuadraticKnots,
                        {{10, "0"}, {20, "0"}, {10, "1"}, {20, "2"}, {10, "2"}, {20, "0"}}}),
       EntityKind::Spline, {0, 0, 2, 2}},
  };
  for (const Case& c : cases) {
    const Drawn drawn(fixture::EntitiesFile(c.entity));
    const Box box = BoxOf(drawn, c.kind);
    EXPECT_NEAR(box.MinX, c.expected.MinX, 1e-9) << c.name;
    EXPECT_NEAR(box.MinY, c.expected.MinY, 1e-9) << c.name;
    EXPECT_NEAR(box.MaxX, c.expected.MaxX, 1e-9) << c.name;
    EXPECT_NEAR(box.MaxY, c.expected.MaxY, 1e-9) << c.name;
  }
}

TEST(CurveKinds, AFieldFileDrawsItsSpline) {
  const auto folder = fixture::CorpusFolder();
  if (folder.empty()) GTEST_SKIP() << fixture::NoFieldFiles();
  DxfReader reader;
  DxfDrawing drawing;
  ASSERT_TRUE(LoadDrawing(reader, (folder / "uncommon.dxf").string(), drawing).Loaded());
  const PreparedDrawing prepared(std::move(drawing), std::move(reader.LayerTable));
  const auto& entities = prepared.Model().Entities;
  const auto spline = std::find_if(entities.begin(), entities.end(), [](const DxfEntity& e) { return e.KindId == EntityKind::Spline; });
  ASSERT_NE(spline, entities.end());
  RecordingSurface surface(800, 800);
  const Box box = prepared.Facts(size_t(spline - entities.begin())).Bounds;
  ASSERT_FALSE(box.Empty());
  surface.SetScaleLeft(float(box.MinX));
  surface.SetScaleTop(float(-box.MaxY));
  surface.SetScaleWidth(float(std::max(box.MaxX - box.MinX, box.MaxY - box.MinY)));
  surface.SetScaleHeight(surface.ScaleWidth());
  DrawEntity(surface, prepared, entities, size_t(spline - entities.begin()), Mapping(), "");
  EXPECT_GT(surface.CallsNamed("Line").size(), 16u);
}
