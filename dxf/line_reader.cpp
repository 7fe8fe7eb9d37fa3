#include "dxf/line_reader.h"

#include <cmath>
#include <limits>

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
  const double code = std::nearbyint(ParseLeadingNumber(TrimSpaces(codeLine)));
  if (!(code >= std::numeric_limits<int16_t>::min() && code <= std::numeric_limits<int16_t>::max()))
    return std::nullopt;
  GroupPair pair;
  pair.Code = static_cast<int16_t>(code);
  pair.Value = std::string(TrimSpaces(valueLine));
  return pair;
}

}  // namespace DXF
