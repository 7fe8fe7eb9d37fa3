#include "dxf/groups.h"

namespace DXF {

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
    if (textLine && lines[i] == "1") *textLine = static_cast<int32_t>(i);
    if (lines[i] == "10" && lines[i + 2] == "20") return static_cast<int32_t>(i);
  }
  return -1;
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

}  // namespace DXF
