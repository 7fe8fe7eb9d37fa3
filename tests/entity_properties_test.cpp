// The Properties of a pick: geometry where it is drawn, against the formulas.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <string>

#include "pick_fixture.h"
#include "render/prepared_drawing.h"
#include "view/entity_properties.h"

using namespace DXF;

namespace {

// Checks the property lines, the colours and the enclosed areas reported for a picked entity,
// measured where the entity is drawn and not in its block's own coordinates. Prepare turns DXF
// text into a drawing; PropertiesAt picks at a point and gathers what DescribePick says into a
// map, which the tests compare with values worked out by formula. Number formatting, the copied
// text and PickedArea are tested directly, without that map.
std::unique_ptr<PreparedDrawing> Prepare(const std::string& text) {
  fixture::Loaded loaded = fixture::LoadText(text);
  EXPECT_TRUE(loaded.Result.Loaded()) << loaded.Result.Message;
  return std::make_unique<PreparedDrawing>(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
}

// The lines of the entity picked at `at`, by name; the first of a name counts.
std::map<std::string, std::string> PropertiesAt(const PreparedDrawing& drawing, Point at) {
  const ShownLayers shown = drawing.OwnLayerStates();
  const auto picked = PickEntity(drawing, at, 5, {{-50, -250, 500, 400}, 500, 400, &shown});
  std::map<std::string, std::string> lines;
  // A miss gives an empty map. The geometry test asserts against that, and in the colour test at()
  // throws on the absent name, so a missed pick fails either way.
  if (!picked) return lines;
  for (const PropertyLine& line : DescribePick(drawing, *picked)) lines.emplace(line.Name, line.Value);
  return lines;
}

}  // namespace

TEST(Properties, GeometryOfEachKindWhereItIsDrawn) {
  const auto drawing = Prepare(fixture::PickDrawing());
  const double pi = std::numbers::pi;
  // Only the listed names are checked; other lines of the pick are ignored. Irrational values go
  // through UnitsText so both sides round alike. For the bulged polyline, the half circle adds
  // 200π to the area of 1600, and its arc of 20π replaces one side, leaving 3 * 40 = 120 of
  // straight sides.
  const struct {
    const char* name;
    Point at;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"line", {50, 0}, {{"Kind", "LINE"}, {"Handle", "1"}, {"Start", "0, 0"}, {"End", "100, 0"}, {"Length", "100"},
                          {"Angle", "0°"}, {"Layer", "0 (not in the layer table)"}}},
      {"circle", {221, 100}, {{"Centre", "200, 100"}, {"Radius", "20"}, {"Perimeter", UnitsText(40 * pi)},
                               {"Area", UnitsText(400 * pi)}}},
      {"arc", {300 + 10 * std::sqrt(0.5), 10 * std::sqrt(0.5)},
       {{"Start angle", "0°"}, {"End angle", "90°"}, {"Length", UnitsText(5 * pi)}, {"End", "300, 10"}}},
      // A 40 x 40 square with a half circle of radius 20 below its first side.
      {"closed bulged polyline", {20, 80},
       {{"Vertices", "4"}, {"Vertex 1", "0, 100"}, {"Area", UnitsText(1600 + 200 * pi)},
        {"Perimeter", UnitsText(120 + 20 * pi)}}},
      {"solid", {310, 110}, {{"Area", "800"}, {"Perimeter", UnitsText(80 + 40 * std::sqrt(2))}}},
      {"text", {110, 204}, {{"Text", "HELLO"}, {"Height", "10"}, {"Insertion point", "100, 200"}}},
      // INNER's circle of radius 2, in OUTER at (0, 10), OUTER twice as large at (150, -40).
      {"nested circle", {154, -20},
       {{"Handle", "C1"}, {"Centre", "150, -20"}, {"Radius", "4"}, {"Area", UnitsText(16 * pi)},
        {"Inserted by", "INSERT B2 (INNER)"}, {"  in", "INSERT 7 (OUTER)"}, {"Layer", "PARTS (on)"}}},
  };
  for (const auto& c : cases) {
    const auto lines = PropertiesAt(*drawing, c.at);
    ASSERT_FALSE(lines.empty()) << c.name;
    for (const auto& [name, value] : c.expected) {
      const auto found = lines.find(name);
      // Stops the test here, since the next check dereferences found.
      ASSERT_NE(found, lines.end()) << c.name << ": " << name;
      EXPECT_EQ(found->second, value) << c.name << ": " << name;
    }
  }
}

TEST(Properties, ColoursResolveWhereTheEntityIsDrawn) {
  // Block B holds a line at y = 0 with colour 0 (BYBLOCK) and one at y = 5 with no colour, both on
  // layer 0. It is inserted on layer RED with colour 5. A separate line at y = 50 has its own
  // colour, linetype and thickness.
  const auto drawing = Prepare(fixture::Dxf(fixture::Concat(
      {{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "RED"}, {62, "1"},
        {6, "DASHED"}, {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"},
        {10, "0"}, {20, "0"}, {0, "LINE"}, {8, "0"}, {62, "0"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"},
        {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "5"}, {11, "10"}, {21, "5"}, {0, "ENDBLK"}, {0, "ENDSEC"},
        {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {8, "RED"}, {62, "5"}, {2, "B"}, {10, "0"}, {20, "0"},
        {0, "LINE"}, {8, "RED"}, {62, "3"}, {39, "2"}, {6, "HIDDEN"}, {10, "0"}, {20, "50"}, {11, "10"},
        {21, "50"}, {0, "ENDSEC"}, {0, "EOF"}}})));
  const auto byBlock = PropertiesAt(*drawing, {5, 0});
  EXPECT_EQ(byBlock.at("Colour"), "BYBLOCK (0) → #0000ff");  // the insertion's colour, 5
  EXPECT_EQ(byBlock.at("Layer"), "RED (on)");
  // The block's two lines are 5 apart, equal to the reach, so this point may be near enough to
  // both; the nearer one, at distance 0, has to win.
  const auto byLayer = PropertiesAt(*drawing, {5, 5});
  EXPECT_EQ(byLayer.at("Colour"), "BYLAYER → #ff0000");  // the insertion's layer
  EXPECT_EQ(byLayer.at("Linetype"), "BYLAYER → DASHED");
  const auto own = PropertiesAt(*drawing, {5, 50});
  // The line's own colour 3 wins over colour 1 of its layer RED.
  EXPECT_EQ(own.at("Colour"), "3 → #00ff00");
  EXPECT_EQ(own.at("Linetype"), "own, drawn dashed");
  EXPECT_EQ(own.at("Thickness (39)"), "2");
}

TEST(Properties, NumbersShowAtMostFourDecimalsAndCopyAsLines) {
  // A tiny negative rounds to 0 without keeping its minus sign, 0.99999 rounds up to a bare 1, and
  // huge or non-finite values still give short text.
  const struct {
    double value;
    const char* shown;
  } cases[] = {{12.5, "12.5"}, {-1.0 / 3, "-0.3333"}, {100, "100"}, {-0.00001, "0"}, {1e300, "1e+300"},
               {NAN, "nan"}, {-INFINITY, "-inf"}, {0.99999, "1"}};
  for (const auto& c : cases) EXPECT_EQ(UnitsText(c.value), c.shown) << c.value;
  EXPECT_EQ(PropertiesText({{"Kind", "LINE"}, {"Length", "100"}}), "Kind: LINE\nLength: 100\n");
}

// A click on a closed entity takes what it encloses where it is drawn; an open one encloses nothing.
TEST(Properties, ClosedEntitiesGiveTheirAreaAndPerimeterWhereTheyAreDrawn) {
  const auto drawing = Prepare(fixture::PickDrawing());
  const ShownLayers shown = drawing->OwnLayerStates();
  // No area can mean a missed pick or an open entity. The check on picked tells them apart, so the
  // line and arc cases below cannot pass merely because nothing was hit.
  const auto areaAt = [&](Point at) -> std::optional<EnclosedArea> {
    const auto picked = PickEntity(*drawing, at, 5, {{-50, -250, 500, 400}, 500, 400, &shown});
    EXPECT_TRUE(picked) << at.X << ", " << at.Y;
    return picked ? PickedArea(*drawing, *picked) : std::nullopt;
  };
  const double pi = std::numbers::pi;
  const struct {
    const char* name;
    Point at;
    double area, perimeter;
  } closed[] = {
      {"circle of radius 20", {220, 100}, pi * 400, 2 * pi * 20},
      {"solid triangle", {320, 100}, 800, 80 + 40 * std::sqrt(2.0)},
      {"circle of radius 2 in a block inserted at scale 2", {154, -20}, pi * 16, 2 * pi * 4},
  };
  for (const auto& c : closed) {
    SCOPED_TRACE(c.name);
    const std::optional<EnclosedArea> area = areaAt(c.at);
    ASSERT_TRUE(area);
    // Compares the raw numbers, more tightly than the four decimals of the shown text would allow.
    EXPECT_NEAR(area->Area, c.area, 1e-6);
    EXPECT_NEAR(area->Perimeter, c.perimeter, 1e-6);
  }
  EXPECT_FALSE(areaAt({50, 0})) << "a line";
  // (310, 0) is the arc's start point, 10 to the right of its centre (300, 0).
  EXPECT_FALSE(areaAt({310, 0})) << "an arc";
}
