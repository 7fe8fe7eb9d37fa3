// A layout sheet on the raster surface: a viewport's model space is cut to
// its frame, or to whatever outline clips the surface, whatever the pen.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "raster/raster_surface.h"
#include "render/layout_drawing.h"
#include "tests/dxf_fixture.h"

using namespace DXF;
using fixture::Concat;
using fixture::Dxf;
using fixture::Pairs;

namespace {

// A 100 x 100 image of sheet coordinates 0..100 either way.
struct SheetImage : RasterSurface {
  SheetImage() : RasterSurface(100, 100) {
    SetScaleLeft(0);
    SetScaleTop(-100);
    SetScaleWidth(100);
    SetScaleHeight(100);
  }
  bool White(int x, int y) { return Image().pixel(x, y) == qRgb(255, 255, 255); }
};

// One sheet, its viewport 40 square about (50, 50) showing the model about
// its origin at scale 1, over a model of horizontal lines at y = 0 and y = 10
// across far more than the window, in pens of width `width`.
std::string CrossedWindow(const std::string& width) {
  const Pairs line = {{0, "LINE"}, {39, width}, {10, "-1000"}, {20, "0"}, {11, "1000"}, {21, "0"}};
  const Pairs upper = {{0, "LINE"}, {39, width}, {10, "-1000"}, {20, "10"}, {11, "1000"}, {21, "10"}};
  const Pairs viewport = {{0, "VIEWPORT"}, {67, "1"}, {10, "50"}, {20, "50"}, {40, "40"}, {41, "40"},
                          {68, "1"},       {69, "2"}, {12, "0"},  {22, "0"},  {45, "40"}};
  return Dxf(Concat({{{0, "SECTION"}, {2, "ENTITIES"}}, line, upper, viewport, {{0, "ENDSEC"}, {0, "EOF"}}}));
}

}  // namespace

TEST(LayoutRaster, TheModelIsCutToTheViewportsFrameWhateverThePen) {
  for (const std::string width : {"0", "3"}) {
    SCOPED_TRACE("pen " + width);
    fixture::Loaded loaded = fixture::LoadText(CrossedWindow(width));
    ASSERT_EQ(loaded.Drawing.Layouts.size(), 1u) << "the one sheet of a file without layouts";
    const PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
    SheetImage image;
    ASSERT_TRUE(DrawLayout(image, prepared, 0, prepared.OwnLayerStates(), {}, SheetLook::Plain));
    EXPECT_FALSE(image.White(50, 50)) << "the line at y = 0 through the window's centre";
    EXPECT_FALSE(image.White(50, 40)) << "the line at y = 10";
    EXPECT_TRUE(image.White(20, 50)) << "left of the frame";
    EXPECT_TRUE(image.White(85, 40)) << "right of the frame";
  }
}

TEST(LayoutRaster, AClipOutlineOfAnyShapeCutsLinesAndTexts) {
  // A triangle of the image's left half: a line across the whole image shows only within it.
  SheetImage image;
  image.Cls();
  const std::array<SurfacePoint, 3> triangle = {SurfacePoint{0, -100}, SurfacePoint{50, -50}, SurfacePoint{0, 0}};
  image.SetClip(triangle);
  image.SetDrawWidth(1);
  image.Line(0, -50, 100, -50, {0, 0, 0});
  image.SetClip({});
  EXPECT_FALSE(image.White(20, 50));
  EXPECT_TRUE(image.White(70, 50));
  image.Line(0, -30, 100, -30, {0, 0, 0});
  EXPECT_FALSE(image.White(70, 70)) << "the clip ended";
}

TEST(LayoutRaster, TheSheetIsShownAsPaperOnGrey) {
  const std::string text = Dxf({{0, "SECTION"}, {2, "OBJECTS"}, {0, "LAYOUT"}, {100, "AcDbLayout"}, {1, "Sheet"},
                                {44, "60"}, {45, "40"}, {0, "ENDSEC"}, {0, "EOF"}});
  fixture::Loaded loaded = fixture::LoadText(text);
  ASSERT_EQ(loaded.Drawing.Layouts.size(), 1u);
  EXPECT_EQ(loaded.Drawing.Layouts[0].BlockName, "") << "its links are broken";
  const PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
  SheetImage image;
  ASSERT_TRUE(DrawLayout(image, prepared, 0, prepared.OwnLayerStates()));
  EXPECT_TRUE(image.White(30, 80)) << "on the paper, 60 by 40 from the origin";
  EXPECT_EQ(qGray(image.Image().pixel(80, 20)), qGray(qRgb(160, 160, 160))) << "beyond it";
}
