// The laid-out text of an MTEXT or a MULTILEADER (laid_out_texts.h): its
// content read and laid out in its own frame once per load, placed by its
// insertion point and direction, and drawn by the lines in view.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "dxf/mtext_content.h"
#include "render/aci_palette.h"
#include "render/laid_out_texts.h"
#include "render/mtext_layout.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"
#include "render/text_placement.h"

namespace DXF {

namespace {

// A text whose lines are less than this many pixels high is drawn as a line.
constexpr double kSmallestPixels = 2;

MTextManner StartManner(const PreparedDrawing& drawing, const MTextPlacement& placement, std::string_view styleName,
                        const MTextColor& color) {
  const TextStyleTerms style = StyleTermsOf(drawing, styleName);
  MTextManner manner;
  manner.Height = placement.Height;
  manner.WidthFactor = style.WidthFactor > 0 && std::isfinite(style.WidthFactor) ? style.WidthFactor : 1;
  manner.Oblique = std::isfinite(style.Oblique) ? std::clamp(style.Oblique, -85.0, 85.0) : 0;
  manner.Color = color;
  return manner;
}

// The mapping from the text's frame into the coordinates of its list.
Mapping FrameMapping(const MTextPlacement& placement) {
  const Point d = placement.Direction;
  const double up = placement.Mirrored ? -1 : 1;
  return Mapping::FromMatrix(d.X, -d.Y * up, d.Y, d.X * up, placement.Insertion.X, placement.Insertion.Y);
}

// The part of the text's frame that `onSurface` maps onto the visible box;
// nothing when the map flattens the frame.
std::optional<Box> VisibleInFrame(const Mapping& onSurface, const Box& visible) {
  const Point o = onSurface.Apply(0, 0), ex = onSurface.ApplyToVector(1, 0), ey = onSurface.ApplyToVector(0, 1);
  const double det = ex.X * ey.Y - ey.X * ex.Y;
  if (!(std::fabs(det) > 1e-300) || !std::isfinite(det) || visible.Empty()) return std::nullopt;
  Box frame;
  for (const Point corner : {Point{visible.MinX, visible.MinY}, Point{visible.MaxX, visible.MinY},
                             Point{visible.MinX, visible.MaxY}, Point{visible.MaxX, visible.MaxY}}) {
    const double x = corner.X - o.X, y = corner.Y - o.Y;
    frame.Extend((x * ey.Y - y * ey.X) / det, (y * ex.X - x * ex.Y) / det);
  }
  return frame;
}

// A text too small to read: a line through the middle of each of its lines
// that shows something.
void DrawAsLines(const DrawContext& context, const Mapping& onSurface, const MTextLayout& layout, LineRange lines) {
  for (size_t k = lines.First; k < lines.End; ++k) {
    const Box& extent = layout.Lines[k].Extent;
    if (extent.Empty()) continue;
    const double y = (extent.MinY + extent.MaxY) / 2;
    const Point from = onSurface.Apply(extent.MinX, y), to = onSurface.Apply(extent.MaxX, y);
    DrawLine(context.Surface, from.X, from.Y, to.X, to.Y, context.Color);
  }
}

void DrawPiece(const DrawContext& context, const Mapping& onSurface, const MTextLayout& layout,
               const PlacedText& piece) {
  const double along = piece.Height * piece.WidthFactor;
  const double slant = piece.Height * std::tan(DegreesToRadians(piece.Oblique));
  const Point at = onSurface.Apply(piece.Origin.X, piece.Origin.Y);
  const Point alongAxis = onSurface.ApplyToVector(along, 0), upAxis = onSurface.ApplyToVector(slant, piece.Height);
  const TextFrame frame{float(at.X),         float(-at.Y),     float(alongAxis.X),
                        float(-alongAxis.Y), float(upAxis.X),  float(-upAxis.Y)};
  context.Surface.DrawTextRun(piece.Text, layout.Faces[piece.Face], frame, MTextRunColor(context, piece.Color));
}

// Whether a piece may show in `view` (in the text's frame): its box with a
// margin of its height for slants and descenders.
bool MayShow(const PlacedText& piece, const Box& view) {
  Box near;
  near.Extend(piece.Origin.X - piece.Height, piece.Origin.Y - piece.Height);
  near.Extend(piece.Origin.X + piece.Width + piece.Height, piece.Origin.Y + 2 * piece.Height);
  return near.Intersects(view);
}

}  // namespace

Rgb MTextRunColor(const DrawContext& context, const MTextColor& color) {
  const ColorChoice& colors = context.Colors;
  switch (color.From) {
    case MTextColor::Source::Entity:
      return context.Color;
    case MTextColor::Source::Number:
      if (color.Value == 0 || color.Value == 256) return context.Color;
      if (color.Value == 7) return ForegroundColor(colors.Back);
      return colors.Scheme == ColorScheme::Cad ? AciPaletteColor(color.Value)
                                               : ViewerColorOn(AciToColor(double(color.Value)), colors.Back);
    case MTextColor::Source::True:
      return colors.Scheme == ColorScheme::Cad ? TrueColorRgb(color.Value) : context.Color;
  }
  return context.Color;
}

LaidOutMText LayOutPlacedMText(const PreparedDrawing& drawing, const MTextPlacement& placement, std::string_view text,
                               std::string_view style, const MTextColor& color) {
  LaidOutMText laid;
  laid.Placement = placement;
  if (HasMTextCodes(text)) {
    laid.Content = ParseMText(text, StartManner(drawing, placement, style, color));
  } else {
    laid.Content.Paragraphs.emplace_back();
    MTextRun& run = laid.Content.Paragraphs.back().Runs.emplace_back();
    run.Text = text;
    run.Manner = StartManner(drawing, placement, style, color);
  }
  laid.Layout = LayOutMText(drawing, laid.Content, placement.Terms, StyleFace(drawing, style));
  return laid;
}

Box PlacedExtent(const LaidOutMText& text) {
  const Box& extent = text.Layout.Extent;
  if (extent.Empty() || !text.Placement.Sound) return {};
  return FrameMapping(text.Placement).Apply(extent);
}

void DrawLaidOutMText(const DrawContext& context, const LaidOutMText& text) {
  const MTextPlacement& placement = text.Placement;
  const MTextLayout& layout = text.Layout;
  if (!placement.Sound || layout.Extent.Empty()) return;
  const Mapping onSurface = context.Map.After(FrameMapping(placement));
  const double pixelsHigh =
      context.UnitsPerPixel > 0 ? placement.Height * onSurface.ScaleAlongY() / context.UnitsPerPixel : 1e9;
  // A long text shows few of its lines at once: those out of view are passed over.
  const std::optional<Box> view = VisibleInFrame(onSurface, context.Visible);
  if (!view) return;
  const LineRange lines = LinesMeeting(layout, *view);
  if (pixelsHigh < kSmallestPixels) {
    DrawAsLines(context, onSurface, layout, lines);
    return;
  }
  for (size_t k = lines.First; k < lines.End; ++k) {
    const PlacedLine& line = layout.Lines[k];
    if (!line.Extent.Intersects(*view)) continue;
    for (size_t p = line.FirstPiece; p < line.EndPiece; ++p)
      if (MayShow(layout.Pieces[p], *view)) DrawPiece(context, onSurface, layout, layout.Pieces[p]);
    for (size_t b = line.FirstBar; b < line.EndBar; ++b) {
      const PlacedBar& bar = layout.Bars[b];
      const Point from = onSurface.Apply(bar.From.X, bar.From.Y), to = onSurface.Apply(bar.To.X, bar.To.Y);
      DrawLine(context.Surface, from.X, from.Y, to.X, to.Y, MTextRunColor(context, bar.Color));
    }
  }
}

}  // namespace DXF
