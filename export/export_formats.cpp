/*
 * Keeps the export types in one table and answers lookups over it. ExportTypeOf turns a path's
 * extension into a type, FormatOf turns that into its row, and the rest build dialog and message
 * texts from the rows.
 */
#include "export/export_formats.h"

#include <cstddef>

#include "dxf/text.h"

namespace DXF {

namespace {

constexpr ExportFormat kFormats[] = {
    {ExportType::Png, "PNG image", {"png"}, ExportMedium::Image, ExportPng},
    {ExportType::Jpeg, "JPEG image", {"jpg", "jpeg"}, ExportMedium::Image, ExportJpeg},
    {ExportType::Svg, "SVG drawing", {"svg"}, ExportMedium::Drawing, ExportSvg},
    {ExportType::Pdf, "PDF document", {"pdf"}, ExportMedium::Sheet, ExportPdf},
};

// A type's row is found by its number.
constexpr bool InTheTypesOrder() {
  for (size_t k = 0; k < std::size(kFormats); ++k)
    if (kFormats[k].Type != ExportType(k)) return false;
  return true;
}
static_assert(InTheTypesOrder(), "each type has its row, in the order of ExportType");

}  // namespace

std::span<const ExportFormat> ExportFormats() { return kFormats; }

// Indexes without a check, so `type` must be one of the enumerators.
const ExportFormat& FormatOf(ExportType type) { return kFormats[size_t(type)]; }

std::optional<ExportType> ExportTypeOf(std::string_view path) {
  // The slash is searched for too, so that a directory's dot is not taken: "out.d/plan" stops at
  // the slash and has no type.
  const size_t dot = path.find_last_of("./");
  if (dot == std::string_view::npos || path[dot] != '.') return std::nullopt;
  const std::string_view extension = path.substr(dot + 1);
  // A row with one extension leaves its second entry empty, which a name ending in a dot would
  // match if not skipped.
  for (const ExportFormat& format : kFormats)
    for (const std::string_view known : format.Extensions)
      if (!known.empty() && EqualsIgnoringAsciiCase(extension, known)) return format.Type;
  return std::nullopt;
}

std::string MainExtension(const ExportFormat& format) { return std::string(".").append(format.Extensions[0]); }

std::string FileDialogFilter(const ExportFormat& format) {
  std::string filter(format.Name);
  filter += " (";
  // An opening bracket at the end marks the first extension, which takes no space.
  for (const std::string_view extension : format.Extensions)
    if (!extension.empty()) filter.append(filter.back() == '(' ? "*." : " *.").append(extension);
  return filter + ")";
}

std::string ExportExtensionsList() {
  std::string list;
  for (size_t k = 0; k < std::size(kFormats); ++k)
    list.append(k == 0 ? "" : k + 1 == std::size(kFormats) ? " or " : ", ").append(MainExtension(kFormats[k]));
  return list;
}

}  // namespace DXF
