#pragma once

// The STYLE table: the text styles that TEXT, MTEXT and attributes name.

#include <string_view>
#include <vector>

#include "dxf/drawing_model.h"
#include "dxf/pair_reader.h"
#include "dxf/problem_log.h"

namespace DXF {

// Reads the entries (0/STYLE) of a STYLE table up to its 0/ENDTAB, which is
// put back, or up to any other 0 group that ends a table or section, as
// ReadLayerTable reads layers. Entries without a name are reported and
// dropped; of entries with the same name the first is kept. Numbers that are
// not finite or out of reason (a width factor of 0 or below, say) leave the
// style's default. False when the text ends first.
[[nodiscard]] bool ReadStyleTable(PairReader& pairs, std::vector<DxfTextStyle>& styles, ProblemLog& log);

// The style called `name` (in any case; empty names STANDARD), or nullptr.
const DxfTextStyle* FindTextStyle(const std::vector<DxfTextStyle>& styles, std::string_view name);

}  // namespace DXF
