#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  std::vector<std::string> values = {"LINE", "", "  padded  ", "a value of twenty ch",
                                     "a value line of forty characters or more!", "-319.8479006710905 "};
  // Lengths about the ends of the reader's looks, which start after code lines of any length.
  for (const size_t length : {14u, 15u, 16u, 17u, 18u, 23u, 29u, 30u, 31u, 32u, 33u, 34u})
    values.push_back(std::string(length - 1, '7') + "x");
  for (const char* ending : {"\n", "\r\n", "\r"}) {
    for (const char* codeLine : codeLines) {
      for (const std::string& value : values) {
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
