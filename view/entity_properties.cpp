#include "view/entity_properties.h"

#include <cmath>
#include <cstdio>

#include "dxf/attributes.h"
#include "render/entity_rendering.h"

namespace DXF {

namespace {

std::string HexColor(Rgb color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", color.R, color.G, color.B);
  return text;
}

std::string LayerState(const PreparedDrawing& drawing, std::string_view name) {
  for (const DxfLayer& layer : drawing.Layers()) {
    if (layer.Name != name) continue;
    std::string state = layer.Off ? "off" : "on";
    if (layer.Frozen) state += ", frozen";
    if (layer.Locked) state += ", locked";
    return state;
  }
  return "not in the layer table";
}

// The colour an entity gives, and what it comes to where it is drawn.
std::string ColorText(const PreparedDrawing& drawing, const PickedEntity& picked) {
  const DxfEntity& e = picked.Entity();
  const bool inBlock = !picked.Path.empty();
  std::string given;
  Rgb shown = drawing.ColorOf(e);
  if (e.TrueColor >= 0) {
    given = "true colour";
  } else if (e.ColorByBlock) {
    given = "BYBLOCK (0)";
    if (inBlock) shown = drawing.ColorOf(*picked.Path.back());
  } else if (e.Color == 0 || e.Color == 256) {
    given = "BYLAYER";
    // On layer "0" in a block, the insertion's layer.
    if (inBlock) shown = drawing.LayerRgb(picked.Layer);
  } else {
    given = std::to_string(e.Color);
  }
  return given + " → " + HexColor(shown);
}

std::string LinetypeText(const PreparedDrawing& drawing, const PickedEntity& picked) {
  const DxfEntity& e = picked.Entity();
  static constexpr const char* kStyles[] = {"solid", "dashed", "dotted", "dash-dot", "dash-dot-dot"};
  const auto styleName = [](DrawStyle style) {
    const auto k = size_t(style);
    return k < std::size(kStyles) ? kStyles[k] : "solid";
  };
  switch (e.Linetype) {
    case LinetypeClass::ByBlock:
      return "BYBLOCK";
    case LinetypeClass::Named:
      return std::string("own, drawn ") + styleName(e.CadLineStyle);
    case LinetypeClass::ByLayer:
      break;
  }
  const std::string_view layer = drawing.LayerName(size_t(picked.Layer));
  for (const DxfLayer& table : drawing.Layers())
    if (table.Name == layer && !table.Values.empty() && table.Values[0].Value.IsText())
      return "BYLAYER → " + std::string(table.Values[0].Value.TextView());
  return "BYLAYER";
}

std::string InsertionText(const PreparedDrawing& drawing, const DxfEntity& insertion) {
  std::string text(std::string_view(insertion.Kind));
  if (insertion.Handle != DxfEntity::kNoHandle) text.append(" ").append(HandleText(insertion.Handle));
  const int block = drawing.BlockNamedBy(insertion);
  if (block >= 0) text += " (" + drawing.Model().Blocks[size_t(block)].Name + ")";
  return text;
}

// A fact of the entity's own coordinates where it is drawn: `placed` takes them into the drawing.
std::string FactText(const GeometryFact& fact, const Mapping& placed) {
  const double scale = std::sqrt(std::fabs(placed.Determinant()));
  switch (fact.Kind) {
    case FactKind::Point: {
      const Point at = placed.Apply(fact.X, fact.Y);
      return UnitsText(at.X) + ", " + UnitsText(at.Y);
    }
    case FactKind::Length:
      return UnitsText(fact.X * scale) + (placed.IsUniform() ? "" : " (scaled unevenly: along its mean)");
    case FactKind::Area:
      return UnitsText(fact.X * std::fabs(placed.Determinant()));
    case FactKind::Angle: {
      const double mapped = RadiansToDegrees(placed.MappedAngle(DegreesToRadians(fact.X)));
      return UnitsText(std::fmod(mapped + 360, 360)) + "°";
    }
    case FactKind::Count:
      return UnitsText(fact.X);
    case FactKind::Text:
      break;
  }
  return fact.Text;
}

}  // namespace

std::string UnitsText(double value) {
  if (!std::isfinite(value)) return value != value ? "nan" : value > 0 ? "inf" : "-inf";
  char text[64];
  if (std::fabs(value) >= 1e15) {
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
  }
  std::snprintf(text, sizeof text, "%.4f", value);
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  if (shown.back() == '.') shown.pop_back();
  return shown == "-0" ? "0" : shown;
}

std::vector<PropertyLine> DescribePick(const PreparedDrawing& drawing, const PickedEntity& picked) {
  const DxfEntity& e = picked.Entity();
  std::vector<PropertyLine> lines;
  lines.push_back({"Kind", std::string(std::string_view(e.Kind))});
  lines.push_back({"Handle", e.Handle == DxfEntity::kNoHandle ? "none" : HandleText(e.Handle)});
  const std::string layer(drawing.LayerName(size_t(picked.Layer)));
  lines.push_back({"Layer", layer + " (" + LayerState(drawing, layer) + ")"});
  lines.push_back({"Colour", ColorText(drawing, picked)});
  lines.push_back({"Linetype", LinetypeText(drawing, picked)});
  lines.push_back({"Thickness (39)", std::to_string(e.LineWidth)});
  for (size_t k = 0; k < picked.Path.size(); ++k)
    lines.push_back({k == 0 ? "Inserted by" : "  in", InsertionText(drawing, *picked.Path[picked.Path.size() - 1 - k])});
  if (const GeometryFactsFunction facts = RenderingOf(e.KindId).GeometryFacts) {
    std::vector<GeometryFact> geometry;
    facts(drawing, {*picked.List, picked.Index}, geometry);
    const std::optional<Mapping> object = ObjectSystemMapping(e);
    const Mapping placed = object ? picked.Placed.After(*object) : picked.Placed;
    for (const GeometryFact& fact : geometry) lines.push_back({fact.Name, FactText(fact, placed)});
  }
  const size_t attributes = AttributeCountAfter(*picked.List, picked.Index);
  std::string spelled, value;
  for (size_t k = 1; k <= attributes; ++k) {
    const DxfEntity& attribute = (*picked.List)[picked.Index + k];
    lines.push_back({"Attribute " + std::string(ReadText(attribute, AttributePositions::Tag, spelled)),
                     std::string(ReadText(attribute, AttributePositions::String, value))});
  }
  return lines;
}

std::optional<EnclosedArea> PickedArea(const PreparedDrawing& drawing, const PickedEntity& picked) {
  const DxfEntity& e = picked.Entity();
  const GeometryFactsFunction facts = RenderingOf(e.KindId).GeometryFacts;
  if (!facts) return std::nullopt;
  std::vector<GeometryFact> geometry;
  facts(drawing, {*picked.List, picked.Index}, geometry);
  const std::optional<Mapping> object = ObjectSystemMapping(e);
  const Mapping placed = object ? picked.Placed.After(*object) : picked.Placed;
  const double determinant = std::fabs(placed.Determinant());
  std::optional<double> area, perimeter;
  for (const GeometryFact& fact : geometry) {
    if (fact.Kind == FactKind::Area && fact.Name == "Area") area = fact.X * determinant;
    if (fact.Kind == FactKind::Length && fact.Name == "Perimeter") perimeter = fact.X * std::sqrt(determinant);
  }
  if (!area || !perimeter) return std::nullopt;
  return EnclosedArea{*area, *perimeter};
}

std::string PropertiesText(const std::vector<PropertyLine>& lines) {
  std::string text;
  for (const PropertyLine& line : lines) text += line.Name + ": " + line.Value + "\n";
  return text;
}

}  // namespace DXF
