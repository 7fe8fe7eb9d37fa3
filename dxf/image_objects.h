#pragma once

// The raster image files of a drawing: the IMAGEDEF objects of its OBJECTS
// section, and where on disk each file lies.

#include <string_view>
#include <vector>

#include "dxf/drawing_model.h"
#include "dxf/pair_reader.h"
#include "dxf/problem_log.h"

namespace DXF {

// Reads the groups of one IMAGEDEF whose keyword, at `keywordLine`, was
// just read, up to the next 0 group, keeping its handle (5) and path (1) in
// `images`; one without a path is reported and not kept. False when the
// text ends inside.
[[nodiscard]] bool ReadImageDefinition(PairReader& pairs, ProblemLog& log, int64_t keywordLine,
                                       std::vector<DxfImageFile>& images);

// Where image files are looked for.
enum class ImageSearch {
  AsGivenThenBeside,  // the path as given (a relative one from the drawing's folder), then the file name there
  BesideOnly,         // only the file name in the drawing's folder
};

// Looks up the file of each image of `drawing`, whose DXF file is
// `drawingPath`, and sets its Found path to the first regular file met (a
// folder, a FIFO or a device is never taken). Names that backslashes
// separate, as Windows writes them, count too. Each image left without a file
// joins the load report as "image file not found: PATH" at its IMAGEDEF's
// line. Nothing here opens a file: a file found is only ever read as an image.
void FindImageFiles(DxfDrawing& drawing, std::string_view drawingPath,
                    ImageSearch search = ImageSearch::AsGivenThenBeside);

// The IMAGEDEF whose handle an entity's group 340 gives, read as `handle`;
// nullptr when none has it.
const DxfImageFile* FindImageFile(const std::vector<DxfImageFile>& images, const Value& handle);

// The last part of a path, after its last '/' or '\'.
std::string_view FileNameOf(std::string_view path);

}  // namespace DXF
