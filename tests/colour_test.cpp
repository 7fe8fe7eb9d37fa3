// The colours a drawing is shown in: the viewer's own sixteen colours (the
// default), the standard table of CAD programs with true colours and BYBLOCK,
// and a dark background.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <tuple>

#include "drawn_fixture.h"
#include "dxf_fixture.h"
#include "render/aci_palette.h"
#include "render/recording_surface.h"
#include "render/renderer.h"
#include "view/fit_view.h"

using namespace DXF;
using fixture::Block;
using fixture::Concat;
using fixture::Dxf;
using fixture::File;
using fixture::Pairs;

namespace {

constexpr ColorChoice kDesign{ColorScheme::Design, Background::White};
constexpr ColorChoice kDesignOnBlack{ColorScheme::Design, Background::Black};
constexpr ColorChoice kCad{ColorScheme::Cad, Background::White};
constexpr ColorChoice kCadOnBlack{ColorScheme::Cad, Background::Black};

constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255},
    kOrange{255, 127, 0};

Pairs Layer(const std::string& name, const Pairs& groups) { return Concat({{{0, "LAYER"}, {2, name}}, groups}); }

// A line from (0, 0) to (10, 0) with the groups given before its coordinates.
Pairs LineWith(const Pairs& groups) {
  return Concat({{{0, "LINE"}}, groups, {{10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}}});
}

Pairs InsertWith(const std::string& block, const Pairs& groups) {
  return Concat({{{0, "INSERT"}, {2, block}}, groups, {{10, "0"}, {20, "0"}}});
}

// The colour and dash style of the one line a drawing draws, in `colors`.
struct DrawnLine {
  Rgb Color;
  DrawStyle Style = DrawStyle::Solid;
  int Lines = 0;
};

DrawnLine DrawLine(const std::string& text, const ColorChoice& colors) {
  fixture::Drawn drawing(text, fixture::Square(200));
  // Every layer shown, as when the user ticks them all, so that the colour
  // of a layer the drawing switched off can be seen.
  drawing.Redraw(drawing.prepared.AllLayers(), colors);
  DrawnLine drawn;
  for (const SurfaceCall& call : drawing.surface.Calls) {
    if (call.Name == "SetDrawStyle") drawn.Style = static_cast<DrawStyle>(int(call.Args.at(0)));
    if (call.Name != "Line") continue;
    drawn.Color = call.Color;
    ++drawn.Lines;
  }
  return drawn;
}

}  // namespace

TEST(AciPalette, PublishedValues) {
  const struct {
    int Number;
    Rgb Color;
  } kCases[] = {{1, kRed},           {2, {255, 255, 0}},     {3, kGreen},           {4, {0, 255, 255}},
                {5, kBlue},          {6, {255, 0, 255}},     {7, kWhite},           {8, {128, 128, 128}},
                {9, {192, 192, 192}}, {10, {255, 0, 0}},     {11, {255, 127, 127}}, {12, {204, 0, 0}},
                {19, {76, 38, 38}},  {21, {255, 159, 127}},  {30, kOrange},         {40, {255, 191, 0}},
                {90, kGreen},        {140, {0, 191, 255}},   {170, kBlue},          {249, {76, 38, 47}},
                {250, {51, 51, 51}}, {255, kWhite},          {0, kBlack},           {256, kBlack},
                {-3, kBlack}};
  for (const auto& [number, color] : kCases) {
    const Rgb got = AciPaletteColor(number);
    EXPECT_EQ(got, color) << "colour " << number << " gave " << int(got.R) << "," << int(got.G) << "," << int(got.B);
  }
}

TEST(ColourSchemes, EachResolvesAsItsTableSays) {
  const Pairs redLayer = Layer("RED", {{62, "1"}, {420, "255"}});  // its true colour is blue
  const Pairs innerBlock = Block("INNER", LineWith({{62, "0"}}));
  const Pairs outerBlock = Block("OUTER", InsertWith("INNER", {{62, "0"}}));
  const struct Case {
    const char* What;
    std::string Text;
    ColorChoice Colors;
    Rgb Expected;
  } kCases[] = {
      {"30 is orange under CAD colours", File({.Entities = LineWith({{62, "30"}})}), kCad, kOrange},
      {"30 is outside the viewer's own table", File({.Entities = LineWith({{62, "30"}})}), kDesign, kBlack},
      {"7 is black on white", File({.Entities = LineWith({{62, "7"}})}), kDesign, kBlack},
      {"7 is white on black", File({.Entities = LineWith({{62, "7"}})}), kDesignOnBlack, kWhite},
      {"7 of the layer is white on black", File({.Layers = Layer("L", {{62, "7"}}),
                                                 .Entities = LineWith({{8, "L"}})}), kDesignOnBlack,
       kWhite},
      {"7 is black on white under CAD colours too", File({.Entities = LineWith({{62, "7"}})}), kCad, kBlack},
      {"7 is white on black under CAD colours", File({.Entities = LineWith({{62, "7"}})}), kCadOnBlack, kWhite},
      {"a true colour wins over the number", File({.Entities = LineWith({{62, "1"}, {420, "65280"}})}), kCad, kGreen},
      {"the viewer's own table reads no true colour", File({.Entities = LineWith({{62, "1"}, {420, "65280"}})}), kDesign,
       kRed},
      {"a true colour beyond 0xFFFFFF is passed over",
       File({.Entities = LineWith({{62, "1"}, {420, "16777216"}})}), kCad, kRed},
      {"a negative true colour is passed over", File({.Entities = LineWith({{62, "1"}, {420, "-5"}})}), kCad, kRed},
      {"a true colour that is no number is passed over", File({.Entities = LineWith({{62, "1"}, {420, "green"}})}), kCad,
       kRed},
      {"the layer's true colour wins over its number", File({.Layers = redLayer,
                                                             .Entities = LineWith({{8, "RED"}})}), kCad, kBlue},
      {"BYLAYER takes the layer's true colour", File({.Layers = redLayer,
                                                      .Entities = LineWith({{8, "RED"}, {62, "256"}})}), kCad, kBlue},
      {"the entity's own number wins over the layer's true colour",
       File({.Layers = redLayer, .Entities = LineWith({{8, "RED"}, {62, "3"}})}), kCad, kGreen},
      {"the viewer's own table takes the layer's number", File({.Layers = redLayer,
                                                                .Entities = LineWith({{8, "RED"}})}), kDesign, kRed},
      {"a layer switched off keeps its colour", File({.Layers = Layer("OFF", {{62, "-3"}}),
                                                      .Entities = LineWith({{8, "OFF"}})}), kCad,
       kGreen},
      {"BYBLOCK takes the insertion's colour two levels deep",
       File({.Blocks = Concat({innerBlock, outerBlock}),
             .Entities = InsertWith("OUTER", {{62, "30"}})}), kCad, kOrange},
      {"BYBLOCK takes the insertion's layer colour",
       File({.Layers = Layer("L", {{62, "5"}}),
             .Blocks = innerBlock,
             .Entities = InsertWith("INNER", {{8, "L"}})}), kCad, kBlue},
      {"BYBLOCK takes the insertion's true colour", File({.Blocks = innerBlock,
                                                          .Entities = InsertWith("INNER", {{420, "65280"}})}), kCad,
       kGreen},
      {"BYBLOCK outside a block is the foreground", File({.Entities = LineWith({{62, "0"}})}), kCadOnBlack, kWhite},
      {"colour 0 takes the layer's in the viewer's own table",
       File({.Layers = Layer("L", {{62, "1"}}),
             .Blocks = innerBlock,
             .Entities = InsertWith("INNER", {{62, "3"}})}), kDesign, kBlack},
  };
  for (const Case& c : kCases) {
    const DrawnLine drawn = DrawLine(c.Text, c.Colors);
    ASSERT_EQ(drawn.Lines, 1) << c.What;
    EXPECT_EQ(drawn.Color, c.Expected) << c.What << ": got " << int(drawn.Color.R) << "," << int(drawn.Color.G)
                                       << "," << int(drawn.Color.B);
  }
}

TEST(ColourSchemes, LinetypesResolveThroughInsertionsAndLayers) {
  const Pairs byBlockLine = Block("B", LineWith({{6, "BYBLOCK"}}));
  const Pairs dashedLayer = Layer("D", {{6, "DASHED"}});
  const struct Case {
    const char* What;
    std::string Text;
    ColorChoice Colors;
    DrawStyle Expected;
  } kCases[] = {
      {"BYBLOCK in a block inserted CONTINUOUS is solid",
       File({.Blocks = byBlockLine, .Entities = InsertWith("B", {{6, "CONTINUOUS"}})}), kCad, DrawStyle::Solid},
      {"BYBLOCK in a block inserted DASHED is dashed", File({.Blocks = byBlockLine,
                                                             .Entities = InsertWith("B", {{6, "DASHED"}})}), kCad,
       DrawStyle::Dash},
      {"BYBLOCK in a block inserted on a dashed layer is dashed",
       File({.Layers = dashedLayer,
             .Blocks = byBlockLine,
             .Entities = InsertWith("B", {{8, "D"}})}), kCad, DrawStyle::Dash},
      {"BYBLOCK outside a block is solid", File({.Entities = LineWith({{6, "BYBLOCK"}})}), kCad, DrawStyle::Solid},
      {"the viewer's own table dashes BYBLOCK", File({.Blocks = byBlockLine,
                                                      .Entities = InsertWith("B", {{6, "CONTINUOUS"}})}), kDesign,
       DrawStyle::Dash},
      {"no linetype takes the layer's", File({.Layers = dashedLayer,
                                              .Entities = LineWith({{8, "D"}})}), kCad, DrawStyle::Dash},
      {"BYLAYER takes the layer's", File({.Layers = dashedLayer,
                                          .Entities = LineWith({{8, "D"}, {6, "BYLAYER"}})}), kCad,
       DrawStyle::Dash},
      {"an own linetype wins over the layer's", File({.Layers = dashedLayer,
                                                      .Entities = LineWith({{8, "D"}, {6, "CONTINUOUS"}})}), kCad,
       DrawStyle::Solid},
      {"the viewer's own table keeps the entity's linetype", File({.Layers = dashedLayer,
                                                                   .Entities = LineWith({{8, "D"}})}), kDesign,
       DrawStyle::Solid},
      {"CENTER is dash-dot", File({.Entities = LineWith({{6, "center2"}})}), kCad, DrawStyle::DashDot},
      {"PHANTOM is dash-dot-dot", File({.Entities = LineWith({{6, "PHANTOM"}})}), kCad, DrawStyle::DashDotDot},
      {"DOT is dotted", File({.Entities = LineWith({{6, "DOTX2"}})}), kCad, DrawStyle::Dot},
  };
  for (const Case& c : kCases) {
    const DrawnLine drawn = DrawLine(c.Text, c.Colors);
    ASSERT_EQ(drawn.Lines, 1) << c.What;
    EXPECT_EQ(drawn.Style, c.Expected) << c.What << ": got " << int(drawn.Style);
  }
}

TEST(ColourSchemes, FieldFileDrawsItsTrueColoursUnderCadColours) {
  const std::filesystem::path file = fixture::CorpusFolder() / "colors.dxf";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << fixture::NoFieldFiles("colors.dxf");
  DxfReader reader;
  DxfDrawing drawing;
  ASSERT_TRUE(LoadDrawing(reader, file.string(), drawing).Loaded());
  PreparedDrawing prepared(std::move(drawing), std::move(reader.LayerTable));
  const auto colours = [&prepared](const ColorChoice& colors) {
    RecordingSurface surface(800, 800);
    (void)FitToExtents(surface, prepared);
    DrawDrawing(surface, prepared, "", colors);
    std::set<std::tuple<int, int, int>> seen;
    for (const SurfaceCall& call : surface.Calls)
      if (call.Name != "SetDrawStyle" && call.Name != "SetDrawWidth") seen.insert({call.Color.R, call.Color.G, call.Color.B});
    return seen.size();
  };
  EXPECT_GT(colours(kCad), colours(kDesign)) << "the standard table and true colours show more colours";
}
