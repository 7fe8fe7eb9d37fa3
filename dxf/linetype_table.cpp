/*
 * Turns the groups of an LTYPE table into linetype records and settles which lineweight a raw
 * value stands for. Each entry is gathered group by group into a scratch record, and its pattern
 * is judged only once the record has closed. A faulty pattern costs the entry its elements, not
 * its place in the list, so entities that name it still find it. Names are matched through a
 * 32-bit key that ignores case, made by the same function that callers use for lookups.
 */
#include "dxf/linetype_table.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdlib>
#include <unordered_set>

#include "dxf/record_reading.h"
#include "dxf/text.h"

namespace DXF {

namespace {

// Lengths and offsets larger than this are no drawing's: a pattern of them is no pattern.
constexpr double kLongestLength = 1e12;

// A finite number of reasonable size; nothing else.
std::optional<double> FiniteNumber(std::string_view text) {
  const auto number = ParsePlainNumber(text);
  // Written as a negated <= so that NaN, which fails every comparison, is refused along with
  // infinities and oversized values.
  if (!number || !(std::fabs(*number) <= kLongestLength)) return std::nullopt;
  return number;
}

// A fraction is cut off (2.9 gives 2); text that is no number, a negative value or one from 65536
// up gives 0, which as flags means neither text nor absolute rotation.
int SmallWholeNumber(std::string_view text) {
  const auto number = ParsePlainNumber(text);
  return number && *number >= 0 && *number < 65536 ? static_cast<int>(*number) : 0;
}

// One entry while its groups come in; Name stays unset until a group 2 is met, so a missing name
// can be told from the default.
struct LinetypeEntry {
  std::optional<std::string> Name;
  DxfLinetype Linetype;
  bool BadLength = false;     // a 49 that is not a finite number
  size_t ElementsGiven = 0;   // the 49 groups, kept or not
};

// The groups 74 to 9 that follow a 49 belong to its element.
void ApplyLinetypeGroup(const DxfPair& pair, LinetypeEntry& entry) {
  DxfLinetype& linetype = entry.Linetype;
  std::vector<LinetypeElement>& elements = linetype.Elements;
  // Once a 65th group 49 is counted this turns false, so the groups that follow it are ignored
  // instead of overwriting the 64th element.
  const bool inElement = !elements.empty() && entry.ElementsGiven <= kMostLinetypeElements;
  LinetypeElement* element = inElement ? &elements.back() : nullptr;
  switch (pair.Code) {
    case 2: entry.Name = UpperAscii(TrimSpaces(pair.Value)); return;
    case 40:
      if (const auto total = FiniteNumber(pair.Value)) linetype.TotalLength = *total;
      return;
    case 49: {
      ++entry.ElementsGiven;
      if (entry.ElementsGiven > kMostLinetypeElements) return;
      const auto length = FiniteNumber(pair.Value);
      entry.BadLength = entry.BadLength || !length;
      // An unreadable length still adds an element, of length 0, so that the groups after it do
      // not land on the element before.
      elements.emplace_back().Length = length.value_or(0);
      return;
    }
    default: break;
  }
  if (!element) return;
  switch (pair.Code) {
    case 74: element->Flags = SmallWholeNumber(pair.Value); break;
    case 75: element->Shape = SmallWholeNumber(pair.Value); break;
    case 340: element->Style = std::string(TrimSpaces(pair.Value)); break;
    case 46:
      if (const auto scale = FiniteNumber(pair.Value)) element->Scale = *scale;
      break;
    case 50:
      if (const auto degrees = FiniteNumber(pair.Value)) element->Rotation = *degrees;
      break;
    case 44:
      if (const auto offset = FiniteNumber(pair.Value)) element->OffsetX = *offset;
      break;
    case 45:
      if (const auto offset = FiniteNumber(pair.Value)) element->OffsetY = *offset;
      break;
    case 9: element->Text = ExpandTextCodes(DecodeUnicodeEscapes(pair.Value)); break;
    default: break;
  }
}

// What is wrong with the pattern of an entry, which is then drawn solid; nothing when it can be drawn.
std::optional<std::string> PatternProblem(const LinetypeEntry& entry) {
  if (entry.BadLength) return "a dash length (49) is not a finite number";
  const std::vector<LinetypeElement>& elements = entry.Linetype.Elements;
  if (elements.empty()) return std::nullopt;
  // Gaps count by their size: 0.5, -0.25, 0 gives a period of 0.75. A period of 0 would never
  // advance along the line.
  double period = 0;
  for (const LinetypeElement& element : elements) period += std::fabs(element.Length);
  if (!(period > 0)) return "every dash length (49) is 0";
  // A dot counts as drawn, so 0, -1 passes, while -1, -2 passes only if one of them carries a
  // text.
  const auto draws = [](const LinetypeElement& element) { return element.Length >= 0 || element.IsText(); };
  if (std::none_of(elements.begin(), elements.end(), draws)) return "it has gaps alone";
  return std::nullopt;
}

// Needs entry.Name to be set, which the caller checks first.
void ReportEntry(const LinetypeEntry& entry, int64_t line, ProblemLog& log) {
  const std::string label = "linetype " + *entry.Name + " at line " + std::to_string(line);
  if (entry.ElementsGiven > kMostLinetypeElements)
    log.Add(line, label + " has " + std::to_string(entry.ElementsGiven) + " elements; the first " +
                      std::to_string(kMostLinetypeElements) + " are drawn");
  if (const auto problem = PatternProblem(entry))
    log.Add(line, label + " is drawn without its pattern: " + *problem);
}

}  // namespace

uint32_t LinetypeKeyOf(std::string_view name) {
  const std::string_view trimmed = TrimSpaces(name);
  if (trimmed.empty() || EqualsIgnoringAsciiCase(trimmed, "BYLAYER") || EqualsIgnoringAsciiCase(trimmed, "BYBLOCK"))
    return 0;
  // FNV-1a of the name in capitals; a name that comes to 0 takes 1.
  uint32_t key = 2166136261u;
  for (const char c : trimmed) {
    // Capitals go into the hash, so "Dashed" and "DASHED" get one key.
    key ^= static_cast<uint8_t>(UpperAsciiChar(c));
    key *= 16777619u;
  }
  return key == 0 ? 1 : key;
}

// The pointer leads into the vector and holds only until the vector is changed. Should two names
// share a key, the earlier linetype is returned.
const DxfLinetype* FindLinetype(const std::vector<DxfLinetype>& linetypes, uint32_t key) {
  if (key == 0) return nullptr;
  for (const DxfLinetype& linetype : linetypes)
    if (linetype.Key == key) return &linetype;
  return nullptr;
}

bool ReadLinetypeTable(PairReader& pairs, std::vector<DxfLinetype>& linetypes, ProblemLog& log) {
  std::unordered_set<std::string> names;
  // Names already in the list count too, so a second LTYPE table cannot replace an entry of the
  // first.
  for (const DxfLinetype& linetype : linetypes) names.insert(linetype.Name);
  if (!SkipToCodeZero(pairs, log)) return false;  // the table's own groups
  DxfPair pair;
  while (NextGoodPair(pairs, log, pair)) {
    if (pair.Code != 0) continue;
    if (!EqualsIgnoringAsciiCase(pair.Value, "LTYPE")) {
      pairs.PutBack(pair);
      return true;
    }
    const std::string label = "linetype entry at line " + std::to_string(pair.Line);
    LinetypeEntry entry;
    const RecordEnd end = ReadRecordGroups(
        pairs, log, [&label] { return label + " dropped: "; },
        [&entry](const DxfPair& group) -> std::optional<std::string> {
          ApplyLinetypeGroup(group, entry);
          return std::nullopt;
        });
    if (end == RecordEnd::TextEnded) return false;
    if (end != RecordEnd::Closed) continue;
    if (!entry.Name || entry.Name->empty()) {
      log.Add(pair.Line, label + " dropped: it has no name (group 2)");
      continue;
    }
    // A repeated name is passed over silently, before its pattern is reported on.
    if (!names.insert(*entry.Name).second) continue;
    ReportEntry(entry, pair.Line, log);
    // Must follow ReportEntry: with the elements cleared, PatternProblem finds nothing to report.
    if (PatternProblem(entry)) entry.Linetype.Elements.clear();
    entry.Linetype.Name = *entry.Name;
    entry.Linetype.Key = LinetypeKeyOf(entry.Linetype.Name);
    linetypes.push_back(std::move(entry.Linetype));
  }
  return false;
}

bool IsStandardLineweight(int value) {
  if (value == kLineweightByLayer || value == kLineweightByBlock || value == kLineweightDefault) return true;
  return std::find(std::begin(kStandardLineweights), std::end(kStandardLineweights), value) !=
         std::end(kStandardLineweights);
}

int16_t SoundLineweight(int value) {
  if (IsStandardLineweight(value)) return static_cast<int16_t>(value);
  // The last weight serves as the upper limit, so the list must stay in ascending order.
  if (value < 0 || value > kStandardLineweights[std::size(kStandardLineweights) - 1]) return kLineweightByLayer;
  int16_t nearest = 0;
  for (const int16_t weight : kStandardLineweights)
    if (std::abs(weight - value) < std::abs(nearest - value)) nearest = weight;
  return nearest;
}

}  // namespace DXF
