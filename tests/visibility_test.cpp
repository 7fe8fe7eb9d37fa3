// What is drawn and fitted: model space only, the layers' states, layer "0"
// in blocks, and the margin of the fit.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "dxf/layer_table.h"
#include "drawn_fixture.h"
#include "dxf_fixture.h"
#include "render/primitives.h"
#include "render/recording_surface.h"
#include "render/renderer.h"
#include "view/fit_view.h"

using namespace DXF;
using fixture::Block;
using fixture::Concat;
using fixture::Dxf;
using fixture::Drawn;
using fixture::File;
using fixture::Pairs;

namespace {

Pairs Layer(const std::string& name, const std::string& color, const std::string& flags = "0") {
  return {{0, "LAYER"}, {2, name}, {70, flags}, {62, color}};
}

// A line from (x, 0) to (x + 5, 0) on `layer`, in the colour `color` (BYLAYER unless given).
Pairs LineAt(int x, const std::string& layer, const std::string& color = "256") {
  return {{0, "LINE"}, {8, layer}, {62, color}, {10, std::to_string(x)}, {20, "0"}, {11, std::to_string(x + 5)}, {21, "0"}};
}

Pairs Insert(const std::string& block, const std::string& layer, const std::string& y = "0") {
  return {{0, "INSERT"}, {8, layer}, {2, block}, {10, "0"}, {20, y}};
}

// The lines drawn with the layers as the drawing leaves them, or as `shown` says.
std::vector<SurfaceCall> Lines(Drawn& drawn, const ShownLayers& shown) {
  drawn.Redraw(shown);
  return drawn.Calls("Line");
}
std::vector<SurfaceCall> Lines(Drawn& drawn) { return Lines(drawn, drawn.prepared.OwnLayerStates()); }

std::vector<double> Starts(Drawn& drawn, const ShownLayers& shown) {
  std::vector<double> starts;
  for (const SurfaceCall& line : Lines(drawn, shown)) starts.push_back(line.Args[0]);
  return starts;
}

Box BoxOf(double minX, double minY, double maxX, double maxY) {
  Box box;
  box.Extend(minX, minY);
  box.Extend(maxX, maxY);
  return box;
}

void ExpectBox(const Box& actual, const Box& expected) {
  EXPECT_FALSE(actual.Empty());
  EXPECT_DOUBLE_EQ(actual.MinX, expected.MinX);
  EXPECT_DOUBLE_EQ(actual.MinY, expected.MinY);
  EXPECT_DOUBLE_EQ(actual.MaxX, expected.MaxX);
  EXPECT_DOUBLE_EQ(actual.MaxY, expected.MaxY);
}

}  // namespace

TEST(ModelSpace, PaperSpaceIsNeitherDrawnNorFitted) {
  const Pairs modelLine = {{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "10"}};
  const struct {
    const char* name;
    Pairs blocks, entities;
    int64_t viewports;
  } cases[] = {
      {"a line of the sheet",
       {},
       Concat({modelLine, {{0, "LINE"}, {67, "1"}, {10, "-500"}, {20, "0"}, {11, "500"}, {21, "400"}}}),
       0},
      {"a sheet's block, in any case",
       Block("*Paper_Space0", {{0, "LINE"}, {10, "-500"}, {20, "0"}, {11, "500"}, {21, "400"}}),
       Concat({modelLine, Insert("*PAPER_space0", "0")}),
       0},
      {"the sheet's viewport and an explicit model space",
       {},
       Concat({{{0, "VIEWPORT"}, {67, "1"}, {10, "-500"}, {20, "-500"}, {40, "900"}, {41, "900"}}, modelLine,
               {{0, "CIRCLE"}, {67, "1"}, {10, "0"}, {20, "0"}, {40, "700"}}}),
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn drawing(File({.Blocks = c.blocks, .Entities = c.entities}));
    EXPECT_EQ(Lines(drawing).size(), 1u);
    EXPECT_TRUE(drawing.surface.CallsNamed("Circle").empty());
    ExpectBox(drawing.prepared.Extents(), BoxOf(0, 0, 10, 10));
    const auto& model = drawing.prepared.Model();
    EXPECT_FALSE(model.SkippedKinds.contains("VIEWPORT")) << "a viewport is read";
    EXPECT_EQ(std::count_if(model.Entities.begin(), model.Entities.end(),
                            [](const DxfEntity& e) { return e.KindId == EntityKind::Viewport && e.PaperSpace; }),
              c.viewports)
        << "a viewport is kept on its sheet";
  }
  Drawn explicitModel(File({.Entities = {{0, "LINE"}, {67, "0"}, {11, "5"}, {21, "5"}}}));
  EXPECT_EQ(Lines(explicitModel).size(), 1u) << "67 = 0 is model space";
  EXPECT_FALSE(explicitModel.prepared.Model().Entities[0].PaperSpace);
}

TEST(LayerStates, OffAndFrozenLayersAreHiddenEverywhereUntilShown) {
  const Pairs layers = Concat({Layer("ON", "7"), Layer("OFF", "-3"), Layer("FROZEN", "5", "1"),
                               Layer("LOCKED", "2", "4")});
  const Pairs parts = Concat({LineAt(1, "OFF"), LineAt(2, "FROZEN"), LineAt(3, "LOCKED")});
  Drawn drawing(File({.Layers = layers,
                      .Blocks = Block("PARTS", parts),
                      .Entities = Concat({LineAt(-9, "OFF"), LineAt(-8, "FROZEN"), LineAt(-7, "ON"),
                                          Insert("PARTS", "ON")})}));
  const PreparedDrawing& prepared = drawing.prepared;
  EXPECT_EQ(Starts(drawing, prepared.OwnLayerStates()), (std::vector<double>{-7, 3})) << "a locked layer is drawn";
  // The top-level lines of hidden layers are not fitted.
  ExpectBox(prepared.Extents(), BoxOf(-7, 0, 8, 0));

  ShownLayers shown = prepared.OwnLayerStates();
  shown[size_t(prepared.LayerIndex("OFF"))] = LayerShown::Shown;
  EXPECT_EQ(Starts(drawing, shown), (std::vector<double>{-9, -7, 1, 3})) << "the off layer shown, the others stay";
  EXPECT_EQ(Starts(drawing, prepared.AllLayers()), (std::vector<double>{-9, -8, -7, 1, 2, 3}));
  EXPECT_EQ(Starts(drawing, prepared.OnlyLayer("ON")), (std::vector<double>{-7, 3}))
      << "one layer alone: its insertions draw whole but for the layers off or frozen";

  EXPECT_EQ(LayerColorOf(prepared.Layers()[1]), 3) << "an off layer keeps its colour";
  EXPECT_TRUE(prepared.Layers()[1].Off);
  EXPECT_TRUE(prepared.Layers()[2].Frozen);
  EXPECT_TRUE(prepared.Layers()[3].Locked);
  EXPECT_FALSE(prepared.Layers()[3].Frozen);
}

TEST(LayerStates, OddFlagsAndColoursGiveSoundStates) {
  const struct {
    const char* name;
    Pairs layer;
    bool drawn;
    Rgb color;
  } cases[] = {
      {"flags of -1", Layer("L", "1", "-1"), true, AciToColor(1)},
      {"flags beyond 16 bits", Layer("L", "1", "1e12"), true, AciToColor(1)},
      {"flags of 5: frozen and locked", Layer("L", "1", "5"), false, {}},
      {"colour 0", Layer("L", "0"), true, AciToColor(0)},
      {"colour 1e9", Layer("L", "1e9"), true, AciToColor(0)},
      {"colour -1e9", Layer("L", "-1e9"), false, {}},
      {"colour -0", Layer("L", "-0"), true, AciToColor(0)},
      {"not plotted", Concat({Layer("L", "4"), {{290, "0"}}}), true, AciToColor(4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn drawing(File({.Layers = c.layer, .Entities = LineAt(0, "L")}));
    const auto lines = Lines(drawing);
    ASSERT_EQ(lines.size(), c.drawn ? 1u : 0u);
    if (c.drawn) {
      EXPECT_EQ(lines[0].Color, c.color);
    }
  }
}

TEST(LayerZero, ABlocksEntitiesOnLayerZeroTakeTheInsertionsLayer) {
  const Pairs layers = Concat({Layer("0", "7"), Layer("RED", "1"), Layer("BLUE", "5"), Layer("OFF", "-2")});
  const Pairs inner = LineAt(4, "0");
  const Pairs parts = Concat({LineAt(1, "0"), LineAt(2, "0", "3"), LineAt(3, "BLUE"), Insert("INNER", "0")});
  Drawn drawing(File({.Layers = layers,
                      .Blocks = Concat({Block("INNER", inner), Block("PARTS", parts)}),
                      .Entities = Concat({Insert("PARTS", "RED"), Insert("PARTS", "OFF", "100"),
                                          Insert("PARTS", "0", "200")})}));
  const auto lines = Lines(drawing);
  ASSERT_EQ(lines.size(), 4u + 4u) << "the insertion on the off layer is hidden";
  const Rgb red = AciToColor(1), green = AciToColor(3), blue = AciToColor(5), white = AciToColor(7);
  const Rgb expected[] = {red, green, blue, red, white, green, blue, white};
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].Color, expected[i]) << "BYLAYER on layer 0 takes the insertion's layer, nested too";
  }
  EXPECT_DOUBLE_EQ(lines[4].Args[1], -200) << "the insertion on layer 0 itself";

  ShownLayers onlyBlue = drawing.prepared.AllLayers();
  onlyBlue[size_t(drawing.prepared.LayerIndex("RED"))] = LayerShown::Hidden;
  onlyBlue[size_t(drawing.prepared.LayerIndex("OFF"))] = LayerShown::Hidden;
  onlyBlue[size_t(drawing.prepared.LayerIndex("0"))] = LayerShown::InBlocksOnly;
  EXPECT_TRUE(Lines(drawing, onlyBlue).empty()) << "no insertion is shown at the top level";
}

TEST(Fit, KeepsTwoPixelsFromEveryEdgeAndTheMarginAboveAndLeft) {
  const struct {
    const char* name;
    int width, height;
    Pairs line;
  } cases[] = {
      {"a canvas flatter than the drawing", 800, 100, {{0, "LINE"}, {11, "100"}, {21, "50"}}},
      {"a canvas taller than the drawing", 100, 800, {{0, "LINE"}, {11, "100"}, {21, "50"}}},
      {"thousands of units wide", 800, 600, {{0, "LINE"}, {10, "-20000"}, {11, "20000"}, {21, "50"}}},
      {"thousands of units high", 800, 600, {{0, "LINE"}, {11, "3"}, {21, "90000"}}},
      {"a circle of no radius", 640, 480, {{0, "CIRCLE"}, {10, "7"}, {20, "7"}, {40, "0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn drawing(File({.Entities = c.line}));
    RecordingSurface surface(c.width, c.height);
    ASSERT_TRUE(FitToExtents(surface, drawing.prepared));
    const Box& box = drawing.prepared.Extents();
    const double left = surface.ScaleLeft(), top = surface.ScaleTop();
    const double pixelsPerUnitX = c.width / double(surface.ScaleWidth());
    const double pixelsPerUnitY = c.height / double(surface.ScaleHeight());
    EXPECT_NEAR(pixelsPerUnitX, pixelsPerUnitY, pixelsPerUnitX * 1e-5) << "square units";
    EXPECT_GE((box.MinX - left) * pixelsPerUnitX, 2 - 1e-3);
    EXPECT_GE((-box.MaxY - top) * pixelsPerUnitY, 2 - 1e-3);
    EXPECT_LE((box.MaxX - left) * pixelsPerUnitX, c.width - 2 + 1e-3) << "the last column is clear";
    EXPECT_LE((-box.MinY - top) * pixelsPerUnitY, c.height - 2 + 1e-3) << "the last row is clear";
    const double margin = std::min(15.0, 0.15 * std::max(box.MaxX - box.MinX, box.MaxY - box.MinY));
    EXPECT_GE(box.MinX - left, margin - 1e-3);
    EXPECT_GE(-box.MaxY - top, margin - 1e-3);
  }
}
