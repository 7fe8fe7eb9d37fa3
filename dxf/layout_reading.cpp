#include "dxf/layout_reading.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "dxf/entity_kind.h"
#include "dxf/record_reading.h"
#include "dxf/text.h"

namespace DXF {

namespace {

// A number of a layout, passed over (the default kept) where it is none or not finite.
void ReadFinite(std::string_view text, double& target) {
  if (const auto number = ParsePlainNumber(text); number && std::isfinite(*number)) target = *number;
}

int WholeNumberOr(std::string_view text, int otherwise) {
  const auto number = ParsePlainNumber(text);
  if (!number || !(std::fabs(*number) < 1e9)) return otherwise;
  return int(std::lround(*number));
}

bool EndsTableOrSection(std::string_view keyword) {
  return EqualsIgnoringAsciiCase(keyword, "ENDTAB") || EqualsIgnoringAsciiCase(keyword, "ENDSEC") ||
         EqualsIgnoringAsciiCase(keyword, "SECTION") || EqualsIgnoringAsciiCase(keyword, "EOF");
}

bool IsModelSpace(const DxfLayout& layout, const DxfBlockRecord* record) {
  if (record) return EqualsIgnoringAsciiCase(record->Name, "*MODEL_SPACE");
  return EqualsIgnoringAsciiCase(layout.Name, "MODEL");
}

const DxfBlockRecord* RecordOf(const DxfLayout& layout, const std::vector<DxfBlockRecord>& records) {
  const auto byHandle = [&](const DxfBlockRecord& r) {
    return !layout.BlockRecordHandle.empty() && r.Handle == layout.BlockRecordHandle;
  };
  // The record's 340 points back at its layout: the link either way counts.
  const auto byLayout = [&](const DxfBlockRecord& r) { return !layout.Handle.empty() && r.LayoutHandle == layout.Handle; };
  auto found = std::find_if(records.begin(), records.end(), byHandle);
  if (found == records.end()) found = std::find_if(records.begin(), records.end(), byLayout);
  return found == records.end() ? nullptr : &*found;
}

std::string Quoted(std::string_view name) {
  std::string quoted(1, '"');
  quoted.append(name.substr(0, 80));
  quoted.push_back('"');
  return quoted;
}

}  // namespace

std::string HandleText(std::string_view text) { return UpperAscii(TrimSpaces(text)); }

bool ReadLayoutObject(PairReader& pairs, ProblemLog& log, int64_t keywordLine, std::vector<DxfLayout>& layouts) {
  DxfLayout layout;
  layout.Line = keywordLine;
  // Group 1 and 330 mean other things before the AcDbLayout part (the page
  // setup's name, the owner); a writer that marks no parts gives the name last.
  bool inLayoutPart = false, anyPart = false;
  const auto dropped = [keywordLine] { return "LAYOUT at line " + std::to_string(keywordLine) + " dropped: "; };
  const RecordEnd end = ReadRecordGroups(pairs, log, dropped, [&](const DxfPair& pair) -> std::optional<std::string> {
    const std::string_view value = pair.Value;
    switch (pair.Code) {
      case 100:
        anyPart = true;
        inLayoutPart = EqualsIgnoringAsciiCase(TrimSpaces(value), "AcDbLayout");
        break;
      case 5: layout.Handle = HandleText(value); break;
      case 1:
        if (inLayoutPart || !anyPart) layout.Name = std::string(value.substr(0, 256));
        break;
      case 330:
        if (inLayoutPart) layout.BlockRecordHandle = HandleText(value);
        break;
      case 71: layout.TabOrder = WholeNumberOr(value, 0); break;
      case 72: {
        const int units = WholeNumberOr(value, 1);
        layout.Units = units >= 0 && units <= 2 ? PaperUnits(units) : PaperUnits::Millimetres;
        break;
      }
      case 73: layout.Rotation = ((WholeNumberOr(value, 0) % 4) + 4) % 4; break;
      case 40: ReadFinite(value, layout.MarginLeft); break;
      case 41: ReadFinite(value, layout.MarginBottom); break;
      case 42: ReadFinite(value, layout.MarginRight); break;
      case 43: ReadFinite(value, layout.MarginTop); break;
      case 44: ReadFinite(value, layout.PaperWidth); break;
      case 45: ReadFinite(value, layout.PaperHeight); break;
      case 46: ReadFinite(value, layout.PlotOriginX); break;
      case 47: ReadFinite(value, layout.PlotOriginY); break;
      case 10: ReadFinite(value, layout.LimitsMinX); break;
      case 20: ReadFinite(value, layout.LimitsMinY); break;
      case 11: ReadFinite(value, layout.LimitsMaxX); break;
      case 21: ReadFinite(value, layout.LimitsMaxY); break;
      default: break;
    }
    return std::nullopt;
  });
  if (end == RecordEnd::Closed) layouts.push_back(std::move(layout));
  return end != RecordEnd::TextEnded;
}

bool ReadBlockRecordTable(PairReader& pairs, ProblemLog& log, std::vector<DxfBlockRecord>& records) {
  DxfPair pair;
  for (;;) {
    if (!SkipToCodeZero(pairs, log)) return false;
    pairs.Next(pair);
    if (EndsTableOrSection(pair.Value)) {
      pairs.PutBack(pair);
      return true;
    }
    if (!EqualsIgnoringAsciiCase(pair.Value, "BLOCK_RECORD")) continue;
    const int64_t line = pair.Line;
    DxfBlockRecord record;
    const auto dropped = [line] { return "BLOCK_RECORD at line " + std::to_string(line) + " dropped: "; };
    const RecordEnd end = ReadRecordGroups(pairs, log, dropped, [&](const DxfPair& group) -> std::optional<std::string> {
      if (group.Code == 5) record.Handle = HandleText(group.Value);
      if (group.Code == 2) record.Name = std::string(TrimSpaces(group.Value).substr(0, 256));
      if (group.Code == 340) record.LayoutHandle = HandleText(group.Value);
      return std::nullopt;
    });
    if (end == RecordEnd::TextEnded) return false;
    if (end == RecordEnd::Closed) records.push_back(std::move(record));
  }
}

void LinkLayouts(std::vector<DxfLayout>& layouts, const std::vector<DxfBlockRecord>& records,
                 const std::vector<std::string_view>& blockNames, bool hasPaperEntities, const PaperLimits& limits,
                 ProblemLog& log) {
  std::vector<DxfLayout> sheets;
  for (DxfLayout& layout : layouts) {
    const DxfBlockRecord* record = RecordOf(layout, records);
    if (IsModelSpace(layout, record)) continue;
    if (layout.Name.empty()) layout.Name = "Layout" + std::to_string(sheets.size() + 1);
    if (!record) {
      log.Add(layout.Line, "the layout " + Quoted(layout.Name) + " names no block record of the file: its sheet is empty");
    } else {
      layout.BlockName = record->Name;
      layout.Active = EqualsIgnoringAsciiCase(record->Name, "*PAPER_SPACE");
      const bool defined = std::any_of(blockNames.begin(), blockNames.end(), [&](std::string_view name) {
        return EqualsIgnoringAsciiCase(name, record->Name);
      });
      if (!defined && !layout.Active) {
        std::string message = "the block " + Quoted(record->Name);
        message += " of the layout " + Quoted(layout.Name) + " is not defined: its sheet is empty";
        log.Add(layout.Line, std::move(message));
      }
    }
    sheets.push_back(std::move(layout));
  }
  const bool anyActive = std::any_of(sheets.begin(), sheets.end(), [](const DxfLayout& l) { return l.Active; });
  if (sheets.empty() && (hasPaperEntities || limits.Given)) {
    DxfLayout sheet;
    sheet.Name = "Layout1";
    sheet.BlockName = "*Paper_Space";
    sheet.Active = true;
    if (limits.Given) {
      sheet.LimitsMinX = limits.MinX, sheet.LimitsMinY = limits.MinY;
      sheet.LimitsMaxX = limits.MaxX, sheet.LimitsMaxY = limits.MaxY;
    }
    sheets.push_back(std::move(sheet));
  } else if (!anyActive && hasPaperEntities) {
    log.Add(0, "the entities marked as on paper (67 = 1) belong to no layout of the file and are not drawn");
  }
  std::stable_sort(sheets.begin(), sheets.end(),
                   [](const DxfLayout& a, const DxfLayout& b) { return a.TabOrder < b.TabOrder; });
  layouts = std::move(sheets);
}

int SheetBlock(const std::vector<DxfBlock>& blocks, const DxfLayout& layout) {
  if (layout.BlockName.empty()) return -1;
  for (size_t k = 0; k < blocks.size(); ++k)
    if (blocks[k].Name == layout.BlockName) return int(k);
  for (size_t k = 0; k < blocks.size(); ++k)
    if (EqualsIgnoringAsciiCase(blocks[k].Name, layout.BlockName)) return int(k);
  return -1;
}

std::vector<const DxfEntity*> SheetViewports(const DxfDrawing& drawing, const DxfLayout& layout) {
  std::vector<const DxfEntity*> viewports;
  if (layout.Active)
    for (const DxfEntity& e : drawing.Entities)
      if (e.PaperSpace && e.KindId == EntityKind::Viewport) viewports.push_back(&e);
  if (const int k = SheetBlock(drawing.Blocks, layout); k >= 0)
    for (const DxfEntity& e : drawing.Blocks[size_t(k)].Entities)
      if (e.KindId == EntityKind::Viewport) viewports.push_back(&e);
  return viewports;
}

std::vector<std::string> FrozenLayerNames(const DxfEntity& viewport, const std::vector<DxfLayer>& layers) {
  std::vector<std::string> names;
  for (const DxfGroup& group : RepeatedGroupsOf(viewport)) {
    if (group.Code != ViewportPositions::FrozenLayer) continue;
    const std::string handle = HandleText(group.Value.AsText());
    const auto layer = std::find_if(layers.begin(), layers.end(),
                                    [&](const DxfLayer& l) { return !l.Handle.empty() && l.Handle == handle; });
    if (layer != layers.end()) names.push_back(layer->Name);
  }
  return names;
}

}  // namespace DXF
