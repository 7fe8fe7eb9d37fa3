#include "dxf/style_table.h"

#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>

#include "dxf/record_reading.h"
#include "dxf/text.h"

namespace DXF {

namespace {

// No font is drawn wider or narrower than this many times its own width.
constexpr double kWidestFactor = 100;
// Fonts slant less than this many degrees either way; more is no text.
constexpr double kSteepestOblique = 85;

struct StyleEntry {
  std::optional<std::string> Name;
  DxfTextStyle Style;
};

// A whole number of flag bits from 0 to 65535; 0 for anything else.
int FlagBits(std::string_view text) {
  const auto number = ParsePlainNumber(text);
  return number && *number >= 0 && *number < 65536 ? static_cast<int>(*number) : 0;
}

// The number of a group when it lies within [least, most]; nothing else.
std::optional<double> NumberWithin(std::string_view text, double least, double most) {
  const auto number = ParsePlainNumber(text);
  if (!number || !(*number >= least && *number <= most)) return std::nullopt;
  return number;
}

void ApplyStyleGroup(const DxfPair& pair, StyleEntry& entry) {
  DxfTextStyle& style = entry.Style;
  switch (pair.Code) {
    case 2: entry.Name = UpperAscii(pair.Value); break;
    case 3: style.Font = std::string(pair.Value); break;
    case 4: style.BigFont = std::string(pair.Value); break;
    case 40:
      if (const auto height = NumberWithin(pair.Value, 0, 1e12)) style.FixedHeight = *height;
      break;
    case 41:
      if (const auto factor = NumberWithin(pair.Value, 1 / kWidestFactor, kWidestFactor)) style.WidthFactor = *factor;
      break;
    case 50:
      if (const auto oblique = NumberWithin(pair.Value, -kSteepestOblique, kSteepestOblique)) style.Oblique = *oblique;
      break;
    case 70: style.Flags = FlagBits(pair.Value); break;
    case 71: style.Generation = FlagBits(pair.Value) & 6; break;
    default: break;
  }
}

}  // namespace

bool ReadStyleTable(PairReader& pairs, std::vector<DxfTextStyle>& styles, ProblemLog& log) {
  std::unordered_set<std::string> names;
  for (const DxfTextStyle& style : styles) names.insert(style.Name);
  // The groups of the table itself (its count, handles) come first.
  if (!SkipToCodeZero(pairs, log)) return false;
  DxfPair pair;
  while (NextGoodPair(pairs, log, pair)) {
    if (pair.Code != 0) continue;
    if (!EqualsIgnoringAsciiCase(pair.Value, "STYLE")) {
      pairs.PutBack(pair);
      return true;
    }
    const std::string label = "style entry at line " + std::to_string(pair.Line);
    StyleEntry entry;
    const RecordEnd end = ReadRecordGroups(
        pairs, log, [&label] { return label + " dropped: "; },
        [&entry](const DxfPair& group) -> std::optional<std::string> {
          ApplyStyleGroup(group, entry);
          return std::nullopt;
        });
    if (end == RecordEnd::TextEnded) return false;
    if (end != RecordEnd::Closed) continue;
    if (!entry.Name) {
      log.Add(pair.Line, label + " dropped: it has no name (group 2)");
      continue;
    }
    if (!names.insert(*entry.Name).second) continue;
    entry.Style.Name = std::move(*entry.Name);
    styles.push_back(std::move(entry.Style));
  }
  return false;
}

const DxfTextStyle* FindTextStyle(const std::vector<DxfTextStyle>& styles, std::string_view name) {
  if (name.empty()) name = "STANDARD";
  for (const DxfTextStyle& style : styles)
    if (EqualsIgnoringAsciiCase(style.Name, name)) return &style;
  return nullptr;
}

}  // namespace DXF
