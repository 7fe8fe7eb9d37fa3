#include "raster/qt_painting.h"

#include <QPolygonF>

#include <QFontMetricsF>
#include <QTextLayout>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <optional>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "dxf/text.h"
#include "render/geometry.h"

namespace DXF {

namespace {

// Text taller than this many areas (and never taller than kTallestText
// pixels) is not drawn: no glyph of it could be read, and painting glyphs
// that large costs seconds.
constexpr double kTallestTextInAreas = 4;
constexpr double kTallestText = 20000;
// The narrowest character is about this share of its height: no more
// characters of a text can reach the area than fit in that width.
constexpr double kNarrowestCharacter = 0.25;
// No area shows more characters of one line than this.
constexpr size_t kLongestPrintedText = 4096;

bool IsLeadByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The first `count` characters of UTF-8 text.
std::string_view FirstCharacters(std::string_view text, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (IsLeadByte(text[i]) && seen++ == count) return text.substr(0, i);
  return text;
}

// How many of a text's first characters, `height` pixels high and starting at
// (x, y), can reach the area at all; 0 when the text is not drawn.
size_t ReachableCharacters(double x, double y, double height, int width, int areaHeight) {
  const double tallest = std::min(kTallestText, kTallestTextInAreas * std::max(width, areaHeight));
  if (height > tallest || !std::isfinite(x) || !std::isfinite(y)) return 0;
  // A text that starts farther off than its longest possible run (characters
  // at most two heights wide) cannot reach the area.
  const double outsideX = std::max({0.0, -x, x - width}), outsideY = std::max({0.0, -y, y - areaHeight});
  if (std::hypot(outsideX, outsideY) > double(kLongestPrintedText) * 2 * std::max(height, 1.0)) return 0;
  const double reach =
      std::hypot(std::max(std::fabs(x), std::fabs(width - x)), std::max(std::fabs(y), std::fabs(areaHeight - y)));
  const double reachable = reach / std::max(1.0, kNarrowestCharacter * height) + 1;
  return reachable < double(kLongestPrintedText) ? size_t(reachable) : kLongestPrintedText;
}

}  // namespace

Qt::PenStyle PenStyleOf(DrawStyle style) {
  switch (style) {
    case DrawStyle::Dash: return Qt::DashLine;
    case DrawStyle::Dot: return Qt::DotLine;
    case DrawStyle::DashDot: return Qt::DashDotLine;
    case DrawStyle::DashDotDot: return Qt::DashDotDotLine;
    case DrawStyle::Solid: break;
  }
  return Qt::SolidLine;
}

bool ClipSegment(double& x1, double& y1, double& x2, double& y2, double left, double top, double right, double bottom) {
  // Keeps the part with coordinate u >= limit (sign 1) or u <= limit (sign -1).
  const auto cut = [](double& u1, double& v1, double& u2, double& v2, double limit, double sign) {
    const bool in1 = sign * (u1 - limit) >= 0, in2 = sign * (u2 - limit) >= 0;
    if (!in1 && !in2) return false;
    if (in1 && in2) return true;
    double& u = in1 ? u2 : u1;
    double& v = in1 ? v2 : v1;
    const double ku = in1 ? u1 : u2, kv = in1 ? v1 : v2;
    v = kv + (v - kv) * ((limit - ku) / (u - ku));
    u = limit;
    return true;
  };
  return cut(x1, y1, x2, y2, left, 1) && cut(x1, y1, x2, y2, right, -1) && cut(y1, x1, y2, x2, top, 1) &&
         cut(y1, x1, y2, x2, bottom, -1);
}

void RealisedFonts::SetFamily(const QString& family) {
  family_ = family;
  fonts_.clear();
}

const QFont& RealisedFonts::Of(const LogFont& font) {
  const int pixelHeight = std::max(1, int(std::min<int64_t>(std::abs(int64_t(font.lfHeight)), int64_t(kTallestText))));
  const int averageWidth = int(std::min<int64_t>(std::abs(int64_t(font.lfWidth)), int64_t(kTallestText)));
  const uint64_t key = (uint64_t(uint32_t(pixelHeight)) << 32) | uint32_t(averageWidth);
  if (const auto found = fonts_.find(key); found != fonts_.end()) return found->second;
  if (fonts_.size() > 512) fonts_.clear();
  // "Arial Black" is rarely installed here: fontconfig offers its closest
  // heavy sans-serif instead.
  QFont realised(family_.isEmpty() ? QString::fromLatin1(font.lfFaceName) : family_);
  realised.setStyleHint(QFont::SansSerif);
  realised.setWeight(QFont::Black);
  realised.setPixelSize(pixelHeight);
  realised.setHintingPreference(QFont::PreferNoHinting);
  realised.setStyleStrategy(QFont::ForceOutline);
  if (averageWidth > 0) {
    const double natural = QFontMetricsF(realised).averageCharWidth();
    if (natural > 0) realised.setStretch(std::clamp(int(std::lround(100 * averageWidth / natural)), 1, 4000));
  }
  return fonts_.emplace(key, realised).first->second;
}

namespace {

// Runs are measured and painted from fonts of this pixel size, scaled.
constexpr int kRunFontPixels = 64;
// So many texts of one face are kept measured, and so many laid out; past
// that the kept ones are let go.
constexpr size_t kMostMeasuredTexts = size_t(1) << 18;
constexpr size_t kMostLaidOutTexts = 8192;
// Longer texts are measured and drawn by their first characters: no area
// shows more of one line.
constexpr size_t kLongestRun = 4096;

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

void RunFonts::SetFamily(const QString& family) {
  family_ = family;
  fonts_.clear();
}

void RunFonts::ShareGlyphsWith(const RunFonts& other) {
  if (glyphTables_ == other.glyphTables_) return;
  glyphTables_ = other.glyphTables_;
  fonts_.clear();  // realised with the tables of before
  masks_ = GlyphMasks();
  masks_.ShareWith(&glyphTables_->BandMasks());
}

RunFonts::Realised& RunFonts::Of(const TextFace& face) {
  for (auto& [known, realised] : fonts_)
    if (known == face) return realised;
  if (fonts_.size() > 64) fonts_.clear();
  QFont font;
  if (face.Family.empty()) {
    // The surface's own face, realised as Print realises it.
    font = QFont(family_.isEmpty() ? QStringLiteral("Arial Black") : family_);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Black);
  } else {
    font = QFont(ToQString(face.Family));
    font.setBold(face.Bold);
  }
  font.setItalic(face.Italic);
  font.setUnderline(face.Underline);
  font.setOverline(face.Overline);
  font.setStrikeOut(face.StrikeOut);
  font.setPixelSize(kRunFontPixels);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::ForceOutline);
  const SharedFaceGlyphs::Face shared = glyphTables_->Of(font);
  Realised realised;
  realised.Font = font;
  realised.CapHeight = shared.CapHeight > 0 ? shared.CapHeight : 0.7 * kRunFontPixels;
  realised.Ascent = shared.Ascent;
  realised.AverageWidth = shared.AverageWidth;
  realised.Glyphs = shared.Glyphs;
  realised.Serial = ++faces_;
  return fonts_.emplace_back(face, std::move(realised)).second;
}

double RunFonts::Advance(std::string_view text, const TextFace& face) {
  if (text.empty()) return 0;
  text = FirstCharacters(text, kLongestRun);
  Realised& realised = Of(face);
  // Measured as drawn: from the face's table where the glyph masks draw it.
  if (realised.Glyphs->Covers(text)) return realised.Glyphs->Advance(text) / realised.CapHeight;
  if (const auto known = realised.Advances.find(text); known != realised.Advances.end()) return known->second;
  if (realised.Advances.size() >= kMostMeasuredTexts) realised.Advances.clear();
  const double advance = QFontMetricsF(realised.Font).horizontalAdvance(ToQString(text)) / realised.CapHeight;
  return realised.Advances.emplace(std::string(text), advance).first->second;
}

const RunFonts::LaidOut& RunFonts::Layout(std::string_view text, const TextFace& face) {
  text = FirstCharacters(text, kLongestRun);
  Realised& realised = Of(face);
  if (const auto known = realised.Layouts.find(text); known != realised.Layouts.end()) return known->second;
  if (realised.Layouts.size() >= kMostLaidOutTexts) realised.Layouts.clear();
  QTextLayout layout(ToQString(text), realised.Font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) line.setPosition(QPointF(0, 0));
  layout.endLayout();
  LaidOut laidOut;
  // The line knows its ascent once the layout is ended.
  if (line.isValid()) laidOut.Ascent = line.ascent();
  laidOut.Runs = layout.glyphRuns();
  return realised.Layouts.emplace(std::string(text), std::move(laidOut)).first->second;
}

void RunFonts::LetGoOfLayouts() {
  for (auto& [face, realised] : fonts_) realised.Layouts.clear();
}

TextMeasure RunFontMeasure(const QString& family) {
  // The fonts keep what they measured: one drawing is measured from several
  // threads at once (the bands of a redraw, a picture drawn in the background
  // while the window prints), so one at a time.
  struct SharedFonts {
    std::mutex Lock;
    RunFonts Fonts;
  };
  auto shared = std::make_shared<SharedFonts>();
  shared->Fonts.SetFamily(family);
  return [shared](std::string_view text, const TextFace& face) {
    const std::lock_guard lock(shared->Lock);
    return shared->Fonts.Advance(text, face);
  };
}

PrintedWidth PrintFontWidths(const QString& family) {
  // Characters of the Basic Multilingual Plane keep their width once
  // measured, read without the lock; the font measures one at a time. The
  // font is realised, and the characters of most drawings' texts measured,
  // at the first text: on the thread that prepares the drawing, not on the
  // window's.
  constexpr char32_t kKeptCharacters = 0x10000, kMeasuredAtOnce = 0x300;
  constexpr int kCellPixels = 64;
  struct Widths {
    QString Family;
    std::once_flag Realised;
    std::mutex Lock;
    QFont Font;
    std::unique_ptr<std::atomic<float>[]> Kept = std::make_unique<std::atomic<float>[]>(kKeptCharacters);
    float Measured(char32_t c) {
      const std::lock_guard lock(Lock);
      return float(QFontMetricsF(Font).horizontalAdvance(QString::fromUcs4(&c, 1)) / kCellPixels);
    }
    void Realise() {
      RealisedFonts fonts;
      fonts.SetFamily(Family);
      LogFont cell;
      std::strcpy(cell.lfFaceName, "Arial Black");
      cell.lfHeight = -kCellPixels;
      cell.lfWidth = -kCellPixels * 3 / 4;  // as TextFont asks for it
      Font = fonts.Of(cell);
      for (char32_t c = 0; c < kKeptCharacters; ++c)
        Kept[c].store(c < kMeasuredAtOnce ? Measured(c) : -1, std::memory_order_relaxed);
    }
  };
  auto widths = std::make_shared<Widths>();
  widths->Family = family;
  return [widths](std::string_view text) {
    std::call_once(widths->Realised, [&widths] { widths->Realise(); });
    double total = 0;
    for (size_t at = 0; at < text.size();) {
      const char32_t c = NextUtf8Character(text, at);
      if (c >= kKeptCharacters) {
        total += widths->Measured(c);
        continue;
      }
      float width = widths->Kept[c].load(std::memory_order_relaxed);
      if (width < 0) widths->Kept[c].store(width = widths->Measured(c), std::memory_order_relaxed);
      total += width;
    }
    return total;
  };
}

TextSettings SurfaceTextSettings(bool drawingFonts) {
  return {drawingFonts, RunFontMeasure(), PrintFontWidths()};
}

double TextRunAdvance(RunFonts& fonts, std::string_view text, const TextFace& face) {
  return fonts.Advance(text, face);
}

void PaintTextRun(QPainter& painter, RunFonts& fonts, std::string_view text, const TextFace& face,
                  const TextFrame& frame, int width, int height, QColor color, TextEdges edges) {
  const double along = std::hypot(frame.AlongX, frame.AlongY), up = std::hypot(frame.UpX, frame.UpY);
  const double area = double(frame.AlongX) * frame.UpY - double(frame.AlongY) * frame.UpX;
  if (text.empty() || !std::isfinite(along) || !std::isfinite(up) || !std::isfinite(frame.X) ||
      !std::isfinite(frame.Y) || area == 0)
    return;
  if (up > kTallestTextInAreas * std::max(width, height) || up > kTallestText) return;
  const double advance = fonts.Advance(text, face);
  // The run lies within its advance along the baseline and between a
  // descender below and an accent above it.
  const double reach = (advance + 2) * along + 2 * up;
  if (frame.X + reach < 0 || frame.Y + reach < 0 || frame.X - reach > width || frame.Y - reach > height) return;
  painter.save();
  if (up < kSmallestText) {
    painter.setPen(QPen(color, 1));
    painter.drawLine(QLineF(frame.X, frame.Y, frame.X + advance * frame.AlongX, frame.Y + advance * frame.AlongY));
    return painter.restore();
  }
  const RunFonts::Realised& realised = fonts.Of(face);
  const RunFonts::LaidOut& laidOut = fonts.Layout(text, face);
  const double unit = 1 / realised.CapHeight;
  // Glyph space has y downwards from the baseline; text units have it upwards.
  painter.setTransform(QTransform(frame.AlongX * unit, frame.AlongY * unit, -frame.UpX * unit, -frame.UpY * unit,
                                  frame.X, frame.Y),
                       true);
  painter.translate(0, -laidOut.Ascent);
  painter.setPen(QPen(color));
  painter.setRenderHint(QPainter::TextAntialiasing, edges == TextEdges::Smooth);
  for (QGlyphRun run : laidOut.Runs) {
    // Lines under, over and through are filled as shapes below: Qt draws its
    // own by another path under a clip, and a band of a redraw is clipped.
    run.setUnderline(false);
    run.setOverline(false);
    run.setStrikeOut(false);
    painter.drawGlyphRun(QPointF(0, 0), run);
  }
  if (face.Underline || face.Overline || face.StrikeOut) {
    const QFontMetricsF metrics(realised.Font);
    const double length = advance * realised.CapHeight, thickness = std::max(metrics.lineWidth(), 1.0);
    const double baseline = laidOut.Ascent;
    QPainterPath lines;
    if (face.Underline) lines.addRect(QRectF(0, baseline + metrics.underlinePos(), length, thickness));
    if (face.Overline) lines.addRect(QRectF(0, baseline - metrics.overlinePos(), length, thickness));
    if (face.StrikeOut) lines.addRect(QRectF(0, baseline - metrics.strikeOutPos(), length, thickness));
    painter.setRenderHint(QPainter::Antialiasing, edges == TextEdges::Smooth);
    painter.fillPath(lines, color);
  }
  painter.restore();
}

namespace {

// How glyphs drawn by the map `toPixels` from reference pixels are blended
// from masks: kept ones up to the size GlyphMasks keeps, ones made for the
// moment up to the largest it makes; none for a flat map, one too large and
// a run too small to read (Print's texts are legible by their own measure).
enum class Legibility { Checked, ToCheck };
std::optional<GlyphMasks::Keeping> MasksFor(const QTransform& toPixels, double capHeight, Legibility legibility) {
  const double across = std::hypot(toPixels.m11(), toPixels.m12()), up = std::hypot(toPixels.m21(), toPixels.m22());
  const double area = toPixels.m11() * toPixels.m22() - toPixels.m12() * toPixels.m21();
  const double size = std::max(across, up) * capHeight;
  const bool suits = std::isfinite(toPixels.dx()) && std::isfinite(toPixels.dy()) &&
                     (legibility == Legibility::Checked || up * capHeight >= kSmallestText) && std::isfinite(area) &&
                     area != 0 && size <= GlyphMasks::kLargestUnkeptText;
  if (!suits) return std::nullopt;
  return size <= GlyphMasks::kLargestText ? GlyphMasks::Keeping::Kept : GlyphMasks::Keeping::ForTheMoment;
}

}  // namespace

bool BlendTextRun(const GlyphMasks::Target& target, RunFonts& fonts, std::string_view text, const TextFace& face,
                  const TextFrame& frame, uint32_t color) {
  if (face.Underline || face.Overline || face.StrikeOut) return false;
  text = FirstCharacters(text, kLongestRun);
  RunFonts::Realised& realised = fonts.Of(face);
  const double unit = 1 / realised.CapHeight;
  // Glyph space has y downwards from the baseline; text units have it upwards.
  const QTransform toPixels(frame.AlongX * unit, frame.AlongY * unit, -frame.UpX * unit, -frame.UpY * unit, frame.X,
                            frame.Y);
  const std::optional<GlyphMasks::Keeping> keeping = MasksFor(toPixels, realised.CapHeight, Legibility::ToCheck);
  if (!keeping || !realised.Glyphs->Covers(text)) return false;
  fonts.Masks().Blend(target, *realised.Glyphs, realised.Serial, text, toPixels, color, *keeping);
  return true;
}

bool BlendText(const GlyphMasks::Target& target, RunFonts& fonts, const TextPlacement& placement, const LogFont& font,
               uint32_t color) {
  RunFonts::Realised& realised = fonts.Of(TextFace{});
  // The size and stretch RealisedFonts gives the font, from the reference size's metrics.
  const double pixels = double(std::clamp<int64_t>(std::abs(int64_t(font.lfHeight)), 1, int64_t(kTallestText)));
  const double averageWidth = double(std::min<int64_t>(std::abs(int64_t(font.lfWidth)), int64_t(kTallestText)));
  const double scale = pixels / kRunFontPixels, natural = realised.AverageWidth * scale;
  const double stretch =
      averageWidth > 0 && natural > 0 ? std::clamp(std::round(100 * averageWidth / natural), 1.0, 4000.0) / 100 : 1;
  // As PaintText places it: the cell's top-left at the placement, turned,
  // the baseline an ascent below.
  QTransform toPixels;
  toPixels.translate(placement.X, placement.Y);
  toPixels.rotate(-RadiansToDegrees(placement.Turn));
  toPixels.translate(0, realised.Ascent * scale);
  toPixels.scale(scale * stretch, scale);
  const std::optional<GlyphMasks::Keeping> keeping = MasksFor(toPixels, realised.CapHeight, Legibility::Checked);
  if (!keeping || !realised.Glyphs->Covers(placement.Shown)) return false;
  fonts.Masks().Blend(target, *realised.Glyphs, realised.Serial, placement.Shown, toPixels, color, *keeping);
  return true;
}

TextPlacement PlaceText(std::string_view text, const LogFont& font, double x, double y, int width, int height) {
  TextPlacement placement;
  placement.Height = std::fabs(double(font.lfHeight));
  placement.X = x;
  placement.Y = y;
  placement.Shown = FirstCharacters(text, ReachableCharacters(x, y, placement.Height, width, height));
  placement.Turn = DegreesToRadians(double(font.lfEscapement) / 10);
  return placement;
}

// Along the text's foot, as long as the text.
QLineF TextPlacement::FootLine(const LogFont& font) const {
  const auto characters = double(std::count_if(Shown.begin(), Shown.end(), IsLeadByte));
  const double length = characters * std::max(1.0, std::fabs(double(font.lfWidth)));
  const double footX = X + Height * std::sin(Turn), footY = Y + Height * std::cos(Turn);
  return QLineF(footX, footY, footX + length * std::cos(Turn), footY - length * std::sin(Turn));
}

void PaintText(QPainter& painter, const TextPlacement& placement, const QFont& font, TextEdges edges) {
  painter.save();
  painter.translate(placement.X, placement.Y);
  painter.rotate(-RadiansToDegrees(placement.Turn));  // Qt turns clockwise on screen
  painter.setFont(font);
  painter.setRenderHint(QPainter::TextAntialiasing, edges == TextEdges::Smooth);
  painter.drawText(QPointF(0, QFontMetricsF(painter.font()).ascent()),
                   QString::fromUtf8(placement.Shown.data(), qsizetype(placement.Shown.size())));
  painter.restore();
}

QPolygonF ClipPolygon(QPolygonF polygon, double left, double top, double right, double bottom) {
  // Keeps the part with coordinate u >= limit (sign 1) or u <= limit (sign -1); u is x or y.
  const auto cut = [&polygon](bool alongX, double limit, double sign) {
    const auto inside = [&](const QPointF& p) { return sign * ((alongX ? p.x() : p.y()) - limit) >= 0; };
    QPolygonF kept;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
      const QPointF& from = polygon[i == 0 ? polygon.size() - 1 : i - 1];
      const QPointF& to = polygon[i];
      if (inside(to) != inside(from)) {
        const double u0 = alongX ? from.x() : from.y(), u1 = alongX ? to.x() : to.y();
        const double share = (limit - u0) / (u1 - u0);
        const QPointF crossing = from + (to - from) * share;
        kept << (alongX ? QPointF(limit, crossing.y()) : QPointF(crossing.x(), limit));
      }
      if (inside(to)) kept << to;
    }
    polygon = kept;
  };
  cut(true, left, 1);
  cut(true, right, -1);
  cut(false, top, 1);
  cut(false, bottom, -1);
  return polygon;
}


QBrush GradientBrush(const SurfaceGradient& gradient, QPointF from, QPointF to) {
  const auto coloured = [&gradient](QGradient& shape) {
    shape.setColorAt(0, ToQColor(gradient.First));
    shape.setColorAt(1, ToQColor(gradient.Second));
    return QBrush(shape);
  };
  switch (gradient.Shape) {
    case GradientShape::Radial: {
      QRadialGradient radial(from, std::hypot(to.x() - from.x(), to.y() - from.y()));
      return coloured(radial);
    }
    case GradientShape::Reflected: {
      QLinearGradient linear(from, to);
      linear.setSpread(QGradient::ReflectSpread);
      return coloured(linear);
    }
    case GradientShape::Linear:
      break;
  }
  QLinearGradient linear(from, to);
  return coloured(linear);
}

}  // namespace DXF
