// The raster surface's fills of several rings by a rule and with gradients,
// on 16 x 16 pixel images whose user units are their pixels.

#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "raster/raster_surface.h"

using namespace DXF;

namespace {

struct PixelSurface : RasterSurface {
  PixelSurface() : RasterSurface(16, 16) {
    SetScaleLeft(0);
    SetScaleTop(0);
    SetScaleWidth(16);
    SetScaleHeight(16);
  }
  QRgb At(int x, int y) { return Image().pixel(x, y); }
};

// An outer square 1..15 and an inner square 5..11, the inner one turning
// the same way as the outer or the other way.
struct NestedSquares {
  explicit NestedSquares(bool innerReversed) {
    points = {{1, 1}, {15, 1}, {15, 15}, {1, 15}};
    if (innerReversed)
      points.insert(points.end(), {{5, 5}, {5, 11}, {11, 11}, {11, 5}});
    else
      points.insert(points.end(), {{5, 5}, {11, 5}, {11, 11}, {5, 11}});
  }
  SurfaceRings Rings() const { return {points, ends}; }
  std::vector<SurfacePoint> points;
  std::vector<uint32_t> ends = {4, 8};
};

}  // namespace

TEST(HatchRaster, RingsFillByTheirRule) {
  struct Case {
    const char* Name;
    FillRule Rule;
    bool InnerReversed;
    bool HoleFilled;
  };
  for (const Case& c : {Case{"even-odd", FillRule::EvenOdd, false, false},
                        Case{"winding, turning the same way", FillRule::Winding, false, true},
                        Case{"winding, turning the other way", FillRule::Winding, true, false}}) {
    SCOPED_TRACE(c.Name);
    PixelSurface surface;
    const NestedSquares squares(c.InnerReversed);
    surface.FillPath(squares.Rings(), c.Rule, {255, 0, 0});
    EXPECT_EQ(surface.At(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(surface.At(8, 8), c.HoleFilled ? qRgb(255, 0, 0) : qRgb(255, 255, 255));
    EXPECT_EQ(surface.At(0, 8), qRgb(255, 255, 255));
  }
}

TEST(HatchRaster, RingsFarOutsideTheImageStillFillWhatIsShown) {
  PixelSurface surface;
  const std::vector<SurfacePoint> huge = {{-1e7f, -1e7f}, {1e7f, -1e7f}, {1e7f, 1e7f}, {-1e7f, 1e7f},
                                          {4, 4},         {4, 12},       {12, 12},     {12, 4}};
  const std::vector<uint32_t> ends = {4, 8};
  surface.FillPath({huge, ends}, FillRule::EvenOdd, {0, 0, 255});
  EXPECT_EQ(surface.At(1, 1), qRgb(0, 0, 255));
  EXPECT_EQ(surface.At(8, 8), qRgb(255, 255, 255));
}

TEST(HatchRaster, GradientsRunFromTheFirstColourToTheSecond) {
  const std::vector<SurfacePoint> square = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
  const std::vector<uint32_t> ends = {4};
  {
    PixelSurface surface;
    surface.FillGradient({square, ends}, FillRule::EvenOdd,
                         {GradientShape::Linear, {0, 8}, {16, 8}, {255, 0, 0}, {0, 0, 255}});
    EXPECT_GT(qRed(surface.At(1, 8)), 200);
    EXPECT_GT(qBlue(surface.At(14, 8)), 200);
    EXPECT_EQ(surface.At(1, 2), surface.At(1, 13));  // nothing changes across the direction
  }
  {
    PixelSurface surface;
    surface.FillGradient({square, ends}, FillRule::EvenOdd,
                         {GradientShape::Radial, {8, 8}, {16, 8}, {255, 0, 0}, {0, 0, 255}});
    EXPECT_GT(qRed(surface.At(8, 8)), 200);
    EXPECT_GT(qBlue(surface.At(0, 0)), 200);
  }
  {
    PixelSurface surface;
    surface.FillGradient({square, ends}, FillRule::EvenOdd,
                         {GradientShape::Reflected, {8, 8}, {16, 8}, {255, 0, 0}, {0, 0, 255}});
    EXPECT_GT(qRed(surface.At(8, 8)), 200);
    EXPECT_GT(qBlue(surface.At(0, 8)), 200);
    EXPECT_GT(qBlue(surface.At(15, 8)), 200);
  }
}
