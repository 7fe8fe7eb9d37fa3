#pragma once

// MLINE, in world coordinates: the name (2) and handle (340) of its style, a
// scale (40, 1 unless given), a justification (70: 0 top, 1 zero, 2 bottom)
// and flags (71: 2 closed, 4 no start caps, 8 no end caps). Its vertices
// follow as repeated groups, each opened by its point (11, 21) and followed
// by its direction (12, 22), its miter (13, 23) and the segment parameters
// of each element (74 and its 41s, 75 and its 42s). MLINESTYLE, the object
// that gives its elements, is read here too.

#include <cstdint>
#include <string>
#include <vector>

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct DxfDrawing;
struct DxfEntity;
struct KindLayout;
class PairReader;
class ProblemLog;

#define PELLORIN_MLINE_POSITIONS(P) \
  P(StyleName, 2)                   \
  P(StyleHandle, 340)               \
  P(Scale, 40, 1)                   \
  P(Justification, 70)              \
  P(Flags, 71)                      \
  P(StartX, 10)                     \
  P(StartY, 20)                     \
  PELLORIN_EXTRUSION(P)
PELLORIN_DECLARE_POSITIONS(MLinePositions, PELLORIN_MLINE_POSITIONS)
namespace MLinePositions {
inline constexpr int VertexX = 11, VertexY = 21, DirectionX = 12, DirectionY = 22, MiterX = 13, MiterY = 23;
inline constexpr int ParameterCount = 74, Parameter = 41, FillCount = 75, FillParameter = 42;
inline constexpr uint32_t Closed = 2, NoStartCaps = 4, NoEndCaps = 8;  // of the flags
inline constexpr int Top = 0, Zero = 1, Bottom = 2;                     // justifications
}

// One line of a multiline style: its offset from the multiline's vertices
// (before the multiline's scale), its colour number and its linetype.
struct DxfMlineElement {
  double Offset = 0;
  int32_t Color = 256;  // BYLAYER unless given
  std::string Linetype;
};

// An MLINESTYLE object: its name, its handle as written (in capitals), its
// flags (70: 1 filled, 16/256 line caps at the start/end, 32/512 inner
// arcs, 64/1024 outer arcs) and fill colour (the 62 before its count 71),
// and its elements.
struct DxfMlineStyle {
  std::string Name;
  std::string Handle;
  uint32_t Flags = 0;
  int32_t FillColor = 256;
  std::vector<DxfMlineElement> Elements;
  int64_t Line = 0;  // of its keyword
  static constexpr uint32_t Filled = 1, StartLine = 16, StartInnerArcs = 32, StartOuterArc = 64, EndLine = 256,
                            EndInnerArcs = 512, EndOuterArc = 1024;
};

// A style keeps at most this many elements (CAD programs make 16 at most);
// the rest are reported and not drawn.
inline constexpr size_t kMostMlineElements = 64;

// Reads the groups of one MLINESTYLE whose keyword, at `keywordLine`, was
// just read, up to the next 0 group, into `styles`. False when the text ends inside.
[[nodiscard]] bool ReadMlineStyle(PairReader& pairs, ProblemLog& log, int64_t keywordLine,
                                  std::vector<DxfMlineStyle>& styles);

// The style of two elements at ±0.5 that an MLINE whose style the drawing
// lacks is drawn in.
const DxfMlineStyle& StandardMlineStyle();

// The style an MLINE is drawn in: the one whose handle its 340 gives, else
// the one its name (2) names in any case; nullptr for none.
const DxfMlineStyle* FindMlineStyle(const std::vector<DxfMlineStyle>& styles, const DxfEntity& mline);

// Once per name, at `line` (where the styles are known): each style that
// MLINEs of the drawing or its blocks name and the drawing lacks.
void ReportMissingMlineStyles(const DxfDrawing& drawing, ProblemLog& log, int64_t line);

KindLayout MLineKindLayout();

}  // namespace DXF
