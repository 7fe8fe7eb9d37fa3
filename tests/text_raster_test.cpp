// Texts placed by the measure of the fonts that draw them: on pixels, a
// centred text is centred on its point and a fitted one fills the span
// between its two, in the one face and in the drawing's fonts.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QImage>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "raster/qt_painting.h"
#include "raster/raster_surface.h"
#include "render/prepared_drawing.h"
#include "render/renderer.h"
#include "render/stroke_font_library.h"
#include "tests/dxf_fixture.h"

namespace {

using namespace DXF;

// As where the Hershey fonts are not installed: SHX styles are drawn in a face.
std::shared_ptr<const StrokeFontLibrary> NoStrokeFonts() {
  return std::make_shared<const StrokeFontLibrary>(StrokeFontLibrary::FileReader{});
}

int DarkPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) < 128;
  return count;
}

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
                                    {drawingFonts, RunFontMeasure(), {}, NoStrokeFonts()});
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

TEST(TextRaster, PellorinRenderDrawsInTheDrawingsFontsWhenAsked) {
  const fixture::TemporaryFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  const std::string input = (folder.Path() / "styled.dxf").string();
  std::ofstream(input) << fixture::Dxf(fixture::Concat(
      {{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {2, "STANDARD"}, {3, "romans.shx"},
        {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}},
       {{0, "TEXT"}, {10, "0"}, {20, "0"}, {40, "10"}, {1, "Heavy or light"}, {72, "1"}, {11, "0"}, {21, "0"}},
       {{0, "ENDSEC"}, {0, "EOF"}}}));
  const auto render = [&](const char* option, const std::string& output) {
    const std::string command = std::string("'") + PELLORIN_RENDER + "' '" + input + "' -o '" + output + "' " +
                                option + " --size 400x100 --view -100,-15,100,35 >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return QImage(QString::fromStdString(output));
  };
  const QImage heavy = render("", (folder.Path() / "heavy.png").string());
  const QImage light = render("--drawing-fonts", (folder.Path() / "light.png").string());
  ASSERT_FALSE(heavy.isNull());
  ASSERT_FALSE(light.isNull());
  // The same text at the same scale: the one heavy face inks far more than
  // the light face of SHX fonts.
  EXPECT_GT(DarkPixels(light), 200);
  EXPECT_GT(DarkPixels(heavy), 1.3 * DarkPixels(light));
}

}  // namespace
