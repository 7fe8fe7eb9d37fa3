#include <gtest/gtest.h>

#include <algorithm>

#include "dxf/entity_parser.h"
#include "dxf/text.h"
#include "dxf_fixture.h"

using namespace DXF;
using fixture::Concat;
using fixture::EntitiesFile;
using fixture::LoadText;
using fixture::Number;
using fixture::Pairs;
using fixture::Text;

TEST(Entities, EveryKindGetsItsLayoutWithDefaults) {
  // One path of three vertices.
  const Pairs kHatchPath = {{91, "1"}, {92, "2"}, {72, "0"}, {73, "1"}, {93, "3"}, {10, "0"},
                            {20, "0"}, {10, "1"}, {20, "0"}, {10, "0"}, {20, "1"}};
  struct Case {
    const char* kind;   // the keyword, as files write it
    EntityKind id;
    size_t stored;      // the values an entity holds: its leading positions, or all and the repeated groups
    size_t positions;   // with the trailing extrusion, held only once set
    size_t extrusionZ;  // the position of group 230, which defaults to 1; 0 for none
    std::vector<std::pair<size_t, double>> others = {};  // other positions whose default is not 0
    Pairs needs = {};     // what the kind must have besides its keyword to be kept: repeated groups alone
    Pairs before = {};    // an entity the kind must follow (an attribute its insertion)
    const char* problem = nullptr;  // part of the one line of the load report, if any
  } cases[] = {{"LINE", EntityKind::Line, 4, 4, 0},
               {"VERTEX", EntityKind::Vertex, 2, 10, 0},
               {"POLYLINE", EntityKind::Polyline, 2, 10, PolylinePositions::ExtrusionZ},
               {"CIRCLE", EntityKind::Circle, 3, 6, CirclePositions::ExtrusionZ},
               {"ARC", EntityKind::Arc, 5, 8, ArcPositions::ExtrusionZ},
               {"ELLIPSE", EntityKind::Ellipse, 7, 10, EllipsePositions::ExtrusionZ},
               {"TEXT", EntityKind::Text, 5, 16, TextPositions::ExtrusionZ, {{TextPositions::WidthFactor, 1}}},
               {"INSERT", EntityKind::Insert, 6, 13, InsertPositions::ExtrusionZ,
                {{InsertPositions::Columns, 1}, {InsertPositions::Rows, 1}}, {}, {}, "\"0\" is not defined"},
               {"DIMENSION", EntityKind::Dimension, 11, 11, 0, {}, {}, {}, "\"0\" is not defined"},
               {"SOLID", EntityKind::Solid, 8, 11, SolidPositions::ExtrusionZ},
               {"TRACE", EntityKind::Trace, 8, 11, SolidPositions::ExtrusionZ},
               {"3DFACE", EntityKind::Face3D, 9, 9, 0},
               {"POINT", EntityKind::Point, 2, 5, PointPositions::ExtrusionZ},
               {"XLINE", EntityKind::XLine, 4, 4, 0},
               {"RAY", EntityKind::Ray, 4, 4, 0},
               {"LEADER", EntityKind::Leader, 3, 6, LeaderPositions::ExtrusionZ, {{LeaderPositions::Arrowhead, 1}}},
               {"LWPOLYLINE", EntityKind::LwPolyline, 3, 6, LwPolylinePositions::ExtrusionZ},
               // Two fit points: a spline of none is dropped.
               {"SPLINE", EntityKind::Spline, 2 + 4, 2, 0, {{SplinePositions::Degree, 3}},
                {{11, "0"}, {21, "0"}, {11, "1"}, {21, "0"}}},
               {"MTEXT", EntityKind::MText, 12, 15, MTextPositions::ExtrusionZ,
                {{MTextPositions::Attachment, 1}, {MTextPositions::LineSpacing, 1},
                 {MTextPositions::DrawingDirection, 1}}},
               {"WIPEOUT", EntityKind::Wipeout, 12, 12, 0, {{ImagePositions::Width, 1}, {ImagePositions::Height, 1}}},
               {"IMAGE", EntityKind::Image, 12, 12, 0, {{ImagePositions::Width, 1}, {ImagePositions::Height, 1}}},
               // A triangle: a hatch of no boundary path is dropped.
               {"HATCH", EntityKind::Hatch, 16 + kHatchPath.size(), 16, HatchPositions::ExtrusionZ,
                {{HatchPositions::PatternScale, 1}}, kHatchPath},
               // An attribute stands after its insertion, or is dropped.
               {"ATTRIB", EntityKind::Attrib, 16, 19, AttributePositions::ExtrusionZ,
                {{AttributePositions::WidthFactor, 1}}, {}, {{0, "INSERT"}, {66, "1"}}, "\"0\" is not defined"},
               {"ATTDEF", EntityKind::AttDef, 16, 19, AttributePositions::ExtrusionZ,
                {{AttributePositions::WidthFactor, 1}}},
               // The block it is drawn from: a table that names none is dropped.
               {"ACAD_TABLE", EntityKind::AcadTable, 7 + 1, 7, AcadTablePositions::ExtrusionZ,
                {{AcadTablePositions::DirectionX, 1}}, {{2, "*T1"}}, {}, "\"*T1\" is not defined"},
               {"MULTILEADER", EntityKind::MultiLeader, 0, 0, 0},
               // Its view direction trails: a view from above, unless it says otherwise.
               {"VIEWPORT", EntityKind::Viewport, 14, 17, ViewportPositions::DirectionZ,
                {{ViewportPositions::Status, 1}}, {}, {}, "only its frame is drawn"},
               {"MESH", EntityKind::Mesh, 2, 2, 0},
               {"ARC_DIMENSION", EntityKind::ArcDimension, 11, 11, 0, {}, {}, {}, "\"0\" is not defined"},
               {"LARGE_RADIAL_DIMENSION", EntityKind::LargeRadialDimension, 11, 11, 0, {}, {}, {}, "\"0\" is not defined"},
               // An MLINE without a style is drawn in the standard one, and says so.
               {"MLINE", EntityKind::MLine, 7, 10, MLinePositions::ExtrusionZ, {{MLinePositions::Scale, 1}}, {}, {},
                "drawn in the standard style"}};
  // Every kind the reader knows has its row, and a kind added later fails here until it has one.
  for (size_t k = 1; k < kEntityKindCount; ++k) {
    const auto id = static_cast<EntityKind>(k);
    const auto rows = std::ranges::count_if(cases, [id](const Case& c) { return c.id == id; });
    EXPECT_EQ(rows, 1) << LayoutOf(id)->Keyword << " has " << rows << " rows";
  }
  for (const auto& c : cases) {
    // The keyword followed by what the kind needs alone: every position at its default.
    const auto loaded = LoadText(EntitiesFile(Concat({c.before, {{0, c.kind}}, c.needs})));
    const auto entities = loaded.Entities();
    ASSERT_EQ(entities.size(), c.before.empty() ? 1u : 2u) << c.kind;
    const DxfEntity& e = entities.back();
    EXPECT_EQ(e.KindId, c.id) << c.kind;
    EXPECT_EQ(e.Kind, c.kind);
    EXPECT_EQ(LayoutOf(c.id)->Keyword, c.kind);
    EXPECT_EQ(e.Values.size(), c.stored) << c.kind;
    ASSERT_EQ(LayoutOf(c.id)->FixedCount(), c.positions) << c.kind;
    EXPECT_EQ(e.Layer, "0");
    EXPECT_EQ(e.Color, 0);
    for (size_t p = 0; p < c.positions; ++p) {
      if (e.Kind == "POLYLINE" && p == 1) EXPECT_TRUE(e.Values[p].Value.IsEmpty());
      else {
        double expected = (c.extrusionZ != 0 && p == c.extrusionZ) ? 1 : 0;
        for (const auto& [position, value] : c.others)
          if (position == p) expected = value;
        EXPECT_EQ(FixedNumber(e, p), expected) << c.kind << " " << p;
      }
    }
    EXPECT_FALSE(FixedNumber(e, c.positions).has_value()) << c.kind << ": past the fixed positions";
    EXPECT_EQ(RepeatedGroupsOf(e).size(), c.needs.size()) << c.kind;
    ASSERT_EQ(loaded.Drawing.Problems.size(), c.problem ? 1u : 0u) << c.kind;
    if (c.problem) {
      EXPECT_NE(loaded.Drawing.Problems[0].Message.find(c.problem), std::string::npos)
          << c.kind << ": " << loaded.Drawing.Problems[0].Message;
    }
  }
}

TEST(Entities, CodesOfAHundredAndAboveReachTheirPositions) {
  // The extrusion of a mirrored arc, with groups on either side that no kind keeps.
  const auto entities = LoadText(EntitiesFile({
                                    {0, "ARC"}, {100, "AcDbCircle"}, {40, "2"}, {210, "0.0"}, {220, "-0"},
                                    {230, "-1.0"}, {370, "25"}, {1071, "7"}, {1072, "8"}, {32767, "9"},
                                    {0, "CIRCLE"}, {230, "abc"}, {0, "INSERT"}, {2, "B"}, {230, "2"}, {230, "3"},
                                })).Entities();
  ASSERT_EQ(entities.size(), 3u);
  const DxfEntity& arc = entities[0];
  EXPECT_EQ(arc.Values.size(), 8u);
  EXPECT_EQ(Number(arc, ArcPositions::Radius), 2);
  EXPECT_EQ(Number(arc, ArcPositions::ExtrusionX), 0);
  EXPECT_EQ(Number(arc, ArcPositions::ExtrusionZ), -1);
  EXPECT_EQ(Text(entities[1], CirclePositions::ExtrusionZ), "ABC") << "a value that is no number is kept as text";
  EXPECT_EQ(Number(entities[2], InsertPositions::ExtrusionZ), 3) << "the last group counts";
}

TEST(Entities, PositionsFollowTheirGroupCodes) {
  const auto entities = LoadText(EntitiesFile({
                                    {0, "ARC"}, {51, "90"}, {50, "10"}, {40, "2"}, {20, "-1"}, {10, "3"}, {30, "99"},
                                    {0, "ELLIPSE"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}, {40, "0.5"}, {41, "0"}, {42, "6.28"},
                                    {0, "INSERT"}, {2, "door"}, {10, "5"}, {20, "6"}, {50, "90"},
                                    {0, "DIMENSION"}, {2, "*D1"}, {14, "7"}, {24, "8"},
                                    {0, "POLYLINE"}, {70, "1"}, {66, "1"},
                                })).Entities();
  ASSERT_EQ(entities.size(), 5u);
  const DxfEntity& arc = entities[0];
  EXPECT_EQ((std::vector<double>{Number(arc, 0), Number(arc, 1), Number(arc, 2), Number(arc, 3), Number(arc, 4)}),
            (std::vector<double>{3, -1, 2, 10, 90}));
  EXPECT_EQ(Number(entities[1], 4), 0.5);
  EXPECT_EQ(Number(entities[1], 6), 6.28);
  // An INSERT without 41 and 42 gets the number 0 there.
  const DxfEntity& insert = entities[2];
  EXPECT_EQ(Text(insert, 0), "DOOR");
  EXPECT_EQ((std::vector<double>{Number(insert, 1), Number(insert, 2), Number(insert, 3), Number(insert, 4),
                                 Number(insert, 5)}),
            (std::vector<double>{5, 6, 0, 0, 90}));
  EXPECT_EQ(Text(entities[3], 0), "*D1");
  EXPECT_EQ(Number(entities[3], 9), 7);
  EXPECT_EQ(Number(entities[3], 10), 8);
  // POLYLINE keeps its flags at position 0; position 1 stays empty.
  EXPECT_EQ(Number(entities[4], 0), 1);
  EXPECT_TRUE(entities[4].Values[1].Value.IsEmpty());
}

TEST(Entities, TrailingPositionsAreHeldOnceAGroupNeedsThem) {
  // Fixed 70, then the extrusion as trailing positions, and repeated vertices.
  const KindLayout layout = MakeKindLayout(EntityKind::Polyline, "TESTPOLY", WithExtrusion({{70}}), {10, 20});
  struct Case {
    const char* name;
    std::vector<std::pair<int, const char*>> groups;
    std::vector<double> values;  // what the entity holds, in order
  } cases[] = {
      {"none set", {{70, "1"}}, {1}},
      {"the extrusion's z", {{230, "-1"}}, {0, 0, 0, -1}},
      {"a vertex first", {{10, "5"}, {210, "0.5"}}, {0, 0.5, 0, 1, 5}},
  };
  for (const auto& c : cases) {
    DxfEntity e = NewEntity(layout);
    for (const auto& [code, value] : c.groups) ASSERT_FALSE(ApplyGroup(e, layout, code, value).has_value());
    std::vector<double> held;
    for (const DxfGroup& group : e.Values) held.push_back(group.Value.AsNumber().value_or(-99));
    EXPECT_EQ(held, c.values) << c.name;
  }
}

TEST(Entities, RepeatedGroupsFollowTheFixedPositionsInFileOrder) {
  // A kind laid out as a polyline with its vertices in its own record.
  KindLayout layout = MakeKindLayout(EntityKind::Polyline, "TESTPOLY", {{70}, {43, 7}}, {10, 20, 42, 1000});
  layout.MostRepeatedGroups = 6;
  DxfEntity e = NewEntity(layout);
  const std::pair<int, const char*> groups[] = {{10, "1"}, {20, "2"}, {70, "1"}, {42, "0.5"}, {10, "3"},
                                                {8, "walls"}, {20, "4"}, {1000, "note"}, {70, "9"}, {11, "5"}};
  for (const auto& [code, value] : groups) ASSERT_FALSE(ApplyGroup(e, layout, code, value).has_value()) << code;
  EXPECT_EQ(e.KindId, EntityKind::Polyline);
  EXPECT_EQ(e.Layer, "WALLS");
  ASSERT_EQ(e.Values.size(), 2u + 6u);
  EXPECT_EQ(Number(e, 0), 9) << "a fixed position keeps the last group";
  EXPECT_EQ(Number(e, 1), 7) << "its own default";
  std::vector<std::pair<int, std::string>> tail;
  for (size_t p = layout.FixedCount(); p < e.Values.size(); ++p)
    tail.emplace_back(e.Values[p].Code, e.Values[p].Value.AsText());
  EXPECT_EQ(tail, (std::vector<std::pair<int, std::string>>{
                      {10, "1"}, {20, "2"}, {42, "0.5"}, {10, "3"}, {20, "4"}, {1000, "NOTE"}}));
  const auto refused = ApplyGroup(e, layout, 10, "6");
  ASSERT_TRUE(refused.has_value()) << "one repeated group past the cap drops the entity";
  EXPECT_NE(refused->find("more than 6 repeated groups"), std::string::npos) << *refused;
}

TEST(Entities, TextKeepsItsCaseAndExpandsCodes) {
  const auto entities = LoadText(EntitiesFile({{0, "TEXT"}, {1, "%%c20 %%P0.1 Tsch\\U+00FCss"}, {8, "Notes"},
                                               {0, "TEXT"}, {10, "1"}})).Entities();
  ASSERT_EQ(entities.size(), 2u);
  EXPECT_EQ(Text(entities[0], 4), "Ø20 ±0.1 Tschüss");
  EXPECT_EQ(entities[0].Layer, "NOTES") << "every value but the text string is upper-cased";
  EXPECT_EQ(Text(entities[1], 4), "0") << "a TEXT without group 1";
}

TEST(Entities, LineStylesFromLinetypeNames) {
  struct Case {
    const char* linetype;
    DrawStyle style;
  } cases[] = {{"CONTINUOUS", DrawStyle::Solid}, {"hidden", DrawStyle::Dash},        {"CENTER", DrawStyle::DashDot},
               {"CENTRE", DrawStyle::DashDot},  {"DASHED3", DrawStyle::DashDotDot}, {"BYBLOCK", DrawStyle::Dash},
               {"DASHED", DrawStyle::Solid},    {"BYLAYER", DrawStyle::Solid}};
  for (const auto& c : cases) {
    const auto entities = LoadText(EntitiesFile({{0, "LINE"}, {6, c.linetype}})).Entities();
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0].LineStyle, c.style) << c.linetype;
  }
}

TEST(IsEntityKind, TheKeywordsReadInAnyCaseAndNothingElse) {
  for (const char* kind : {"LINE", "line", "Vertex", "polyline", "CIRCLE", "arc", "eLLipse", "Text", "INSERT",
                           "dimension", "LwPolyline", "SOLID", "trace", "3dFace", "POINT", "XLINE", "Ray", "LEADER", "Spline",
                           "ATTRIB", "attdef", "Acad_Table"})
    EXPECT_TRUE(IsEntityKind(kind)) << kind;
  // Sharing a first letter or a prefix with a kind, longer or shorter, or
  // starting with a digit or a byte beyond ASCII.
  for (const char* other : {"", "L", "LIN", "LINES", "LWPOLYLIN", "POINTS", "POLYLIN", "SPLINES", "SOLIDS", "SEQEND",
                            "ENDSEC", "ATTRIBS", "ATTDE", "ACAD_TABLES", "AR", "ARCS", "3DSOLID", "TEXTS", "TRACES", "DIMENSIONS", "INSERTX",
                            "Ärc", "\xFFLINE"})
    EXPECT_FALSE(IsEntityKind(other)) << other;
}

TEST(FindKindLayout, EachKindHasOneLayoutThatNamesIt) {
  for (size_t k = 1; k < kEntityKindCount; ++k) {
    const auto kind = static_cast<EntityKind>(k);
    const KindLayout* layout = LayoutOf(kind);
    ASSERT_NE(layout, nullptr) << k;
    EXPECT_EQ(layout->Kind, kind);
    EXPECT_EQ(FindKindLayout(layout->Keyword), layout);
    EXPECT_EQ(FindKindLayout(UpperAscii(layout->Keyword)), layout);
    EXPECT_EQ(layout->Defaults.size(), layout->FixedCount());
  }
  EXPECT_EQ(LayoutOf(EntityKind::None), nullptr);
}

TEST(Entities, KeywordsCountOnlyAsTheValueOfCodeZero) {
  // A layer named TEXT, a text "LINE", a SEQEND whose handle reads like a kind.
  const auto loaded = LoadText(EntitiesFile({
      {0, "CIRCLE"}, {8, "TEXT"}, {10, "1"}, {20, "1"}, {40, "2"},
      {0, "TEXT"}, {1, "LINE"}, {10, "0"}, {20, "0"},
      {0, "POLYLINE"}, {70, "0"}, {0, "VERTEX"}, {10, "1"}, {20, "2"}, {0, "SEQEND"}, {5, "ARC"}, {8, "0"},
      {0, "LWPOLYLINE"}, {8, "LINE"}, {90, "2"}, {10, "0"}, {20, "0"}, {10, "1"}, {20, "1"},
  }));
  const auto entities = loaded.Entities();
  ASSERT_EQ(entities.size(), 5u);
  EXPECT_EQ(entities[0].Kind, "CIRCLE");
  EXPECT_EQ(entities[0].Layer, "TEXT");
  EXPECT_EQ(entities[1].Kind, "TEXT");
  EXPECT_EQ(Text(entities[1], 4), "LINE");
  EXPECT_EQ(entities[2].Kind, "POLYLINE");
  EXPECT_EQ(entities[3].Kind, "VERTEX");
  EXPECT_EQ(entities[4].Kind, "LWPOLYLINE");
  EXPECT_EQ(entities[4].Layer, "LINE");
  EXPECT_TRUE(loaded.Drawing.Problems.empty());
}

TEST(Entities, MalformedEntitiesAreDroppedAndReportedWithTheirLine) {
  struct Case {
    const char* name;
    fixture::Pairs bad;        // an entity that must be dropped, between two good lines
    int64_t problemLine;       // the code line of the faulty group in the whole file
    const char* messagePart;
  } cases[] = {
      {"colour not a number", {{0, "LINE"}, {62, "red"}, {10, "1"}}, 11, "colour (62)"},
      {"width not a number", {{0, "CIRCLE"}, {39, "thick"}}, 11, "width (39)"},
      {"colour out of range", {{0, "LINE"}, {62, "1e20"}}, 11, "colour (62)"},
  };
  for (const auto& c : cases) {
    const auto text = EntitiesFile(fixture::Concat({{{0, "LINE"}, {10, "1"}}, c.bad, {{0, "ARC"}, {40, "3"}}}));
    const auto loaded = LoadText(text);
    const auto entities = loaded.Entities();
    ASSERT_EQ(entities.size(), 2u) << c.name;
    EXPECT_EQ(entities[0].Kind, "LINE");
    EXPECT_EQ(entities[1].Kind, "ARC") << "reading goes on after " << c.name;
    ASSERT_EQ(loaded.Drawing.Problems.size(), 1u) << c.name;
    EXPECT_EQ(loaded.Drawing.Problems[0].Line, c.problemLine) << c.name;
    EXPECT_NE(loaded.Drawing.Problems[0].Message.find(c.messagePart), std::string::npos)
        << loaded.Drawing.Problems[0].Message;
  }
}

TEST(Entities, BadCodeLineDropsTheEntityAndReadingResumesAtTheNextEntity) {
  const std::string text = "0\nSECTION\n2\nENTITIES\n0\nLINE\n1O\n5\n20\n0\n70\n0\n0\nCIRCLE\n40\n2\n0\nENDSEC\n0\nEOF\n";
  const auto loaded = LoadText(text);
  const auto entities = loaded.Entities();
  ASSERT_EQ(entities.size(), 1u);
  EXPECT_EQ(entities[0].Kind, "CIRCLE");
  EXPECT_EQ(Number(entities[0], 2), 2);
  ASSERT_EQ(loaded.Drawing.Problems.size(), 1u);
  EXPECT_EQ(loaded.Drawing.Problems[0].Line, 7);
  EXPECT_NE(loaded.Drawing.Problems[0].Message.find("LINE at line 5"), std::string::npos);
}

TEST(Entities, ColourAndWidthRoundHalfToEven) {
  const auto entities = LoadText(EntitiesFile({{0, "LINE"}, {62, "2.5"}, {39, "3.5"}})).Entities();
  ASSERT_EQ(entities.size(), 1u);
  EXPECT_EQ(entities[0].Color, 2);
  EXPECT_EQ(entities[0].LineWidth, 4);
}

TEST(SkippedKinds, EntitiesOfKindsNotReadAreCountedByKeyword) {
  const fixture::Pairs block = {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {0, "REGION"}, {0, "3DSOLID"},
                                {0, "LINE"}, {0, "ENDBLK"}, {0, "ENDSEC"}};
  struct Case {
    const char* name;
    fixture::Pairs blocks, entities;
    SkippedKindCounts expected;
  } cases[] = {
      {"by keyword", {}, {{0, "REGION"}, {0, "3DSOLID"}, {0, "REGION"}, {0, "LINE"}}, {{"REGION", 2}, {"3DSOLID", 1}}},
      {"in any case", {}, {{0, "region"}, {0, "Region"}, {0, "REGION"}}, {{"REGION", 3}}},
      {"top-level and in blocks", block, {{0, "REGION"}, {0, "INSERT"}, {2, "B"}}, {{"REGION", 2}, {"3DSOLID", 1}}},
      {"SEQEND and a VERTEX alone are structure",
       {},
       {{0, "POLYLINE"}, {0, "VERTEX"}, {0, "SEQEND"}, {0, "VERTEX"}, {0, "seqend"}},
       {}},
      {"only as the value of code 0",
       {},
       {{0, "LINE"}, {8, "HATCH"}, {0, "REGION"}, {1, "SPLINE"}, {0, "3DSOLID"}},
       {{"REGION", 1}, {"3DSOLID", 1}}},
      {"a keyword no kind could have",
       {},
       {{0, std::string(33, 'X')}, {0, "other"}, {0, ""}, {0, std::string(32, 'Y')}},
       {{std::string(32, 'Y'), 1}, {"other", 3}}},
  };
  for (const auto& c : cases) {
    const std::string text = fixture::Dxf(fixture::Concat(
        {c.blocks, {{0, "SECTION"}, {2, "ENTITIES"}}, c.entities, {{0, "ENDSEC"}, {0, "EOF"}}}));
    const auto loaded = LoadText(text);
    EXPECT_EQ(loaded.Drawing.SkippedKinds, c.expected) << c.name;
    EXPECT_TRUE(loaded.Drawing.Problems.empty()) << c.name << ": not drawn is no problem of the file";
  }
}

TEST(SkippedKinds, AHostileFileKeepsAFewKeywordsAndCountsTheRest) {
  fixture::Pairs entities;
  for (int k = 0; k < 100; ++k) entities.push_back({0, "KIND" + std::to_string(k)});
  entities.push_back({0, "KIND0"});
  entities.push_back({0, "KIND99"});
  const auto loaded = LoadText(EntitiesFile(entities));
  const SkippedKindCounts& skipped = loaded.Drawing.SkippedKinds;
  ASSERT_EQ(skipped.size(), DxfDrawing::kMostSkippedKinds + 1);
  EXPECT_EQ(skipped.at("KIND0"), 2) << "a keyword kept goes on counting";
  EXPECT_EQ(skipped.at(std::string(DxfDrawing::kOtherKinds)), 100 - 64 + 1);
  int64_t total = 0;
  for (const auto& [kind, count] : skipped) total += count;
  EXPECT_EQ(total, 102);
}

TEST(SkippedKinds, DescribedMostFrequentFirstAndTheRestLast) {
  EXPECT_EQ(DescribeSkippedKinds({}), "");
  EXPECT_EQ(DescribeSkippedKinds({{"MTEXT", 3}, {"HATCH", 12}, {"other", 40}, {"ATTRIB", 3}}),
            "HATCH ×12, ATTRIB ×3, MTEXT ×3, other ×40");
}

TEST(Handles, GroupFiveIsReadAsHexadecimalOnce) {
  struct Case {
    std::string written;
    uint64_t handle;
  };
  const Case cases[] = {
      {"1A2F", 0x1A2F},
      {"1a2f", 0x1A2F},
      {" 7F ", 0x7F},
      {"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFull},
      {"10000000000000000", DxfEntity::kNoHandle},  // 17 digits: beyond 64 bits
      {"0", DxfEntity::kNoHandle},
      {"", DxfEntity::kNoHandle},
      {"G1", DxfEntity::kNoHandle},
      {"-1", DxfEntity::kNoHandle},
      {"1 2", DxfEntity::kNoHandle},
  };
  for (const Case& c : cases) {
    const auto entities = LoadText(EntitiesFile({{0, "LINE"}, {5, c.written}, {10, "1"}})).Entities();
    ASSERT_EQ(entities.size(), 1u) << c.written;
    EXPECT_EQ(entities[0].Handle, c.handle) << '"' << c.written << '"';
    EXPECT_EQ(Number(entities[0], 0), 1) << c.written;  // the handle takes no position
    EXPECT_EQ(HandleText(c.handle), c.handle == DxfEntity::kNoHandle ? "" : UpperAscii(TrimSpaces(c.written)));
  }
}

TEST(Handles, TheEntitysOwnHandleCountsAndAbsentOneIsNone) {
  const auto entities = LoadText(EntitiesFile({{0, "CIRCLE"}, {5, "2B"}, {40, "1"}, {5, "99"},
                                               {0, "TEXT"}, {1, "no handle"}})).Entities();
  ASSERT_EQ(entities.size(), 2u);
  EXPECT_EQ(entities[0].Handle, 0x2Bu);
  EXPECT_EQ(entities[1].Handle, DxfEntity::kNoHandle);
}
