#include "dxf/layer_table.h"

#include <cmath>
#include <limits>
#include <optional>
#include <unordered_set>

#include "dxf/entity_parser.h"
#include "dxf/record_reading.h"
#include "dxf/text.h"

namespace DXF {

namespace {

struct LayerEntry {
  std::optional<std::string> Name;
  Value Linetype = Value::Number(0);
  Value Color = Value::Number(0);
  int32_t TrueColor = -1;
  int64_t Flags = 0;
  bool Plotted = true;
  int16_t Lineweight = kLineweightDefault;
  std::string Handle;
};

// A whole number of flag bits; 0 for anything else, a flag of -1 included,
// which would otherwise set every bit.
int64_t FlagBits(std::string_view text) {
  const auto number = ParsePlainNumber(text);
  if (!number || !(*number >= 0 && *number < 65536)) return 0;
  return static_cast<int64_t>(*number);
}

// Reads the groups of one entry up to the next 0 group, which is put back;
// `label` names it in the report ("layer entry at line 12").
RecordEnd ReadLayerEntry(PairReader& pairs, LayerEntry& entry, ProblemLog& log, const std::string& label) {
  const auto dropped = [&] { return label + " dropped: "; };
  return ReadRecordGroups(pairs, log, dropped, [&entry](const DxfPair& pair) -> std::optional<std::string> {
    if (pair.Code == 2) {
      entry.Name = NameFromValue(pair.Value);
    } else if (pair.Code == 5) {
      entry.Handle = UpperAscii(TrimSpaces(pair.Value));
    } else if (pair.Code == 6) {
      entry.Linetype = Value::Text(UpperAscii(pair.Value));
    } else if (pair.Code == 62) {
      const auto color = ParsePlainNumber(pair.Value);
      if (!color) return "the colour (62) \"" + std::string(pair.Value.substr(0, 40)) + "\" is not a number";
      entry.Color = Value::Number(*color);
    } else if (pair.Code == 420) {
      if (const auto color = TrueColorOf(pair.Value)) entry.TrueColor = *color;
    } else if (pair.Code == 70) {
      entry.Flags = FlagBits(pair.Value);
    } else if (pair.Code == 370) {
      // A layer's weight is a weight or the default: BYLAYER and BYBLOCK mean nothing on it.
      const auto weight = ParsePlainNumber(pair.Value);
      const int16_t sound = weight && std::fabs(*weight) < 1e4 ? SoundLineweight(int(std::lround(*weight)))
                                                                : kLineweightByLayer;
      entry.Lineweight = sound >= 0 ? sound : kLineweightDefault;
    } else if (pair.Code == 290) {
      const auto plotted = ParsePlainNumber(pair.Value);
      entry.Plotted = !plotted || *plotted != 0;
    }
    return std::nullopt;
  });
}

DxfLayer MakeLayer(LayerEntry&& entry) {
  DxfLayer layer;
  layer.Name = std::move(*entry.Name);
  layer.Values.resize(2);
  layer.Values[0] = {6, std::move(entry.Linetype)};
  layer.Off = entry.Color.LeadingNumber() < 0;
  layer.Values[1] = {62, std::move(entry.Color)};
  layer.TrueColor = entry.TrueColor;
  layer.Frozen = (entry.Flags & 1) != 0;
  layer.Locked = (entry.Flags & 4) != 0;
  layer.Plotted = entry.Plotted;
  layer.Lineweight = entry.Lineweight;
  layer.Handle = std::move(entry.Handle);
  return layer;
}

class LayerCollector {
 public:
  explicit LayerCollector(std::vector<DxfLayer>& layers) : layers_(layers) {
    for (const DxfLayer& layer : layers) names_.insert(layer.Name);
  }
  void Keep(LayerEntry&& entry) {
    if (names_.insert(*entry.Name).second) layers_.push_back(MakeLayer(std::move(entry)));
  }

 private:
  std::vector<DxfLayer>& layers_;
  std::unordered_set<std::string> names_;
};

}  // namespace

bool ReadLayerTable(PairReader& pairs, std::vector<DxfLayer>& layers, ProblemLog& log) {
  LayerCollector collector(layers);
  {
    LayerEntry header;
    // The groups after the table's name: its own (70, the count), kept as an
    // entry when they name a layer.
    const RecordEnd end = ReadLayerEntry(pairs, header, log, "the LAYER table's header");
    if (end == RecordEnd::TextEnded) return false;
    if (end == RecordEnd::Closed && header.Name) collector.Keep(std::move(header));
  }
  DxfPair pair;
  while (NextGoodPair(pairs, log, pair)) {
    if (pair.Code != 0) continue;
    if (!EqualsIgnoringAsciiCase(pair.Value, "LAYER")) {
      pairs.PutBack(pair);
      return true;
    }
    LayerEntry entry;
    const RecordEnd end = ReadLayerEntry(pairs, entry, log, "layer entry at line " + std::to_string(pair.Line));
    if (end == RecordEnd::TextEnded) return false;
    if (end != RecordEnd::Closed) continue;
    if (!entry.Name) {
      log.Add(pair.Line, "layer entry at line " + std::to_string(pair.Line) + " dropped: it has no name (group 2)");
      continue;
    }
    collector.Keep(std::move(entry));
  }
  return false;
}

int16_t LayerColorOf(const DxfLayer& layer) {
  if (layer.Values.size() < 2) return 0;
  // An off layer keeps its colour as a negative number.
  const double rounded = std::nearbyint(std::fabs(layer.Values[1].Value.LeadingNumber()));
  if (!(rounded >= std::numeric_limits<int16_t>::min() && rounded <= std::numeric_limits<int16_t>::max())) return 0;
  return static_cast<int16_t>(rounded);
}

int16_t LayerColor(const std::vector<DxfLayer>& layers, std::string_view name) {
  int16_t color = 0;
  for (const DxfLayer& layer : layers)
    if (layer.Name == name) color = LayerColorOf(layer);
  return color;
}

bool IsPaperSpaceBlock(std::string_view name) {
  constexpr std::string_view kPaperSpace = "*PAPER_SPACE";
  return name.size() >= kPaperSpace.size() && EqualsIgnoringAsciiCase(name.substr(0, kPaperSpace.size()), kPaperSpace);
}

}  // namespace DXF
