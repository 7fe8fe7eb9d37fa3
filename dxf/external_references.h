#pragma once

// External references: blocks whose content is the model space of another
// drawing, read from that drawing's file when the one that refers to it is
// loaded.

#include <string>
#include <string_view>
#include <vector>

#include "dxf/drawing_model.h"

namespace DXF {

struct DxfReader;

// How many files deep references are followed below the drawing loaded.
inline constexpr int kDeepestReferences = 8;

// Fills each block of `drawing`, the file at `drawingPath` with the layer
// table `layers`, that is an external reference with the model space of the
// file it names, found as reader.References says: an absolute path as
// given, a relative one from the drawing's folder, then the file name alone
// in that folder; a ".dwg" is looked for as the ".dxf" of the same name.
// The layers and blocks of the file join the drawing renamed "BLOCK|NAME"
// (ReferencedName), and so do those of the references it holds in turn, up
// to kDeepestReferences files deep; an overlay there is not followed. Each
// file is read once, as LoadDrawing reads the drawing, however often it is
// referred to. What cannot be found or read, a reference back to a drawing
// on the way, and the load report of each file read join the drawing's load
// report at the line of the outermost reference; such a block stays empty.
// Stops as soon as reader.Cancel is set. Memory that runs out while the
// files are joined throws std::bad_alloc.
void ReadExternalReferences(const DxfReader& reader, const std::string& drawingPath, DxfDrawing& drawing,
                            std::vector<DxfLayer>& layers);

// What the layer or block `name` of the file that the block `reference`
// refers to is called in the drawing: "REFERENCE|NAME", but for layer "0",
// whose entities in a block take the layer of the insertion.
std::string ReferencedName(std::string_view reference, std::string_view name);

}  // namespace DXF
