#pragma once

// The layouts of a drawing: its sheets, each a paper of some size holding
// the paper-space entities of one block (and, for the active sheet, the
// top-level entities marked 67 = 1), among which VIEWPORT entities look
// into the model space (layout_reading.h reads them).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace DXF {

// The units a layout's paper is shown in (group 72). Its sizes are given in
// millimetres whatever the units; paper coordinates are in these units.
enum class PaperUnits : int8_t { Inches = 0, Millimetres = 1, Pixels = 2 };

struct DxfLayout {
  std::string Name;         // group 1 of AcDbLayout
  int TabOrder = 0;         // group 71
  // The paper (44, 45), its unprinted margins left, bottom, right and top
  // (40 to 43) and the plot origin (46, 47), all in millimetres; a size of
  // 0 for a layout that gives none.
  double PaperWidth = 0, PaperHeight = 0;
  double MarginLeft = 0, MarginBottom = 0, MarginRight = 0, MarginTop = 0;
  double PlotOriginX = 0, PlotOriginY = 0;
  PaperUnits Units = PaperUnits::Millimetres;
  int Rotation = 0;         // group 73: quarter turns of the paper, 0 to 3
  // The limits (10, 20 and 11, 21), in paper coordinates; Min above Max for none.
  double LimitsMinX = 1, LimitsMinY = 1, LimitsMaxX = 0, LimitsMaxY = 0;
  std::string Handle;             // group 5, in capitals
  std::string BlockRecordHandle;  // group 330 of AcDbLayout, in capitals
  // The block that holds its entities, as the block record names it; empty
  // when its links are broken (its sheet then holds nothing).
  std::string BlockName;
  // Whether its entities are the top-level ones marked 67 = 1 too: the
  // sheet of "*Paper_Space", or the one sheet of an old file.
  bool Active = false;
  int64_t Line = 0;  // of its LAYOUT keyword; 0 for the sheet of an old file
};

// A BLOCK_RECORD entry: its handle, its block's name and the handle of its layout (340).
struct DxfBlockRecord {
  std::string Handle, Name, LayoutHandle;
};

// $PLIMMIN and $PLIMMAX of the header: the one sheet of a file older than layouts.
struct PaperLimits {
  double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
  bool Given = false;
};

}  // namespace DXF
