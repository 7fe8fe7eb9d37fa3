#include <gtest/gtest.h>

#include <cmath>

#include "render/geometry.h"
#include "render/primitives.h"
#include "render/recording_surface.h"

using namespace DXF;

namespace {

std::vector<std::pair<double, double>> PiecesInDegrees(double start, double end) {
  std::vector<std::pair<double, double>> pieces;
  ArcPieces(start, end, [&](float from, float to) { pieces.emplace_back(RadiansToDegrees(from), RadiansToDegrees(to)); });
  return pieces;
}

}  // namespace

TEST(Geometry, AnglesLengthsAndTurns) {
  EXPECT_DOUBLE_EQ(VectorAngle(0, 0), kPi / 2);
  EXPECT_DOUBLE_EQ(VectorAngle(-1, 0), kPi);
  EXPECT_DOUBLE_EQ(VectorAngle(0, -2), 3 * kPi / 2);
  EXPECT_DOUBLE_EQ(VectorAngle(-1, -1), 5 * kPi / 4);
  EXPECT_DOUBLE_EQ(VectorAngle(1, -1), 7 * kPi / 4);
  EXPECT_NEAR(RotatedX(1, 0, kPi / 2), 0, 1e-12);
  EXPECT_NEAR(RotatedY(1, 0, kPi / 2), 1, 1e-12);
  EXPECT_EQ(RotatedX(0, 0, 1.3), 0);
  EXPECT_EQ(RotatedY(0, 0, 1.3), 0);
  EXPECT_EQ(NormaliseDegrees(-30), 330);
  EXPECT_EQ(NormaliseDegrees(-400), -40);
  EXPECT_EQ(NormaliseDegrees(360), 360);
  EXPECT_EQ(NormaliseDegrees(725), 365);
  EXPECT_DOUBLE_EQ(PointDistance({1, 1}, {4, 5}), 5);
}

TEST(Geometry, MappingMatchesThePolarTurn) {
  const Mapping m(5, 5, 2, 1, kPi / 2);
  const Point p = m.Apply(10, 0);
  EXPECT_NEAR(p.X, 5, 1e-9);
  EXPECT_NEAR(p.Y, 25, 1e-9);
  for (const auto& [x, y] : {std::pair{3.0, 4.0}, std::pair{-2.0, 7.5}}) {
    const Point turned = m.Apply(x, y);
    EXPECT_NEAR(turned.X, 5 + RotatedX(2 * x, y, kPi / 2), 1e-9);
    EXPECT_NEAR(turned.Y, 5 + RotatedY(2 * x, y, kPi / 2), 1e-9);
  }
  const Mapping nested = m.Nested(10, 0, 3, 3, kPi / 2);
  const Point origin = nested.Apply(0, 0), unit = nested.Apply(1, 0);
  EXPECT_NEAR(origin.X, 5, 1e-9);
  EXPECT_NEAR(origin.Y, 25, 1e-9);
  // Turned a quarter, the child's x runs along the parent's y, scaled by 1.
  EXPECT_NEAR(unit.X - origin.X, -3, 1e-9);
  EXPECT_NEAR(unit.Y - origin.Y, 0, 1e-9);
}

TEST(Geometry, NestedMappingsComposeAsTheirMatrices) {
  // An outer insertion, an inner one inside it, and where the inner block's
  // points end up, worked out by hand: p -> outer(inner(p)).
  struct Case {
    const char* name;
    double outer[5], inner[5];  // offset x, y, scale x, y, rotation in degrees
    Point in, out;
  } cases[] = {
      {"mirrored parent reverses the child's turn", {0, 0, -1, 1, 0}, {0, 0, 1, 1, 90}, {1, 0}, {0, 1}},
      {"mirrored in y, child turned and offset", {10, 0, 1, -1, 0}, {2, 3, 1, 1, 90}, {1, 0}, {12, -4}},
      {"non-uniform parent skews a turned child", {0, 0, 2, 1, 0}, {0, 0, 1, 1, 45}, {1, 0}, {std::sqrt(2.0), std::sqrt(0.5)}},
      {"turned parent, mirrored child", {1, 1, 1, 1, 90}, {0, 0, -2, 2, 0}, {1, 1}, {-1, -1}},
      {"uniform parents: turns add", {0, 0, 3, 3, 30}, {0, 0, 1, 1, 60}, {1, 0}, {0, 3}},
  };
  for (const auto& c : cases) {
    const Mapping outer(c.outer[0], c.outer[1], c.outer[2], c.outer[3], DegreesToRadians(c.outer[4]));
    const Mapping nested =
        outer.Nested(c.inner[0], c.inner[1], c.inner[2], c.inner[3], DegreesToRadians(c.inner[4]));
    const Point p = nested.Apply(c.in.X, c.in.Y);
    EXPECT_NEAR(p.X, c.out.X, 1e-9) << c.name;
    EXPECT_NEAR(p.Y, c.out.Y, 1e-9) << c.name;
    // The same as mapping twice, for any point.
    const Mapping inner(c.inner[0], c.inner[1], c.inner[2], c.inner[3], DegreesToRadians(c.inner[4]));
    const Point once = inner.Apply(-3, 5), twice = outer.Apply(once.X, once.Y), composed = nested.Apply(-3, 5);
    EXPECT_NEAR(composed.X, twice.X, 1e-9) << c.name;
    EXPECT_NEAR(composed.Y, twice.Y, 1e-9) << c.name;
  }
}

TEST(Geometry, WhatAMappingTellsItsDrawFunctions) {
  struct Case {
    const char* name;
    Mapping map;
    bool uniform, mirrors;
    double scaleX, scaleY;
  } cases[] = {
      {"identity", Mapping(), true, false, 1, 1},
      {"turned and scaled", Mapping(4, 5, 2, 2, 1.0), true, false, 2, 2},
      {"mirrored", Mapping(0, 0, -3, 3, 0.5), true, true, 3, 3},
      {"both axes flipped is a half turn", Mapping(0, 0, -1, -1, 0), true, false, 1, 1},
      {"non-uniform", Mapping(0, 0, 2, 1, 0.3), false, false, 2, 1},
      {"skewed by nesting", Mapping(0, 0, 2, 1, 0).Nested(0, 0, 1, 1, kPi / 4), false, false, std::sqrt(2.5),
       std::sqrt(2.5)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.map.IsUniform(), c.uniform) << c.name;
    EXPECT_EQ(c.map.Mirrors(), c.mirrors) << c.name;
    EXPECT_NEAR(c.map.ScaleAlongX(), c.scaleX, 1e-12) << c.name;
    EXPECT_NEAR(c.map.ScaleAlongY(), c.scaleY, 1e-12) << c.name;
  }
  // A mirrored parent's turn runs against the child's.
  const Mapping mirrored = Mapping(0, 0, 1, -1, 0).Nested(0, 0, 1, 1, kPi / 6);
  EXPECT_NEAR(mirrored.Turn(), -kPi / 6, 1e-12);
  EXPECT_TRUE(mirrored.FlipsY());
  EXPECT_NEAR(mirrored.MappedAngle(0), -kPi / 6, 1e-12);
}

// A mapped box is the box of its four mapped corners, to the last bit, for
// every sign of the map's terms; a corner beyond reach is left out of it.
TEST(Geometry, AMappedBoxIsTheBoxOfItsMappedCorners) {
  const Mapping maps[] = {Mapping(),
                          Mapping(1e5 / 3, -7.1, 2.5, 2.5, 0.7),
                          Mapping(0, 0, -3, 3, 2.2),
                          Mapping(0, 0, 1, -1, 4.0),
                          Mapping(-2, 9, 1, 1, kPi / 2),
                          Mapping(0, 0, 2, 1, 0).Nested(3, 4, 1, 1, -kPi / 5),
                          Mapping(0, 0, 1e300, 1e300, 0.3)};
  const Box boxes[] = {{-1.25, 0.5, 7.75, 3.0}, {1e5 / 7, -2e4 / 3, 1e5 / 7 + 1e-9, -2e4 / 3}, {-1e10, -1, 1e10, 1}};
  for (size_t m = 0; m < std::size(maps); ++m) {
    for (const Box& box : boxes) {
      Box corners;
      for (const double x : {box.MinX, box.MaxX}) {
        for (const double y : {box.MinY, box.MaxY}) {
          const Point p = maps[m].Apply(x, y);
          corners.Extend(p.X, p.Y);
        }
      }
      const Box mapped = maps[m].Apply(box);
      EXPECT_EQ(mapped.Empty(), corners.Empty()) << "map " << m;
      if (corners.Empty()) continue;
      EXPECT_EQ(mapped.MinX, corners.MinX) << "map " << m;
      EXPECT_EQ(mapped.MinY, corners.MinY) << "map " << m;
      EXPECT_EQ(mapped.MaxX, corners.MaxX) << "map " << m;
      EXPECT_EQ(mapped.MaxY, corners.MaxY) << "map " << m;
    }
  }
  EXPECT_TRUE(Mapping().Apply(Box()).Empty());
}

TEST(Geometry, MappedEllipticArcsKeepTheirPoints) {
  // An ellipse, and a circular arc, under maps that are not uniform: every
  // point of the mapped arc is the map of the point at the same place.
  const EllipticArc arcs[] = {{{1, 2}, {4, 1}, 0.5, 0.3, 2.5}, {{0, 0}, {3, 0}, 1, 0, kPi / 2}};
  const Mapping maps[] = {Mapping(10, 0, 2, 1, 0), Mapping(0, 0, 2, 1, 0).Nested(1, 1, 1, 1, 0.7),
                          Mapping(0, 0, -1, 3, 0.2), Mapping(5, 5, 2, 2, 1)};
  const auto pointAt = [](const EllipticArc& arc, double t) {
    const Point minor{-arc.Ratio * arc.Major.Y, arc.Ratio * arc.Major.X};
    return Point{arc.Centre.X + arc.Major.X * std::cos(t) + minor.X * std::sin(t),
                 arc.Centre.Y + arc.Major.Y * std::cos(t) + minor.Y * std::sin(t)};
  };
  for (const EllipticArc& arc : arcs) {
    for (const Mapping& map : maps) {
      const EllipticArc mapped = MapEllipticArc(map, arc);
      for (const double share : {0.0, 0.25, 0.5, 1.0}) {
        const Point original = pointAt(arc, arc.Start + share * (arc.End - arc.Start));
        const Point expected = map.Apply(original.X, original.Y);
        const Point actual = pointAt(mapped, mapped.Start + share * (mapped.End - mapped.Start));
        EXPECT_NEAR(actual.X, expected.X, 1e-9) << share;
        EXPECT_NEAR(actual.Y, expected.Y, 1e-9) << share;
      }
      const Point minor{-mapped.Ratio * mapped.Major.Y, mapped.Ratio * mapped.Major.X};
      EXPECT_NEAR(minor.X * mapped.Major.X + minor.Y * mapped.Major.Y, 0, 1e-9) << "the axes are perpendicular";
    }
  }
}

TEST(Primitives, PolygonsArePlottedUpsideDownAndRecorded) {
  RecordingSurface surface;
  const Point triangle[] = {{1, 2}, {3, -4}, {5, 6}};
  DrawPolygon(surface, triangle, {0, 255, 0});
  ASSERT_EQ(surface.Calls.size(), 1u);
  EXPECT_EQ(surface.Calls[0].Name, "Polygon");
  EXPECT_EQ(surface.Calls[0].Args, (std::vector<double>{1, -2, 3, 4, 5, -6}));
  EXPECT_EQ(surface.Calls[0].Color, (Rgb{0, 255, 0}));
}

TEST(Colours, PaletteTable) {
  EXPECT_EQ(AciToColor(1.0), (Rgb{255, 0, 0}));
  EXPECT_EQ(AciToColor(7.0), (Rgb{0, 0, 0}));
  EXPECT_EQ(AciToColor(5.0), (Rgb{0, 0, 255}));
  EXPECT_EQ(AciToColor(9.0), (Rgb{192, 192, 192}));
  EXPECT_EQ(AciToColor(256.0), (Rgb{0, 0, 0}));
  EXPECT_EQ(AciToColor(5.9), (Rgb{0, 0, 0})) << "only whole numbers of the table match";
  EXPECT_EQ(AciToColor(-1.0), (Rgb{0, 0, 0}));
  EXPECT_EQ(AciToColor(Value::Text("2abc")), (Rgb{255, 255, 0})) << "the leading number of text";
}

TEST(DrawArc, PiecesAroundZeroAndAlongTheSpan) {
  struct Case {
    double start, end;
    std::vector<std::pair<double, double>> pieces;
  } cases[] = {
      {350, 10, {{350, 360}, {0, 10}}},
      {360, 10, {{0, 10}}},
      {30, 0, {{30, 360}}},
      {0, 90, {{0, 90 / kPi}, {90 / kPi, 180 / kPi}, {180 / kPi, 270 / kPi}, {270 / kPi, 90}}},
      {-90, 0, {{270, 360}}},  // -90 is drawn as 270
      {45, 45, {}},            // nothing rather than a walk that never ends
      {NAN, 10, {}},
  };
  for (const auto& c : cases) {
    const auto pieces = PiecesInDegrees(c.start, c.end);
    ASSERT_EQ(pieces.size(), c.pieces.size()) << c.start << ".." << c.end;
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_NEAR(pieces[i].first, c.pieces[i].first, 1e-4) << c.start << ".." << c.end << " piece " << i;
      EXPECT_NEAR(pieces[i].second, c.pieces[i].second, 1e-4) << c.start << ".." << c.end << " piece " << i;
    }
  }
  // Huge angles still end in a bounded number of pieces.
  EXPECT_LE(PiecesInDegrees(1e9, 1e9 + 1e-3).size(), 4u);
}

TEST(DrawArc, PlotsAtNegatedYInRadians) {
  RecordingSurface surface;
  DrawArc(surface, 1, 2, 3, 0, 90, {255, 0, 0});
  const auto arcs = surface.CallsNamed("Arc");
  ASSERT_EQ(arcs.size(), 4u);
  EXPECT_EQ(arcs[0].Args[0], 1);
  EXPECT_EQ(arcs[0].Args[1], -2);
  EXPECT_EQ(arcs[0].Args[2], 3);
  EXPECT_NEAR(arcs[3].Args[4], kPi / 2, 1e-6);
}

TEST(DrawPoint, ThreePixelsWideThenBackToOne) {
  RecordingSurface surface;
  DrawPoint(surface, 2, 3, {0, 128, 0});
  ASSERT_EQ(surface.Calls.size(), 3u);
  EXPECT_EQ(surface.Calls[0].Args, std::vector<double>{3});
  EXPECT_EQ(surface.Calls[1].Name, "PSet");
  EXPECT_EQ(surface.Calls[1].Args, (std::vector<double>{2, -3}));
  EXPECT_EQ(surface.Calls[2].Args, std::vector<double>{1});
  EXPECT_EQ(surface.DrawWidth(), 1);
}

TEST(DrawEllipse, SegmentCountsAndEndPoints) {
  std::vector<std::pair<Point, Point>> segments;
  const auto collect = [&](Point a, Point b) { segments.emplace_back(a, b); };
  EllipseSegments(10, 20, 4, 0, 0.5, 0, 2 * 3.14159265358979, 32, collect);
  ASSERT_EQ(segments.size(), 64u) << "a full ellipse";
  EXPECT_NEAR(segments.front().first.X, 14, 1e-9);
  EXPECT_NEAR(segments.front().first.Y, 20, 1e-9);
  EXPECT_NEAR(segments.back().second.X, 14, 1e-9);
  EXPECT_NEAR(segments[15].second.X, 10, 1e-9) << "a quarter turn: the minor axis";
  EXPECT_NEAR(segments[15].second.Y, 22, 1e-9);

  // Major axis along +y whether my is 5 or -5.
  for (const double my : {5.0, -5.0}) {
    segments.clear();
    EllipseSegments(0, 0, 0, my, 0.5, 0, kPi / 2, 32, collect);
    ASSERT_EQ(segments.size(), 16u);
    EXPECT_NEAR(segments.front().first.X, 0, 1e-9);
    EXPECT_NEAR(segments.front().first.Y, 5, 1e-9) << my;
  }

  segments.clear();
  EllipseSegments(0, 0, 1, 0, 1, 1, 1.01, 32, collect);
  EXPECT_TRUE(segments.empty()) << "t1 < t0 + d / 2 draws nothing";
  EllipseSegments(0, 0, 1, 0, 1, 0, 1e9, 32, collect);
  EXPECT_EQ(segments.size(), 64u) << "more than one turn is drawn once";
  segments.clear();
  EllipseSegments(0, 0, 1, 0, 1, 0, INFINITY, 32, collect);
  EXPECT_TRUE(segments.empty());
}

TEST(DrawText, FontFieldsPositionAndHandles) {
  RecordingSurface surface(800, 600);
  surface.SetScaleLeft(0);
  surface.SetScaleTop(0);
  surface.SetScaleWidth(800);  // one unit a pixel: 0.75 points
  surface.SetScaleHeight(600);
  DrawText(surface, 100, 50, 0, 40, "Abc", {0, 0, 255});
  const auto prints = surface.CallsNamed("Print");
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints[0].Text, "Abc");
  EXPECT_EQ(prints[0].Color, (Rgb{0, 0, 255}));
  EXPECT_EQ(prints[0].Args, (std::vector<double>{100, -90})) << "top-left of the cell: height above the insertion";
  EXPECT_STREQ(prints[0].Font.lfFaceName, "Arial Black");
  EXPECT_EQ(prints[0].Font.lfHeight, -40);  // 30 points, 40 pixels
  EXPECT_EQ(prints[0].Font.lfWidth, -30);   // three quarters of it
  EXPECT_EQ(prints[0].Font.lfEscapement, 0);
  // Created, selected, selected back and deleted within the call.
  std::vector<std::string> fontCalls;
  for (const auto& call : surface.Calls)
    if (call.Name == "CreateFontIndirect" || call.Name == "SelectObject" || call.Name == "DeleteObject")
      fontCalls.push_back(call.Name);
  EXPECT_EQ(fontCalls, (std::vector<std::string>{"CreateFontIndirect", "SelectObject", "SelectObject", "DeleteObject"}));
  EXPECT_EQ(surface.CallsNamed("DeleteObject")[0].Args[1], 1.0) << "the font was deleted";
}

TEST(DrawText, RotationSmallAndHugeHeights) {
  RecordingSurface surface(800, 600);
  surface.SetScaleLeft(0);
  surface.SetScaleTop(0);
  surface.SetScaleWidth(800);
  surface.SetScaleHeight(600);
  DrawText(surface, 100, 50, 90, 40, "Up", {});
  DrawText(surface, 0, 0, 0, 0.1, "tiny", {});
  DrawText(surface, 0, 0, 0, 1e12, "huge", {});
  const auto prints = surface.CallsNamed("Print");
  ASSERT_EQ(prints.size(), 3u) << "text of any size is drawn";
  EXPECT_EQ(prints[0].Font.lfEscapement, 900);
  EXPECT_NEAR(prints[0].Args[0], 60, 1e-4) << "turned about the insertion point";
  EXPECT_NEAR(prints[0].Args[1], -50, 1e-4);
  EXPECT_EQ(prints[1].Font.lfHeight, -1) << "less than half a point is printed 1 point high";
  EXPECT_LT(prints[2].Font.lfHeight, -1000000);
}
