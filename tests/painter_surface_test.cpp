// The painter surface, the one that writes SVG and PDF files, painting on
// an image: its fills, gradients, text runs and images show the raster
// surface's pixels, but for the odd pixel along an edge.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dxf_fixture.h"
#include "raster/painter_surface.h"
#include "raster/raster_surface.h"

namespace {

using namespace DXF;

constexpr int kWidth = 48, kHeight = 40;

void UsePixels(DrawingSurface& surface) {
  surface.SetScaleLeft(0);
  surface.SetScaleTop(0);
  surface.SetScaleWidth(float(kWidth));
  surface.SetScaleHeight(float(kHeight));
}

using Scene = std::function<void(DrawingSurface&)>;

QImage Painted(const Scene& draw) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  PainterSurface surface(painter, kWidth, kHeight);
  surface.SetFontFamily("Pellorin Test Sans");
  UsePixels(surface);
  draw(surface);
  painter.end();
  return image;
}

QImage Rastered(const Scene& draw) {
  RasterSurface surface(kWidth, kHeight);
  surface.SetFontFamily("Pellorin Test Sans");
  UsePixels(surface);
  draw(surface);
  return surface.Image().copy();
}

// Whether the two colours are alike, within what smoothing an edge differently leaves.
bool Alike(QRgb a, QRgb b) {
  constexpr int kTolerance = 40;
  return std::abs(qRed(a) - qRed(b)) <= kTolerance && std::abs(qGreen(a) - qGreen(b)) <= kTolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= kTolerance;
}

struct Comparison {
  int Drawn = 0;   // pixels that either image changed from white
  int Unlike = 0;  // of those, where the two differ beyond the tolerance
};

Comparison Compare(const QImage& a, const QImage& b) {
  Comparison comparison;
  const QRgb white = qRgb(255, 255, 255);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (p == white && q == white) continue;
      ++comparison.Drawn;
      comparison.Unlike += !Alike(p, q);
    }
  return comparison;
}

// A closed ring through `corners` points, after the points of `rings` so far.
void AddRing(std::vector<SurfacePoint>& points, std::vector<uint32_t>& ends, std::vector<SurfacePoint> corners) {
  points.insert(points.end(), corners.begin(), corners.end());
  ends.push_back(uint32_t(points.size()));
}

// A square with a square inside it, both counter-clockwise on the screen.
struct NestedSquares {
  std::vector<SurfacePoint> Points;
  std::vector<uint32_t> Ends;
  NestedSquares() {
    AddRing(Points, Ends, {{4, 4}, {4, 36}, {44, 36}, {44, 4}});
    AddRing(Points, Ends, {{14, 12}, {14, 28}, {34, 28}, {34, 12}});
  }
  SurfaceRings Rings() const { return {Points, Ends}; }
};

SurfaceGradient Gradient(GradientShape shape, SurfacePoint from, SurfacePoint to) {
  return {shape, from, to, {200, 0, 0}, {0, 0, 200}};
}

// A 4 x 4 image of four coloured quadrants, written as a PNG file.
std::string QuadrantsFile(const fixture::TemporaryFolder& folder) {
  QImage image(4, 4, QImage::Format_RGB32);
  const QColor quadrants[] = {Qt::red, Qt::green, Qt::blue, Qt::black};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) image.setPixelColor(x, y, quadrants[(y / 2) * 2 + x / 2]);
  const std::string path = (folder.Path() / "quadrants.png").string();
  image.save(QString::fromStdString(path));
  return path;
}

TEST(PainterSurface, FillsTextAndImagesShowTheRasterSurfacesPixels) {
  const fixture::TemporaryFolder folder;
  const std::string image = QuadrantsFile(folder);
  TextFace underlined;
  underlined.Underline = true;
  // Fills and images are painted alike; the raster surface blends text from
  // glyph masks, smoothed a little otherwise than the painter smooths it, and
  // a run moved by a pixel would differ in a third of its pixels.
  constexpr double kFills = 0.01, kGlyphs = 0.12;
  struct Case {
    const char* Name;
    double Unlike;  // the share of the pixels drawn that may differ
    Scene Draw;
  };
  const Case cases[] = {
      {"a square with a hole, even-odd", kFills,
       [](DrawingSurface& s) { s.FillPath(NestedSquares().Rings(), FillRule::EvenOdd, {0, 120, 0}); }},
      {"the same rings winding: no hole", kFills,
       [](DrawingSurface& s) { s.FillPath(NestedSquares().Rings(), FillRule::Winding, {0, 120, 0}); }},
      {"a ring cut from far off", kFills,
       [](DrawingSurface& s) {
         const SurfacePoint far[] = {{-1e30f, 10}, {1e30f, 10}, {1e30f, 30}, {-1e30f, 30}};
         const uint32_t end[] = {4};
         s.FillPath({far, end}, FillRule::EvenOdd, {0, 0, 160});
       }},
      {"a linear gradient", kFills,
       [](DrawingSurface& s) {
         s.FillGradient(NestedSquares().Rings(), FillRule::Winding,
                        Gradient(GradientShape::Linear, {4, 20}, {44, 20}));
       }},
      {"a reflected gradient", kFills,
       [](DrawingSurface& s) {
         s.FillGradient(NestedSquares().Rings(), FillRule::EvenOdd,
                        Gradient(GradientShape::Reflected, {24, 20}, {44, 20}));
       }},
      {"a radial gradient", kFills,
       [](DrawingSurface& s) {
         s.FillGradient(NestedSquares().Rings(), FillRule::Winding,
                        Gradient(GradientShape::Radial, {24, 20}, {24, 4}));
       }},
      {"a text run", kGlyphs, [](DrawingSurface& s) { s.DrawTextRun("HIH", {}, {4, 30, 16, 0, 0, -16}, {0, 0, 0}); }},
      {"a turned and slanted text run", kGlyphs,
       [](DrawingSurface& s) { s.DrawTextRun("HIH", {}, {10, 36, 10, -10, 4, -12}, {160, 0, 0}); }},
      // Drawn by the painter on both, lines and all.
      {"an underlined text run", kFills,
       [&underlined](DrawingSurface& s) { s.DrawTextRun("HIH", underlined, {4, 26, 14, 0, 0, -14}, {0, 0, 0}); }},
      {"an image", kFills,
       [&image](DrawingSurface& s) { EXPECT_TRUE(s.DrawImage(image, {{8, 4}, {40, 4}, {8, 36}}, {})); }},
      {"an image cut to a triangle", kFills,
       [&image](DrawingSurface& s) {
         const SurfacePoint triangle[] = {{8, 4}, {40, 36}, {8, 36}};
         EXPECT_TRUE(s.DrawImage(image, {{8, 4}, {40, 4}, {8, 36}}, triangle));
       }},
  };
  for (const Case& c : cases) {
    const QImage painted = Painted(c.Draw), rastered = Rastered(c.Draw);
    const Comparison comparison = Compare(painted, rastered);
    EXPECT_GT(comparison.Drawn, 60) << c.Name;
    EXPECT_LE(comparison.Unlike, c.Unlike * comparison.Drawn)
        << c.Name << ": " << comparison.Unlike << " of " << comparison.Drawn << " pixels differ";
  }
}

}  // namespace

// A lineweight's pen keeps its width on a sheet, where a pixel is 1/96 inch
// and 0.35 mm is 1.32 of them; on the raster it is whole pixels.
TEST(PainterSurface, APenWidthOfLineweightIsKeptExactlyOnTheSheetAndWholeOnTheRaster) {
  const struct {
    double Asked;
    double OnSheet;
    int OnRaster;
  } kCases[] = {{0.35 / 25.4 * 96, 0.35 / 25.4 * 96, 1}, {1.89, 1.89, 2}, {0.2, 0.2, 1}, {7.97, 7.97, 8}};
  for (const auto& c : kCases) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    PainterSurface sheet(painter, kWidth, kHeight);
    UsePixels(sheet);
    sheet.SetPenWidth(c.Asked);
    sheet.Line(2, 2, 30, 20, {0, 0, 0});
    EXPECT_DOUBLE_EQ(painter.pen().widthF(), c.OnSheet) << c.Asked;
    // A whole width asked after it is whole again.
    sheet.SetDrawWidth(3);
    sheet.Line(2, 2, 30, 20, {0, 0, 0});
    EXPECT_DOUBLE_EQ(painter.pen().widthF(), 3) << c.Asked;
    painter.end();

    RasterSurface raster(kWidth, kHeight);
    raster.SetPenWidth(c.Asked);
    EXPECT_EQ(raster.DrawWidth(), c.OnRaster) << c.Asked;
  }
}
