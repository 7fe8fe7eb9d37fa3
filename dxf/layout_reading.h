#pragma once

// Reading the layouts of a drawing (layouts.h): the LAYOUT objects of the
// OBJECTS section and the BLOCK_RECORD table that ties each to its
// "*Paper_Space..." block; a file older than layouts has one sheet, bounded
// by $PLIMMIN and $PLIMMAX.

#include <string>
#include <string_view>
#include <vector>

#include "dxf/drawing_model.h"
#include "dxf/layouts.h"
#include "dxf/pair_reader.h"
#include "dxf/problem_log.h"

namespace DXF {

// Reads the groups of a LAYOUT object whose keyword, at `keywordLine`, was
// just read, up to the next 0 group, which is put back; the model space's
// own layout is kept too (LinkLayouts leaves it out). False when the text
// ends inside.
[[nodiscard]] bool ReadLayoutObject(PairReader& pairs, ProblemLog& log, int64_t keywordLine,
                                    std::vector<DxfLayout>& layouts);

// Reads the entries of a BLOCK_RECORD table whose name was just read, up to
// its ENDTAB (or a 0 group that ends the section), which is put back. False
// when the text ends inside.
[[nodiscard]] bool ReadBlockRecordTable(PairReader& pairs, ProblemLog& log, std::vector<DxfBlockRecord>& records);

// The layouts as a drawing lists them: the model space's left out, each of
// the others tied to its block through its record, in tab order (file order
// among equal ones). A layout whose record or block is missing stays, with
// a line in the report. A file with no layout but paper-space entities or
// $PLIMMIN and $PLIMMAX gets its one sheet, "Layout1".
// `blockNames` are the names of the blocks the file defines;
// `hasPaperEntities` whether any top-level entity is marked 67 = 1.
void LinkLayouts(std::vector<DxfLayout>& layouts, const std::vector<DxfBlockRecord>& records,
                 const std::vector<std::string_view>& blockNames, bool hasPaperEntities, const PaperLimits& limits,
                 ProblemLog& log);

// The index of the block that holds a layout's entities, by its name in any
// case; -1 when the file has none of that name.
int SheetBlock(const std::vector<DxfBlock>& blocks, const DxfLayout& layout);
// The VIEWPORT entities of a layout: the top-level ones on paper of the
// active sheet, then its block's, in file order.
std::vector<const DxfEntity*> SheetViewports(const DxfDrawing& drawing, const DxfLayout& layout);
// The names of the layers a viewport freezes (its groups 341, layer
// handles), in its order; handles no layer of `layers` has are passed over.
std::vector<std::string> FrozenLayerNames(const DxfEntity& viewport, const std::vector<DxfLayer>& layers);

// A handle as files write it, in capitals without spaces, from a group's text.
std::string HandleText(std::string_view text);

}  // namespace DXF
