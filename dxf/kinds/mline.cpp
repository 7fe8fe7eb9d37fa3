/*
 * Lays out MLINE, reads the MLINESTYLE objects that give its lines, and matches the two.
 * ReadMlineStyle adds each closed style to a list, with name and handle in capitals;
 * FindMlineStyle searches that list for an MLINE, and ReportMissingMlineStyles logs the names for
 * which the same search finds nothing. The list therefore has to be filled before either is
 * called. NoteMLine separately notes vertices without miters.
 */
#include "dxf/kinds/mline.h"

#include <optional>
#include <set>

#include "dxf/drawing_model.h"
#include "dxf/entity_kind.h"
#include "dxf/problem_log.h"
#include "dxf/record_reading.h"
#include "dxf/text.h"

namespace DXF {

namespace {

// Text that is no number or lies outside -32768 to 32767 gives 256, the BYLAYER default of
// DxfMlineElement; a fraction is cut.
int32_t ColorNumber(std::string_view text) {
  const std::optional<double> number = ParsePlainNumber(TrimSpaces(text));
  return number && *number >= -32768 && *number <= 32767 ? static_cast<int32_t>(*number) : 256;
}

// The view returned points into `spelled`, which the caller must keep alive and unchanged while it
// uses the name. It is empty when the entity holds no such position.
std::string_view StyleNameOf(const DxfEntity& mline, std::string& spelled) {
  const GroupList& values = mline.Values;
  if (MLinePositions::StyleName >= values.size()) return {};
  spelled = values[MLinePositions::StyleName].Value.AsText();
  return spelled;
}

// Vertices whose miter the file leaves out are mitred by their segments.
std::optional<std::string> NoteMLine(const DxfEntity& mline) {
  size_t vertices = 0, miters = 0;
  for (const DxfGroup& group : RepeatedGroupsOf(mline)) {
    vertices += group.Code == MLinePositions::VertexX;
    miters += group.Code == MLinePositions::MiterX;
  }
  // Returning here also keeps the unsigned subtraction below from wrapping. With 5 vertices and 3
  // miters the note says 2 of its 5.
  if (miters >= vertices) return std::nullopt;
  return std::to_string(vertices - miters) + " of its " + std::to_string(vertices) +
         " vertices have no miter (13); they are mitred by their segments";
}

}  // namespace

bool ReadMlineStyle(PairReader& pairs, ProblemLog& log, int64_t keywordLine, std::vector<DxfMlineStyle>& styles) {
  DxfMlineStyle style;
  style.Line = keywordLine;
  bool counted = false;  // past its element count (71): a 62 is an element's colour
  size_t dropped = 0;
  const auto prefix = [keywordLine] { return "MLINESTYLE at line " + std::to_string(keywordLine) + " dropped: "; };
  const RecordEnd end = ReadRecordGroups(pairs, log, prefix, [&](const DxfPair& pair) -> std::optional<std::string> {
    switch (pair.Code) {
      case 2: style.Name = UpperAscii(TrimSpaces(pair.Value)); break;
      case 5: style.Handle = UpperAscii(TrimSpaces(pair.Value)); break;
      case 70: style.Flags = static_cast<uint32_t>(std::max(0, ColorNumber(pair.Value))); break;
      case 71: counted = true; break;
      case 62:
        if (!counted) style.FillColor = ColorNumber(pair.Value);
        else if (!style.Elements.empty()) style.Elements.back().Color = ColorNumber(pair.Value);
        break;
      case 49:
        // An element sets this even if no 71 came before it, so that its 62 is not taken for the
        // fill colour.
        counted = true;
        if (style.Elements.size() == kMostMlineElements) {
          ++dropped;
          break;
        }
        style.Elements.push_back({ParsePlainNumber(TrimSpaces(pair.Value)).value_or(0), 256, {}});
        break;
      case 6:
        if (!style.Elements.empty()) style.Elements.back().Linetype = UpperAscii(TrimSpaces(pair.Value));
        break;
      default: break;
    }
    return std::nullopt;
  });
  if (dropped > 0)
    log.Add(keywordLine, "MLINESTYLE at line " + std::to_string(keywordLine) + " has " +
                             std::to_string(kMostMlineElements + dropped) + " elements: only the first " +
                             std::to_string(kMostMlineElements) + " are drawn");
  // A record that ends in another way leaves `styles` as it was, though only TextEnded makes the
  // result false.
  if (end == RecordEnd::Closed) styles.push_back(std::move(style));
  return end != RecordEnd::TextEnded;
}

const DxfMlineStyle& StandardMlineStyle() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const DxfMlineStyle standard = [] {
    DxfMlineStyle style;
    style.Name = "STANDARD";
    style.Elements = {{0.5, 256, {}}, {-0.5, 256, {}}};
    return style;
  }();
  return standard;
}

// The result points into `styles` and holds until that vector changes; where several styles match,
// the first wins.
const DxfMlineStyle* FindMlineStyle(const std::vector<DxfMlineStyle>& styles, const DxfEntity& mline) {
  if (MLinePositions::StyleHandle < mline.Values.size()) {
    const std::string handle = UpperAscii(TrimSpaces(mline.Values[MLinePositions::StyleHandle].Value.AsText()));
    // 0 is the null handle: it falls through to the name, as does a handle that no style has.
    if (!handle.empty() && handle != "0")
      for (const DxfMlineStyle& style : styles)
        if (style.Handle == handle) return &style;
  }
  std::string spelled;
  const std::string_view name = StyleNameOf(mline, spelled);
  for (const DxfMlineStyle& style : styles)
    if (EqualsIgnoringAsciiCase(style.Name, TrimSpaces(name))) return &style;
  return nullptr;
}

void ReportMissingMlineStyles(const DxfDrawing& drawing, ProblemLog& log, int64_t line) {
  std::set<std::string> reported;
  const auto check = [&](const std::vector<DxfEntity>& entities) {
    for (const DxfEntity& entity : entities) {
      if (entity.KindId != EntityKind::MLine || FindMlineStyle(drawing.MlineStyles, entity)) continue;
      std::string spelled;
      // Capitals and the cut to 64 characters come before the set, so "Wall" and "WALL" are
      // reported once.
      const std::string name = UpperAscii(TrimSpaces(StyleNameOf(entity, spelled))).substr(0, 64);
      if (reported.insert(name).second)
        log.Add(line, "the MLINE style \"" + name + "\" is not defined; its MLINEs are drawn in the standard style");
    }
  };
  check(drawing.Entities);
  for (const DxfBlock& block : drawing.Blocks) check(block.Entities);
}

KindLayout MLineKindLayout() {
  using namespace MLinePositions;
  // 340 is kept as written because FindMlineStyle compares it as text; a handle such as 1E2 could
  // also read as the number 100.
  return NotedBy(KeptAsWritten(InWorldCoordinates(MakeKindLayout(EntityKind::MLine, "MLINE", kFixed,
                                                                 {VertexX, VertexY, DirectionX, DirectionY, MiterX,
                                                                  MiterY, ParameterCount, Parameter, FillCount,
                                                                  FillParameter})),
                               {340}),
                 NoteMLine);
}

}  // namespace DXF
