#include "dxf/entity_parser.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "dxf/memory_advice.h"
#include "dxf/record_reading.h"
#include "dxf/text.h"

namespace DXF {

namespace {

// The viewer's own dash styles, of a name trimmed and in capitals.
DrawStyle LineStyleOfName(std::string_view name) {
  if (name == "HIDDEN" || name == "BYBLOCK") return DrawStyle::Dash;
  if (name == "CENTRE" || name == "CENTER") return DrawStyle::DashDot;
  if (name == "DASHED3") return DrawStyle::DashDotDot;
  return DrawStyle::Solid;
}

// As CAD programs draw a named linetype, by the words in its name (trimmed, in capitals).
DrawStyle CadLineStyleOfName(std::string_view name) {
  const auto has = [name](std::initializer_list<std::string_view> words) {
    for (const std::string_view word : words)
      if (name.find(word) != std::string::npos) return true;
    return false;
  };
  if (has({"DASHDOTDOT", "DIVIDE", "PHANTOM"})) return DrawStyle::DashDotDot;
  if (has({"DASHDOT", "CENTER", "CENTRE", "BORDER", "CHAIN"})) return DrawStyle::DashDot;
  if (has({"DOT"})) return DrawStyle::Dot;
  if (has({"DASH", "HIDDEN"})) return DrawStyle::Dash;
  return DrawStyle::Solid;
}

}  // namespace

DrawStyle CadLineStyleOf(std::string_view linetype) { return CadLineStyleOfName(UpperAscii(TrimSpaces(linetype))); }

namespace {

LinetypeClass LinetypeClassOf(std::string_view linetype) {
  const std::string_view name = TrimSpaces(linetype);
  if (EqualsIgnoringAsciiCase(name, "BYBLOCK")) return LinetypeClass::ByBlock;
  if (name.empty() || EqualsIgnoringAsciiCase(name, "BYLAYER")) return LinetypeClass::ByLayer;
  return LinetypeClass::Named;
}

// A whole number of 32 bits, rounded half to even; nothing when the text is no such number.
std::optional<int32_t> RoundedInt32(std::string_view text) {
  const auto number = ParsePlainNumber(text);
  if (!number) return std::nullopt;
  const double rounded = std::nearbyint(*number);
  if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(rounded);
}

// A pen of 32767 pixels is as wide as any larger one.
int16_t HeldToInt16(int32_t number) {
  return static_cast<int16_t>(std::clamp<int32_t>(number, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

}  // namespace

std::optional<std::string> LineLookProblem(const DxfEntity& entity) {
  std::string problem;
  if (!(entity.LinetypeScale > 0 && std::isfinite(entity.LinetypeScale)))
    problem = "the linetype scale (48) is not a positive number; 1 is used";
  if (!IsStandardLineweight(entity.Lineweight)) {
    const int16_t drawn = SoundLineweight(entity.Lineweight);
    problem += std::string(problem.empty() ? "" : "; ") + "the lineweight (370) is not a standard weight; " +
               (drawn == kLineweightByLayer ? std::string("the layer's") : std::to_string(drawn)) + " is used";
  }
  if (problem.empty()) return std::nullopt;
  return problem;
}

std::optional<int32_t> TrueColorOf(std::string_view value) {
  const auto color = RoundedInt32(value);
  if (!color || *color < 0 || *color > 0xFFFFFF) return std::nullopt;
  return color;
}

namespace {

// The value of a group the layout keeps (code below kGroupCodeLimit).
Value PositionValue(const KindLayout& layout, int code, std::string_view value) {
  if (code == 1) {
    // Most texts have neither escapes nor %% codes: kept as they stand, without a working copy.
    if (value.find_first_of("\\%") == std::string_view::npos) return Value::Text(value);
    return Value::Text(ExpandTextCodes(DecodeUnicodeEscapes(value)));
  }
  // A chunk of a longer text (MTEXT's 3, a MULTILEADER's 304) has its codes read with the whole text.
  if (layout.AsWritten[static_cast<size_t>(code)]) return Value::Text(value);
  if (code == 2) return Value::Text(NameFromValue(value));
  if (const auto number = ParsePlainNumber(value)) return Value::Number(*number);
  return Value::Text(UpperAscii(value));
}

// A layer name into the entity's own string, in one pass: most entities name
// a short layer, which is then kept without allocating.
void SetLayerName(std::string& layer, std::string_view value) {
  layer.resize(value.size());
  char* out = layer.data();
  for (const char c : value) {
    if (c == '\\') {
      layer = NameFromValue(value);
      return;
    }
    *out++ = UpperAsciiChar(c);
  }
}

bool EndsEntityList(std::string_view keyword) {
  static constexpr std::string_view kEnds[] = {"ENDSEC", "ENDBLK", "BLOCK", "SECTION", "ENDTAB", "TABLE", "EOF"};
  for (std::string_view end : kEnds)
    if (EqualsIgnoringAsciiCase(keyword, end)) return true;
  return false;
}

// Adds the trailing positions an entity does not hold yet, at their defaults.
void HoldEveryFixedPosition(DxfEntity& entity, const KindLayout& layout) {
  for (size_t p = entity.Values.size(); p < layout.FixedCount(); ++p) entity.Values.push_back(layout.Defaults[p]);
}

// A group that is a number at a fixed position, or that the kind does not
// keep: most groups of a file are such, so they are taken here, inline. False
// for a value that is not a number, and for every other group, which
// ApplyGroup takes (text positions, repeated groups, the entity's own groups).
bool ApplyNumberGroup(DxfEntity& entity, const KindLayout& layout, int code, std::string_view value,
                      const char* readableEnd) {
  if (static_cast<unsigned>(code) >= static_cast<unsigned>(kGroupCodeLimit)) return true;
  const int position = layout.FastSlot[static_cast<size_t>(code)];
  if (position == kCodeNotKept) return true;
  if (position < 0) return false;
  double number;
  if (!ReadPlainNumber(value, readableEnd, number)) return false;
  entity.Values[static_cast<size_t>(position)].Value = Value::Number(number);
  return true;
}

std::string DroppedPrefix(const KindLayout& layout, int64_t keywordLine) {
  return std::string(layout.Keyword) + " at line " + std::to_string(keywordLine) + " dropped: ";
}

// Reads the groups of one entity whose keyword pair was just read. False when
// the entity is dropped; `textEnded` tells whether the text ended inside it.
bool ReadEntity(PairReader& pairs, const KindLayout& layout, int64_t keywordLine, DxfEntity& entity,
                ProblemLog& log, bool& textEnded) {
  StartEntity(entity, layout);
  const auto dropped = [&] { return DroppedPrefix(layout, keywordLine); };
  // Group 101 opens an embedded object (an MTEXT's copy of its terms since
  // R2018), whose groups repeat the entity's codes with other meanings.
  bool inEmbeddedObject = false;
  const RecordEnd end = ReadRecordGroups(pairs, log, dropped, [&](const DxfPair& pair) -> std::optional<std::string> {
    inEmbeddedObject = inEmbeddedObject || pair.Code == 101;
    if (inEmbeddedObject) return std::nullopt;
    if (ApplyNumberGroup(entity, layout, pair.Code, pair.Value, pairs.ReadableEnd(pair.Value))) return std::nullopt;
    if (pair.Code >= 0 && pair.Code < kGroupCodeLimit && layout.WithSpaces[static_cast<size_t>(pair.Code)])
      return ApplyGroup(entity, layout, pair.Code, pairs.WithItsSpaces(pair.Value));
    return ApplyGroup(entity, layout, pair.Code, pair.Value);
  });
  textEnded = end == RecordEnd::TextEnded;
  return end == RecordEnd::Closed;
}

// Grows a full entity list to the size that the rest of the text will likely
// need, judged by how many bytes each entity took so far, so that a large
// drawing is not copied through a series of doublings (each of which holds
// the old and the new list at once).
void GrowForTheRest(std::vector<DxfEntity>& entities, const PairReader& pairs, size_t bytesBefore, size_t countBefore) {
  const size_t count = entities.size();
  // Judged by the entities this reading added, not by those the list held before.
  const size_t added = count - countBefore;
  if (added < 1024) {
    entities.reserve(count + count / 2);
    return;
  }
  const size_t bytesSoFar = pairs.BytesRead() > bytesBefore ? pairs.BytesRead() - bytesBefore : 1;
  const double perEntity = static_cast<double>(bytesSoFar) / static_cast<double>(added);
  const double expected = static_cast<double>(count) + static_cast<double>(pairs.BytesLeft()) / perEntity;
  const auto wanted = static_cast<size_t>(expected * 1.05) + 64;
  entities.reserve(std::max(wanted, count + count / 2));
  AdviseHugePages(entities.data() + count, (entities.capacity() - count) * sizeof(DxfEntity));
}

}  // namespace

void StartEntity(DxfEntity& entity, const KindLayout& layout) {
  entity.Kind = KindKeyword(layout.Kind);
  entity.KindId = layout.Kind;
  entity.Values = layout.StartValues;
}

DxfEntity NewEntity(const KindLayout& layout) {
  DxfEntity entity;
  StartEntity(entity, layout);
  return entity;
}

std::optional<std::string> ApplyGroup(DxfEntity& entity, const KindLayout& layout, int code, std::string_view value) {
  switch (code) {
    case 8:
      SetLayerName(entity.Layer, value);
      return std::nullopt;
    case 5:
      // An entity's own handle comes first; data it embeds may write more.
      if (entity.Handle == DxfEntity::kNoHandle) entity.Handle = HandleOf(value);
      return std::nullopt;
    case 6: {
      // The name in capitals once, for both tables.
      const std::string name = UpperAscii(TrimSpaces(value));
      entity.LineStyle = LineStyleOfName(name);
      entity.Linetype = LinetypeClassOf(name);
      if (entity.Linetype == LinetypeClass::Named) entity.CadLineStyle = CadLineStyleOfName(name);
      entity.LinetypeKey = LinetypeKeyOf(name);
      return std::nullopt;
    }
    case 48:
      // Kept as written, a NaN too: LineLookProblem reports what cannot be drawn.
      entity.LinetypeScale = static_cast<float>(ParsePlainNumber(value).value_or(std::nan("")));
      return std::nullopt;
    case 370:
      entity.Lineweight = HeldToInt16(RoundedInt32(value).value_or(std::numeric_limits<int16_t>::min()));
      return std::nullopt;
    case 62:
      if (const auto color = RoundedInt32(value)) {
        entity.Color = *color;
        entity.ColorByBlock = *color == 0;
        return std::nullopt;
      }
      return "the colour (62) \"" + std::string(value.substr(0, 40)) + "\" is not a number";
    case 67:
      entity.PaperSpace = RoundedInt32(value) == 1;
      return std::nullopt;
    case 420:
      // A value that is no true colour is passed over: the colour number counts.
      if (const auto color = TrueColorOf(value)) entity.TrueColor = *color;
      return std::nullopt;
    case 39:
      if (const auto width = RoundedInt32(value)) {
        entity.LineWidth = HeldToInt16(*width);
        return std::nullopt;
      }
      return "the width (39) \"" + std::string(value.substr(0, 40)) + "\" is not a number";
    default:
      break;
  }
  if (code < 0 || code >= kGroupCodeLimit) return std::nullopt;
  const int slot = layout.Slot[static_cast<size_t>(code)];
  if (slot >= 0) {
    Value read = PositionValue(layout, code, value);
    if (static_cast<size_t>(slot) >= entity.Values.size()) {
      // A trailing position given its default, as writers give a polyline's
      // z of 0, reads the same when it is not held.
      if (read == layout.Defaults[static_cast<size_t>(slot)].Value) return std::nullopt;
      HoldEveryFixedPosition(entity, layout);
    }
    entity.Values[static_cast<size_t>(slot)].Value = std::move(read);
  } else if (slot == kCodeRepeated) {
    if (entity.Values.size() >= layout.FixedCount() + layout.MostRepeatedGroups)
      return "it has more than " + std::to_string(layout.MostRepeatedGroups) + " repeated groups";
    HoldEveryFixedPosition(entity, layout);
    entity.Values.push_back({static_cast<int16_t>(code), PositionValue(layout, code, value)});
  }
  return std::nullopt;
}

void CountSkippedKind(SkippedKindCounts& skipped, std::string_view keyword) {
  if (EqualsIgnoringAsciiCase(keyword, "SEQEND")) return;
  if (const auto found = skipped.find(keyword); found != skipped.end()) {
    ++found->second;
    return;
  }
  const std::string upper = UpperAscii(keyword);
  if (const auto found = skipped.find(upper); found != skipped.end()) {
    ++found->second;
    return;
  }
  // Keywords of kinds are short words; a hostile file may write anything.
  constexpr size_t kLongestKeyword = 32;
  const bool kept = !upper.empty() && upper.size() <= kLongestKeyword &&
                    skipped.size() < DxfDrawing::kMostSkippedKinds + skipped.count(DxfDrawing::kOtherKinds);
  ++skipped[kept ? upper : std::string(DxfDrawing::kOtherKinds)];
}

std::string DescribeSkippedKinds(const SkippedKindCounts& skipped) {
  std::vector<std::pair<std::string_view, int64_t>> kinds(skipped.begin(), skipped.end());
  const auto comesFirst = [](const auto& a, const auto& b) {
    const bool aOther = a.first == DxfDrawing::kOtherKinds, bOther = b.first == DxfDrawing::kOtherKinds;
    if (aOther != bOther) return bOther;
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  };
  std::sort(kinds.begin(), kinds.end(), comesFirst);
  std::string text;
  for (const auto& [kind, count] : kinds) {
    if (!text.empty()) text += ", ";
    text.append(kind).append(" ×").append(std::to_string(count));
  }
  return text;
}

bool ReadEntityList(PairReader& pairs, std::vector<DxfEntity>& entities, ProblemLog& log,
                    std::vector<BlockReference>* references, SkippedKindCounts* skipped, const char* stopAt) {
  DxfPair pair;
  const size_t bytesBefore = pairs.BytesRead(), countBefore = entities.size();
  while (NextGoodPair(pairs, log, pair)) {
    if (pair.Code != 0) continue;  // groups of an entity kind that is not read
    if (stopAt && pair.Value.data() >= stopAt) {
      pairs.PutBack(pair);
      return true;
    }
    const KindLayout* layout = FindKindLayout(pair.Value);
    if (!layout) {
      if (EndsEntityList(pair.Value)) {
        pairs.PutBack(pair);
        return true;
      }
      if (skipped) CountSkippedKind(*skipped, pairs.Utf8Keyword(pair.Value));
      continue;
    }
    // Read in its place at the end of the list, taken off again when it is dropped.
    if (entities.size() == entities.capacity() && entities.size() >= 1024)
      GrowForTheRest(entities, pairs, bytesBefore, countBefore);
    DxfEntity& entity = entities.emplace_back();
    bool textEnded = false;
    if (!ReadEntity(pairs, *layout, pair.Line, entity, log, textEnded)) {
      entities.pop_back();
    } else if (const auto problem = layout->Check ? layout->Check(entity) : std::nullopt) {
      log.Add(pair.Line, DroppedPrefix(*layout, pair.Line) + *problem);
      entities.pop_back();
    } else {
      if (const auto note = layout->Note ? layout->Note(entity) : std::nullopt)
        log.Add(pair.Line, std::string(layout->Keyword) + " at line " + std::to_string(pair.Line) +
                               " drawn in part: " + *note);
      if (const auto look = LineLookProblem(entity))
        log.Add(pair.Line, std::string(layout->Keyword) + " at line " + std::to_string(pair.Line) + ": " + *look);
      if (references && layout->BlockNamePosition >= 0)
        references->push_back(
            {entity.Values[static_cast<size_t>(layout->BlockNamePosition)].Value.AsText(), pair.Line});
    }
    if (textEnded) return false;
  }
  return false;
}

}  // namespace DXF
