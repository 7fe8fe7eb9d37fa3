#include "dxf/drawing_objects.h"

#include <array>
#include <string_view>

#include "dxf/image_objects.h"
#include "dxf/layout_reading.h"
#include "dxf/record_reading.h"
#include "dxf/sort_table.h"
#include "dxf/text.h"

namespace DXF {

namespace {

bool EndsObjects(std::string_view keyword) {
  return EqualsIgnoringAsciiCase(keyword, "ENDSEC") || EqualsIgnoringAsciiCase(keyword, "SECTION") ||
         EqualsIgnoringAsciiCase(keyword, "EOF");
}

// The reader of one object whose keyword, at `line`, was just read; false when the text ends inside it.
using ObjectReader = bool (*)(PairReader& pairs, ProblemLog& log, int64_t line, DxfDrawing& drawing);

struct ObjectKind {
  std::string_view Keyword;
  ObjectReader Read;
};

constexpr std::array<ObjectKind, 4> kObjectKinds = {{
    {"IMAGEDEF",
     [](PairReader& pairs, ProblemLog& log, int64_t line, DxfDrawing& drawing) {
       return ReadImageDefinition(pairs, log, line, drawing.ImageFiles);
     }},
    {"LAYOUT",
     [](PairReader& pairs, ProblemLog& log, int64_t line, DxfDrawing& drawing) {
       return ReadLayoutObject(pairs, log, line, drawing.Layouts);
     }},
    {"MLINESTYLE",
     [](PairReader& pairs, ProblemLog& log, int64_t line, DxfDrawing& drawing) {
       return ReadMlineStyle(pairs, log, line, drawing.MlineStyles);
     }},
    {"SORTENTSTABLE",
     [](PairReader& pairs, ProblemLog& log, int64_t line, DxfDrawing& drawing) {
       return ReadSortTable(pairs, log, line, drawing.SortTables);
     }},
}};

}  // namespace

bool ReadDrawingObjects(PairReader& pairs, ProblemLog& log, DxfDrawing& drawing) {
  DxfPair pair;
  for (;;) {
    if (!SkipToCodeZero(pairs, log)) return false;
    pairs.Next(pair);
    if (EndsObjects(pair.Value)) {
      pairs.PutBack(pair);
      return true;
    }
    for (const ObjectKind& kind : kObjectKinds)
      if (EqualsIgnoringAsciiCase(pair.Value, kind.Keyword) && !kind.Read(pairs, log, pair.Line, drawing)) return false;
  }
}

}  // namespace DXF
