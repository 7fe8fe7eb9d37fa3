#include "dxf/collected_lines.h"

#include "dxf/block_parser.h"
#include "dxf/entity_parser.h"
#include "dxf/layer_table.h"
#include "dxf/text.h"

namespace DXF {

std::string NormaliseLine(std::string_view line) { return UpperAscii(TrimSpaces(line)); }

int16_t FindLine(LineReader& file, std::string_view keyword) {
  const std::string wanted = UpperAscii(keyword);
  std::string_view line;
  while (file.ReadLine(line)) {
    if (NormaliseLine(line) == wanted) return 1;
  }
  file.Rewind();
  return 0;
}

bool ReadSection(LineReader& file, std::string_view startKeyword, std::string_view endKeyword,
                 std::string_view stopKeyword, std::vector<std::string>& lines) {
  lines.assign(1, std::string());
  std::string_view line;
  for (;;) {
    if (!file.ReadLine(line)) return false;
    const std::string normalised = NormaliseLine(line);
    if (normalised == stopKeyword) return false;
    if (normalised == startKeyword) break;
  }
  bool first = true;
  for (;;) {
    if (!file.ReadLine(line)) return false;
    std::string normalised = NormaliseLine(line);
    if (normalised == endKeyword) return true;
    if (first) lines[0] = std::move(normalised), first = false;
    else lines.push_back(std::move(normalised));
  }
}

std::optional<GroupPair> ReadGroupPair(LineReader& file) {
  std::string_view codeLine, valueLine;
  if (!file.ReadLine(codeLine) || !file.ReadLine(valueLine)) return std::nullopt;
  const std::optional<int> code = ParseCodeLine(codeLine);
  if (!code) return std::nullopt;
  GroupPair pair;
  pair.Code = static_cast<int16_t>(*code);
  pair.Value = std::string(TrimSpaces(valueLine));
  return pair;
}

int32_t FindLineFrom(const std::vector<std::string>& lines, int32_t from, std::string_view text) {
  for (size_t i = from < 0 ? 0 : static_cast<size_t>(from); i < lines.size(); ++i)
    if (lines[i] == text) return static_cast<int32_t>(i);
  return -1;
}

Value GroupValue(std::span<const DxfGroup> groups, int code) {
  for (auto it = groups.rbegin(); it != groups.rend(); ++it)
    if (it->Code == code) return it->Value;
  return Value::Number(0);
}

Value FirstGroupValue(std::span<const DxfGroup> groups, int code) {
  for (const DxfGroup& group : groups)
    if (group.Code == code) return group.Value;
  return Value::Number(0);
}

namespace {

// The walk shared by both searches; `textLine` receives the last "1" code line met.
int32_t WalkToCoordinatePair(const std::vector<std::string>& lines, int32_t from, int32_t* textLine) {
  const auto count = static_cast<int64_t>(lines.size());
  for (int64_t i = static_cast<int64_t>(from) + 1; i >= 0 && i + 2 < count; i += 2) {
    const auto at = static_cast<size_t>(i);
    if (textLine && lines[at] == "1") *textLine = static_cast<int32_t>(i);
    if (lines[at] == "10" && lines[at + 2] == "20") return static_cast<int32_t>(i);
  }
  return -1;
}

std::string JoinLines(const std::vector<std::string>& lines, std::string_view endKeyword) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\n");
  if (!lines.empty() && TrimSpaces(lines.back()) == "0") text.append(endKeyword).append("\n");
  return text;
}

}  // namespace

int32_t NextCoordinateGroup(const std::vector<std::string>& lines, int32_t from) {
  return WalkToCoordinatePair(lines, from, nullptr);
}

int32_t NextTextGroup(const std::vector<std::string>& lines, int32_t from) {
  int32_t textLine = 0;
  const int32_t pair = WalkToCoordinatePair(lines, from, &textLine);
  if (pair < 0) return -1;
  return from < textLine ? textLine : pair;
}

CollectedPairs::CollectedPairs(const std::vector<std::string>& lines, std::string_view endKeyword,
                               std::vector<LoadProblem>* problems)
    : text_(JoinLines(lines, endKeyword)), pairs_(text_), log_(problems ? *problems : ignored_, unlisted_) {}

// What was read is kept whether or not the lines run out before the keyword
// that ends them, so the readers' results are not needed.

bool ParseEntities(const std::vector<std::string>& lines, std::vector<DxfEntity>& entities,
                   std::vector<LoadProblem>* problems) {
  CollectedPairs collected(lines, "ENDSEC", problems);
  std::vector<DxfEntity> read;
  (void)ReadEntityList(collected.Pairs(), read, collected.Log());
  if (!read.empty()) entities = std::move(read);
  return true;
}

bool ParseLayers(const std::vector<std::string>& lines, std::vector<DxfLayer>& layers,
                 std::vector<LoadProblem>* problems) {
  CollectedPairs collected(lines, "ENDTAB", problems);
  (void)ReadLayerTable(collected.Pairs(), layers, collected.Log());
  return true;
}

bool ParseBlock(const std::vector<std::string>& lines, DxfBlock& block, std::vector<LoadProblem>* problems) {
  CollectedPairs collected(lines, "ENDBLK", problems);
  std::vector<DxfEntity> scratch;
  (void)ReadBlock(collected.Pairs(), block, collected.Log(), 0, scratch);
  return true;
}

std::optional<std::string> NormaliseEntity(DxfEntity& entity) {
  // The keyword of a kind that is not read is none, which names no layout.
  const KindLayout* layout = LayoutOf(entity.Kind.Kind());
  if (!layout) return std::string("the entity is of no kind that is read");
  DxfEntity normalised = NewEntity(*layout);
  for (const DxfGroup& group : entity.Values) {
    if (auto problem = ApplyGroup(normalised, *layout, group.Code, group.Value.AsText())) return problem;
  }
  entity = std::move(normalised);
  return std::nullopt;
}

void RenumberValues(DxfEntity& entity) {
  for (size_t p = 0; p < entity.Values.size(); ++p) entity.Values[p].Code = static_cast<int16_t>(p);
}

}  // namespace DXF
