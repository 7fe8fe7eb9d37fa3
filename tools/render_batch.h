#pragma once

// pellorin-render --batch LIST --out-dir DIR: every file a list names drawn
// in one process, side by side on as many threads as it may use.

#include <string>
#include <vector>

#include "export/drawing_export.h"

namespace DXF {

struct BatchOptions {
  // The file that names the drawings, one path a line as bytes (a CR ending a
  // line is not a part of its path, empty lines are passed over); "-" for
  // standard input.
  std::string List;
  // Where the outputs go: OutputFolder/REL with the type's extension, REL
  // being the drawing's path below Base, or by default below the longest
  // folder that the paths listed share (absolute, lexically normal).
  std::string OutputFolder, Base;
  ExportType Type = ExportType::Png;
  ExportOptions Export;
  std::vector<std::string> Layers;  // as --layer; a drawing without one of them fails
  bool DrawingFonts = false;
  int TimeLimitMs = -1;  // a drawing's own, in wall time; -1 for none
};

// The extension of the files of `type`, with its dot.
[[nodiscard]] const char* ExtensionOf(ExportType type);

// Draws every drawing the list names that its output is not newer than,
// each written whole or not at all, reporting the progress and at the end
// the counts and every failure with its reason on standard error. SIGINT and
// SIGTERM end it after the drawings under way are given up, their partial
// files removed. Gives the exit status: 0 when none failed, 1 when some did
// or the output folder cannot be made, 2 when the list cannot be read, 128 +
// the signal's number when stopped.
[[nodiscard]] int RunBatch(const BatchOptions& options);

}  // namespace DXF
