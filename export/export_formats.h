#pragma once

// The types of file a drawing is exported to, each one row of one table
// (export_formats.cpp): its name, its extensions, what it shows the drawing
// as and its writer. The names' types, ExportDrawing, the window's export
// dialog and pellorin-render's messages all read the table, so that a new
// type is a row and its writer.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace DXF {

class PreparedDrawing;
struct ExportOptions;

enum class ExportType { Png, Jpeg, Svg, Pdf };

// What a type shows a drawing as, which says what an export asks for it.
enum class ExportMedium : uint8_t {
  Image,    // pixels, of a chosen size, on the view's background
  Drawing,  // lines, curves and text, of a chosen size, on white unless the background is asked for
  Sheet,    // the same on a sheet of paper, on white unless the background is asked for
};

struct ExportFormat {
  ExportType Type;
  std::string_view Name;  // "PNG image", as the file dialog offers it
  // Lower-case and without the dot, matched in any case; the first is the
  // one a name is given.
  std::array<std::string_view, 2> Extensions;
  ExportMedium Medium;
  // Writes the drawing as ExportDrawing says.
  bool (*Write)(const PreparedDrawing& drawing, const std::string& path, const ExportOptions& options);
};

// Every type, in the order the export dialog offers them.
std::span<const ExportFormat> ExportFormats();
const ExportFormat& FormatOf(ExportType type);

// The type a file name's extension asks for, in any case; nothing for another.
[[nodiscard]] std::optional<ExportType> ExportTypeOf(std::string_view path);
// ".png": the extension a name of the type is given.
std::string MainExtension(const ExportFormat& format);
// "JPEG image (*.jpg *.jpeg)": the type as a file dialog's filter.
std::string FileDialogFilter(const ExportFormat& format);
// ".png, .jpg, .svg or .pdf": every type's main extension, for a message.
std::string ExportExtensionsList();

// The writers of the rows (drawing_export.cpp), each as ExportDrawing
// writes its type.
bool ExportPng(const PreparedDrawing& drawing, const std::string& path, const ExportOptions& options);
bool ExportJpeg(const PreparedDrawing& drawing, const std::string& path, const ExportOptions& options);
bool ExportSvg(const PreparedDrawing& drawing, const std::string& path, const ExportOptions& options);
bool ExportPdf(const PreparedDrawing& drawing, const std::string& path, const ExportOptions& options);

}  // namespace DXF
