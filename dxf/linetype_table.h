#pragma once

// The LTYPE table.

#include <cstdint>
#include <vector>

#include "dxf/linetype.h"
#include "dxf/pair_reader.h"
#include "dxf/problem_log.h"

namespace DXF {

// Reads the entries (0/LTYPE) of an LTYPE table up to its 0/ENDTAB, which is
// put back, or up to any other 0 group that ends a table or section, as
// ReadLayerTable reads layers. Entries without a name are reported and
// dropped; of entries with the same name the first is kept. A pattern that
// cannot be drawn (lengths not finite, or all of them zero) is reported and
// kept without elements, as a linetype drawn by its name alone. False when
// the text ends first.
[[nodiscard]] bool ReadLinetypeTable(PairReader& pairs, std::vector<DxfLinetype>& linetypes, ProblemLog& log);

// The linetype of `linetypes` whose name has `key`; nullptr for none.
const DxfLinetype* FindLinetype(const std::vector<DxfLinetype>& linetypes, uint32_t key);

}  // namespace DXF
