#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <limits>
#include <string>
#include <utility>

#include "raster/raster_surface.h"

using namespace DXF;

namespace {

// A surface whose user units are its pixels.
struct PixelSurface : RasterSurface {
  PixelSurface(int w, int h) : RasterSurface(w, h) {
    SetScaleLeft(0);
    SetScaleTop(0);
    SetScaleWidth(float(w));
    SetScaleHeight(float(h));
  }
  bool Dark(int x, int y) { return qGray(Image().pixel(x, y)) < 128; }
  int DarkPixels(int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) count += Dark(x, y);
    return count;
  }
};

}  // namespace

TEST(RasterSurface, InvertModeDrawnTwiceRestoresEveryPixel) {
  PixelSurface surface(16, 16);
  surface.Line(0, 8, 15, 8, {255, 0, 0});
  surface.Circle(8, 8, 5, {0, 0, 255});
  const QImage before = surface.Image().copy();
  surface.SetDrawMode(DrawMode::Invert);
  surface.SetDrawStyle(DrawStyle::Dash);
  surface.Box(2, 3, 12, 13, {});
  EXPECT_NE(surface.Image(), before);
  surface.Box(2, 3, 12, 13, {});
  EXPECT_EQ(surface.Image(), before);
}

TEST(RasterSurface, DashStylesLeaveGaps) {
  for (const DrawStyle style : {DrawStyle::Dash, DrawStyle::Dot, DrawStyle::DashDot, DrawStyle::DashDotDot}) {
    PixelSurface surface(64, 4);
    surface.SetDrawStyle(style);
    surface.Line(0, 2, 63, 2, {});
    const int dark = surface.DarkPixels(0, 2, 63, 2);
    EXPECT_GT(dark, 10) << int(style);
    EXPECT_LT(dark, 60) << int(style);
  }
  PixelSurface solid(64, 4);
  solid.Line(0, 2, 63, 2, {});
  EXPECT_GE(solid.DarkPixels(0, 2, 63, 2), 63);
}

// Each style's runs from a line's first pixel on, past the longest cycle
// of patterns the surface keeps: "#" drawn, "." left.
TEST(RasterSurface, DashStylesRunTheirPatternsFromTheFirstPixel) {
  const std::pair<DrawStyle, std::string> patterns[] = {{DrawStyle::Dash, "####.."},
                                                        {DrawStyle::Dot, "#.."},
                                                        {DrawStyle::DashDot, "####..#.."},
                                                        {DrawStyle::DashDotDot, "####..#..#.."}};
  for (const auto& [style, period] : patterns) {
    PixelSurface surface(80, 4);
    surface.SetDrawStyle(style);
    surface.Line(0, 2, 79, 2, {});
    std::string drawn, expected;
    for (int x = 0; x < 80; ++x) {
      drawn += surface.Dark(x, 2) ? '#' : '.';
      expected += period[size_t(x) % period.size()];
    }
    EXPECT_EQ(drawn, expected) << int(style);
  }
}

TEST(RasterSurface, DashesStayInPlaceWhereTheImageCutsALine) {
  // The small image is the middle of the large one: what the small one cuts
  // off at its edges must not move the dashes of what it shows. Lines across,
  // down and at 45 degrees take the same pixels wherever they are cut.
  struct Shape {
    float X1, Y1, X2, Y2;
  };
  const Shape shapes[] = {{-40, 10, 90, 10}, {130, 70, -45, 70}, {20, -60, 20, 130}, {-30, -45, 120, 105}};
  for (const DrawStyle style : {DrawStyle::Solid, DrawStyle::Dash, DrawStyle::Dot, DrawStyle::DashDot, DrawStyle::DashDotDot})
    for (const Shape& shape : shapes) {
      PixelSurface small(100, 100);
      RasterSurface large(200, 200);
      large.SetScaleLeft(-50), large.SetScaleTop(-50), large.SetScaleWidth(200), large.SetScaleHeight(200);
      for (RasterSurface* surface : {static_cast<RasterSurface*>(&small), &large}) {
        surface->SetDrawStyle(style);
        surface->Line(shape.X1, shape.Y1, shape.X2, shape.Y2, {});
      }
      const QImage middle = large.Image().copy(50, 50, 100, 100);
      int differing = 0;
      for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) differing += small.Image().pixel(x, y) != middle.pixel(x, y);
      EXPECT_EQ(differing, 0)
          << int(style) << ": " << shape.X1 << ", " << shape.Y1 << ", " << shape.X2 << ", " << shape.Y2;
      EXPECT_GT(small.DarkPixels(0, 0, 99, 99), 20) << "the shape crosses the small image";
    }
}

TEST(RasterSurface, ArcsRunCounterClockwiseOnScreen) {
  PixelSurface surface(32, 32);
  surface.Arc(16, 16, 10, {}, 0, float(3.14159265358979 / 2));
  EXPECT_GT(surface.DarkPixels(17, 4, 28, 15), 5) << "upper right";
  EXPECT_EQ(surface.DarkPixels(17, 18, 28, 28), 0) << "lower right";
  EXPECT_EQ(surface.DarkPixels(3, 3, 14, 28), 0) << "left half";
}

TEST(RasterSurface, PrintPutsTheCellTopLeftAtTheCurrentPosition) {
  PixelSurface surface(120, 120);
  LogFont font;
  font.lfHeight = -20;
  font.lfWidth = -15;
  std::strcpy(font.lfFaceName, "Arial Black");
  const FontHandle handle = surface.CreateFontIndirect(font);
  surface.SelectObject(handle);
  surface.SetCurrentX(10);
  surface.SetCurrentY(10);
  surface.Print("HH");
  EXPECT_GT(surface.DarkPixels(10, 10, 50, 32), 40);
  EXPECT_EQ(surface.DarkPixels(0, 40, 119, 119), 0);
  EXPECT_EQ(surface.DarkPixels(0, 0, 119, 7), 0);

  PixelSurface turned(120, 120);
  font.lfEscapement = 900;
  turned.SelectObject(turned.CreateFontIndirect(font));
  turned.SetCurrentX(10);
  turned.SetCurrentY(100);
  turned.Print("HH");
  EXPECT_GT(turned.DarkPixels(10, 50, 34, 100), 40) << "turned upwards about the cell's top-left";
  EXPECT_EQ(turned.DarkPixels(40, 0, 119, 119), 0);
}

TEST(RasterSurface, FontHandlesFollowTheirContract) {
  PixelSurface surface(8, 8);
  const FontHandle a = surface.CreateFontIndirect({});
  EXPECT_NE(a, 0u);
  EXPECT_EQ(surface.SelectObject(a), 0u);
  EXPECT_FALSE(surface.DeleteObject(a)) << "a selected font stays";
  EXPECT_EQ(surface.SelectObject(0), a);
  EXPECT_TRUE(surface.DeleteObject(a));
  EXPECT_FALSE(surface.DeleteObject(a));
  EXPECT_EQ(surface.SelectObject(a), 0u) << "a deleted handle is not selected";
}

TEST(RasterSurface, HugeAndNonFiniteGeometryEndsQuickly) {
  PixelSurface surface(64, 64);
  const auto start = std::chrono::steady_clock::now();
  surface.Line(-1e30f, 32, 1e30f, 32, {});
  surface.Circle(32, 1e12f, 1e12f, {});
  surface.Arc(0, 0, 3e38f, {}, 0, 6.28f);
  surface.Line(NAN, 0, 10, 10, {});
  surface.Circle(INFINITY, 0, 5, {});
  surface.SetDrawWidth(1000000);
  surface.Line(0, 10, 63, 10, {});
  LogFont big;
  big.lfHeight = -2000000000;
  surface.SelectObject(surface.CreateFontIndirect(big));
  surface.Print("huge");
  LogFont large;
  large.lfHeight = -200;
  surface.SelectObject(surface.CreateFontIndirect(large));
  surface.SetCurrentX(-1e9f);
  surface.Print("far away");
  surface.SetCurrentX(0);
  surface.Print(std::string(1'000'000, 'W'));  // only the first few letters can reach the canvas
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_GE(surface.DarkPixels(0, 32, 63, 32), 63) << "the long line is clipped and drawn";
  EXPECT_LT(surface.DarkPixels(0, 0, 63, 63), 64 * 64) << "a wide pen does not paint the canvas solid";
}

TEST(RasterSurface, ClsAndThePicture) {
  PixelSurface surface(8, 8);
  surface.Line(0, 4, 7, 4, {});
  surface.SetPictureToImage();
  surface.Line(4, 0, 4, 7, {});
  surface.Cls();
  EXPECT_TRUE(surface.Dark(1, 4)) << "Cls goes back to the picture";
  EXPECT_FALSE(surface.Dark(4, 1));
  surface.ClearPicture();
  EXPECT_EQ(surface.DarkPixels(0, 0, 7, 7), 0) << "blank without its picture";
}

TEST(RasterSurface, PolygonsFillByTheEvenOddRule) {
  const Rgb red{255, 0, 0};
  PixelSurface square(16, 16);
  const SurfacePoint corners[] = {{2, 2}, {14, 2}, {14, 14}, {2, 14}};
  square.Polygon(corners, red);
  EXPECT_EQ(square.Image().pixel(8, 8), qRgb(255, 0, 0));
  EXPECT_EQ(square.Image().pixel(3, 3), qRgb(255, 0, 0));
  EXPECT_EQ(square.Image().pixel(1, 8), qRgb(255, 255, 255)) << "nothing outside";
  EXPECT_EQ(square.Image().pixel(15, 15), qRgb(255, 255, 255));

  // One outline of two rings: the inner one is a hole.
  PixelSurface holed(16, 16);
  const SurfacePoint rings[] = {{1, 1}, {15, 1}, {15, 15}, {1, 15}, {1, 1}, {5, 5}, {11, 5}, {11, 11}, {5, 11}, {5, 5}};
  holed.Polygon(rings, red);
  EXPECT_EQ(holed.Image().pixel(8, 8), qRgb(255, 255, 255)) << "the hole";
  EXPECT_EQ(holed.Image().pixel(3, 8), qRgb(255, 0, 0));
  EXPECT_EQ(holed.Image().pixel(12, 12), qRgb(255, 0, 0));
  EXPECT_EQ(holed.DarkPixels(6, 6, 9, 9), 0);

  // Inverted twice, every pixel is back; a huge polygon covers the image.
  const QImage before = holed.Image().copy();
  holed.SetDrawMode(DrawMode::Invert);
  holed.Polygon(corners, red);
  EXPECT_NE(holed.Image(), before);
  holed.Polygon(corners, red);
  EXPECT_EQ(holed.Image(), before);
  PixelSurface covered(16, 16);
  const SurfacePoint huge[] = {{-1e30f, -1e30f}, {1e30f, -1e30f}, {0, 1e30f}};
  covered.Polygon(huge, {0, 0, 255});
  EXPECT_EQ(covered.Image().pixel(0, 15), qRgb(0, 0, 255));
  EXPECT_EQ(covered.Image().pixel(8, 0), qRgb(0, 0, 255));
  const SurfacePoint line[] = {{0, 0}, {15, 15}};
  covered.Polygon(line, red);
  EXPECT_NE(covered.Image().pixel(8, 8), qRgb(255, 0, 0)) << "two points fill nothing";
}

// A run of capitals fills the cell its frame gives it: one text unit up from
// the baseline and its advance along it, turned with the frame.
TEST(RasterSurface, TextRunsFillTheirFrame) {
  PixelSurface surface(200, 200);
  const TextFace face;
  const double advance = surface.TextAdvance("HHH", face);
  ASSERT_GT(advance, 1.5);
  EXPECT_DOUBLE_EQ(surface.TextAdvance("", face), 0);
  surface.DrawTextRun("HHH", face, {20, 60, 20, 0, 0, -20}, {});
  const int right = int(20 + 20 * advance);
  EXPECT_GT(surface.DarkPixels(20, 41, right, 60), 100);
  EXPECT_EQ(surface.DarkPixels(0, 0, 199, 38) + surface.DarkPixels(0, 63, 199, 199), 0);
  EXPECT_EQ(surface.DarkPixels(right + 3, 0, 199, 199), 0);
  // Turned a quarter counter-clockwise, the run climbs from its origin.
  PixelSurface turned(200, 200);
  turned.DrawTextRun("HHH", face, {100, 180, 0, -20, -20, 0}, {});
  EXPECT_GT(turned.DarkPixels(80, int(180 - 20 * advance), 100, 180), 100);
  EXPECT_EQ(turned.DarkPixels(103, 0, 199, 199), 0);
  // A degenerate or non-finite frame draws nothing.
  PixelSurface flat(50, 50);
  flat.DrawTextRun("HHH", face, {10, 10, 20, 0, 40, 0}, {});
  flat.DrawTextRun("HHH", face, {10, 10, std::numeric_limits<float>::infinity(), 0, 0, -20}, {});
  EXPECT_EQ(flat.DarkPixels(0, 0, 49, 49), 0);
}
