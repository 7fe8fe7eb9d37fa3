// Texts placed by the measure of the fonts that draw them: on pixels, a
// centred text is centred on its point and a fitted one fills the span
// between its two, in the one face and in the drawing's fonts.

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>
#include <utility>

#include "render/prepared_drawing.h"
#include "render/qt_painting.h"
#include "render/raster_surface.h"
#include "render/renderer.h"
#include "tests/dxf_fixture.h"

namespace {

using namespace DXF;

// The columns that hold a dark pixel, first and last; -1 for none.
std::pair<int, int> DarkColumns(const QImage& image) {
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (qGray(image.pixel(x, y)) < 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST(TextRaster, CentredAndFittedTextsMeetTheirPointsOnPixels) {
  struct Case {
    const char* what;
    fixture::Pairs placement;
    double left, right;  // the pixel columns the text should span
    double middle;       // or its middle, where it has no given span (-1)
  } cases[] = {
      {"centred", {{10, "0"}, {20, "0"}, {72, "1"}, {11, "200"}, {21, "50"}}, -1, -1, 200},
      {"in the middle", {{10, "0"}, {20, "0"}, {72, "4"}, {11, "150"}, {21, "50"}}, -1, -1, 150},
      {"fitted", {{10, "60"}, {20, "40"}, {72, "5"}, {11, "340"}, {21, "40"}}, 60, 340, -1},
      {"aligned", {{10, "100"}, {20, "40"}, {72, "3"}, {11, "300"}, {21, "40"}}, 100, 300, -1},
  };
  for (const bool drawingFonts : {false, true}) {
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + (drawingFonts ? " in the drawing's fonts" : "");
      auto loaded = fixture::LoadText(fixture::EntitiesFile(fixture::Concat(
          {{{0, "TEXT"}, {8, "0"}, {40, "20"}, {1, "HOLMEN"}}, c.placement})));
      const PreparedDrawing drawing(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable),
                                    {drawingFonts, RunFontMeasure()});
      // One pixel a unit, y upwards from the foot of the image.
      RasterSurface surface(400, 120);
      surface.SetScaleLeft(0);
      surface.SetScaleTop(-110);
      surface.SetScaleWidth(400);
      surface.SetScaleHeight(120);
      DrawDrawing(surface, drawing, "");
      const auto [first, last] = DarkColumns(surface.Image());
      ASSERT_GE(first, 0) << what;
      if (c.middle >= 0) {
        EXPECT_NEAR((first + last) / 2.0, c.middle, 2.5) << what;
      } else {
        // The side bearings of H and N, alike, leave a few pixels at each end
        // of the advance blank; a run measured wrong would leave more at one.
        const double before = first - c.left, after = c.right - last;
        EXPECT_NEAR(before, after, 2.5) << what;
        EXPECT_GE(before, -1) << what;
        EXPECT_LT(before, 0.03 * (c.right - c.left)) << what;
      }
    }
  }
}

}  // namespace
