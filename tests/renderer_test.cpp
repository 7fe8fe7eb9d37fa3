#include <gtest/gtest.h>

#include <cmath>

#include "drawn_fixture.h"
#include "dxf_fixture.h"
#include "render/block_alone.h"
#include "render/curves.h"
#include "render/primitives.h"
#include "render/recording_surface.h"
#include "render/renderer.h"

using namespace DXF;
using fixture::Block;
using fixture::Concat;
using fixture::Dxf;
using fixture::Drawn;
using fixture::File;
using fixture::Pairs;

namespace {

const Pairs kBlockLine = {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}};

void ExpectLine(const SurfaceCall& call, double x1, double y1, double x2, double y2) {
  ASSERT_EQ(call.Name, "Line");
  EXPECT_NEAR(call.Args[0], x1, 1e-3);
  EXPECT_NEAR(call.Args[1], -y1, 1e-3);
  EXPECT_NEAR(call.Args[2], x2, 1e-3);
  EXPECT_NEAR(call.Args[3], -y2, 1e-3);
}

}  // namespace

TEST(Renderer, InsertMapsScalesThenTurnsThenOffsets) {
  const Drawn drawn(File({.Blocks = Block("B", kBlockLine),
                          .Entities = {{0, "INSERT"}, {2, "B"}, {10, "5"}, {20, "5"}, {41, "2"}, {42, "1"}, {50, "90"},
                                       {0, "INSERT"}, {2, "B"}, {10, "100"}, {20, "0"}}}));  // no scales: 1
                                       const auto lines = drawn.Calls("Line");
  ASSERT_EQ(lines.size(), 2u);
  ExpectLine(lines[0], 5, 5, 5, 25);
  ExpectLine(lines[1], 100, 0, 110, 0);
}

TEST(Renderer, NestedInsertsFollowTheEnclosingInsertion) {
  const Drawn drawn(File({.Blocks = Concat({Block("INNER", kBlockLine),
                                 Block("OUTER", {{0, "INSERT"}, {2, "INNER"}, {10, "10"}, {20, "0"}, {41, "2"}, {42, "2"}}),
                                 Block("SELF", Concat({kBlockLine, {{0, "INSERT"}, {2, "SELF"}, {10, "1"}, {20, "0"}}}))}), .Entities = {{0, "INSERT"}, {2, "OUTER"}, {10, "100"}, {20, "100"}, {41, "3"}, {42, "3"}, {50, "90"},
                          {0, "INSERT"}, {2, "SELF"}, {10, "0"}, {20, "-500"}}}));
  const auto lines = drawn.Calls("Line");
  ASSERT_EQ(lines.size(), 1u + 16u) << "a block that inserts itself stops at depth 16";
  // INNER's line runs 60 units from OUTER's mapping of (10, 0), turned 90°.
  ExpectLine(lines[0], 100, 130, 100, 190);
  ExpectLine(lines[16], 15, -500, 25, -500);
}

TEST(Renderer, ABlockAloneUnderTheIdentity) {
  auto loaded = fixture::LoadText(File({.Blocks = Concat({Block("A", {{0, "CIRCLE"}, {40, "1"}}),
                                                          Block("B", kBlockLine)}),
                                        .Entities = {{0, "INSERT"}, {2, "A"}, {10, "500"}}}));
  const PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
  RecordingSurface surface;
  surface.SetScaleLeft(-5);
  surface.SetScaleTop(-5);
  surface.SetScaleWidth(20);
  surface.SetScaleHeight(15);
  DrawBlockAlone(surface, prepared, FindBlock(prepared, "B"));
  const auto lines = surface.CallsNamed("Line");
  ASSERT_EQ(lines.size(), 1u);
  ExpectLine(lines[0], 0, 0, 10, 0);
  EXPECT_TRUE(surface.CallsNamed("Circle").empty());
  EXPECT_EQ(surface.Calls.back().Name, "SetPictureToImage");
  EXPECT_EQ(FindBlock(prepared, "NONE"), -1);
}

TEST(Renderer, ABlockAloneIsTheModelSpaceOfADrawingWithItsBasePointCrossed) {
  // B: a line from (0, 0) to (10, 0) and an insertion of A, based at (40, 20):
  // the box of both is 40 wide, so each arm of the cross reaches 1. E: empty.
  const Pairs based = {{0, "BLOCK"}, {2, "B"}, {10, "40"}, {20, "20"}, {0, "LINE"}, {8, "PARTS"}, {10, "0"},
                       {20, "0"}, {11, "10"}, {21, "0"}, {0, "INSERT"}, {2, "A"}, {10, "5"}, {20, "0"},
                       {0, "ENDBLK"}};
  auto loaded = fixture::LoadText(File({.Blocks = Concat({Block("A", {{0, "CIRCLE"}, {40, "1"}}), based, Block("E", {})}),
                                        .Entities = {{0, "LINE"}, {10, "900"}, {20, "900"}, {11, "901"}, {21, "900"}}}));
  const PreparedDrawing whole(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
  struct Case {
    const char* Block;
    double X, Y, Reach;
    size_t Lines;  // drawn, the cross's two among them
  };
  for (const Case& c : {Case{"B", 40, 20, 1, 3}, Case{"E", 0, 0, 1, 2}}) {
    SCOPED_TRACE(c.Block);
    const PreparedDrawing alone(BlockAloneDrawing(whole, size_t(FindBlock(whole, c.Block))), whole.Layers());
    RecordingSurface surface{800, 800};
    surface.SetScaleLeft(-100);
    surface.SetScaleTop(-100);
    surface.SetScaleWidth(200);
    surface.SetScaleHeight(200);
    DrawDrawing(surface, alone, "");
    const auto lines = surface.CallsNamed("Line");
    ASSERT_EQ(lines.size(), c.Lines) << "not the drawing's own line at (900, 900)";
    ExpectLine(lines[c.Lines - 2], c.X - c.Reach, c.Y, c.X + c.Reach, c.Y);
    ExpectLine(lines[c.Lines - 1], c.X, c.Y - c.Reach, c.X, c.Y + c.Reach);
    EXPECT_EQ(alone.Model().Entities.back().Color, 1) << "red";
    EXPECT_EQ(surface.CallsNamed("Circle").size(), c.Lines == 3 ? 1u : 0u) << "what the block inserts";
  }
}

TEST(Renderer, ABlockDrawnByNameUnderAMappingOrTheIdentity) {
  const Pairs slanted = {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "5"}};
  auto loaded = fixture::LoadText(
      File({.Blocks = Concat({Block("A", {{0, "CIRCLE"}, {40, "1"}}), Block("B", kBlockLine), Block("S", slanted)})}));
  const PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
  RecordingSurface surface{800, 800};
  surface.SetScaleLeft(-1000);
  surface.SetScaleTop(-1000);
  surface.SetScaleWidth(2000);
  surface.SetScaleHeight(2000);
  DrawBlock(surface, prepared, "S", Mapping(100, 50, 2, 3, kPi / 2));
  DrawBlockPlain(surface, prepared, "B");
  const auto lines = surface.CallsNamed("Line");
  ASSERT_EQ(lines.size(), 2u);
  ExpectLine(lines[0], 100, 50, 85, 70);  // (10, 5) scaled to (20, 15), turned to (-15, 20), offset
  ExpectLine(lines[1], 0, 0, 10, 0);
  EXPECT_TRUE(surface.CallsNamed("Circle").empty()) << "only the block named";
  EXPECT_TRUE(surface.CallsNamed("Cls").empty()) << "a block is drawn over what is there";

  surface.Calls.clear();
  DrawBlock(surface, prepared, "NONE", Mapping(100, 50, 2, 3, 0));
  DrawBlockPlain(surface, prepared, "NONE");
  DrawBlock(surface, prepared, "B", Mapping(), kDeepestNesting + 1);
  EXPECT_TRUE(surface.CallsNamed("Line").empty()) << "an unknown name, or one too deep, draws nothing";
  EXPECT_TRUE(surface.CallsNamed("Circle").empty());
}

TEST(Renderer, MissingBlocksDrawNothing) {
  const Drawn drawn(File({.Blocks = Block("B", kBlockLine),
                          .Entities = {{0, "INSERT"}, {2, "NOPE"}, {0, "DIMENSION"}, {2, "B"}}}));
  ASSERT_EQ(drawn.Calls("Line").size(), 1u) << "only the DIMENSION's block";
}

TEST(Renderer, ColoursFromEntityOrLayer) {
  const Drawn drawn(File({.Layers = {{0, "LAYER"}, {2, "RED"}, {62, "1"}},
                          .Entities = {{0, "LINE"}, {8, "RED"}, {11, "99"},
                                       {0, "LINE"}, {8, "RED"}, {62, "256"}, {11, "99"},
                                       {0, "LINE"}, {8, "RED"}, {62, "5"}, {11, "99"},
                                       {0, "LINE"}, {8, "GHOST"}, {11, "99"}}}));
  const auto lines = drawn.Calls("Line");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].Color, (Rgb{255, 0, 0})) << "0: the layer's colour";
  EXPECT_EQ(lines[1].Color, (Rgb{255, 0, 0})) << "256, BYLAYER: the layer's colour";
  EXPECT_EQ(lines[2].Color, (Rgb{0, 0, 255}));
  EXPECT_EQ(lines[3].Color, (Rgb{0, 0, 0})) << "a layer missing from the table: black";
}

TEST(Renderer, LayerFilterKeepsWholeInserts) {
  const std::string text = File({.Blocks = Block("B", Concat({kBlockLine, {{0, "CIRCLE"}, {8, "DOORS"}, {40, "3"}}})),
                                 .Entities = {{0, "LINE"}, {8, "WALLS"}, {11, "50"},
                                              {0, "CIRCLE"}, {8, "DOORS"}, {40, "20"},
                                              {0, "INSERT"}, {8, "WALLS"}, {2, "B"}}});
  const Drawn walls(text, {.Layer = "WALLS"});
  EXPECT_EQ(walls.Calls("Line").size(), 2u);
  ASSERT_EQ(walls.Calls("Circle").size(), 1u) << "the INSERT's circle on DOORS is drawn";
  EXPECT_EQ(walls.Calls("Circle")[0].Args[2], 3);
  const Drawn all(text);
  EXPECT_EQ(all.Calls("Circle").size(), 2u);
}

TEST(Renderer, PolylinesJoinTheirVerticesAndCloseWhenFlagged) {
  const Pairs vertices = {{0, "VERTEX"}, {10, "0"}, {20, "0"}, {0, "VERTEX"}, {10, "10"}, {20, "0"},
                          {0, "VERTEX"}, {10, "10"}, {20, "10"}, {0, "SEQEND"}};
  const Drawn open(File({.Entities = Concat({{{0, "POLYLINE"}, {70, "0"}}, vertices, {{0, "LINE"}, {10, "50"}}})}));
  const auto lines = open.Calls("Line");
  ASSERT_EQ(lines.size(), 3u) << "a-b, b-c, then the LINE";
  ExpectLine(lines[1], 10, 0, 10, 10);

  const Drawn closed(File({.Entities = Concat({{{0, "POLYLINE"}, {62, "1"}, {70, "1"}}, vertices})}));
  const auto closing = closed.Calls("Line");
  ASSERT_EQ(closing.size(), 3u);
  ExpectLine(closing[2], 10, 10, 0, 0);
  EXPECT_EQ(closing[2].Color, (Rgb{255, 0, 0})) << "the polyline's own colour";

  const Drawn single(File({.Entities = {{0, "POLYLINE"}, {0, "VERTEX"}, {10, "1"}}}));
  EXPECT_TRUE(single.Calls("Line").empty());
}

TEST(Renderer, MirroredArcsAndEllipses) {
  struct Case {
    const char* name;
    std::string sx, sy;
    double start, end;  // degrees, as DrawArc receives them
  } cases[] = {
      {"x-mirror", "-1", "1", 90, 180}, {"y-mirror", "1", "-1", -90, 0}, {"both", "-1", "-1", 180, 270},
      {"none", "1", "1", 0, 90},
  };
  for (const auto& c : cases) {
    const Drawn drawn(File({.Blocks = Block("A", {{0, "ARC"}, {10, "10"}, {20, "0"}, {40, "5"}, {50, "0"}, {51, "90"}}),
                            .Entities = {{0, "INSERT"}, {2, "A"}, {41, c.sx}, {42, c.sy}}}));
    std::vector<std::pair<double, double>> expected;
    ArcPieces(c.start, c.end, [&](float a, float b) { expected.emplace_back(a, b); });
    const auto arcs = drawn.Calls("Arc");
    ASSERT_EQ(arcs.size(), expected.size()) << c.name;
    EXPECT_NEAR(arcs[0].Args[0], c.sx == "-1" ? -10 : 10, 1e-4) << c.name << ": the mirrored centre";
    EXPECT_NEAR(arcs[0].Args[2], 5, 1e-4) << c.name;
    for (size_t i = 0; i < arcs.size(); ++i) {
      EXPECT_NEAR(arcs[i].Args[3], expected[i].first, 1e-5) << c.name;
      EXPECT_NEAR(arcs[i].Args[4], expected[i].second, 1e-5) << c.name;
    }
  }
}

TEST(Renderer, TextInsideABlockFollowsTheInsertion) {
  const Drawn drawn(File({.Blocks = Block("T", {{0, "TEXT"}, {10, "10"}, {20, "0"}, {40, "2"}, {1, "Hi"}}),
                          .Entities = {{0, "INSERT"}, {2, "T"}, {10, "100"}, {20, "0"}, {41, "3"}, {42, "-3"},
                                       {50, "90"}}}));
  const auto prints = drawn.Calls("Print");
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints[0].Text, "Hi");
  EXPECT_EQ(prints[0].Font.lfEscapement, 900);
  // Insertion at M(10, 0) = (100, 30); the mirror puts the mapped cell of
  // height 6 right of its upward baseline, x from 100 to 106. Read forwards,
  // the text stands left of a baseline at x = 106: its top-left at (100, 30).
  EXPECT_NEAR(prints[0].Args[0], 100, 1e-3);
  EXPECT_NEAR(prints[0].Args[1], -30, 1e-3);
}

TEST(Renderer, UnreadableValuesKeepWhatTheyHad) {
  auto loaded = fixture::LoadText(File({.Entities = {{0, "LINE"}, {10, "abc"}, {20, "5"}, {11, "7"}, {21, ""},
                                                  {0, "CIRCLE"}, {10, "3"}, {40, "x"}}}));
  const PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
  RecordingSurface surface;
  for (size_t i = 0; i < 2; ++i) DrawEntity(surface, prepared, prepared.Model().Entities, i, Mapping(), "");
  const auto lines = surface.CallsNamed("Line");
  ASSERT_EQ(lines.size(), 1u);
  ExpectLine(lines[0], 0, 5, 7, 0);
  const auto circles = surface.CallsNamed("Circle");
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0].Args, (std::vector<double>{3, 0, 0}));
}

TEST(Renderer, EveryRedrawStartsInCopyModeWithASolidPen) {
  fixture::Loaded loaded = fixture::LoadText(File({.Entities = {{0, "LINE"}, {6, "HIDDEN"}, {39, "1000000"}, {11, "20"}}}));
  const PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
  RecordingSurface surface;
  surface.SetScaleLeft(-10);
  surface.SetScaleTop(-10);
  surface.SetDrawMode(DrawMode::Invert);
  surface.SetDrawStyle(DrawStyle::Dash);
  surface.Calls.clear();
  DrawDrawing(surface, prepared, "");
  std::vector<std::string> names;
  for (const auto& call : surface.Calls) names.push_back(call.Name);
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"Cls", "ClearPicture", "SetDrawMode", "SetDrawStyle"}));
  EXPECT_EQ(names.back(), "SetPictureToImage");
  EXPECT_EQ(surface.Mode(), DrawMode::CopyPen);
  EXPECT_EQ(surface.DrawWidth(), SurfaceBase::kWidestPen) << "a pen of a million pixels is capped";
}

TEST(Renderer, EntitiesSmallerThanAPixelAreAPixel) {
  const Drawn drawn(File({.Entities = {{0, "CIRCLE"}, {10, "100"}, {20, "50"}, {40, "0.5"}, {62, "1"}}}));
  EXPECT_TRUE(drawn.Calls("Circle").empty());
  const auto points = drawn.Calls("PSet");
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].Args, (std::vector<double>{100, -50}));
  EXPECT_EQ(points[0].Color, (Rgb{255, 0, 0}));
}

TEST(Renderer, OnlyVisibleEntitiesAreDrawn) {
  Pairs entities;
  for (int i = 0; i < 100; ++i)
    entities.insert(entities.end(), {{0, "CIRCLE"}, {10, std::to_string(i * 100)}, {20, "0"}, {40, "1"}});
  fixture::Loaded loaded = fixture::LoadText(File({.Entities = entities}));
  const PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
  RecordingSurface surface;
  surface.SetScaleLeft(-50);
  surface.SetScaleTop(-50);
  surface.SetScaleWidth(1000);  // shows x from -50 to 950
  surface.SetScaleHeight(100);
  DrawDrawing(surface, prepared, "");
  EXPECT_EQ(surface.CallsNamed("Circle").size(), 10u);
}

TEST(Renderer, AMirroredInsertReversesTheTurnsOfWhatItHolds) {
  // OUTER holds INNER turned a quarter; the drawing mirrors OUTER in x.
  const Drawn drawn(File({.Blocks = Concat({Block("INNER", kBlockLine),
                                            Block("OUTER", {{0, "INSERT"}, {2, "INNER"}, {50, "90"}})}),
                          .Entities = {{0, "INSERT"}, {2, "OUTER"}, {10, "100"}, {41, "-1"}}}));
  const auto lines = drawn.Calls("Line");
  ASSERT_EQ(lines.size(), 1u);
  ExpectLine(lines[0], 100, 0, 100, 10);
}

TEST(Renderer, CirclesAndArcsUnderANonUniformInsertAreEllipses) {
  const Drawn drawn(File({.Blocks = Concat({Block("C", {{0, "CIRCLE"}, {40, "5"}}),
                                 Block("A", {{0, "ARC"}, {40, "5"}, {50, "0"}, {51, "90"}})}), .Entities = {{0, "INSERT"}, {2, "C"}, {41, "2"}, {42, "1"}, {0, "INSERT"}, {2, "A"}, {10, "100"},
                          {41, "2"}, {42, "1"}, {50, "30"}}}));
  EXPECT_TRUE(drawn.Calls("Circle").empty());
  EXPECT_TRUE(drawn.Calls("Arc").empty());
  const auto lines = drawn.Calls("Line");
  ASSERT_GE(lines.size(), 2u * kMinArcChords) << "a circle of a few pixels";
  const Mapping arcMapping(100, 0, 2, 1, kPi / 6);
  size_t onCircle = 0, onArc = 0;
  for (const SurfaceCall& line : lines) {
    for (const size_t end : {0u, 2u}) {
      const double x = line.Args[end], y = -line.Args[end + 1];
      if (x < 50) {
        EXPECT_NEAR(x * x / 100 + y * y / 25, 1, 1e-3) << "on the circle scaled to 10 by 5";
        ++onCircle;
        continue;
      }
      // Back in the block's coordinates the arc's points lie on its quarter circle.
      const double u = x - 100, v = y;
      const double bx = (u * std::cos(kPi / 6) + v * std::sin(kPi / 6)) / 2;
      const double by = -u * std::sin(kPi / 6) + v * std::cos(kPi / 6);
      EXPECT_NEAR(VectorLength(bx, by), 5, 1e-3);
      EXPECT_GE(bx, -1e-3);
      EXPECT_GE(by, -1e-3);
      ++onArc;
    }
  }
  EXPECT_GT(onCircle, 0u);
  EXPECT_GT(onArc, 0u);
  const Point arcStart = arcMapping.Apply(5, 0);
  bool startsAtItsStart = false;
  for (const SurfaceCall& line : lines)
    startsAtItsStart |= std::fabs(line.Args[0] - arcStart.X) < 1e-3 && std::fabs(-line.Args[1] - arcStart.Y) < 1e-3;
  EXPECT_TRUE(startsAtItsStart);
}
