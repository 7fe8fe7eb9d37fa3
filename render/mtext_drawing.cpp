// The drawing and the box of an MTEXT: its content read, laid out in its own
// frame, and placed by its insertion point and direction.

#include <algorithm>
#include <cmath>
#include <string>

#include "dxf/mtext_content.h"
#include "dxf/text.h"
#include "render/aci_palette.h"
#include "render/mtext_layout.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"
#include "render/surface_base.h"
#include "render/text_placement.h"

namespace DXF {

namespace {

// The height of an MTEXT that gives none, nor its style: the CAD default.
constexpr double kDefaultHeight = 2.5;
// A text whose lines are less than this many pixels high is drawn as a line.
constexpr double kSmallestPixels = 2;

// An MTEXT's terms, in the coordinates of its list.
struct MTextPlacement {
  Point Insertion;
  Point Direction{1, 0};  // a unit vector along its lines
  double Height = kDefaultHeight;
  MTextTerms Terms;
  std::string_view Style;
  bool Sound = false;  // whether it can be drawn at all: its terms are finite
};

Point UnitDirection(const DxfEntity& e) {
  using namespace MTextPositions;
  double dx = 0, dy = 0, rotation = 0;
  ReadNumber(e, DirectionX, dx);
  ReadNumber(e, DirectionY, dy);
  const double length = std::hypot(dx, dy);
  if (length > 0 && std::isfinite(length)) return {dx / length, dy / length};
  ReadNumber(e, Rotation, rotation);
  const double turn = std::isfinite(rotation) ? DegreesToRadians(std::fmod(rotation, 360.0)) : 0;
  return {std::cos(turn), std::sin(turn)};
}

MTextPlacement PlacementOf(const PreparedDrawing& drawing, const DxfEntity& e, std::string& spelled) {
  using namespace MTextPositions;
  MTextPlacement placement;
  ReadNumber(e, X, placement.Insertion.X);
  ReadNumber(e, Y, placement.Insertion.Y);
  placement.Direction = UnitDirection(e);
  placement.Style = ReadText(e, Style, spelled);
  const TextStyleTerms style = StyleTermsOf(drawing, placement.Style);
  double height = 0;
  ReadNumber(e, Height, height);
  height = std::fabs(height);
  if (!(height > 0)) height = style.FixedHeight > 0 ? style.FixedHeight : kDefaultHeight;
  placement.Height = height;
  MTextTerms& terms = placement.Terms;
  terms.Height = height;
  ReadNumber(e, ReferenceWidth, terms.ReferenceWidth);
  if (!(terms.ReferenceWidth > 0 && std::isfinite(terms.ReferenceWidth))) terms.ReferenceWidth = 0;
  double attachment = 1, spacing = 1;
  ReadNumber(e, Attachment, attachment);
  terms.Attachment = attachment >= 1 && attachment <= 9 ? int(attachment) : 1;
  ReadNumber(e, LineSpacing, spacing);
  terms.LineSpacing = spacing >= 0.25 && spacing <= 4 ? spacing : 1;
  placement.Sound = std::isfinite(placement.Insertion.X) && std::isfinite(placement.Insertion.Y) &&
                    std::isfinite(height) && height < 1e300;
  return placement;
}

// Writers cut a long text into chunks of this many bytes.
constexpr size_t kChunkSize = 250;

// The text of an MTEXT: its chunks (3) in order, then its last one (1); a
// view of the last one alone when there are no others. The reader takes the
// spaces off both ends of every value: a chunk shorter than writers make
// them lost some, and gets one back at its end, so that the words on either
// side of it stay apart.
std::string_view MTextString(const DxfEntity& e, std::string& joined) {
  const std::span<const DxfGroup> chunks = RepeatedGroupsOf(e);
  if (chunks.empty()) return ReadText(e, MTextPositions::String, joined);
  std::string last;
  const std::string_view end = ReadText(e, MTextPositions::String, last);
  size_t size = end.size();
  for (const DxfGroup& chunk : chunks) size += chunk.Value.TextView().size() + 1;
  joined.clear();
  joined.reserve(size);
  for (const DxfGroup& chunk : chunks) {
    joined.append(chunk.Value.TextView());
    if (chunk.Value.TextView().size() < kChunkSize) joined += ' ';
  }
  joined.append(end);
  return joined;
}

MTextManner StartManner(const PreparedDrawing& drawing, const MTextPlacement& placement) {
  const TextStyleTerms style = StyleTermsOf(drawing, placement.Style);
  MTextManner manner;
  manner.Height = placement.Height;
  manner.WidthFactor = style.WidthFactor > 0 && std::isfinite(style.WidthFactor) ? style.WidthFactor : 1;
  manner.Oblique = std::isfinite(style.Oblique) ? std::clamp(style.Oblique, -85.0, 85.0) : 0;
  return manner;
}

// A content read and laid out, kept together for the views it holds.
struct LaidOutMText {
  MTextContent Content;
  MTextLayout Layout;
};

LaidOutMText LayOut(const PreparedDrawing& drawing, const MTextPlacement& placement, std::string_view text) {
  LaidOutMText laid;
  if (HasMTextCodes(text)) {
    laid.Content = ParseMText(text, StartManner(drawing, placement));
  } else {
    laid.Content.Paragraphs.emplace_back();
    MTextRun& run = laid.Content.Paragraphs.back().Runs.emplace_back();
    run.Text = text;
    run.Manner = StartManner(drawing, placement);
  }
  laid.Layout = LayOutMText(drawing, laid.Content, placement.Terms, StyleFace(drawing, placement.Style));
  return laid;
}

// From the text's frame into the coordinates of its list.
Point FromTextFrame(const MTextPlacement& placement, Point p) {
  const Point d = placement.Direction;
  return {placement.Insertion.X + p.X * d.X - p.Y * d.Y, placement.Insertion.Y + p.X * d.Y + p.Y * d.X};
}

// The colour of a run under the redraw's colours, as the entity's colour is chosen.
Rgb RunColor(const DrawContext& context, const MTextColor& color) {
  const ColorChoice& colors = context.Colors;
  switch (color.From) {
    case MTextColor::Source::Entity:
      return context.Color;
    case MTextColor::Source::Number:
      if (color.Value == 0 || color.Value == 256) return context.Color;
      if (color.Value == 7) return ForegroundColor(colors.Back);
      return colors.Scheme == ColorScheme::Cad ? AciPaletteColor(color.Value) : AciToColor(double(color.Value));
    case MTextColor::Source::True:
      return colors.Scheme == ColorScheme::Cad ? TrueColorRgb(color.Value) : context.Color;
  }
  return context.Color;
}

// A text too small to read: a line along the start of its first line, where
// its characters would be.
void DrawAsLine(const DrawContext& context, const MTextPlacement& placement, std::string_view text) {
  constexpr size_t kCounted = 256;
  const std::string_view first = text.substr(0, std::min(text.find("\\P"), kCounted));
  double length = SurfaceBase::kEstimatedAdvance * placement.Height * double(CountUtf8Characters(first));
  if (placement.Terms.ReferenceWidth > 0) length = std::min(length, placement.Terms.ReferenceWidth);
  const int column = (placement.Terms.Attachment - 1) % 3, row = (placement.Terms.Attachment - 1) / 3;
  const double y = row == 0 ? -placement.Height / 2 : 0;
  const Point start = FromTextFrame(placement, {-length * 0.5 * column, y});
  const Point end = FromTextFrame(placement, {length * (1 - 0.5 * column), y});
  const Point from = context.Map.Apply(start.X, start.Y), to = context.Map.Apply(end.X, end.Y);
  DrawLine(context.Surface, from.X, from.Y, to.X, to.Y, context.Color);
}

void DrawPiece(const DrawContext& context, const MTextPlacement& placement, const MTextLayout& layout,
               const PlacedText& piece) {
  const Mapping& m = context.Map;
  const Point d = placement.Direction, up{-d.Y, d.X};
  const double along = piece.Height * piece.WidthFactor, slant = piece.Height * std::tan(DegreesToRadians(piece.Oblique));
  const Point start = FromTextFrame(placement, piece.Origin);
  const Point at = m.Apply(start.X, start.Y);
  const Point alongAxis = m.ApplyToVector(d.X * along, d.Y * along);
  const Point upAxis = m.ApplyToVector(up.X * piece.Height + d.X * slant, up.Y * piece.Height + d.Y * slant);
  // Pieces out of view are passed over: a long text shows few of its lines at once.
  const double reach = piece.Width + 2 * piece.Height;
  Box near;
  near.Extend(start.X - reach, start.Y - reach);
  near.Extend(start.X + reach, start.Y + reach);
  if (!m.Apply(near).Intersects(context.Visible)) return;
  const TextFrame frame{float(at.X),        float(-at.Y),        float(alongAxis.X),
                        float(-alongAxis.Y), float(upAxis.X), float(-upAxis.Y)};
  context.Surface.DrawTextRun(piece.Text, layout.Faces[piece.Face], frame, RunColor(context, piece.Color));
}

}  // namespace

void DrawMTextEntity(const DrawContext& context, const EntityPlace& place) {
  const DxfEntity& e = place.Entity();
  std::string spelled, joined;
  const MTextPlacement placement = PlacementOf(context.Drawing, e, spelled);
  if (!placement.Sound) return;
  const std::string_view text = MTextString(e, joined);
  if (text.empty()) return;
  const double pixelsHigh =
      context.UnitsPerPixel > 0 ? placement.Height * context.Map.ScaleAlongY() / context.UnitsPerPixel : 1e9;
  if (pixelsHigh < kSmallestPixels) {
    DrawAsLine(context, placement, text);
    return;
  }
  const LaidOutMText laid = LayOut(context.Drawing, placement, text);
  for (const PlacedText& piece : laid.Layout.Pieces) DrawPiece(context, placement, laid.Layout, piece);
  for (const PlacedBar& bar : laid.Layout.Bars) {
    const Point from = FromTextFrame(placement, bar.From), to = FromTextFrame(placement, bar.To);
    const Point a = context.Map.Apply(from.X, from.Y), b = context.Map.Apply(to.X, to.Y);
    DrawLine(context.Surface, a.X, a.Y, b.X, b.Y, RunColor(context, bar.Color));
  }
}

namespace {

// A text longer than this is boxed by an estimate: boxes are worked out for
// every entity at each load, and a long text is costly to lay out.
constexpr size_t kLongestBoxedByLayout = 64 * 1024;

// The extent of a long text in its own frame from the count of its
// characters and paragraphs: lines of the reference width (or of its
// longest paragraph), placed by the attachment point.
Box EstimatedExtent(const MTextPlacement& placement, std::string_view text) {
  const double h = placement.Height, advance = SurfaceBase::kEstimatedAdvance * h;
  const MTextTerms& terms = placement.Terms;
  double lines = 0, longest = 0;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find("\\P", start), text.size());
    const double width = advance * double(CountUtf8Characters(text.substr(start, end - start)));
    lines += terms.ReferenceWidth > 0 ? std::max(1.0, std::ceil(width / terms.ReferenceWidth)) : 1;
    longest = std::max(longest, width);
    start = end + 2;
  }
  const double width = terms.ReferenceWidth > 0 ? terms.ReferenceWidth : longest;
  const double height = h + (lines - 1) * terms.LineSpacing * h * 5 / 3;
  const int column = (terms.Attachment - 1) % 3, row = (terms.Attachment - 1) / 3;
  Box extent;
  extent.Extend(-width * 0.5 * column, -height + height * 0.5 * row);
  extent.Extend(width * (1 - 0.5 * column), height * 0.5 * row);
  return extent;
}

}  // namespace

Box MTextBox(const PreparedDrawing& drawing, const EntityPlace& place, int) {
  const DxfEntity& e = place.Entity();
  std::string spelled, joined;
  const MTextPlacement placement = PlacementOf(drawing, e, spelled);
  if (!placement.Sound) return {};
  const std::string_view text = MTextString(e, joined);
  if (text.empty()) return {};
  const Box extent = text.size() > kLongestBoxedByLayout ? EstimatedExtent(placement, text)
                                                         : LayOut(drawing, placement, text).Layout.Extent;
  if (extent.Empty()) return {};
  Box box;
  for (const Point corner : {Point{extent.MinX, extent.MinY}, Point{extent.MaxX, extent.MinY},
                             Point{extent.MinX, extent.MaxY}, Point{extent.MaxX, extent.MaxY}}) {
    const Point p = FromTextFrame(placement, corner);
    box.Extend(p.X, p.Y);
  }
  return box;
}

}  // namespace DXF
