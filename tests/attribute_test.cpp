// Attributes (ATTRIB after an INSERT), attribute definitions (ATTDEF) and
// tables (ACAD_TABLE) on the recording surface; the fit of blocks that hold
// entities on hidden layers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dxf/attributes.h"
#include "drawn_fixture.h"
#include "dxf_fixture.h"
#include "render/recording_surface.h"
#include "render/renderer.h"
#include "view/drawing_extents.h"
#include "view/fit_view.h"

using namespace DXF;
using fixture::Block;
using fixture::Concat;
using fixture::Drawn;
using fixture::File;
using fixture::Pairs;

namespace {

// Groups of one LAYER record. A negative colour number in 62 turns the layer off and bit 1 of 70
// freezes it, so "-2" is colour 2 switched off, and "3" with flags "1" is a frozen layer whose
// colour number stays positive.
Pairs Layer(const std::string& name, const std::string& color, const std::string& flags = "0") {
  return {{0, "LAYER"}, {2, name}, {70, flags}, {62, color}};
}
// A table of three layers as the file leaves them: ON shown, OFF off, FROZEN frozen.
const Pairs kLayers = Concat({Layer("ON", "1"), Layer("OFF", "-2"), Layer("FROZEN", "3", "1")});

// A block that draws a short line, to be inserted under the attributes.
const Pairs kMark = Block("MARK", {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "3"}, {21, "0"}});

// An insertion of `block` on `layer` at (x, y), scaled by 2 and turned by 30
// degrees, so that an attribute mapped through it would move.
Pairs Insertion(const std::string& block, const std::string& layer = "0", const std::string& x = "500",
                const std::string& y = "300") {
  // 66 is 1 to say that attributes follow, but neither they nor the SEQEND are added here. No
  // group 0 comes after these, so groups a caller appends directly, such as a grid's 70, 71, 44
  // and 45, still belong to this INSERT.
  return {{0, "INSERT"}, {8, layer}, {66, "1"}, {2, block}, {10, x},  {20, y},
          {41, "2"},     {42, "2"},  {50, "30"}};
}

// The groups of a line of text from (x, y), shared by TEXT and attributes.
Pairs TextTerms(const std::string& x, const std::string& y, const std::string& text) {
  // These hold no group 0 and no layer, so the caller must put the entity's kind in front. Height
  // 8, a turn of 15 degrees and colour 3 are the same for each kind, so a TEXT and an attribute at
  // one point can be compared mark by mark.
  return {{10, x}, {20, y}, {40, "8"}, {50, "15"}, {1, text}, {62, "3"}};
}

// `more` goes last so that it can overrule what stands before it: the invisible cases pass a
// second 70 after the "0" given here, and expect the later one to count.
Pairs Attribute(const std::string& x, const std::string& y, const std::string& value, const Pairs& more = {}) {
  return Concat({{{0, "ATTRIB"}, {8, "0"}}, TextTerms(x, y, value), {{2, "TAG"}, {70, "0"}}, more});
}

// The plain counterpart of Attribute: the same layer and the same text terms without tag and
// flags, so any difference between their marks comes from how attributes are handled.
Pairs TextEntity(const std::string& x, const std::string& y, const std::string& text) {
  return Concat({{{0, "TEXT"}, {8, "0"}}, TextTerms(x, y, text)});
}

// Ends the run of attributes after an INSERT. An entity that follows it is on its own again, which
// the case with a text after the SEQEND checks.
const Pairs kSeqEnd = {{0, "SEQEND"}, {8, "0"}};

// What the drawing shows: the calls that mark the surface, each with the
// size and turn of its font for a printed text.
std::vector<SurfaceCall> Marks(const Drawn& drawn) {
  // The calls keep the order in which they were made, and the comparison relies on it. Calls that
  // only set state, such as SetDrawStyle, are left out, so two drawings may set their state
  // differently and still match.
  std::vector<SurfaceCall> marks;
  // Each call is taken by value because a Print is given two more arguments below; the surface's
  // own record stays as it was.
  for (SurfaceCall call : drawn.surface.Calls) {
    // Height and escapement join the arguments so that ExpectSameMarks compares them as it does
    // coordinates: a text at the right point but of the wrong size or turn fails.
    if (call.Name == "Print") call.Args.insert(call.Args.end(), {double(call.Font.lfHeight), double(call.Font.lfEscapement)});
    for (const char* name : {"Line", "Box", "Circle", "Arc", "Polygon", "PSet", "Print", "TextRun"})
      if (call.Name == name) marks.push_back(call);
  }
  return marks;
}

// The strings in drawing order, with repeats kept, so that the size of the result counts the
// copies drawn in a grid.
std::vector<std::string> Texts(const Drawn& drawn) {
  std::vector<std::string> texts;
  for (const SurfaceCall& call : Marks(drawn))
    if (call.Name == "Print" || call.Name == "TextRun") texts.push_back(call.Text);
  return texts;
}

void ExpectSameMarks(const std::vector<SurfaceCall>& drawn, const std::vector<SurfaceCall>& expected) {
  // The counts are asserted first because the loop indexes both lists by one `i`. A failed ASSERT
  // leaves this function alone, and the calling test goes on to its next check.
  ASSERT_EQ(drawn.size(), expected.size());
  for (size_t i = 0; i < drawn.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn[i].Name, expected[i].Name);
    EXPECT_EQ(drawn[i].Text, expected[i].Text);
    EXPECT_EQ(drawn[i].Color, expected[i].Color);
    ASSERT_EQ(drawn[i].Args.size(), expected[i].Args.size());
    // The tolerance is needed where the expected place comes by another route, as in TextInCell,
    // whose sine and cosine need not round as the drawing's own arithmetic does.
    for (size_t k = 0; k < drawn[i].Args.size(); ++k) EXPECT_NEAR(drawn[i].Args[k], expected[i].Args[k], 1e-6) << k;
  }
}

// A TEXT "A-1" from (10, 20) moved to the cell (column, row) of a grid
// spaced 40 by 40 and turned 30 degrees with its insertion.
Pairs TextInCell(int column, int row) {
  // The cell's offset (40 * column, 40 * row) is turned by 30 degrees and added to (10, 20). Cell
  // (1, 0) lands at about (44.64, 40) and cell (0, 1) at about (-10, 54.64). The insertion's scale
  // of 2 does not widen the spacing, and the text keeps its own 15 degrees, since it is moved and
  // not turned.
  const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
  const auto spelled = [](double number) {
    char text[32];
    // Seventeen significant digits bring a double back unchanged when it is read, so writing the
    // number into the file adds no error of its own.
    std::snprintf(text, sizeof text, "%.17g", number);
    return std::string(text);
  };
  return TextEntity(spelled(10 + 40 * (column * c - row * s)), spelled(20 + 40 * (column * s + row * c)), "A-1");
}

// Order counts as much as place. In the grid case 70 gives three columns and 71 two rows, and the
// expected texts are listed with the column changing fastest, so the same six copies drawn column
// by column would fail.
TEST(Attributes, DrawnOnceWhereTheFilePlacesThem) {
  // Each file is drawn as the plain one beside it, whose TEXT stands where the attribute does.
  const Pairs grid = {{70, "3"}, {71, "2"}, {44, "40"}, {45, "40"}};
  // An attribute's 73 is its field length; its vertical justification is 74.
  const Pairs justified = {{11, "30"}, {21, "40"}, {72, "2"}, {74, "3"}, {41, "0.5"}, {51, "20"}, {7, "NARROW"}};
  // The two blocks differ only in whether the inner text is an attribute or a TEXT. Being placed
  // in the block's coordinates at (5, 6), it must follow the insertion of OUTER and ignore the
  // turn and scale of the MARK insertion it belongs to.
  const Pairs outer = Block("OUTER", Concat({Insertion("MARK", "0", "50", "0"), Attribute("5", "6", "inner"), kSeqEnd}));
  const Pairs plainOuter = Block("OUTER", Concat({Insertion("MARK", "0", "50", "0"), TextEntity("5", "6", "inner")}));
  const struct {
    const char* name;
    Pairs blocks, entities;
    Pairs plainBlocks, plainEntities;
  } cases[] = {
      {"in drawing space, not mapped through a turned and scaled insertion",
       kMark, Concat({Insertion("MARK"), Attribute("10", "20", "A-1"), kSeqEnd}),
       kMark, Concat({Insertion("MARK"), TextEntity("10", "20", "A-1")})},
      {"in every cell of a grid of six, row by row",
       kMark, Concat({Insertion("MARK"), grid, Attribute("10", "20", "A-1"), kSeqEnd}),
       kMark, Concat({Insertion("MARK"), grid, TextInCell(0, 0), TextInCell(1, 0), TextInCell(2, 0), TextInCell(0, 1),
                      TextInCell(1, 1), TextInCell(2, 1)})},
      {"two attributes, and a text after their SEQEND",
       kMark, Concat({Insertion("MARK"), Attribute("10", "20", "A-1"), Attribute("10", "-20", "A-2"), kSeqEnd,
                      TextEntity("0", "0", "after")}),
       kMark, Concat({Insertion("MARK"), TextEntity("10", "20", "A-1"), TextEntity("10", "-20", "A-2"),
                      TextEntity("0", "0", "after")})},
      {"in a block: by the block's insertion, not by their own",
       Concat({kMark, outer}), Concat({Insertion("OUTER", "0", "-100", "40")}),
       Concat({kMark, plainOuter}), Concat({Insertion("OUTER", "0", "-100", "40")})},
      {"justified by 72 and 74 as TEXT by 72 and 73, styled as TEXT",
       kMark, Concat({Insertion("MARK"), Attribute("10", "20", "J", Concat({justified, {{73, "1"}}})), kSeqEnd}),
       kMark, Concat({Insertion("MARK"), TextEntity("10", "20", "J"), justified, {{73, "3"}}})},
      {"invisible (flags 1, and 9 with the preset bit)",
       kMark, Concat({Insertion("MARK"), Attribute("10", "20", "A-1", {{70, "1"}}),
                      Attribute("10", "20", "A-2", {{70, "9"}}), kSeqEnd}),
       kMark, Insertion("MARK")},
      {"a definition outside a block draws its tag; in an inserted block, nothing",
       Block("FORM", {{0, "ATTDEF"}, {10, "1"}, {20, "1"}, {40, "8"}, {1, "value"}, {2, "IN-BLOCK"}, {3, "Ask"}}),
       Concat({Insertion("FORM"),
               {{0, "ATTDEF"}, {8, "0"}}, TextTerms("10", "20", "default"), {{3, "Prompt?"}, {2, "FORM-TAG"}, {70, "1"}}}),
       {}, TextEntity("10", "20", "FORM-TAG")},
      {"one that follows no insertion is not drawn",
       kMark, Concat({TextEntity("0", "0", "before"), Attribute("10", "20", "stray"), {{0, "LINE"}, {11, "5"}},
                      Attribute("10", "20", "stray")}),
       kMark, Concat({TextEntity("0", "0", "before"), {{0, "LINE"}, {11, "5"}}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Drawn drawn(File({.Blocks = c.blocks, .Entities = c.entities}));
    const Drawn plain(File({.Blocks = c.plainBlocks, .Entities = c.plainEntities}));
    // Two empty lists would compare as equal, so the plain drawing must first be shown to draw
    // something.
    ASSERT_FALSE(Marks(plain).empty());
    ExpectSameMarks(Marks(drawn), Marks(plain));
    // Checked for the stray attributes as well: one that follows no insertion is passed over
    // without being reported as a problem.
    EXPECT_TRUE(drawn.prepared.Model().Problems.empty());
  }
}

// Guards against work that grows with the number of cells instead of with what the view shows;
// visiting 10^10 cells one by one would take far too long.
TEST(Attributes, AGridsAttributesAreBoxedInItsCornerCellsAndDrawnInView) {
  // 10^10 cells 100 units apart, an attribute at each, the grid's middle in
  // view: the box reaches the far corner's copy, and only the copies in the
  // view's 21 x 21 cells are drawn.
  const Pairs huge = Concat({{{0, "INSERT"}, {8, "0"}, {66, "1"}, {2, "MARK"}, {10, "-5e6"}, {20, "-5e6"},
                              {70, "100000"}, {71, "100000"}, {44, "100"}, {45, "100"}},
                             Attribute("-5e6", "-5e6", "A"), kSeqEnd});
  const Drawn drawn(File({.Blocks = kMark, .Entities = huge}));
  const Box box = drawn.prepared.Extents();
  // The last column starts at -5e6 + 99,999 * 100 = 4,999,900, so the box must pass that by some
  // of the text's width.
  EXPECT_GT(box.MaxX, 4'999'900) << "the far column's copy of the attribute";
  // The last row starts at 4,999,900 too. A text of height 8 turned by 15 degrees has the top of
  // its upright edge 8 * cos(15°), about 7.73, above its start, so a box that held only the
  // insertion points would fail here.
  EXPECT_GT(box.MaxY, 4'999'900 + 8 * std::cos(kPi / 12)) << "the far row's copy of the attribute";
  EXPECT_EQ(Texts(drawn).size(), 21u * 21u);
}

TEST(Attributes, ReadWithTheirOwnGroups) {
  using namespace AttributePositions;
  // The list is expected to hold the INSERT at 0, its attributes at 1 and 2 and the ATTDEF at 3.
  // The SEQEND is not kept as an entity, and the last ATTRIB is dropped because it follows a
  // definition. The checks below use these positions.
  const auto loaded = fixture::LoadText(File({.Entities = Concat({{{0, "INSERT"}, {66, "1"}, {2, "B"}},
              {{0, "ATTRIB"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}, {40, "5"}, {50, "6"}, {51, "7"}, {7, "Fancy"},
               {71, "2"}, {72, "4"}, {73, "9"}, {74, "3"}, {1, "%%c20"}, {2, "size"}, {70, "8"}},
              {{0, "ATTRIB"}, {1, "plain"}},
              kSeqEnd,
              {{0, "ATTDEF"}, {3, "Your name?"}, {2, "NAME"}, {1, "nobody"}},
              {{0, "ATTRIB"}, {1, "stray"}}})}));
  const auto& entities = loaded.Drawing.Entities;
  ASSERT_EQ(entities.size(), 4u) << "the stray attribute is dropped";
  EXPECT_EQ(AttributeCountAfter(entities, 0), 2u);
  EXPECT_EQ(AttributeCountAfter(entities, 1), 0u) << "an attribute owns none";
  EXPECT_EQ(AttributeCountAfter(entities, 3), 0u) << "a definition is no insertion";
  EXPECT_EQ(loaded.Drawing.SkippedKinds, (SkippedKindCounts{{"ATTRIB", 1}})) << "what is not drawn is counted";

  // This attribute gives both 73 as 9 and 74 as 3, so a Vertical of 3 shows that the justification
  // is taken from 74. It has no 41, so its width factor is the default.
  const DxfEntity& full = entities[1];
  const struct {
    size_t position;
    double number;
  } numbers[] = {{X, 1},         {Y, 2},           {AlignmentX, 3},  {AlignmentY, 4}, {Height, 5},    {Rotation, 6},
                 {Oblique, 7},   {Generation, 2},  {Horizontal, 4},  {Vertical, 3},   {Flags, 8},     {WidthFactor, 1}};
  for (const auto& [position, number] : numbers) EXPECT_EQ(fixture::Number(full, position), number) << position;
  EXPECT_EQ(fixture::Text(full, Style), "FANCY");
  // The universal character name takes exactly four hex digits, so the literal is the diameter
  // sign followed by the characters 20.
  EXPECT_EQ(fixture::Text(full, String), "\u00d820") << "%% codes expanded as in TEXT";
  EXPECT_EQ(fixture::Text(full, Tag), "SIZE");
  EXPECT_EQ(fixture::Number(entities[2], WidthFactor), 1) << "a width factor of 1 unless given";
  EXPECT_EQ(fixture::Text(entities[3], Prompt), "Your name?") << "a prompt is kept as written";
  EXPECT_EQ(fixture::Text(entities[3], Tag), "NAME");
  EXPECT_EQ(fixture::Text(entities[3], String), "nobody");
}

// An attribute shows only where its insertion's layer and its own layer are both shown. Inside a
// block, layer 0 is first replaced by the layer of the insertion around it, and the rule is then
// applied to the result.
TEST(Attributes, HiddenWithTheirInsertionOrByTheirOwnLayer) {
  // Layer "0" off in the table: in a block an entity on it takes the insertion's layer.
  const Pairs layers = Concat({kLayers, Layer("0", "-7")});
  // `inner` is the layer of the MARK insertion within OUTER and `attribute` that of its text. With
  // both on "0" and OUTER inserted on ON, the text shows although layer 0 itself is off; with
  // `inner` on "0" and OUTER on OFF, it is hidden although its own layer is ON.
  const auto nested = [](const std::string& inner, const std::string& attribute) {
    return Block("OUTER", Concat({{{0, "INSERT"}, {8, inner}, {66, "1"}, {2, "MARK"}},
                                  {{0, "ATTRIB"}, {8, attribute}, {1, "shown"}, {40, "5"}}, kSeqEnd}));
  };
  const auto top = [](const std::string& insertion, const std::string& attribute) {
    return Concat({{{0, "INSERT"}, {8, insertion}, {66, "1"}, {2, "MARK"}},
                   {{0, "ATTRIB"}, {8, attribute}, {1, "shown"}, {40, "5"}}, kSeqEnd});
  };
  const Pairs outerOnOn = {{0, "INSERT"}, {8, "ON"}, {2, "OUTER"}};
  const struct {
    const char* name;
    Pairs blocks, entities;
    bool drawn;
  } cases[] = {
      {"both shown", kMark, top("ON", "ON"), true},
      {"the insertion off", kMark, top("OFF", "ON"), false},
      {"the insertion frozen", kMark, top("FROZEN", "ON"), false},
      {"the attribute's own layer frozen", kMark, top("ON", "FROZEN"), false},
      {"the attribute's own layer off", kMark, top("ON", "OFF"), false},
      {"in a block, the inner insertion off", Concat({kMark, nested("OFF", "ON")}), outerOnOn, false},
      {"in a block, both on layer 0 of an insertion shown", Concat({kMark, nested("0", "0")}), outerOnOn, true},
      {"in a block, the inner insertion on layer 0 of one off",
       Concat({kMark, nested("0", "ON")}), {{0, "INSERT"}, {8, "OFF"}, {2, "OUTER"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn drawn(File({.Layers = layers, .Blocks = c.blocks, .Entities = c.entities}));
    // Only the texts are compared, so the line that MARK draws has no part in the result.
    EXPECT_EQ(Texts(drawn), c.drawn ? std::vector<std::string>{"shown"} : std::vector<std::string>{});
  }

  // Unticked in the layer tree: the insertion's layer hides its attribute too.
  Drawn drawn(File({.Layers = layers, .Blocks = kMark, .Entities = top("ON", "FROZEN")}));
  // The states are indexed by the drawing's layer numbers. Starting from the drawing's own states
  // and changing one layer at a time keeps each result tied to that layer.
  ShownLayers shown = drawn.prepared.OwnLayerStates();
  shown[size_t(drawn.prepared.LayerIndex("FROZEN"))] = LayerShown::Shown;
  drawn.Redraw(shown);
  EXPECT_EQ(Texts(drawn), std::vector<std::string>{"shown"});
  // FROZEN stays shown from the step before, so the text can vanish only because of its
  // insertion's layer.
  shown[size_t(drawn.prepared.LayerIndex("ON"))] = LayerShown::Hidden;
  drawn.Redraw(shown);
  EXPECT_TRUE(Texts(drawn).empty());
}

// Colour 0 and linetype BYBLOCK stand for the look of the insertion that owns the attribute. In
// the nested case that is the inner one of colour 1, not the outer one of colour 3.
TEST(Attributes, ByBlockTakesTheLookOfTheirInsertionUnderCadColours) {
  // `insertion` is placed before the ATTRIB's group 0, so its colour and linetype belong to the
  // INSERT. In the true colour case 420 wins over the 62 beside it; 1193046 is 0x123456 in
  // decimal, as the file spells it.
  const auto attributed = [](const Pairs& insertion) {
    return Concat({{{0, "INSERT"}, {66, "1"}, {2, "MARK"}}, insertion,
                   {{0, "ATTRIB"}, {62, "0"}, {6, "BYBLOCK"}, {1, "by block"}, {40, "5"}}, kSeqEnd});
  };
  const struct {
    const char* name;
    Pairs blocks, entities;
    Rgb color;
    DrawStyle style;
  } cases[] = {
      {"a colour number and a linetype", kMark, attributed({{62, "5"}, {6, "DASHED"}}), AciPaletteColor(5),
       DrawStyle::Dash},
      {"a true colour", kMark, attributed({{62, "5"}, {420, "1193046"}}), TrueColorRgb(0x123456), DrawStyle::Solid},
      {"its own insertion's, in a block inserted in another colour",
       Concat({kMark, Block("OUTER", attributed({{62, "1"}}))}), {{0, "INSERT"}, {62, "3"}, {2, "OUTER"}},
       AciPaletteColor(1), DrawStyle::Solid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Drawn drawn(File({.Blocks = c.blocks, .Entities = c.entities}));
    drawn.Redraw(drawn.prepared.OwnLayerStates(), {ColorScheme::Cad, Background::White});
    // The line style is state of the surface and is compared apart from the call, so the loop
    // follows each SetDrawStyle and keeps the last one in force when the text is drawn.
    DrawStyle style = DrawStyle::Solid;
    size_t texts = 0;
    for (const SurfaceCall& call : drawn.surface.Calls) {
      if (call.Name == "SetDrawStyle") style = static_cast<DrawStyle>(call.Args.at(0));
      if ((call.Name != "Print" && call.Name != "TextRun") || call.Text != "by block") continue;
      ++texts;
      EXPECT_EQ(call.Color, c.color);
      EXPECT_EQ(style, c.style);
    }
    // The checks on colour and style run only for a matching call; without this count a text that
    // was not drawn at all would pass.
    EXPECT_EQ(texts, 1u);
  }
}

// A table draws like an INSERT of the block it names, turned by the angle of its direction 11/21.
// Direction (0, -3) points straight down and equals a 50 of -90, its length playing no part;
// direction (0, 0) has no angle and counts as no turn.
TEST(AcadTable, DrawnFromItsBlockAsAnInsertionTurnedToItsDirection) {
  const Pairs cells = Block("*T1", {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "30"}, {21, "10"}});
  const struct {
    const char* name;
    Pairs table, insert;
  } cases[] = {
      {"along x", {{2, "*T1"}, {10, "50"}, {20, "60"}}, {{2, "*T1"}, {10, "50"}, {20, "60"}}},
      {"turned by its direction", {{2, "*T1"}, {10, "50"}, {20, "60"}, {11, "0"}, {21, "-3"}},
       {{2, "*T1"}, {10, "50"}, {20, "60"}, {50, "-90"}}},
      {"a direction of no length", {{2, "*T1"}, {10, "50"}, {20, "60"}, {11, "0"}, {21, "0"}},
       {{2, "*T1"}, {10, "50"}, {20, "60"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The text of a long cell goes on in groups 2 after the block's name.
    const Drawn table(File({.Blocks = cells,
                            .Entities = Concat({{{0, "ACAD_TABLE"}, {100, "AcDbBlockReference"}}, c.table,
                                                {{100, "AcDbTable"}, {91, "1"}, {92, "1"}, {2, "a long cell"},
                                                {2, "*T1 again"}, {1, "its end"}}})}));
    // Only the first group 2 may name the block. If the later ones, which hold cell text, replaced
    // it, the table would look for a block that is not there and lose the line drawn here.
    const Drawn insert(File({.Blocks = cells, .Entities = Concat({{{0, "INSERT"}}, c.insert})}));
    ASSERT_EQ(Marks(insert).size(), 1u);
    ExpectSameMarks(Marks(table), Marks(insert));
    const Box& fitted = table.prepared.Extents();
    const Box& expected = insert.prepared.Extents();
    for (const auto& [side, expectedSide] : {std::pair{fitted.MinX, expected.MinX}, std::pair{fitted.MinY, expected.MinY},
                                             std::pair{fitted.MaxX, expected.MaxX}, std::pair{fitted.MaxY, expected.MaxY}})
      EXPECT_NEAR(side, expectedSide, 1e-9);
  }
  // A table without a block name is dropped with one problem that gives its line number, and
  // reading goes on with the next entity.
  const Drawn unnamed(File({.Blocks = cells, .Entities = {{0, "ACAD_TABLE"}, {10, "5"}, {0, "LINE"}, {11, "1"}}}));
  const auto& problems = unnamed.prepared.Model().Problems;
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].Message.find("ACAD_TABLE at line " + std::to_string(problems[0].Line) +
                                     " dropped: it names no block (2)"),
            std::string::npos);
  EXPECT_EQ(Marks(unnamed).size(), 1u) << "the line after it";
}

// EXPECT_DOUBLE_EQ allows four units in the last place, so a box even slightly widened by a hidden
// entity fails.
void ExpectBox(const Box& box, double minX, double minY, double maxX, double maxY) {
  EXPECT_DOUBLE_EQ(box.MinX, minX);
  EXPECT_DOUBLE_EQ(box.MinY, minY);
  EXPECT_DOUBLE_EQ(box.MaxX, maxX);
  EXPECT_DOUBLE_EQ(box.MaxY, maxY);
}

Pairs LineOn(const std::string& layer, const std::string& x1, const std::string& y1, const std::string& x2,
             const std::string& y2) {
  return {{0, "LINE"}, {8, layer}, {10, x1}, {20, y1}, {11, x2}, {21, y2}};
}

// Two boxes are kept for a block: one for fitting, which leaves out what its layers hide, and one
// for culling, which holds everything, since a hidden layer may be shown again later.
TEST(Fit, LeavesOutWhatHiddenLayersHoldInInsertedBlocks) {
  // Layer "0" off: in a block an entity on it is on the insertion's layer, and counts.
  const Pairs layers = Concat({kLayers, Layer("0", "-7")});
  const Pairs inner = Block("INNER", Concat({LineOn("0", "0", "0", "4", "4"), LineOn("OFF", "0", "0", "-900", "0")}));
  const Pairs parts = Block("PARTS", Concat({LineOn("0", "0", "0", "10", "10"), LineOn("OFF", "0", "0", "900", "900"),
                                             LineOn("FROZEN", "0", "0", "-800", "5"),
                                             {{0, "INSERT"}, {8, "0"}, {2, "INNER"}, {10, "20"}, {20, "0"}},
                                             {{0, "INSERT"}, {8, "OFF"}, {2, "INNER"}, {10, "0"}, {20, "-700"}}}));
  const Pairs attributes =
      Concat({{{0, "INSERT"}, {8, "ON"}, {66, "1"}, {2, "PARTS"}, {10, "100"}, {20, "0"}, {41, "2"}, {42, "2"}},
              {{0, "ATTRIB"}, {8, "FROZEN"}, {10, "5000"}, {20, "0"}, {40, "10"}, {1, "far"}},
              {{0, "ATTRIB"}, {8, "ON"}, {10, "100"}, {20, "-50"}, {40, "10"}, {1, "near"}}, kSeqEnd});
  Drawn drawn(File({.Layers = layers,
                    .Blocks = Concat({inner, parts}),
                    .Entities = Concat({attributes, {{0, "INSERT"}, {8, "OFF"}, {2, "PARTS"}, {10, "-5000"}, {20, "0"}},
                                        LineOn("FROZEN", "0", "0", "0", "9000")})}));
  const PreparedDrawing& prepared = drawn.prepared;
  const auto block = size_t(prepared.FindBlock("PARTS"));
  ExpectBox(prepared.FitBlockBox(size_t(prepared.FindBlock("INNER"))), 0, 0, 4, 4);
  // The line on layer 0 reaches (10, 10) and INNER at (20, 0) adds its fitted 4 by 4, giving x up
  // to 24 and y up to 10. The insertion of INNER on OFF adds nothing.
  ExpectBox(prepared.FitBlockBox(block), 0, 0, 24, 10);
  // Culling keeps the box of all the block holds.
  ExpectBox(prepared.BlockBox(block), -900, -700, 900, 900);
  // The top level fits as the same drawing without what is hidden.
  const Pairs plainInner = Block("INNER", LineOn("0", "0", "0", "4", "4"));
  const Pairs plainParts = Block("PARTS", Concat({LineOn("0", "0", "0", "10", "10"),
                                                  {{0, "INSERT"}, {8, "0"}, {2, "INNER"}, {10, "20"}, {20, "0"}}}));
  const Pairs plainAttributes =
      Concat({{{0, "INSERT"}, {8, "ON"}, {66, "1"}, {2, "PARTS"}, {10, "100"}, {20, "0"}, {41, "2"}, {42, "2"}},
              {{0, "ATTRIB"}, {8, "ON"}, {10, "100"}, {20, "-50"}, {40, "10"}, {1, "near"}}, kSeqEnd});
  const Drawn plain(File({.Layers = layers, .Blocks = Concat({plainInner, plainParts}), .Entities = plainAttributes}));
  Point min, max, plainMin, plainMax;
  ASSERT_TRUE(DrawingExtents(prepared, min, max));
  ASSERT_TRUE(DrawingExtents(plain.prepared, plainMin, plainMax));
  ExpectBox({min.X, min.Y, max.X, max.Y}, plainMin.X, plainMin.Y, plainMax.X, plainMax.Y);
  // The fitted PARTS box is 10 high. A hidden line left in would show here: the one on FROZEN at
  // the top level reaches 9000.
  EXPECT_DOUBLE_EQ(max.Y, 20) << "the inserted block, scaled by 2";
  // Entity 1 of the plain drawing is the attribute "near", right after its INSERT. In the full
  // drawing index 1 is the hidden "far", so the plain one's facts are used.
  EXPECT_DOUBLE_EQ(min.Y, plain.prepared.Facts(1).Bounds.MinY) << "the shown attribute";
}

// Each listed text must be drawn once per cell: in the 5 by 5 grid each of the three strings is
// expected 25 times, while the second file has single insertions. The test is skipped where the
// folder of files is not at hand.
TEST(FieldFiles, AttributesDrawAsTheirValuesAndDefinitionsAsTheirTags) {
  const auto folder = fixture::CorpusFolder();
  if (folder.empty()) GTEST_SKIP() << fixture::NoFieldFiles();
  const struct {
    const char* file;
    std::vector<std::string> texts;  // each drawn once in each cell of its insertion
    size_t cells;
  } cases[] = {
      {"multi_insert_with_attribs.dxf", {"Flag", "x = 0.000", "y = 0.000"}, 25},  // a grid of 5 x 5
      {"text.dxf", {"TAG-NORMAL", "VALUE-normal", "TAG-ROTATED", "VALUE-rotated", "VALUE-backwards"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    DxfReader reader;
    DxfDrawing drawing;
    ASSERT_TRUE(LoadDrawing(reader, (folder / c.file).string(), drawing).Loaded());
    const PreparedDrawing prepared(std::move(drawing), std::move(reader.LayerTable));
    RecordingSurface surface(800, 800);
    // The fit must come before drawing: copies of an attribute outside the view are not drawn, so
    // a view that missed part of the grid would lower the counts.
    ASSERT_TRUE(FitToExtents(surface, prepared));
    DrawDrawing(surface, prepared, prepared.OwnLayerStates());
    for (const std::string& text : c.texts) {
      size_t count = 0;
      for (const SurfaceCall& call : surface.Calls) count += (call.Name == "Print" || call.Name == "TextRun") && call.Text == text;
      EXPECT_EQ(count, c.cells) << text;
    }
  }
}

}  // namespace
