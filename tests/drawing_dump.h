#pragma once

// The whole of a loaded drawing and its layer table as text, field by field:
// two loads that should agree are compared through it, and a difference
// shows where they part.

#include <cstdio>
#include <string>
#include <vector>

#include "dxf/drawing_model.h"

namespace fixture {

inline std::string DumpValue(const DXF::Value& value) {
  if (value.IsEmpty()) return "-";
  if (value.IsText()) {
    std::string quoted = "\"";
    quoted += value.TextView();
    quoted += '"';
    return quoted;
  }
  char number[40];
  std::snprintf(number, sizeof number, "%.17g", value.AsNumber().value_or(0));
  return number;
}

// The groups as " code=value", appended one piece at a time.
inline void AppendGroups(std::string& out, const auto& groups) {
  for (const DXF::DxfGroup& group : groups) {
    out += ' ';
    out += std::to_string(group.Code);
    out += '=';
    out += DumpValue(group.Value);
  }
}

inline std::string DumpEntity(const DXF::DxfEntity& entity) {
  std::string out = std::string(entity.Kind) + " layer " + entity.Layer + " colour " + std::to_string(entity.Color) +
                    " width " + std::to_string(entity.LineWidth) + " style " +
                    std::to_string(static_cast<int>(entity.LineStyle)) + " kind " +
                    std::to_string(static_cast<int>(entity.KindId)) + " flags " + std::to_string(entity.PaperSpace) +
                    std::to_string(entity.ColorByBlock) + std::to_string(static_cast<int>(entity.Linetype)) +
                    std::to_string(static_cast<int>(entity.CadLineStyle)) + " true " +
                    std::to_string(entity.TrueColor) + ":";
  AppendGroups(out, entity.Values);
  return out + "\n";
}

inline std::string DumpDrawing(const DXF::DxfDrawing& drawing, const std::vector<DXF::DxfLayer>& layers) {
  std::string out = "version " + drawing.Version + " units " + std::to_string(drawing.Units) + "\n";
  for (const DXF::DxfLayer& layer : layers) {
    out += "layer " + layer.Name + " true " + std::to_string(layer.TrueColor) + " " + std::to_string(layer.Off) +
           std::to_string(layer.Frozen) + std::to_string(layer.Locked) + std::to_string(layer.Plotted) + ":";
    AppendGroups(out, layer.Values);
    out += "\n";
  }
  for (const DXF::DxfBlock& block : drawing.Blocks) {
    out += "block " + block.Name + " at " + DumpValue(DXF::Value::Number(block.BaseX)) + " " +
           DumpValue(DXF::Value::Number(block.BaseY)) + "\n";
    for (const DXF::DxfEntity& entity : block.Entities) out += "  " + DumpEntity(entity);
  }
  for (const DXF::DxfEntity& entity : drawing.Entities) out += DumpEntity(entity);
  for (const auto& [kind, count] : drawing.SkippedKinds) out += "skipped " + kind + " " + std::to_string(count) + "\n";
  for (const DXF::LoadProblem& problem : drawing.Problems)
    out += "line " + std::to_string(problem.Line) + ": " + problem.Message + "\n";
  return out + "unlisted " + std::to_string(drawing.UnlistedProblems) + "\n";
}

}  // namespace fixture
