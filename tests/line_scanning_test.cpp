#include <gtest/gtest.h>

#include "dxf/groups.h"
#include "dxf/line_reader.h"
#include "dxf/pair_reader.h"
#include "dxf/text.h"

using namespace DXF;

TEST(LineReader, EndsLinesAtCrLfLfAndCr) {
  LineReader reader("a\r\nb\nc\rd\n\ne");
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.ReadLine(line)) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
  EXPECT_EQ(reader.LineNumber(), 6);
}

// Most pairs are read a word at a time; every code line, line ending and
// value length must come out as the general line-by-line rule reads it.
TEST(PairReader, ReadsEveryPairAsTheGeneralRuleDoes) {
  const char* codeLines[] = {"0",  "  0", " 10", "10",    "100", "1001", "   10", "  8 ", "-5",   "+5",    "1 0",
                             "",   "   ", "a",   "00010", "000010", "32767", "32768", "99999", "7.", "\t10", "1000000"};
  const char* values[] = {"LINE", "", "  padded  ", "a value of twenty ch", "a value line of forty characters or more!"};
  for (const char* ending : {"\n", "\r\n", "\r"}) {
    for (const char* codeLine : codeLines) {
      for (const char* value : values) {
        const std::string text = std::string(codeLine) + ending + value + ending + "  0" + ending + "EOF" + ending +
                                 std::string(64, ' ');
        PairReader pairs(text);
        DxfPair pair;
        const PairStatus status = pairs.Next(pair);
        const auto code = ParseCodeLine(codeLine);
        const std::string where = std::string("code line \"") + codeLine + "\", value \"" + value + "\"";
        ASSERT_EQ(status, code ? PairStatus::Ok : PairStatus::BadCode) << where;
        EXPECT_EQ(pair.Line, 1) << where;
        if (!code) continue;
        EXPECT_EQ(pair.Code, *code) << where;
        EXPECT_EQ(pair.Value, TrimSpaces(value)) << where;
        ASSERT_EQ(pairs.Next(pair), PairStatus::Ok) << where;
        EXPECT_EQ(pair.Line, 3) << where;
        EXPECT_EQ(pair.Value, "EOF") << where;
      }
    }
  }
}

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

TEST(ReadGroupPair, LeadingNumberCodeAndTrimmedValue) {
  LineReader file(" 10 \n  1.5  \n62\n");
  const auto pair = ReadGroupPair(file);
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->Code, 10);
  EXPECT_EQ(pair->Value, "1.5");
  EXPECT_FALSE(ReadGroupPair(file)) << "no value line";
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
