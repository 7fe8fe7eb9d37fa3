#pragma once

// The layout of an MTEXT's content: its runs broken into lines at the
// reference width and placed by the attachment point, in the text's own
// frame: the insertion point at the origin, x along the text's direction,
// y up its characters, in drawing units.

#include <cstddef>
#include <string_view>
#include <vector>

#include "dxf/mtext_content.h"
#include "render/drawing_surface.h"
#include "render/geometry.h"

namespace DXF {

class PreparedDrawing;

// The entity's terms the layout needs.
struct MTextTerms {
  double Height = 1;          // the nominal height, of lines that hold nothing
  double ReferenceWidth = 0;  // lines wrap at it; 0 for no wrapping
  int Attachment = 1;         // 1..9: top, middle, bottom rows of left, centre, right
  double LineSpacing = 1;     // a factor of the default pitch (5/3 of the height)
};

// A piece of text drawn as one text run.
struct PlacedText {
  std::string_view Text;  // a view into the content laid out
  size_t Face = 0;        // of MTextLayout::Faces
  Point Origin;           // the left end of its baseline
  double Height = 0;      // one text unit (a capital's height)
  double Width = 0;       // its advance as measured
  double WidthFactor = 1;
  double Oblique = 0;     // degrees
  MTextColor Color;
};

// A line drawn with the text: the bar of a stacked fraction.
struct PlacedBar {
  Point From, To;
  MTextColor Color;
};

struct MTextLayout {
  std::vector<TextFace> Faces;
  std::vector<PlacedText> Pieces;
  std::vector<PlacedBar> Bars;
  Box Extent;  // of every piece and bar; empty for a text that shows nothing
};

// A stacked part is this much of its run's height.
inline constexpr double kStackedPartScale = 0.7;

// Lays out `content`, whose runs without a family of their own are drawn in
// `styleFace`; measured with MeasureAdvance. The layout views the content's
// text: it must outlive the layout.
MTextLayout LayOutMText(const PreparedDrawing& drawing, const MTextContent& content, const MTextTerms& terms,
                        const TextFace& styleFace);

}  // namespace DXF
