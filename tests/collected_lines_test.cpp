// The routines that read collected lines: the open file searched by keyword,
// sections collected, collected lists searched and turned into the model.

#include <gtest/gtest.h>

#include "dxf/collected_lines.h"
#include "dxf_fixture.h"

using namespace DXF;
using fixture::Number;

namespace {

// The entities of collected lines, as ReadSection leaves them before ENDSEC.
std::vector<DxfEntity> ParseLines(std::vector<std::string> lines, std::vector<LoadProblem>* problems = nullptr) {
  std::vector<DxfEntity> entities(1);
  ParseEntities(lines, entities, problems);
  return entities;
}

}  // namespace

TEST(FindLine, MatchesNormalisedLinesAndRewindsWhenNotFound) {
  LineReader file("0\n  layer  \nNEXT\n");
  EXPECT_EQ(FindLine(file, "LAYER"), 1);
  std::string_view line;
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, "NEXT");

  EXPECT_EQ(FindLine(file, "BLOCKS"), 0);
  EXPECT_EQ(FindLine(file, "0"), 1);  // searches again from the start
  EXPECT_EQ(FindLine(file, "\tLAYER"), 0) << "only spaces are trimmed";
}

TEST(ReadSection, CollectsBetweenKeywords) {
  LineReader file("BLOCK\n 8\n0\nENDBLK\nENDSEC\n");
  std::vector<std::string> lines;
  EXPECT_TRUE(ReadSection(file, "BLOCK", "ENDBLK", "ENDSEC", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"8", "0"}));

  // The stop keyword before any start: false, and the stop line is consumed.
  EXPECT_FALSE(ReadSection(file, "BLOCK", "ENDBLK", "ENDSEC", lines));
  EXPECT_TRUE(file.AtEnd());

  LineReader adjacent("ENTITIES\nENDSEC\n");
  EXPECT_TRUE(ReadSection(adjacent, "ENTITIES", "ENDSEC", "ENDSEC", lines));
  EXPECT_EQ(lines, std::vector<std::string>{""});

  LineReader cut("ENTITIES\n0\nline\n");
  EXPECT_FALSE(ReadSection(cut, "ENTITIES", "ENDSEC", "ENDSEC", lines)) << "the text ends first";
  EXPECT_EQ(lines, (std::vector<std::string>{"0", "LINE"}));
}

// The code line is read as the loader reads it; the pair reader's
// differential test covers the rule itself.
TEST(ReadGroupPair, CodeLinesAsTheLoaderReadsThem) {
  struct Case {
    const char* codeLine;
    std::optional<int16_t> code;
  } cases[] = {{" 10 ", 10},          {"0", 0},           {"-5", -5},          {"32767", 32767},
               {"10.7", std::nullopt}, {"8 walls", std::nullopt}, {"32768", std::nullopt},
               {"\t10", std::nullopt}, {"", std::nullopt}};
  for (const auto& c : cases) {
    const std::string text = std::string(c.codeLine) + "\n  1.5  \nnext\n";
    LineReader file(text);
    const auto pair = ReadGroupPair(file);
    ASSERT_EQ(pair.has_value(), c.code.has_value()) << '"' << c.codeLine << '"';
    if (pair) {
      EXPECT_EQ(pair->Code, *c.code) << c.codeLine;
      EXPECT_EQ(pair->Value, "1.5");
    }
    std::string_view line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "next") << "both lines are consumed after \"" << c.codeLine << '"';
  }
  LineReader lone("62\n");
  EXPECT_FALSE(ReadGroupPair(lone)) << "no value line";
}

TEST(Searches, FindLineFromAndGroupValue) {
  const std::vector<std::string> lines = {"0", "LINE", "8", "2", "2"};
  EXPECT_EQ(FindLineFrom(lines, 0, "2"), 3);
  EXPECT_EQ(FindLineFrom(lines, 4, "2"), 4);
  EXPECT_EQ(FindLineFrom(lines, 5, "2"), -1);
  EXPECT_EQ(FindLineFrom(lines, 99, "2"), -1);

  const std::vector<DxfGroup> groups = {{62, Value::Text("1")}, {8, Value::Text("W")}, {62, Value::Text("3")}};
  EXPECT_EQ(GroupValue(groups, 62).AsText(), "3");
  EXPECT_EQ(FirstGroupValue(groups, 62).AsText(), "1");
  EXPECT_EQ(GroupValue(groups, 6), Value::Number(0));
  EXPECT_EQ(GroupValue({}, 6), Value::Number(0));
}

TEST(Searches, CoordinateAndTextGroupsAreBounded) {
  const std::vector<std::string> lines = {"TEXT", "1", "ABC", "10", "5", "20", "6", "40", "2.5", "0"};
  EXPECT_EQ(NextCoordinateGroup(lines, 0), 3);
  EXPECT_EQ(NextTextGroup(lines, 0), 1);
  EXPECT_EQ(NextTextGroup(lines, 2), 3) << "a text line before `from` does not count";
  EXPECT_EQ(NextCoordinateGroup(lines, 3), -1) << "no pair after it: -1, not a read past the end";
  EXPECT_EQ(NextCoordinateGroup(lines, 9), -1);
  EXPECT_EQ(NextCoordinateGroup({"10", "1"}, -1), -1);
}

TEST(ParseEntities, LineWithLayerColourAndCoordinates) {
  const auto entities = ParseLines({"0", "LINE", "8", "WALLS", "62", "1", "10", "1.0", "20", "2.0", "11", "3.0", "21",
                                    "4.0", "0"});
  ASSERT_EQ(entities.size(), 1u);
  const DxfEntity& line = entities[0];
  EXPECT_EQ(line.Kind, "LINE");
  EXPECT_EQ(line.Layer, "WALLS");
  EXPECT_EQ(line.Color, 1);
  EXPECT_EQ(line.LineWidth, 0);
  EXPECT_EQ(line.LineStyle, DrawStyle::Solid);
  ASSERT_EQ(line.Values.size(), 4u);
  for (size_t p = 0; p < 4; ++p) {
    EXPECT_EQ(line.Values[p].Code, static_cast<int16_t>(p));
    EXPECT_EQ(Number(line, p), 1.0 + static_cast<double>(p));
  }
}

TEST(ParseEntities, LinesAsReadSectionCollectsThem) {
  std::vector<LoadProblem> problems;
  const auto entities = ParseLines({"0", "VERTEX", "10", "1", "20", "2", "0", "SEQEND", "0"}, &problems);
  ASSERT_EQ(entities.size(), 1u);
  EXPECT_EQ(entities[0].Kind, "VERTEX");
  EXPECT_EQ(entities[0].Values.size(), 2u);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(ParseLines({""}).size(), 1u) << "no keyword: the list stays as it was";
  EXPECT_TRUE(ParseLines({""})[0].Kind.empty());
}

TEST(NormaliseEntity, RawGroupsBecomeTheLayout) {
  DxfEntity raw;
  raw.Kind = "INSERT";
  raw.Values = {{2, Value::Text("DOOR")}, {10, Value::Text("5")}, {20, Value::Text("6")},
                {50, Value::Text("90")}, {8, Value::Text("WALLS")}, {62, Value::Text("3")}};
  ASSERT_FALSE(NormaliseEntity(raw).has_value());
  EXPECT_EQ(raw.Layer, "WALLS");
  EXPECT_EQ(raw.Color, 3);
  EXPECT_EQ(fixture::Text(raw, 0), "DOOR");
  EXPECT_EQ(Number(raw, 5), 90);

  DxfEntity broken;
  broken.Kind = "LINE";
  broken.Values = {{62, Value::Text("x")}};
  EXPECT_TRUE(NormaliseEntity(broken).has_value());

  DxfEntity unknown;
  unknown.Kind = "HELIX";  // a kind that is not read holds no keyword
  unknown.Values = {{10, Value::Text("1")}};
  EXPECT_EQ(NormaliseEntity(unknown), std::optional<std::string>("the entity is of no kind that is read"));
  EXPECT_EQ(unknown.Values.size(), 1u) << "left as it was";

  DxfEntity renumbered;
  renumbered.Values = {{10, Value::Number(1)}, {20, Value::Number(2)}};
  RenumberValues(renumbered);
  EXPECT_EQ(renumbered.Values[1].Code, 1);
}

TEST(ParseLayers, CollectedLinesWhoseFirstKeywordWasConsumed) {
  std::vector<DxfLayer> layers;
  ParseLayers({"2", "0", "70", "0", "62", "7", "6", "CONTINUOUS", "0", "LAYER", "2", "WALLS", "70", "0", "62", "1", "6",
               "HIDDEN", "0"},
              layers);
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].Name, "0");
  EXPECT_EQ(layers[1].Name, "WALLS");
  EXPECT_EQ(layers[1].Values[0].Value.AsText(), "HIDDEN");
}

TEST(ParseBlock, CollectedLinesOfOneDefinition) {
  DxfBlock block;
  EXPECT_TRUE(ParseBlock({"8", "0", "6", "CONTINUOUS", "2", "DOOR", "70", "0", "10", "0.0", "20", "0.0", "0", "LINE", "8",
                          "WALLS", "10", "1", "20", "2", "11", "3", "21", "4", "0"},
                         block));
  EXPECT_EQ(block.Name, "DOOR");
  ASSERT_EQ(block.Entities.size(), 1u);
  EXPECT_EQ(block.Entities[0].Layer, "WALLS") << "groups before the coordinates are kept";
  EXPECT_EQ(Number(block.Entities[0], 0), 1);
}
