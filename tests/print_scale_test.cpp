// A drawing printed at a scale: how much of it a sheet shows.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "view/sheet_scale.h"

using namespace DXF;

namespace {

Box Area(double minX, double minY, double maxX, double maxY) { return {minX, minY, maxX, maxY}; }

}  // namespace

TEST(SheetScale, TheSheetShowsItsSizeTimesTheScaleInTheDrawingsUnits) {
  const struct {
    const char* name;
    int insunits;
    double denominator;
    double width, height;  // of drawing space shown on a 250 x 180 mm area
  } cases[] = {
      {"millimetres at 1:100", 4, 100, 25000, 18000},
      {"metres at 1:100: a centimetre of paper a metre", 6, 100, 25, 18},
      {"inches at 1:1", 1, 1, 250 / 25.4, 180 / 25.4},
      {"feet at 1:48", 2, 48, 250 * 48 / 304.8, 180 * 48 / 304.8},
      {"unitless, taken as millimetres, at 1:2.5", 0, 2.5, 625, 450},
      {"an unknown code, taken as millimetres", 99, 10, 2500, 1800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Box> shown = ScaledSheetView(Area(0, 0, 40, 10), 250, 180, c.denominator, c.insunits);
    ASSERT_TRUE(shown);
    EXPECT_NEAR(shown->MaxX - shown->MinX, c.width, c.width * 1e-12);
    EXPECT_NEAR(shown->MaxY - shown->MinY, c.height, c.height * 1e-12);
    EXPECT_NEAR((shown->MinX + shown->MaxX) / 2, 20, 1e-9) << "centred on the area";
    EXPECT_NEAR((shown->MinY + shown->MaxY) / 2, 5, 1e-9);
  }
}

TEST(SheetScale, NothingForAnEmptyAreaOrAScaleOrPaperOfNoSize) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    Box area;
    double paperWidth, denominator;
  } cases[] = {
      {"no area", Box(), 250, 100},
      {"a scale of 1:0", Area(0, 0, 1, 1), 250, 0},
      {"a negative scale", Area(0, 0, 1, 1), 250, -100},
      {"a scale that is not a number", Area(0, 0, 1, 1), 250, nan},
      {"an endless scale", Area(0, 0, 1, 1), 250, inf},
      {"paper of no width", Area(0, 0, 1, 1), 0, 100},
      {"a sheet too large to hold", Area(0, 0, 1, 1), 1e300, 1e300},
  };
  for (const auto& c : cases) EXPECT_FALSE(ScaledSheetView(c.area, c.paperWidth, 180, c.denominator, 4)) << c.name;
}
