#pragma once

// The layout of an MTEXT's content: its runs broken into lines at the
// reference width and placed by the attachment point, in the text's own
// frame: the insertion point at the origin, x along the text's direction,
// y up its characters, in drawing units.

#include <cstddef>
#include <string>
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

// One line of the text, from top to bottom: its pieces and bars (ranges of
// MTextLayout's), its extent, and bounds over its neighbours by which the
// lines in view are found by halving: lines below it reach no higher than
// ReachUp, lines above it no lower than ReachDown.
struct PlacedLine {
  size_t FirstPiece = 0, EndPiece = 0, FirstBar = 0, EndBar = 0;
  Box Extent;             // empty for a line that shows nothing
  double ReachUp = -9e99;   // the highest top of this line and those below it
  double ReachDown = 9e99;  // the lowest bottom of this line and those above it
};

struct MTextLayout {
  std::vector<TextFace> Faces;
  std::vector<PlacedText> Pieces;
  std::vector<PlacedBar> Bars;
  std::vector<PlacedLine> Lines;
  Box Extent;  // of every piece and bar; empty for a text that shows nothing
};

// A stacked part is this much of its run's height.
inline constexpr double kStackedPartScale = 0.7;

// Lays out `content`, whose runs without a family of their own are drawn in
// `styleFace`; measured with MeasureAdvance. The layout views the content's
// text: it must outlive the layout.
MTextLayout LayOutMText(const PreparedDrawing& drawing, const MTextContent& content, const MTextTerms& terms,
                        const TextFace& styleFace);

// The ranges of the lines of `layout` that may meet `view` (in the text's
// frame), as [first, end): the lines outside it are left out by halving.
struct LineRange {
  size_t First = 0, End = 0;
};
LineRange LinesMeeting(const MTextLayout& layout, const Box& view);

// Where a text stands in the coordinates of its list, and its terms.
struct MTextPlacement {
  Point Insertion;
  Point Direction{1, 0};  // a unit vector along its lines
  bool Mirrored = false;  // seen from below its plane: up is a quarter turn clockwise from Direction
  double Height = 0;      // the nominal height, positive
  MTextTerms Terms;
  bool Sound = false;     // whether it can be drawn at all: its terms are finite
};

// A text read, laid out and placed: what an MTEXT and a MULTILEADER's text
// draw from. It may be moved but not copied: its layout views its content.
struct LaidOutMText {
  MTextPlacement Placement;
  MTextContent Content;
  MTextLayout Layout;

  LaidOutMText() = default;
  LaidOutMText(LaidOutMText&&) = default;
  LaidOutMText& operator=(LaidOutMText&&) = default;
  LaidOutMText(const LaidOutMText&) = delete;
  LaidOutMText& operator=(const LaidOutMText&) = delete;
};

// Reads and lays out `text` (an MTEXT's string, its chunks joined) placed by
// `placement` (a sound one) in the text style `style`, its runs starting in
// `color`.
LaidOutMText LayOutPlacedMText(const PreparedDrawing& drawing, const MTextPlacement& placement, std::string_view text,
                               std::string_view style, const MTextColor& color = {});
// The box of a laid-out text in the coordinates of its list; empty when it shows nothing.
Box PlacedExtent(const LaidOutMText& text);

}  // namespace DXF
