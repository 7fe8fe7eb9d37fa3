#pragma once

// What the surfaces that paint through a QPainter share: colours and dash
// styles, the cutting of lines to the area painted, and how a text's font is
// realised and where its glyphs are put.

#include <QBrush>
#include <QColor>
#include <QGlyphRun>
#include <QList>
#include <QFont>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "raster/glyph_masks.h"
#include "render/drawing_surface.h"
#include "render/prepared_drawing.h"

namespace DXF {

inline QColor ToQColor(Rgb color) { return QColor(color.R, color.G, color.B); }
Qt::PenStyle PenStyleOf(DrawStyle style);

// Cuts the segment to the rectangle, one side at a time; false when nothing is
// left. A cut end is put exactly on its side, so that coordinates far larger
// than the area lose no precision where they cross it.
// The polygon cut to the rectangle, one side at a time (Sutherland and
// Hodgman). Of a polygon with holes the cut may add edges along the sides,
// which lie outside what is shown when the rectangle is larger than the area.
QPolygonF ClipPolygon(QPolygonF polygon, double left, double top, double right, double bottom);
[[nodiscard]] bool ClipSegment(double& x1, double& y1, double& x2, double& y2, double left, double top, double right,
                               double bottom);

// Text shorter than this many pixels is shown as a line where it stands.
inline constexpr double kSmallestText = 3;

// The Qt fonts of the LogFonts a surface prints in, made once per height and
// width and kept.
class RealisedFonts {
 public:
  const QFont& Of(const LogFont& font);
  // Text of every face is drawn in `family` (one the application added, say)
  // instead of the system's closest match for the face; empty for that match.
  void SetFamily(const QString& family);

 private:
  std::unordered_map<uint64_t, QFont> fonts_;
  QString family_;
};

enum class TextEdges { Smooth, Hard };

// Strings as keys of a map that is searched with views, without a copy.
struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// The Qt fonts of text runs, one per face, at one reference size from which
// runs are measured and painted scaled; with each, the texts measured and
// laid out in it, so that a text met again (in every insertion of a block,
// at every redraw) is neither measured nor shaped again.
class RunFonts {
 public:
  // A text shaped into glyphs at the reference size, fallback fonts
  // included (a CJK text in a Latin face).
  struct LaidOut {
    QList<QGlyphRun> Runs;
    double Ascent = 0;  // where the baseline lies below the runs' origin, in pixels
  };
  struct Realised {
    QFont Font;
    double CapHeight = 1;  // of a capital letter at the reference size, in pixels
    std::unordered_map<std::string, double, StringHash, std::equal_to<>> Advances;  // in text units
    std::unordered_map<std::string, LaidOut, StringHash, std::equal_to<>> Layouts;
    double Ascent = 0;        // of the font at the reference size, in pixels
    double AverageWidth = 0;  // of its characters at the reference size, in pixels
    std::shared_ptr<const FaceGlyphs> Glyphs;  // never null
    uint32_t Serial = 0;  // tells this face's glyph masks from those of the faces before
  };
  Realised& Of(const TextFace& face);
  // The advance of `text` in text units (capital heights).
  double Advance(std::string_view text, const TextFace& face);
  const LaidOut& Layout(std::string_view text, const TextFace& face);
  // Lets go of the texts laid out: their glyph runs hold the fonts of the
  // thread that laid them out, which go when that thread ends.
  void LetGoOfLayouts();
  // The family of the surface's own face (TextFace::Family empty), as
  // RealisedFonts::SetFamily; empty for the closest match of "Arial Black".
  void SetFamily(const QString& family);
  GlyphMasks& Masks() { return masks_; }
  // Takes the glyph tables from `other`'s, which it shares with it: the
  // bands of a surface draw from the tables of the surface, and share the
  // masks they make with one another.
  void ShareGlyphsWith(const RunFonts& other);
  // Lets go of the masks the bands made once they are too many; only while
  // no band draws.
  void LetGoOfBandMasksIfFull() { glyphTables_->BandMasks().LetGoIfFull(); }

 private:
  std::vector<std::pair<TextFace, Realised>> fonts_;
  QString family_;
  std::shared_ptr<SharedFaceGlyphs> glyphTables_ = std::make_shared<SharedFaceGlyphs>();
  GlyphMasks masks_;
  uint32_t faces_ = 0;  // realised so far
};

// The measure of texts that a drawing's boxes and layouts use (see
// TextSettings): the advances of RunFonts in `family` (as SetFamily). It
// may be called from any thread.
TextMeasure RunFontMeasure(const QString& family = {});
// The widths of texts as Print draws them in `family` (as SetFamily), from
// the font's advances, each character measured the first time it is met.
// It may be called from any thread.
PrintedWidth PrintFontWidths(const QString& family = {});
// The settings a drawing's texts are prepared with for the surfaces here:
// measured in their fonts, the drawing's fonts when `drawingFonts`.
TextSettings SurfaceTextSettings(bool drawingFonts);

// The advance of `text` in `face`, in text units (capital heights).
double TextRunAdvance(RunFonts& fonts, std::string_view text, const TextFace& face);
// A text run placed by `frame`, given here in pixels of an area of width x
// height pixels: painted in `color` and the painter's pen of before after;
// too small to read, a line along its baseline; nothing where it cannot reach
// the area.
void PaintTextRun(QPainter& painter, RunFonts& fonts, std::string_view text, const TextFace& face,
                  const TextFrame& frame, int width, int height, QColor color, TextEdges edges);

// A text run blended from kept glyph masks into `target`, where
// PaintTextRun would paint it with smooth edges; false, with nothing drawn,
// for a run that takes the painter's way: one too small to read or too large
// for masks, with a line under, over or through it, or with a character
// that the face's table of glyphs lacks.
bool BlendTextRun(const GlyphMasks::Target& target, RunFonts& fonts, std::string_view text, const TextFace& face,
                  const TextFrame& frame, uint32_t color);

// How much of a text Print shows, and where, on an area of whole pixels.
struct TextPlacement {
  std::string_view Shown;  // the characters that can reach the area; empty when nothing is drawn
  double X = 0, Y = 0;     // the top-left of the first cell, in pixels
  double Height = 0;       // of the characters, in pixels
  double Turn = 0;         // radians counter-clockwise on screen
  // Too small to read: then the text is shown as FootLine instead of glyphs.
  bool Legible() const { return Height >= kSmallestText; }
  QLineF FootLine(const LogFont& font) const;
};

// Where `text` in `font` goes when its cell's top-left is at pixel (x, y) of
// an area of width x height pixels.
[[nodiscard]] TextPlacement PlaceText(std::string_view text, const LogFont& font, double x, double y, int width,
                                      int height);

// The glyphs of a legible placement, painted in the painter's pen and in
// `font`; the painter's state is as it was afterwards.
void PaintText(QPainter& painter, const TextPlacement& placement, const QFont& font, TextEdges edges);

// A legible placement blended from glyph masks as BlendTextRun blends a
// run, in `font` as RealisedFonts realises it, which must be the fonts' own
// face; false, with nothing drawn, where PaintText has to paint it.
bool BlendText(const GlyphMasks::Target& target, RunFonts& fonts, const TextPlacement& placement, const LogFont& font,
               uint32_t color);

// The font Print uses when none is selected.
inline constexpr LogFont kDefaultPrintFont{-12, -9};


// The rings as one path filled by `rule`: each ring in pixels by `pixel`
// (a SurfacePoint to a QPointF), cut to the rectangle as ClipPolygon cuts
// it, so that no coordinate of any size reaches the painter; a ring with a
// point that is not finite, or with under three points left, is left out.
template <typename ToPixel>
QPainterPath RingsPath(const SurfaceRings& rings, FillRule rule, ToPixel pixel, double left, double top, double right,
                       double bottom) {
  QPainterPath path;
  path.setFillRule(rule == FillRule::Winding ? Qt::WindingFill : Qt::OddEvenFill);
  uint32_t start = 0;
  for (const uint32_t end : rings.Ends) {
    QPolygonF ring;
    ring.reserve(qsizetype(end - start));
    bool finite = end <= rings.Points.size(), inside = true;
    for (uint32_t k = start; finite && k < end; ++k) {
      const QPointF point = pixel(rings.Points[k]);
      finite = std::isfinite(point.x()) && std::isfinite(point.y());
      inside = inside && point.x() >= left && point.x() <= right && point.y() >= top && point.y() <= bottom;
      ring << point;
    }
    start = end;
    if (!finite || ring.size() < 3) continue;
    if (!inside) ring = ClipPolygon(std::move(ring), left, top, right, bottom);
    if (ring.size() >= 3) path.addPolygon(ring), path.closeSubpath();
  }
  return path;
}

// The brush of `gradient`, its From and To given here in pixels.
QBrush GradientBrush(const SurfaceGradient& gradient, QPointF from, QPointF to);

}  // namespace DXF
