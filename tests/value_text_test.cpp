#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dxf/group_list.h"
#include "dxf/text.h"
#include "dxf/value.h"

using DXF::Value;

// A loaded drawing holds tens of millions of values: each must stay a word.
static_assert(sizeof(Value) == 8);

TEST(Value, ThreeReadingsOfEachKind) {
  const Value empty;
  EXPECT_EQ(empty.AsNumber(), 0.0);
  EXPECT_EQ(empty.AsText(), "");
  EXPECT_EQ(empty.LeadingNumber(), 0.0);

  const Value zero = Value::Number(0);
  EXPECT_EQ(zero.AsNumber(), 0.0);
  EXPECT_EQ(zero.AsText(), "0");

  const Value number = Value::Number(-2.5);
  EXPECT_EQ(number.AsNumber(), -2.5);
  EXPECT_EQ(number.AsText(), "-2.5");

  const Value colour = Value::Text("7ABC");
  EXPECT_FALSE(colour.AsNumber().has_value());
  EXPECT_EQ(colour.AsText(), "7ABC");
  EXPECT_EQ(colour.LeadingNumber(), 7.0);
  EXPECT_EQ(Value::Text("").AsNumber(), std::nullopt);
  EXPECT_EQ(Value::Text("WALLS").LeadingNumber(), 0.0);
}

TEST(Value, OwnsItsTextThroughCopiesAndMoves) {
  Value original = Value::Text("Ø20 DOOR");
  Value copy = original;
  Value moved = std::move(original);
  EXPECT_EQ(copy.TextView(), "Ø20 DOOR");
  EXPECT_EQ(moved.TextView(), "Ø20 DOOR");
  EXPECT_TRUE(original.IsEmpty());  // NOLINT: a moved-from Value is empty
  copy = Value::Number(3);
  EXPECT_TRUE(copy.IsNumber());
  moved = moved;  // self-assignment keeps the text
  EXPECT_EQ(moved.TextView(), "Ø20 DOOR");
}

TEST(Value, NanIsKeptAsANumber) {
  const Value nan = Value::Number(std::nan(""));
  EXPECT_TRUE(nan.IsNumber());
  EXPECT_FALSE(nan.IsText());
  EXPECT_TRUE(std::isnan(*nan.AsNumber()));
}

// Entity values live inside the entity up to five groups and on the heap
// beyond; copies and moves must keep every group and its text either way.
TEST(GroupList, KeepsItsGroupsInsideAndOnTheHeap) {
  const auto textOf = [](size_t k) { return k % 2 ? std::to_string(k) + "T" : std::to_string(k); };
  for (const size_t count : {size_t{0}, size_t{3}, size_t{DXF::GroupList::kInline}, size_t{6}, size_t{40}}) {
    DXF::GroupList list;
    for (size_t k = 0; k < count; ++k)
      list.push_back({static_cast<int16_t>(k), k % 2 ? Value::Text(textOf(k)) : Value::Number(static_cast<double>(k))});
    ASSERT_EQ(list.size(), count);
    const DXF::GroupList copy = list;
    DXF::GroupList moved = std::move(list);
    EXPECT_TRUE(list.empty());  // NOLINT: a moved-from list is empty
    EXPECT_EQ(copy, moved);
    list = copy;  // a moved-from list can be used again
    list = list;
    EXPECT_EQ(list, copy);
    for (size_t k = 0; k < count; ++k) {
      EXPECT_EQ(moved[k].Code, static_cast<int16_t>(k));
      EXPECT_EQ(moved[k].Value.AsText(), textOf(k));
    }
    EXPECT_THROW(copy.at(count), std::out_of_range);
  }
}

TEST(NumberSyntax, PlainDecimalOnly) {
  struct Case {
    const char* text;
    std::optional<double> number;
  } cases[] = {
      {"1.5", 1.5},      {"-0.25", -0.25}, {"+3", 3.0},       {".5", 0.5},         {"2.", 2.0},
      {"1E3", 1000.0},   {"1e-2", 0.01},   {"1,5", {}},       {"0x10", {}},        {"nan", {}},
      {"inf", {}},       {"1e999", {}},    {"", {}},          {"-", {}},           {"1.2.3", {}},
      {"12abc", {}},     {" 1", {}},       {"1e", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(DXF::ParsePlainNumber(c.text), c.number) << c.text;

  EXPECT_EQ(DXF::ParseLeadingNumber("12abc"), 12.0);
  EXPECT_EQ(DXF::ParseLeadingNumber("-5.5e1x"), -55.0);
  EXPECT_EQ(DXF::ParseLeadingNumber("1e"), 1.0);
  EXPECT_EQ(DXF::ParseLeadingNumber("abc"), 0.0);
}

// Inside a file, numbers are read eight characters at a time; whatever
// follows them in the buffer, the result must be the correctly rounded one.
TEST(NumberSyntax, ReadingInsideABufferAgreesWithTheExactConversion) {
  const auto exact = [](const std::string& text) -> std::optional<double> {
    double number = 0;
    const char* begin = text.data() + (text.starts_with('+') ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
  };
  std::vector<std::string> texts = {"0", "7", "-0.5", "+12.25", "1234567.1234567", "12345678.5", "0.12345678",
                                    "21658.703583", ".5", "5.", "-.", ".", "", "-", "1e3", "12a", "1 2", "99999999",
                                    "0.000000", "-7654321.7654321", "1234.567890123456", "9007199254740992",
                                    "9007199254740993", "900719925.4740993", "0.1000000000000000055511151231257827"};
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::string text = random() % 2 ? "-" : "";
    // Up to 20 digits: past 16, as CAD programs write, an integer of them may no longer be exact.
    for (uint64_t k = random() % 11; k > 0; --k) text += static_cast<char>('0' + random() % 10);
    if (random() % 4) text += '.';
    for (uint64_t k = random() % 11; k > 0; --k) text += static_cast<char>('0' + random() % 10);
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    for (const std::string_view after : {"\n 20\n", "7\n", ".5\n", "  \n", "e5\n", ""}) {
      std::string buffer = text + std::string(after) + std::string(24, '\0');
      double number = -1;
      const bool read = DXF::ReadPlainNumber(std::string_view(buffer).substr(0, text.size()),
                                             buffer.data() + buffer.size(), number);
      const auto expected = exact(text);
      ASSERT_EQ(read, expected.has_value()) << text << " followed by " << after;
      if (read) {
        ASSERT_EQ(std::bit_cast<uint64_t>(number), std::bit_cast<uint64_t>(*expected)) << text;
      }
    }
  }
}

TEST(GroupCodes, WholeSixteenBitNumbers) {
  EXPECT_EQ(DXF::ParseCodeLine("  0"), 0);
  EXPECT_EQ(DXF::ParseCodeLine("1071 "), 1071);
  EXPECT_EQ(DXF::ParseCodeLine("-5"), -5);
  EXPECT_EQ(DXF::ParseCodeLine("32768"), std::nullopt);
  EXPECT_EQ(DXF::ParseCodeLine("1.0"), std::nullopt);
  EXPECT_EQ(DXF::ParseCodeLine("1 0"), std::nullopt);
  EXPECT_EQ(DXF::ParseCodeLine("LINE"), std::nullopt);
  EXPECT_EQ(DXF::ParseCodeLine("   "), std::nullopt);
}

TEST(TextCodes, ExpandInEitherCase) {
  EXPECT_EQ(DXF::ExpandTextCodes("%%C20 %%P0.1"), "Ø20 ±0.1");
  EXPECT_EQ(DXF::ExpandTextCodes("%%c20 %%p0.1 45%%d %%D"), "Ø20 ±0.1 45° °");
  EXPECT_EQ(DXF::ExpandTextCodes("100% sure"), "100% sure");
  EXPECT_EQ(DXF::ReplaceAll("aXbXc", "X", "--"), "a--b--c");
  EXPECT_EQ(DXF::ReplaceAll("aaa", "a", "aa"), "aaaaaa");  // ends although the replacement holds `find`
}

TEST(TextCodes, UnicodeEscapes) {
  EXPECT_EQ(DXF::DecodeUnicodeEscapes("Tsch\\U+00FCss"), "Tschüss");
  EXPECT_EQ(DXF::DecodeUnicodeEscapes("\\U+039B\\U+0391"), "ΛΑ");
  EXPECT_EQ(DXF::DecodeUnicodeEscapes("C:\\dir \\U+12 \\U+D800"), "C:\\dir \\U+12 \\U+D800");
}

TEST(TextCodes, ControlCharactersAreNotShown) {
  const struct {
    std::string Text, Shown;
  } kCases[] = {
      {"plain \u00B1 text", "plain \u00B1 text"},
      {"tab\tand\rreturn", "tab andreturn"},
      {std::string("nul\0one\x01" "del\x7F", 11), "nulonedel"},
      {"c1\xC2\x80\xC2\x9F latin \xC2\xA0\xC2\xB0", "c1 latin \u00A0\u00B0"},
      {"cut \xC2", "cut \xC2"},
  };
  for (const auto& c : kCases) {
    std::string room = "unchanged";
    EXPECT_EQ(DXF::ShownCharacters(c.Text, room), c.Shown) << c.Text;
    if (c.Text == c.Shown) {
      EXPECT_EQ(room, "unchanged") << "a text without control characters is not copied";
    }
  }
  // The text may lie in the room it is shown from.
  std::string room = "a\x01" "b";
  EXPECT_EQ(DXF::ShownCharacters(room, room), "ab");
}

TEST(Encoding, Utf8IsKeptAndOtherBytesAreWindows1252) {
  EXPECT_TRUE(DXF::IsValidUtf8("plain ASCII text, long enough for the fast path"));
  EXPECT_TRUE(DXF::IsValidUtf8("Größe Ø"));
  EXPECT_FALSE(DXF::IsValidUtf8("Gr\xF6\xDF" "e"));
  EXPECT_FALSE(DXF::IsValidUtf8("\xC0\x80"));          // overlong
  EXPECT_FALSE(DXF::IsValidUtf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(DXF::IsValidUtf8("abc\xE2\x82"));       // cut short
  EXPECT_EQ(DXF::Windows1252ToUtf8("Gr\xF6\xDF" "e \x80 \xD8"), "Größe € Ø");
}
