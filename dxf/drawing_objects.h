#pragma once

// The OBJECTS section as the drawing reads it: each object a drawing needs
// (IMAGEDEF, MLINESTYLE, SORTENTSTABLE) read by its own reader, every other
// object passed over.

#include "dxf/drawing_model.h"
#include "dxf/pair_reader.h"
#include "dxf/problem_log.h"

namespace DXF {

// Reads the OBJECTS section up to its ENDSEC (or the SECTION or EOF that
// interrupts it), which is put back, into `drawing`. False when the text ends first.
[[nodiscard]] bool ReadDrawingObjects(PairReader& pairs, ProblemLog& log, DxfDrawing& drawing);

}  // namespace DXF
