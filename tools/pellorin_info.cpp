// pellorin-info FILE... [--json]: what a DXF file holds, as Pellorin reads it.

#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <chrono>
#include <cmath>
#include <optional>
#include <cstdio>
#include <map>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/attributes.h"
#include "dxf/block_list.h"
#include "dxf/drawing_model.h"
#include "dxf/entity_parser.h"
#include "dxf/layout_reading.h"
#include "dxf/loader.h"
#include "dxf/text.h"
#include "render/prepared_drawing.h"
#include "view/text_search.h"

namespace {

// Texts of a file and its name are printed as they are but for what a
// terminal would act on or a reader of JSON refuse: control characters (C0,
// DEL, and C1 in UTF-8; an ESC can set a terminal's title or clear its
// screen) and bytes that are not UTF-8.
struct TextPiece {
  enum Kind { Kept, Control, Stray } Kind;
  size_t Bytes;   // of the text
  unsigned Code;  // a control character's code point, a stray byte's value
};

// The character or stray byte at `at` of `text`.
TextPiece PieceAt(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead < 0x80                    ? 1
                        : lead >= 0xC2 && lead <= 0xDF ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (length == 0 || !DXF::IsValidUtf8(text.substr(at, length))) return {TextPiece::Stray, 1, lead};
  switch (DXF::ControlCharacterBytes(text, at)) {
    case 1: return {TextPiece::Control, 1, lead};
    case 2: return {TextPiece::Control, 2, static_cast<unsigned char>(text[at + 1])};
    default: return {TextPiece::Kept, length, 0};
  }
}

std::string Escaped(const char* format, unsigned value) {
  char escape[8];
  std::snprintf(escape, sizeof escape, format, value);
  return escape;
}

// `text` for a terminal: each control character below 0x80 and each byte
// that is not UTF-8 as \xNN, a C1 character as \u0080 to \u009f.
std::string Printable(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const TextPiece piece = PieceAt(text, at);
    if (piece.Kind == TextPiece::Kept) out.append(text.substr(at, piece.Bytes));
    else out += Escaped(piece.Code < 0x80 || piece.Kind == TextPiece::Stray ? "\\x%02x" : "\\u%04x", piece.Code);
    at += piece.Bytes;
  }
  return out;
}

// `text` as a JSON string, valid UTF-8 whatever it holds: control characters
// (DEL and C1 too) as \u escapes, each byte that is not UTF-8 as U+FFFD
// (\ufffd), whose exact bytes BytesMember gives.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (c >= 0x20 && c < 0x7F) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
      ++at;
      continue;
    }
    const TextPiece piece = PieceAt(text, at);
    if (piece.Kind == TextPiece::Kept) out.append(text.substr(at, piece.Bytes));
    else out += piece.Kind == TextPiece::Control ? Escaped("\\u%04x", piece.Code) : "\\ufffd";
    at += piece.Bytes;
  }
  return out + "\"";
}

// The bytes as a JSON string of their hex digits.
std::string JsonHexBytes(std::string_view bytes) {
  std::string hex = "\"";
  for (const char c : bytes) hex += Escaped("%02x", static_cast<unsigned char>(c));
  return hex + "\"";
}

// `"name":`, with what follows the name when it is not `name` alone.
std::string MemberName(std::string_view name, std::string_view suffix = {}) {
  std::string member = "\"";
  member.append(name).append(suffix).append("\":");
  return member;
}

// For a member `name` whose text holds bytes that are not UTF-8, the member
// `name_bytes` that follows it: those of the text, all of them, in hex.
std::string BytesMember(std::string_view name, std::string_view text) {
  if (DXF::IsValidUtf8(text)) return {};
  return MemberName(name, "_bytes").insert(0, 1, ',') + JsonHexBytes(text);
}

// The member `name` of text, with its BytesMember when it needs one.
std::string TextMember(std::string_view name, std::string_view text) {
  return MemberName(name) + JsonString(text) + BytesMember(name, text);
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
    out += (out.size() > 1 ? ",{" : "{");
    out += TextMember("kind", e.Kind) + ",\"color\":" + std::to_string(e.Color) + "," +
           TextMember("layer", e.Layer) + ",\"width\":" + std::to_string(e.LineWidth) +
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

// Each block, anonymous ones too, with what it holds and its counts.
std::string JsonBlocks(const DXF::DxfDrawing& drawing) {
  std::string out = "[";
  for (const DXF::BlockSummary& block : DXF::ListBlocks(drawing, DXF::AnonymousBlocks::Listed)) {
    out += out.size() > 1 ? ",{" : "{";
    out += TextMember("name", block.Name) + ",\"entity_count\":" + std::to_string(block.Entities) +
           ",\"insertions\":" + std::to_string(block.Insertions) + ",\"anonymous\":" + JsonBool(block.Anonymous) +
           ",\"external\":" + JsonBool(block.External);
    if (block.External) out.append(",").append(TextMember("path", drawing.Blocks[block.Index].ExternalPath));
    out += ",\"entities\":" + JsonEntities(drawing.Blocks[block.Index].Entities) + "}";
  }
  return out + "]";
}

// A number as JSON gives it, in its shortest form that reads back the same;
// null for one that is not finite.
std::string JsonNumber(double number) {
  return std::isfinite(number) ? DXF::Value::Number(number).AsText() : "null";
}

const char* PaperUnitsName(DXF::PaperUnits units) {
  return units == DXF::PaperUnits::Inches ? "inches" : units == DXF::PaperUnits::Pixels ? "pixels" : "mm";
}

// What a viewport shows: its centre and size on the paper, its scale
// (paper height over view height; NaN for none) and the layers it freezes.
struct ViewportFacts {
  double X, Y, Width, Height, Scale;
  int Id;
  std::vector<std::string> Frozen;
};

ViewportFacts FactsOf(const DXF::DxfEntity& viewport, const std::vector<DXF::DxfLayer>& layers) {
  using namespace DXF::ViewportPositions;
  const auto at = [&](size_t position) { return DXF::FixedNumber(viewport, position).value_or(0); };
  const double viewHeight = at(ViewHeight);
  return {at(CentreX), at(CentreY), at(Width), at(Height), viewHeight > 0 ? at(Height) / viewHeight : std::nan(""),
          int(std::clamp(at(Id), -1e9, 1e9)), DXF::FrozenLayerNames(viewport, layers)};
}

// The layouts with their paper and viewports, as the JSON member "layouts".
std::string JsonLayouts(const DXF::DxfDrawing& drawing, const std::vector<DXF::DxfLayer>& layers) {
  std::string out = "\"layouts\":[";
  for (const DXF::DxfLayout& layout : drawing.Layouts) {
    out += out.back() == '[' ? "{" : ",{";
    out += TextMember("name", layout.Name);
    out += ',';
    out += TextMember("block", layout.BlockName);
    out += ",\"paper\":[" + JsonNumber(layout.PaperWidth) + "," + JsonNumber(layout.PaperHeight) + "],\"units\":\"" +
           PaperUnitsName(layout.Units) + "\",\"viewports\":[";
    bool first = true;
    for (const DXF::DxfEntity* viewport : DXF::SheetViewports(drawing, layout)) {
      const ViewportFacts facts = FactsOf(*viewport, layers);
      out += first ? "{" : ",{";
      out += "\"id\":" + std::to_string(facts.Id) + ",\"centre\":[" +
             JsonNumber(facts.X) + "," + JsonNumber(facts.Y) + "],\"size\":[" + JsonNumber(facts.Width) + "," +
             JsonNumber(facts.Height) + "],\"scale\":" + JsonNumber(facts.Scale) + ",\"frozen\":[";
      for (size_t k = 0; k < facts.Frozen.size(); ++k) {
        if (k) out += ",";
        out += JsonString(facts.Frozen[k]);
      }
      out += "]}";
      first = false;
    }
    out += "]}";
  }
  return out + "]";
}

void PrintLayouts(const DXF::DxfDrawing& drawing, const std::vector<DXF::DxfLayer>& layers) {
  std::printf("  layouts:  %zu\n", drawing.Layouts.size());
  for (const DXF::DxfLayout& layout : drawing.Layouts) {
    const std::vector<const DXF::DxfEntity*> viewports = DXF::SheetViewports(drawing, layout);
    std::printf("    %s: paper %g x %g mm (shown in %s), %zu viewports\n", Printable(layout.Name).c_str(),
                layout.PaperWidth, layout.PaperHeight, PaperUnitsName(layout.Units), viewports.size());
    for (const DXF::DxfEntity* viewport : viewports) {
      const ViewportFacts facts = FactsOf(*viewport, layers);
      std::printf("      viewport %d at %g,%g size %g x %g scale %g", facts.Id, facts.X, facts.Y, facts.Width,
                  facts.Height, facts.Scale);
      for (size_t k = 0; k < facts.Frozen.size(); ++k)
        std::printf("%s%s", k ? ", " : " frozen: ", Printable(facts.Frozen[k]).c_str());
      std::printf("\n");
    }
  }
}

// A coordinate in its shortest round-trip form; null (JSON) or nan (text) for none.
std::string Coordinate(double value, bool json) {
  if (!std::isfinite(value)) return json ? "null" : "nan";
  return DXF::Value::Number(value).AsText();
}

std::string JsonPoint(const std::optional<DXF::HeaderPoint>& point) {
  if (!point) return "null";
  return "[" + JsonNumber(point->X) + "," + JsonNumber(point->Y) + "]";
}

std::string JsonDate(const std::optional<double>& julianDay) {
  const std::optional<std::string> date = julianDay ? DXF::JulianDateText(*julianDay) : std::nullopt;
  return date ? JsonString(*date) : "null";
}

// What the header and the first comment tell of the file, each null where the file does not say.
std::string JsonHeader(const DXF::DxfDrawing& drawing) {
  const DXF::HeaderFacts& h = drawing.Header;
  const auto whole = [](const std::optional<int>& n) { return n ? std::to_string(*n) : std::string("null"); };
  const std::string_view release = DXF::ReleaseName(drawing.Version);
  const std::string_view units = h.Units ? DXF::UnitsName(*h.Units) : std::string_view();
  return "{" + TextMember("version", drawing.Version) + ",\"release\":" +
         (release.empty() ? "null" : JsonString(release)) + ",\"maintenance\":" + whole(h.MaintenanceVersion) +
         ",\"writer\":" + (h.Comment.empty() ? "null" : JsonString(h.Comment)) + ",\"units\":" + whole(h.Units) +
         ",\"units_name\":" + (units.empty() ? "null" : JsonString(units)) + ",\"measurement\":" +
         whole(h.Measurement) + ",\"code_page\":" + (h.CodePage.empty() ? "null" : JsonString(h.CodePage)) +
         ",\"created\":" + JsonDate(h.Created) + ",\"updated\":" + JsonDate(h.Updated) +
         ",\"extmin\":" + JsonPoint(h.ExtentsMin) + ",\"extmax\":" + JsonPoint(h.ExtentsMax) + "}";
}

void PrintJson(const std::string& file, const DXF::DxfDrawing& drawing, const std::vector<DXF::DxfLayer>& layers) {
  std::string out = "{";
  out += TextMember("file", file) + "," + TextMember("version", drawing.Version) + ",\"header\":" +
         JsonHeader(drawing) + ",\"layers\":[";
  for (size_t i = 0; i < layers.size(); ++i)
    out += std::string(i ? "," : "") + "{" + TextMember("name", layers[i].Name) +
           ",\"values\":" + JsonValues(layers[i].Values) + ",\"off\":" + JsonBool(layers[i].Off) +
           ",\"frozen\":" + JsonBool(layers[i].Frozen) + ",\"locked\":" + JsonBool(layers[i].Locked) +
           ",\"plot\":" + JsonBool(layers[i].Plotted) + "}";
  out += "],\"blocks\":" + JsonBlocks(drawing);
  out += ",\"entities\":" + JsonEntities(drawing.Entities) + "," + JsonLayouts(drawing, layers) + ",\"skipped\":{";
  bool first = true;
  for (const auto& [kind, count] : drawing.SkippedKinds) {
    out += std::string(first ? "" : ",") + JsonString(kind) + ":" + std::to_string(count);
    first = false;
  }
  out += "},\"problems\":[";
  for (size_t i = 0; i < drawing.Problems.size(); ++i)
    out += std::string(i ? "," : "") + "{\"line\":" + std::to_string(drawing.Problems[i].Line) + "," +
           TextMember("message", drawing.Problems[i].Message) + "}";
  out += "]}\n";
  std::fputs(out.c_str(), stdout);
}

// The named blocks, one a line, with their entities and insertions.
void PrintNamedBlocks(const DXF::DxfDrawing& drawing) {
  for (const DXF::BlockSummary& block : DXF::ListBlocks(drawing)) {
    std::printf("    %-24s %lld entities, inserted %lld times", Printable(block.Name).c_str(),
                static_cast<long long>(block.Entities), static_cast<long long>(block.Insertions));
    if (block.External)
      std::printf(", external reference %s", Printable(drawing.Blocks[block.Index].ExternalPath).c_str());
    std::printf("\n");
  }
}

// The header's facts that the file gives, a line each.
void PrintHeader(const DXF::DxfDrawing& drawing) {
  const DXF::HeaderFacts& h = drawing.Header;
  if (const std::string_view release = DXF::ReleaseName(drawing.Version); !release.empty())
    std::printf("  release:  %.*s\n", int(release.size()), release.data());
  if (h.MaintenanceVersion) std::printf("  maintenance version: %d\n", *h.MaintenanceVersion);
  if (!h.Comment.empty()) std::printf("  comment:  %s\n", Printable(h.Comment).c_str());
  if (h.Units) {
    const std::string_view name = DXF::UnitsName(*h.Units);
    std::printf("  units:    %d (%s)\n", *h.Units, name.empty() ? "no known unit" : std::string(name).c_str());
  }
  if (h.Measurement) std::printf("  measurement: %s\n", *h.Measurement == 1 ? "metric" : "imperial");
  if (!h.CodePage.empty()) std::printf("  code page: %s\n", Printable(h.CodePage).c_str());
  for (const auto& [label, day] : {std::pair{"created", h.Created}, std::pair{"updated", h.Updated}})
    if (day) {
      const std::optional<std::string> date = DXF::JulianDateText(*day);
      std::printf("  %s:  %s\n", label, date ? (*date + " UTC").c_str() : "(not a date)");
    }
  if (h.ExtentsMin && h.ExtentsMax)
    std::printf("  extents (header): %s, %s to %s, %s\n", Coordinate(h.ExtentsMin->X, false).c_str(),
                Coordinate(h.ExtentsMin->Y, false).c_str(), Coordinate(h.ExtentsMax->X, false).c_str(),
                Coordinate(h.ExtentsMax->Y, false).c_str());
}

void PrintSummary(const std::string& file, const DXF::DxfDrawing& drawing, const std::vector<DXF::DxfLayer>& layers,
                  double milliseconds) {
  std::printf("%s\n", Printable(file).c_str());
  std::printf("  version:  %s\n", drawing.Version.empty() ? "(not given)" : Printable(drawing.Version).c_str());
  PrintHeader(drawing);
  std::printf("  layers:   %zu", layers.size());
  for (size_t i = 0; i < layers.size(); ++i) std::printf("%s%s", i ? ", " : " (", Printable(layers[i].Name).c_str());
  std::printf("%s\n", layers.empty() ? "" : ")");
  size_t blocks = 0;
  for (const auto& block : drawing.Blocks) blocks += !block.Name.empty() || !block.Entities.empty();
  std::printf("  blocks:   %zu\n", blocks);
  PrintNamedBlocks(drawing);
  PrintLayouts(drawing, layers);
  // Counted by kind number first: a map lookup for each of a million entities
  // takes longer than the rest of the summary.
  std::array<size_t, 256> byKind{};
  for (const auto& entity : drawing.Entities) ++byKind[static_cast<uint8_t>(entity.KindId)];
  std::map<std::string_view, size_t> kinds;
  for (size_t k = 0; k < byKind.size(); ++k) {
    const auto kind = static_cast<DXF::EntityKind>(k);
    // An unfilled record is none; an insertion's attributes are part of it.
    if (byKind[k] > 0 && DXF::LayoutOf(kind) && DXF::AttributeRoleOf(kind) != DXF::AttributeRole::Attribute)
      kinds[DXF::KindKeyword(kind)] += byKind[k];
  }
  size_t total = 0;
  for (const auto& [kind, count] : kinds) total += count;
  std::printf("  entities: %zu\n", total);
  for (const auto& [kind, count] : kinds) std::printf("    %-10.*s %zu\n", int(kind.size()), kind.data(), count);
  if (!drawing.SkippedKinds.empty())
    std::printf("  not drawn: %s\n", Printable(DXF::DescribeSkippedKinds(drawing.SkippedKinds)).c_str());
  const size_t problems = drawing.Problems.size() + static_cast<size_t>(drawing.UnlistedProblems);
  std::printf("  problems: %zu\n", problems);
  for (const auto& problem : drawing.Problems)
    std::printf("    line %lld: %s\n", static_cast<long long>(problem.Line), Printable(problem.Message).c_str());
  if (drawing.UnlistedProblems > 0)
    std::printf("    ... and %lld more\n", static_cast<long long>(drawing.UnlistedProblems));
  std::printf("  loaded in %.1f ms\n", milliseconds);
}

// The places where `query` is shown, in the order of the drawing: a line
// each, or one JSON object for the file.
void PrintMatches(const std::string& file, DXF::DxfDrawing drawing, std::vector<DXF::DxfLayer> layers,
                  std::string_view query, bool json) {
  const DXF::PreparedDrawing prepared(std::move(drawing), std::move(layers));
  const DXF::TextIndex index(prepared);
  const DXF::TextMatches matches = index.Find(query);
  std::string out = json ? "{" + TextMember("file", file) + ",\"matches\":[" : Printable(file) + "\n";
  for (const uint32_t p : matches.Places) {
    const DXF::TextPlace& place = index.Places()[p];
    const std::string_view kind = DXF::KindKeyword(place.Kind), layer = prepared.LayerName(size_t(place.Layer));
    const std::string handle = DXF::HandleText(place.Handle), text(index.TextOf(place.Text));
    if (json)
      out += std::string(&place == &index.Places()[matches.Places.front()] ? "{" : ",{") + TextMember("kind", kind) +
             "," + TextMember("handle", handle) + "," + TextMember("layer", layer) + ",\"x\":" +
             Coordinate(place.At.X, true) + ",\"y\":" + Coordinate(place.At.Y, true) + "," +
             TextMember("text", text) + "}";
    else
      out += "  " + std::string(kind) + " " + (handle.empty() ? "-" : handle) + " " + Printable(layer) + " " +
             Coordinate(place.At.X, false) + " " + Coordinate(place.At.Y, false) + " " + Printable(text) + "\n";
  }
  if (json) out += "],\"total\":" + std::to_string(matches.Total) + "}\n";
  else if (matches.Capped()) out += "  ... and " + std::to_string(matches.Total - matches.Places.size()) + " more\n";
  std::fputs(out.c_str(), stdout);
}

}  // namespace

constexpr const char* kUsage =
    "usage: pellorin-info [--json] [--find TEXT] FILE...\n"
    "       pellorin-info --help | --version\n"
    "\n"
    "Prints what each DXF file holds as Pellorin reads it: version, layers,\n"
    "blocks (each named one with its entities and how often it is inserted,\n"
    "in the model space and in blocks), entities by kind and the load report;\n"
    "with --json the whole model, one object per file and line, each block as\n"
    "{\"name\", \"entity_count\", \"insertions\", \"anonymous\", \"external\",\n"
    "\"entities\"}. External references are read from their files.\n"
    "\n"
    "With --find TEXT, each place where a text holding the words of TEXT is\n"
    "shown instead (letters of either case alike): its kind, handle, layer,\n"
    "insertion point and text; with --json {\"file\": ..., \"matches\": [{\"kind\",\n"
    "\"handle\", \"layer\", \"x\", \"y\", \"text\"}...], \"total\": N}, the first\n"
    "10000 matches of N.\n"
    "\n"
    "Texts of the files and their names are printed as they are but for\n"
    "control characters and bytes that are not UTF-8, which are escaped: \\x1b\n"
    "for ESC, \\xe9 for a byte 0xE9 that starts no UTF-8 character, \\u009b for\n"
    "a C1 character. The JSON is UTF-8 whatever a file or its name holds:\n"
    "control characters are \\u escapes, each byte that is not UTF-8 is U+FFFD\n"
    "(\\ufffd), and a member whose text held such bytes is followed by one named\n"
    "after it with _bytes giving all of the text's bytes in hex, such as\n"
    "\"file\":\"caf\\ufffd.dxf\",\"file_bytes\":\"636166e92e647866\". A drawing's texts\n"
    "are read as UTF-8 (converted from its code page), so it is a file's name\n"
    "that may need one.\n"
    "\n"
    "Exit status: 0 every file read, 1 a file cannot be read, 2 a bad command line.\n";

int main(int argc, char** argv) {
  bool json = false;
  std::optional<std::string> query;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--json") json = true;
    else if (argument == "--find" && i + 1 < argc) query = argv[++i];
    else if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (argument == "--version") {
      std::puts("pellorin-info " PELLORIN_VERSION);
      return 0;
    } else if (argument.starts_with("-")) {
      std::fprintf(stderr, "pellorin-info: unknown option %s\n", Printable(argument).c_str());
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
      std::fprintf(stderr, "pellorin-info: %s\n", Printable(result.Message).c_str());
      status = 1;
      continue;
    }
    try {
      if (query) PrintMatches(file, std::move(drawing), std::move(reader.LayerTable), *query, json);
      else if (json) PrintJson(file, drawing, reader.LayerTable);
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
