// pellorin-info FILE... [--json]: what a DXF file holds, as Pellorin reads it.

#include <array>
#include <charconv>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <map>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "dxf/attributes.h"
#include "dxf/drawing_model.h"
#include "dxf/entity_parser.h"
#include "dxf/loader.h"

namespace {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonValue(const DXF::Value& value) {
  if (value.IsEmpty()) return "null";
  if (value.IsText()) return JsonString(value.TextView());
  return value.AsText();
}

std::string JsonValues(std::span<const DXF::DxfGroup> values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ",";
    out += JsonValue(values[i].Value);
  }
  return out + "]";
}

const char* JsonBool(bool value) { return value ? "true" : "false"; }

// The repeated groups of an entity as [code, value] pairs, in file order.
std::string JsonGroups(std::span<const DXF::DxfGroup> groups) {
  std::string out = "[";
  for (size_t i = 0; i < groups.size(); ++i)
    out += std::string(i ? "," : "") + "[" + std::to_string(groups[i].Code) + "," + JsonValue(groups[i].Value) + "]";
  return out + "]";
}

// Each entity with the values of its fixed positions and, for a kind that
// has them, its repeated groups (a LWPOLYLINE's vertices) with their codes;
// an INSERT with the attributes that follow it, which are listed there only.
std::string JsonEntities(std::span<const DXF::DxfEntity> entities) {
  std::string out = "[";
  for (size_t i = 0; i < entities.size(); ++i) {
    const DXF::DxfEntity& e = entities[i];
    const auto repeated = DXF::RepeatedGroupsOf(e);
    const auto fixed = std::span<const DXF::DxfGroup>(e.Values.data(), e.Values.size() - repeated.size());
    out += (out.size() > 1 ? "," : "");
    out += "{\"kind\":" + JsonString(e.Kind) + ",\"color\":" + std::to_string(e.Color) +
           ",\"layer\":" + JsonString(e.Layer) + ",\"width\":" + std::to_string(e.LineWidth) +
           ",\"style\":" + std::to_string(static_cast<int>(e.LineStyle)) + ",\"values\":" + JsonValues(fixed);
    if (const DXF::KindLayout* layout = DXF::LayoutOf(e.KindId); layout && !layout->RepeatedCodes.empty())
      out += ",\"groups\":" + JsonGroups(repeated);
    if (const size_t attributes = DXF::AttributeCountAfter(entities, i); attributes > 0) {
      out += ",\"attributes\":" + JsonEntities(entities.subspan(i + 1, attributes));
      i += attributes;
    }
    // Only what lies on a layout sheet says so, as most entities lie in model space.
    out += e.PaperSpace ? ",\"paper\":true}" : "}";
  }
  return out + "]";
}

void PrintJson(const std::string& file, const DXF::DxfDrawing& drawing, const std::vector<DXF::DxfLayer>& layers) {
  std::string out = "{\"file\":" + JsonString(file) + ",\"version\":" + JsonString(drawing.Version) + ",\"layers\":[";
  for (size_t i = 0; i < layers.size(); ++i)
    out += std::string(i ? "," : "") + "{\"name\":" + JsonString(layers[i].Name) +
           ",\"values\":" + JsonValues(layers[i].Values) + ",\"off\":" + JsonBool(layers[i].Off) +
           ",\"frozen\":" + JsonBool(layers[i].Frozen) + ",\"locked\":" + JsonBool(layers[i].Locked) +
           ",\"plot\":" + JsonBool(layers[i].Plotted) + "}";
  out += "],\"blocks\":[";
  for (size_t i = 0; i < drawing.Blocks.size(); ++i)
    out += std::string(i ? "," : "") + "{\"name\":" + JsonString(drawing.Blocks[i].Name) +
           ",\"entities\":" + JsonEntities(drawing.Blocks[i].Entities) + "}";
  out += "],\"entities\":" + JsonEntities(drawing.Entities) + ",\"skipped\":{";
  bool first = true;
  for (const auto& [kind, count] : drawing.SkippedKinds) {
    out += std::string(first ? "" : ",") + JsonString(kind) + ":" + std::to_string(count);
    first = false;
  }
  out += "},\"problems\":[";
  for (size_t i = 0; i < drawing.Problems.size(); ++i)
    out += std::string(i ? "," : "") + "{\"line\":" + std::to_string(drawing.Problems[i].Line) +
           ",\"message\":" + JsonString(drawing.Problems[i].Message) + "}";
  out += "]}\n";
  std::fputs(out.c_str(), stdout);
}

void PrintSummary(const std::string& file, const DXF::DxfDrawing& drawing, const std::vector<DXF::DxfLayer>& layers,
                  double milliseconds) {
  std::printf("%s\n", file.c_str());
  std::printf("  version:  %s\n", drawing.Version.empty() ? "(not given)" : drawing.Version.c_str());
  std::printf("  layers:   %zu", layers.size());
  for (size_t i = 0; i < layers.size(); ++i) std::printf("%s%s", i ? ", " : " (", layers[i].Name.c_str());
  std::printf("%s\n", layers.empty() ? "" : ")");
  size_t blocks = 0;
  for (const auto& block : drawing.Blocks) blocks += !block.Name.empty() || !block.Entities.empty();
  std::printf("  blocks:   %zu\n", blocks);
  // Counted by kind number first: a map lookup for each of a million entities
  // takes longer than the rest of the summary.
  std::array<size_t, 256> byKind{};
  for (const auto& entity : drawing.Entities) ++byKind[static_cast<uint8_t>(entity.KindId)];
  std::map<std::string_view, size_t> kinds;
  for (size_t k = 0; k < byKind.size(); ++k) {
    const auto kind = static_cast<DXF::EntityKind>(k);
    // An unfilled record is none; an insertion's attributes are part of it.
    if (byKind[k] > 0 && kind != DXF::EntityKind::None && kind != DXF::EntityKind::Attrib)
      kinds[DXF::KindKeyword(kind)] += byKind[k];
  }
  size_t total = 0;
  for (const auto& [kind, count] : kinds) total += count;
  std::printf("  entities: %zu\n", total);
  for (const auto& [kind, count] : kinds) std::printf("    %-10.*s %zu\n", int(kind.size()), kind.data(), count);
  if (!drawing.SkippedKinds.empty())
    std::printf("  not drawn: %s\n", DXF::DescribeSkippedKinds(drawing.SkippedKinds).c_str());
  const size_t problems = drawing.Problems.size() + static_cast<size_t>(drawing.UnlistedProblems);
  std::printf("  problems: %zu\n", problems);
  for (const auto& problem : drawing.Problems)
    std::printf("    line %lld: %s\n", static_cast<long long>(problem.Line), problem.Message.c_str());
  if (drawing.UnlistedProblems > 0)
    std::printf("    ... and %lld more\n", static_cast<long long>(drawing.UnlistedProblems));
  std::printf("  loaded in %.1f ms\n", milliseconds);
}

}  // namespace

constexpr const char* kUsage =
    "usage: pellorin-info [--json] FILE...\n"
    "\n"
    "Prints what each DXF file holds as Pellorin reads it: version, layers,\n"
    "blocks, entities by kind and the load report; with --json the whole\n"
    "model, one object per file and line.\n"
    "\n"
    "Exit status: 0 every file read, 1 a file cannot be read, 2 a bad command line.\n";

int main(int argc, char** argv) {
  bool json = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--json") json = true;
    else if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (argument.starts_with("-")) {
      std::fprintf(stderr, "pellorin-info: unknown option %s\n", argument.c_str());
      return 2;
    } else files.push_back(argument);
  }
  if (files.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  int status = 0;
  for (const std::string& file : files) {
    const bool last = &file == &files.back();
    DXF::DxfReader reader;
    DXF::DxfDrawing drawing;
    const auto start = std::chrono::steady_clock::now();
    const DXF::LoadResult result = DXF::LoadDrawing(reader, file, drawing);
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    if (!result.Loaded()) {
      std::fprintf(stderr, "pellorin-info: %s\n", result.Message.c_str());
      status = 1;
      continue;
    }
    try {
      if (json) PrintJson(file, drawing, reader.LayerTable);
      else PrintSummary(file, drawing, reader.LayerTable, elapsed.count());
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "pellorin-info: not enough memory to describe %s\n", file.c_str());
      status = 1;
    }
    // The system takes back the last drawing's memory at once; freeing its
    // entities one by one would add a tenth to the time of a large file.
    if (last) {
      std::fflush(stdout);
      std::_Exit(status);
    }
  }
  return status;
}
