// Picking the entity drawn nearest a point of the view, without Qt.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "pick_fixture.h"
#include "render/prepared_drawing.h"
#include "view/entity_pick.h"

using namespace DXF;

namespace {

// Loads small drawings from DXF text, prepares them, and checks which entity PickEntity returns
// for a point, a reach and a view. Prepare turns the text into a drawing, OneUnitAPixel supplies
// the view, and Handles flattens the result to a string, so one table can compare plain, nested
// and missed picks. The layer states go into a view by address, so each test keeps them in a local
// that outlives the pick.
std::unique_ptr<PreparedDrawing> Prepare(const std::string& text) {
  fixture::Loaded loaded = fixture::LoadText(text);
  EXPECT_TRUE(loaded.Result.Loaded()) << loaded.Result.Message;
  // The message is built only when the check fails, so front() is not reached on an empty list.
  EXPECT_TRUE(loaded.Drawing.Problems.empty()) << loaded.Drawing.Problems.front().Message;
  return std::make_unique<PreparedDrawing>(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
}

// A view of one drawing unit a pixel, from (-50, 250) at its top left: 5 pixels are 5 units.
PickView OneUnitAPixel(const ShownLayers* shown) { return {{-50, -250, 500, 400}, 500, 400, shown}; }

// Joins the handles of the insertions, outermost first, and ends with the entity's own, as in
// 7>B2>C1. An entity outside any block has an empty Path and gives its bare handle.
std::string Handles(const std::optional<PickedEntity>& picked) {
  if (!picked) return "none";
  std::string handles;
  for (const DxfEntity* insertion : picked->Path) handles += HandleText(insertion->Handle) + ">";
  return handles + HandleText(picked->Entity().Handle);
}

}  // namespace

TEST(Pick, TheEntityDrawnNearestWithinFivePixels) {
  const auto drawing = Prepare(fixture::PickDrawing());
  const ShownLayers shown = drawing->OwnLayerStates();
  // The arc has radius 10 about (300, 0), so its 45° point is 7.07 along both axes. The case adds
  // 2 to x, which puts the point about 11.5 from the centre and 1.5 off the arc.
  const double r45 = 10 * std::sqrt(0.5);
  const struct {
    const char* name;
    Point at;
    const char* picked;
  } cases[] = {
      {"on the line", {50, 0}, "1"},
      {"4.9 px off the line", {50, 4.9}, "1"},
      {"6 px off the line", {50, 6}, "none"},
      {"beyond the line's end", {104, 0}, "1"},
      {"further beyond it", {106, 0}, "none"},
      {"on the circle's rim", {221, 100}, "2"},
      {"the circle's centre, far from its rim", {200, 100}, "none"},
      {"on the arc at 45°", {300 + r45 + 2, r45}, "3"},
      {"the circle of the arc, off its sweep", {300, -10}, "none"},
      {"the polyline's bulge, below its first side", {20, 80 + 2}, "4"},
      {"inside the polyline, far from its sides", {20, 120}, "none"},
      {"inside the text", {110, 204}, "5"},
      {"inside the solid", {310, 110}, "6"},
      {"a line of a block in a block", {165, -41}, "7>B1"},
      {"a circle of a block in that block", {150 + 4, -40 + 20}, "7>B2>C1"},
      {"nothing near", {0, 60}, "none"},
  };
  for (const auto& c : cases) {
    const auto picked = PickEntity(*drawing, c.at, 5, OneUnitAPixel(&shown));
    EXPECT_EQ(Handles(picked), c.picked) << c.name;
  }
}

TEST(Pick, APickKnowsItsPlaceLayerAndBoxAndPassesOverHiddenLayers) {
  const auto drawing = Prepare(fixture::PickDrawing());
  const ShownLayers own = drawing->OwnLayerStates();
  const auto nested = PickEntity(*drawing, {154, -20}, 5, OneUnitAPixel(&own));
  ASSERT_TRUE(nested);
  EXPECT_EQ(drawing->LayerName(size_t(nested->Layer)), "PARTS") << "layer 0 in a block: the insertion's";
  EXPECT_NEAR(nested->Distance, 0, 0.01);
  // The circle of radius 2 about (0, 10) in OUTER, twice as large at (150, -40).
  EXPECT_NEAR(nested->Bounds.MinX, 146, 0.05);
  EXPECT_NEAR(nested->Bounds.MaxY, -16, 0.05);
  // Placed maps the block's own coordinates to the drawing: INNER's origin goes to (0, 10) in
  // OUTER, then to (150, -40 + 2 * 10) = (150, -20).
  const Point centre = nested->Placed.Apply(0, 0);
  EXPECT_NEAR(centre.X, 150, 1e-9);
  EXPECT_NEAR(centre.Y, -20, 1e-9);

  // The hidden line lies over line 1, drawn after it: it counts once its layer is shown.
  EXPECT_EQ(Handles(PickEntity(*drawing, {50, 1}, 5, OneUnitAPixel(&own))), "1");
  const ShownLayers all = drawing->AllLayers();
  EXPECT_EQ(Handles(PickEntity(*drawing, {50, 1}, 5, OneUnitAPixel(&all))), "8");
  ShownLayers noParts = all;
  noParts[size_t(drawing->LayerIndex("PARTS"))] = LayerShown::Hidden;
  EXPECT_EQ(Handles(PickEntity(*drawing, {165, -41}, 5, OneUnitAPixel(&noParts))), "none");
  EXPECT_EQ(Handles(PickEntity(*drawing, {NAN, 0}, 5, OneUnitAPixel(&all))), "none");
  EXPECT_EQ(Handles(PickEntity(*drawing, {50, 0}, -1, OneUnitAPixel(&all))), "none");
}

TEST(Pick, AHundredThousandLinesAtOnePlaceArePickedWithinTheBudget) {
  fixture::Pairs entities;
  for (int k = 0; k < 100'000; ++k)
    entities.insert(entities.end(), {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, std::to_string(k % 3)}});
  const auto drawing = Prepare(fixture::EntitiesFile(entities));
  const ShownLayers all = drawing->AllLayers();
  const auto picked = PickEntity(*drawing, {5, 0}, 0.5, {{-1, -11, 12, 12}, 120, 120, &all});
  ASSERT_TRUE(picked);
  EXPECT_LT(picked->Distance, 0.5);
  EXPECT_EQ(picked->List, &drawing->Model().Entities);
  // Lines end at y = 0, 1 or 2 by k % 3. Those ending at 1 pass about 0.4975 units from (5, 0), so
  // the index is checked too: a multiple of 3 is a line along y = 0.
  EXPECT_EQ(picked->Index % 3, 0u) << "a line through the point, not one beside it";
}
