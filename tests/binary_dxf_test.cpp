#include "dxf/binary_dxf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "dxf/loader.h"
#include "tests/dxf_fixture.h"

namespace {

using namespace DXF;
using fixture::Loaded;

enum class Codes { OneByte, TwoBytes };

struct Chunk {
  std::string Bytes;
};

// One group as a binary file stores it: the value's type states its size.
struct BinaryGroup {
  int Code;
  std::variant<std::string, double, int16_t, int32_t, int64_t, uint8_t, Chunk> Value;
};

void AppendLittleEndian(std::string& out, uint64_t word, size_t size) {
  for (size_t i = 0; i < size; ++i) out += static_cast<char>((word >> (8 * i)) & 0xFF);
}

// A binary DXF file of `groups`; `starts`, when given, receives the byte at
// which each group begins.
std::string BinaryDxf(Codes codes, const std::vector<BinaryGroup>& groups, std::vector<size_t>* starts = nullptr) {
  std::string out(kBinaryDxfSentinel);
  for (const BinaryGroup& group : groups) {
    if (starts) starts->push_back(out.size());
    const auto code = static_cast<uint64_t>(group.Code);
    if (codes == Codes::TwoBytes) {
      AppendLittleEndian(out, code, 2);
    } else if (code < 255) {
      AppendLittleEndian(out, code, 1);
    } else {
      out += '\xFF';
      AppendLittleEndian(out, code, 2);
    }
    std::visit(
        [&out](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, std::string>) {
            out += value;
            out += '\0';
          } else if constexpr (std::is_same_v<T, Chunk>) {
            out += static_cast<char>(value.Bytes.size());
            out += value.Bytes;
          } else if constexpr (std::is_same_v<T, double>) {
            uint64_t bits;
            std::memcpy(&bits, &value, 8);
            AppendLittleEndian(out, bits, 8);
          } else {
            AppendLittleEndian(out, static_cast<uint64_t>(value), sizeof(T));
          }
        },
        group.Value);
  }
  return out;
}

std::string Converted(const std::string& bytes) {
  BinaryDxfText converted;
  EXPECT_TRUE(BinaryDxfToText(bytes, converted));
  EXPECT_TRUE(converted.Problems.empty()) << converted.Problems[0].Message;
  return converted.Text;
}

std::map<std::string, int> CountByKind(const std::vector<DxfEntity>& entities) {
  std::map<std::string, int> counts;
  for (const DxfEntity& entity : entities)
    if (!entity.Kind.empty()) ++counts[std::string(entity.Kind)];
  return counts;
}

const std::vector<BinaryGroup> kOpening = {{0, "SECTION"}, {2, "ENTITIES"}};

// A small drawing of a later version: subclass markers, handles, a flag, a
// binary chunk and extended data among the groups that are read.
const std::vector<BinaryGroup> kLaterFile = {
    {999, "written by a test"},
    {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {9, "$HANDSEED"}, {5, "FF"}, {0, "ENDSEC"},
    {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {5, "2"}, {330, "0"}, {100, "AcDbSymbolTable"},
    {70, int16_t{1}}, {0, "LAYER"}, {5, "10"}, {100, "AcDbLayerTableRecord"}, {2, "Walls"}, {70, int16_t{0}},
    {62, int16_t{-3}}, {6, "CONTINUOUS"}, {290, uint8_t{1}}, {370, int16_t{-3}}, {390, "F"}, {0, "ENDTAB"},
    {0, "ENDSEC"},
    {0, "SECTION"}, {2, "ENTITIES"},
    {0, "LINE"}, {5, "2A"}, {330, "1F"}, {100, "AcDbEntity"}, {8, "Walls"}, {62, int16_t{5}}, {100, "AcDbLine"},
    {10, 0.1 + 0.2}, {20, -1e300}, {30, 0.0}, {11, 5e-324}, {21, 1234.5}, {31, 0.0},
    {1001, "APP"}, {1000, "note"}, {1071, int32_t{-70000}}, {1004, Chunk{std::string("\x01\xAB\x00\xFF", 4)}},
    {0, "CIRCLE"}, {8, "Walls"}, {10, 1.0}, {20, 2.0}, {40, 0.5}, {90, int32_t{7}}, {160, int64_t{1} << 40},
    {310, Chunk{std::string(255, '\x5A')}},
    {0, "ENDSEC"}, {0, "EOF"},
};

TEST(BinaryDxf, LaterFilesWithTwoByteCodesReadAsTheirTextTwin) {
  const std::string bytes = BinaryDxf(Codes::TwoBytes, kLaterFile) + "data after EOF is not read";
  const Loaded binary = fixture::LoadText(bytes);
  ASSERT_TRUE(binary.Result.Loaded()) << binary.Result.Message;
  EXPECT_TRUE(binary.Drawing.Problems.empty()) << binary.Drawing.Problems[0].Message;
  EXPECT_EQ(binary.Drawing.Version, "AC1015");
  ASSERT_EQ(binary.Layers().size(), 1u);
  EXPECT_EQ(binary.Layers()[0].Name, "WALLS");
  EXPECT_EQ(binary.Layers()[0].Values.at(1).Value.AsNumber().value_or(0), -3);
  const auto entities = binary.Entities();
  ASSERT_EQ(entities.size(), 2u);
  EXPECT_EQ(entities[0].Kind, "LINE");
  EXPECT_EQ(entities[0].Color, 5);
  EXPECT_EQ(fixture::Number(entities[0], 0), 0.1 + 0.2) << "doubles keep every bit";
  EXPECT_EQ(fixture::Number(entities[0], 1), -1e300);
  EXPECT_EQ(fixture::Number(entities[0], 2), 5e-324);
  EXPECT_EQ(entities[1].Kind, "CIRCLE");
  EXPECT_EQ(fixture::Number(entities[1], 2), 0.5);

  // The one-byte layout of the same groups, codes of 255 and above escaped, reads the same.
  const Loaded oneByte = fixture::LoadText(BinaryDxf(Codes::OneByte, kLaterFile));
  ASSERT_TRUE(oneByte.Result.Loaded()) << oneByte.Result.Message;
  EXPECT_TRUE(oneByte.Drawing.Problems.empty()) << oneByte.Drawing.Problems[0].Message;
  EXPECT_EQ(Converted(BinaryDxf(Codes::OneByte, kLaterFile)), Converted(BinaryDxf(Codes::TwoBytes, kLaterFile)));
}

TEST(BinaryDxf, ValuesAreWrittenAsATextFileWritesThem) {
  struct Case {
    BinaryGroup group;
    const char* text;
  } cases[] = {
      {{1, "Text with spaces"}, "1\nText with spaces\n"},
      {{1, "two\r\nlines"}, "1\ntwo  lines\n"},  // a line break would split the value line
      {{1, ""}, "1\n\n"},
      {{10, 0.1}, "10\n0.1\n"},
      {{40, -2.5e-8}, "40\n-2.5e-08\n"},
      {{1010, 3.0}, "1010\n3\n"},
      {{70, int16_t{-2}}, "70\n-2\n"},
      {{1070, int16_t{32767}}, "1070\n32767\n"},
      {{90, int32_t{-2147483647 - 1}}, "90\n-2147483648\n"},
      {{420, int32_t{0x00FF8000}}, "420\n16744448\n"},
      {{160, int64_t{-1}}, "160\n-1\n"},
      {{290, uint8_t{1}}, "290\n1\n"},
      {{310, Chunk{std::string("\x00\x7F\x80\xFF", 4)}}, "310\n007F80FF\n"},
      {{1004, Chunk{""}}, "1004\n\n"},
      {{330, "1F"}, "330\n1F\n"},
      {{999, "a comment"}, "999\na comment\n"},
  };
  for (const Codes codes : {Codes::OneByte, Codes::TwoBytes}) {
    for (const auto& c : cases) {
      std::vector<BinaryGroup> groups = kOpening;
      groups.push_back(c.group);
      EXPECT_EQ(Converted(BinaryDxf(codes, groups)), std::string("0\nSECTION\n2\nENTITIES\n") + c.text)
          << "group " << c.group.Code << (codes == Codes::OneByte ? ", one-byte codes" : ", two-byte codes");
    }
  }
}

TEST(BinaryDxf, AFileWhoseGroupsCannotBeReadIsRefused) {
  const std::string sentinel(kBinaryDxfSentinel);
  const std::string cases[] = {
      sentinel,
      sentinel.substr(0, 20),
      sentinel + std::string("\0SECT", 5),
      BinaryDxf(Codes::OneByte, {{0, "ENTITIES"}, {0, "SECTION"}}),
      BinaryDxf(Codes::TwoBytes, {{2, "SECTION"}}),
  };
  for (const std::string& bytes : cases) {
    BinaryDxfText converted;
    EXPECT_FALSE(BinaryDxfToText(bytes, converted)) << bytes.size() << " bytes";
    const Loaded loaded = fixture::LoadText(bytes);
    EXPECT_EQ(loaded.Result.Status, LoadStatus::BinaryDxf) << bytes.size() << " bytes";
    EXPECT_NE(loaded.Result.Message.find("test.dxf"), std::string::npos);
  }
}

TEST(BinaryDxf, ABrokenFileIsReadUpToTheBreak) {
  std::vector<BinaryGroup> groups = kOpening;
  groups.insert(groups.end(), {{0, "LINE"}, {10, 1.0}, {20, 2.0}, {11, 3.0}, {21, 4.0}, {0, "ENDSEC"}});
  const std::string whole = BinaryDxf(Codes::TwoBytes, groups);
  const std::string at = " at byte " + std::to_string(whole.size());
  struct Case {
    const char* name;
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"unknown code", whole + std::string("\x50\x00\x01\x00", 4), "group code 80" + at},
      {"code beyond the table", whole + std::string("\x30\x75", 2), "group code 30000" + at},
      {"string without NUL", whole + std::string("\x08\x00" "WALLS", 7), "string of group 8" + at},
      {"chunk longer than the file", whole + std::string("\x36\x01\x10\x01\x02", 5),
       "binary chunk of group 310" + at + " is longer than the rest of the file"},
      {"cut double", whole + std::string("\x0A\x00\x01\x02\x03", 5),
       "the binary file ends inside the value of group 10" + at},
      {"cut group code", whole + "\x0A", "the binary file ends inside the group code" + at},
  };
  for (const auto& c : cases) {
    const Loaded loaded = fixture::LoadText(c.bytes);
    ASSERT_TRUE(loaded.Result.Loaded()) << c.name;
    ASSERT_EQ(loaded.Entities().size(), 1u) << c.name << ": what came before is read";
    EXPECT_EQ(fixture::Number(loaded.Entities()[0], 3), 4.0) << c.name;
    ASSERT_EQ(loaded.Drawing.Problems.size(), 1u) << c.name;
    const LoadProblem& problem = loaded.Drawing.Problems[0];
    EXPECT_NE(problem.Message.find(c.problem), std::string::npos) << c.name << ": " << problem.Message;
    EXPECT_EQ(problem.Line, 2 * static_cast<int64_t>(groups.size()) + 1) << c.name << ": the group's own line";
  }

  // Cut inside a section, the text ends there too, as a cut text file does:
  // the open record and the section are reported, then the break.
  const Loaded cut = fixture::LoadText(whole.substr(0, whole.size() - 3));
  const auto& problems = cut.Drawing.Problems;
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_NE(problems[0].Message.find("LINE"), std::string::npos) << problems[0].Message;
  EXPECT_NE(problems[1].Message.find("the file ends inside the ENTITIES section"), std::string::npos)
      << problems[1].Message;
  EXPECT_NE(problems[2].Message.find("no closing NUL"), std::string::npos) << problems[2].Message;
}

TEST(BinaryDxf, ACutAtEveryByteIsReportedWhereItFalls) {
  std::vector<size_t> starts;
  const std::string whole = BinaryDxf(Codes::TwoBytes, kLaterFile, &starts);
  starts.push_back(whole.size());
  size_t group = 0;  // the group in which the cut falls
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    while (starts[group + 1] <= cut) ++group;
    const Loaded loaded = fixture::LoadText(whole.substr(0, cut));
    // The first group is a comment; the second opens the first section.
    if (cut < starts[2]) {
      EXPECT_NE(loaded.Result.Status, LoadStatus::Loaded) << "cut at " << cut;
      continue;
    }
    ASSERT_TRUE(loaded.Result.Loaded()) << "cut at " << cut;
    const bool insideGroup = cut != starts[group];
    bool named = false;
    for (const LoadProblem& problem : loaded.Drawing.Problems)
      named |= problem.Message.find("at byte " + std::to_string(starts[group])) != std::string::npos;
    EXPECT_EQ(named, insideGroup) << "cut at " << cut;
  }
}

TEST(BinaryDxf, FieldFileOfR12) {
  const auto folder = fixture::CorpusFolder();
  if (folder.empty()) GTEST_SKIP() << fixture::NoFieldFiles();
  DxfReader reader;
  DxfDrawing drawing;
  const LoadResult result = LoadDrawing(reader, (folder / "bin_dxf_r12.dxf").string(), drawing);
  ASSERT_TRUE(result.Loaded()) << result.Message;
  EXPECT_TRUE(drawing.Problems.empty()) << drawing.Problems[0].Message;
  EXPECT_EQ(drawing.Version, "AC1009");
  EXPECT_EQ(CountByKind(drawing.Entities), (std::map<std::string, int>{{"LINE", 3}}));
  ASSERT_EQ(reader.LayerTable.size(), 1u);
  EXPECT_EQ(reader.LayerTable[0].Name, "0");
  ASSERT_EQ(drawing.Blocks.size(), 2u);
  EXPECT_EQ(drawing.Blocks[0].Name, "$MODEL_SPACE");
  // The first line starts where the drawing's extents do.
  EXPECT_EQ(fixture::Number(drawing.Entities[0], 0), 335.7175512218761);
  EXPECT_EQ(fixture::Number(drawing.Entities[0], 3), 304.2703520470918);

  // Its text twin, written by the converter, holds the same model.
  std::string bytes;
  {
    std::ifstream file(folder / "bin_dxf_r12.dxf", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), {});
  }
  const std::string text = Converted(bytes);
  EXPECT_EQ(text.rfind("0\nEOF\n"), text.size() - 6);
  const Loaded twin = fixture::LoadText(text);
  ASSERT_TRUE(twin.Result.Loaded());
  EXPECT_EQ(twin.Drawing.Version, drawing.Version);
  EXPECT_EQ(CountByKind(twin.Drawing.Entities), CountByKind(drawing.Entities));
  ASSERT_EQ(twin.Drawing.Entities.size(), drawing.Entities.size());
  for (size_t i = 0; i < drawing.Entities.size(); ++i) {
    EXPECT_EQ(twin.Drawing.Entities[i].Layer, drawing.Entities[i].Layer);
    EXPECT_TRUE(twin.Drawing.Entities[i].Values == drawing.Entities[i].Values) << "entity " << i;
  }
  EXPECT_EQ(twin.Layers().size(), reader.LayerTable.size());
}

}  // namespace
