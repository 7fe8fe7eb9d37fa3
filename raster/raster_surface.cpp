#include "raster/raster_surface.h"

#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <new>

#include "raster/qt_painting.h"
#include "render/geometry.h"

namespace DXF {

namespace {

constexpr double kFineArc = 1000;

}  // namespace

RasterSurface::RasterSurface(int widthPixels, int heightPixels) : PaintedSurface(widthPixels, heightPixels) {
  image_ = QImage(WidthPixels(), HeightPixels(), QImage::Format_RGB32);
  image_.fill(BackColor());
}

RasterSurface::~RasterSurface() { FinishPainting(); }

void RasterSurface::Resize(int widthPixels, int heightPixels) {
  FinishPainting();
  SetPixelSize(widthPixels, heightPixels);
  image_ = QImage(WidthPixels(), HeightPixels(), QImage::Format_RGB32);
  image_.fill(BackColor());
  picture_ = QImage();
}

const QImage& RasterSurface::Image() {
  FinishPainting();
  return image_;
}

QPainter& RasterSurface::Painter() {
  if (!painter_) {
    if (image_.isNull()) throw std::bad_alloc();  // an image too large for the memory was not made
    painter_ = std::make_unique<QPainter>(&image_);
    if (!painter_->isActive()) {
      painter_.reset();
      throw std::bad_alloc();  // the raster engine took no memory
    }
    // A band's image is the whole image; the clip keeps the painter to its rows.
    const int top = std::max(firstRow_, clipTop_), bottom = std::min(endRow_ - 1, clipBottom_);
    if (top > 0 || bottom < HeightPixels() - 1 || clipLeft_ > 0 || clipRight_ < WidthPixels() - 1)
      painter_->setClipRect(QRect(QPoint(clipLeft_, top), QPoint(std::min(clipRight_, WidthPixels() - 1), bottom)));
    if (clipByPainter_) painter_->setClipPath(ClipPath(), painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    pixels_ = reinterpret_cast<uint32_t*>(image_.bits());
    stride_ = image_.bytesPerLine() / 4;
  }
  return *painter_;
}

GlyphMasks::Target RasterSurface::GlyphTarget() {
  Painter();  // the pixels are the painter's while it paints
  return {pixels_, long(stride_), std::max(clipLeft_, 0), std::max({firstRow_, clipTop_, 0}),
          std::min(clipRight_ + 1, WidthPixels()), std::min({endRow_, clipBottom_ + 1, HeightPixels()})};
}

// A clip of four corners on the pixels' grid, as a viewport's frame is at
// any scale once rounded, is followed by the surface's own pixel paths.
void RasterSurface::ClipChanged() {
  FinishPainting();
  clipLeft_ = 0, clipTop_ = 0, clipRight_ = 1 << 30, clipBottom_ = 1 << 30;
  clipByPainter_ = false;
  if (Clip().empty()) return;
  std::array<QPointF, 4> corners;
  bool rectangle = Clip().size() == 4;
  for (size_t k = 0; rectangle && k < 4; ++k) {
    corners[k] = PixelPoint(Clip()[k]);
    rectangle = Finite(corners[k].x(), corners[k].y());
  }
  // Corners in turn, each side along one axis.
  rectangle = rectangle && ((corners[0].x() == corners[1].x() && corners[1].y() == corners[2].y() &&
                             corners[2].x() == corners[3].x() && corners[3].y() == corners[0].y()) ||
                            (corners[0].y() == corners[1].y() && corners[1].x() == corners[2].x() &&
                             corners[2].y() == corners[3].y() && corners[3].x() == corners[0].x()));
  if (!rectangle) {
    clipByPainter_ = true;
    return;
  }
  const auto [minX, maxX] = std::minmax({corners[0].x(), corners[2].x()});
  const auto [minY, maxY] = std::minmax({corners[0].y(), corners[2].y()});
  // The pixels whose centres lie inside, the image's at most.
  const auto whole = [](double v, double low, double high) { return int(std::clamp(v, low, high)); };
  clipLeft_ = whole(std::ceil(minX - 0.5), 0, WidthPixels()), clipRight_ = whole(std::floor(maxX - 0.5), -1, WidthPixels() - 1);
  clipTop_ = whole(std::ceil(minY - 0.5), 0, HeightPixels()), clipBottom_ = whole(std::floor(maxY - 0.5), -1, HeightPixels() - 1);
}

void RasterSurface::FinishPainting() {
  painter_.reset();
  pixels_ = nullptr;
  ForgetPen();
}

void RasterSurface::SetBlending(QPainter& painter) {
  painter.setCompositionMode(Mode() == DrawMode::Invert ? QPainter::RasterOp_NotDestination
                                                        : QPainter::CompositionMode_SourceOver);
  painter.setRenderHint(QPainter::Antialiasing, antialiasing_ == Antialiasing::On && Mode() == DrawMode::CopyPen);
}

namespace {

// A multiple of every dash pattern's period, in steps, that a pattern's bits
// repeated over it fit in a word.
constexpr int kDashCycle = 36;

// The dashes of a style for a pen one pixel wide, as Qt's pen styles have
// them: runs of pixels on and off over a period, from its first bit on,
// the period's bits repeated over a cycle.
struct DashPattern {
  int Period;
  uint64_t CycleBits = 0;
  constexpr DashPattern(uint32_t bits, int period) : Period(period) {
    for (int at = 0; at < kDashCycle; at += period) CycleBits |= uint64_t(bits) << at;
  }
};

constexpr DashPattern kDash{0b001111, 6};                // 4 on, 2 off
constexpr DashPattern kDot{0b001, 3};                    // 1 on, 2 off
constexpr DashPattern kDashDot{0b001001111, 9};          // 4, 2, 1, 2
constexpr DashPattern kDashDotDot{0b001001001111, 12};  // 4, 2, 1, 2, 1, 2
constexpr DashPattern kSolid{1, 1};
static_assert(kDashCycle % kDash.Period == 0 && kDashCycle % kDot.Period == 0 && kDashCycle % kDashDot.Period == 0 &&
              kDashCycle % kDashDotDot.Period == 0);

const DashPattern& DashPatternOf(DrawStyle style) {
  switch (style) {
    case DrawStyle::Dash: return kDash;
    case DrawStyle::Dot: return kDot;
    case DrawStyle::DashDot: return kDashDot;
    case DrawStyle::DashDotDot: return kDashDotDot;
    case DrawStyle::Solid: break;
  }
  return kSolid;
}

}  // namespace

void RasterSurface::UsePen(Rgb color, PenDash dash) {
  if (!ThinPen()) {
    thinSolid_ = thinDashed_ = false;
    return ApplyPen(color, dash);
  }
  // Set pixel by pixel: the painter's pen is not needed.
  thinColor_ = 0xFF000000u | RgbBits(color);
  thinSolid_ = dash == PenDash::Solid || Style() == DrawStyle::Solid;
  thinDashed_ = !thinSolid_;
  const DashPattern& pattern = DashPatternOf(thinDashed_ ? Style() : DrawStyle::Solid);
  dashPeriod_ = pattern.Period;
  dashCycleBits_ = pattern.CycleBits;
}

namespace {

// The steps a thin line takes from one point to another (as many as its
// longer side has pixels between the pixels of its ends), modulo `cycle`.
long ThinLineSteps(double x1, double y1, double x2, double y2, long cycle) {
  const auto pixel = [](double at) { return std::floor(at + 0.5); };
  const double steps = std::fmax(std::fabs(pixel(x2) - pixel(x1)), std::fabs(pixel(y2) - pixel(y1)));
  return std::isfinite(steps) ? long(std::fmod(steps, double(cycle))) : 0;
}

// Where a line that Bresenham's steps follow from one whole pixel to
// another, `across` pixels wide and `down` high (both counted positive),
// first reaches `rows` rows from its start (0 < rows <= down): the steps
// taken, and the moves across and down among them. Every step moves along
// the longer side, and the moves along the shorter one after k steps are
// (2 * shorter * k + longer) / (2 * longer), as the steps' error term has it.
struct LineSteps {
  long Steps = 0, Across = 0, Down = 0;
};
LineSteps StepsToRow(long across, long down, long rows) {
  if (across >= down) {
    const long steps = (across * (2 * rows - 1) + 2 * down - 1) / (2 * down);
    return {steps, steps, (2 * down * steps + across) / (2 * across)};
  }
  return {rows, (2 * across * rows + down) / (2 * down), rows};
}

}  // namespace

template <bool kCountSteps, typename Plot>
void RasterSurface::FollowThinLine(double x1, double y1, double x2, double y2, Plot&& plot) {
  const double left = std::max(clipLeft_, 0), top = std::max(clipTop_, 0);
  const double right = std::min(WidthPixels() - 1, clipRight_), bottom = std::min(HeightPixels() - 1, clipBottom_);
  if (right < left || bottom < top) return;
  const bool inside = x1 >= left && x2 >= left && y1 >= top && y2 >= top && x1 <= right && x2 <= right &&
                      y1 <= bottom && y2 <= bottom;
  const double fromX = x1, fromY = y1;
  if (!inside && !ClipSegment(x1, y1, x2, y2, left, top, right, bottom)) return;
  // On a band the line is followed as on the whole image, setting only the
  // pixels of the band's rows, so that the bands join into the same line.
  const long firstRow = firstRow_, endRow = endRow_;
  if (std::fmax(y1, y2) + 0.5 < double(firstRow) || std::fmin(y1, y2) + 0.5 >= double(endRow)) return;
  Painter();  // a painting session owns the pixels, unshared
  uint32_t* const pixels = pixels_;
  const long stride = long(stride_);
  // The steps the clipping passed over, kept within a multiple of every dash
  // pattern's period; a solid line needs none.
  const long skipped = kCountSteps ? ThinLineSteps(fromX, fromY, x1, y1, kDashCycle) : 0;
  // Clipped coordinates are not negative: adding a half and truncating rounds them.
  long x = long(x1 + 0.5), y = long(y1 + 0.5);
  const long endX = long(x2 + 0.5), endY = long(y2 + 0.5);
  const long dx = std::labs(endX - x), dy = -std::labs(endY - y);
  const long stepX = x < endX ? 1 : -1, stepY = y < endY ? 1 : -1;
  long error = dx + dy;
  long step = skipped;
  // A band lower down takes the line up where it enters the band's rows,
  // not by following the rows above: a long line costs each band its own rows.
  if (const long rowsBefore = stepY > 0 ? firstRow - y : y - (endRow - 1); rowsBefore > 0) {
    const LineSteps before = StepsToRow(dx, -dy, rowsBefore);
    x += stepX * before.Across, y += stepY * before.Down;
    error += dy * before.Across + dx * before.Down;
    step += before.Steps;
  }
  for (;; ++step) {
    if (y >= firstRow && y < endRow) plot(pixels + y * stride + x, step);
    else if (stepY > 0 ? y >= endRow : y < firstRow) return;  // past the band, never to come back
    if (x == endX && y == endY) return;
    const long twice = 2 * error;
    if (twice >= dy) error += dy, x += stepX;
    if (twice <= dx) error += dx, y += stepY;
  }
}

// A one-pixel solid line, set pixel by pixel (Bresenham). A drawing is mostly
// such lines, many of them only a few pixels long, where going through the
// painter would cost many times more. The painter writes to the same pixels
// synchronously, so the two can be mixed.
void RasterSurface::PlotThinLine(double x1, double y1, double x2, double y2) {
  FollowThinLine<false>(x1, y1, x2, y2, [color = thinColor_](uint32_t* pixel, long) { *pixel = color; });
}

// A one-pixel dashed line, the same way: the pattern counted in steps along
// the line, from the place the line before left it at, so that the chords
// of a curve dash as one line, and that every band counts as the whole image.
void RasterSurface::PlotThinDashedLine(double x1, double y1, double x2, double y2) {
  const int phase = dashPhase_;
  const long period = dashPeriod_;
  // The steps of the whole line, clipped or not, move the pattern on for the next.
  dashPhase_ = int((phase + ThinLineSteps(x1, y1, x2, y2, period)) % period);
  // The pattern's bits over a whole cycle: a remainder by a constant costs
  // a product, where one by the period cost a division every pixel.
  FollowThinLine<true>(x1, y1, x2, y2, [color = thinColor_, bits = dashCycleBits_, phase](uint32_t* pixel, long step) {
    if (bits >> ((phase + step) % kDashCycle) & 1) *pixel = color;
  });
}

void RasterSurface::StrokeLine(double x1, double y1, double x2, double y2) {
  if (!Finite(x1, y1, x2, y2)) return;
  if (thinSolid_) return PlotThinLine(x1, y1, x2, y2);
  if (thinDashed_) return PlotThinDashedLine(x1, y1, x2, y2);
  if (!ClipToArea(x1, y1, x2, y2)) return;
  if (PenStyle() == DrawStyle::Solid && DrawWidth() > 1 && !Painter().testRenderHint(QPainter::Antialiasing)) {
    if (const double length = std::hypot(x2 - x1, y2 - y1); length > 0) return FillWideLine(x1, y1, x2, y2, length);
  }
  Painter().drawLine(QLineF(x1, y1, x2, y2));
}

// The rectangle a flat-capped pen sweeps, filled: the painter cuts its own
// wide lines to a band's rows before it rasterises them, which moves their
// sides by a rounding, and a band then differs from the whole image at a
// pixel here and there; a fill is rasterised row by row, alike however cut.
void RasterSurface::FillWideLine(double x1, double y1, double x2, double y2, double length) {
  const double half = DrawWidth() / 2.0, acrossX = -(y2 - y1) / length * half, acrossY = (x2 - x1) / length * half;
  const QPointF corners[] = {{x1 + acrossX, y1 + acrossY}, {x2 + acrossX, y2 + acrossY},
                             {x2 - acrossX, y2 - acrossY}, {x1 - acrossX, y1 - acrossY}};
  QPainter& painter = Painter();
  const QPen pen = painter.pen();
  painter.setPen(Qt::NoPen);
  painter.setBrush(pen.color());
  painter.drawPolygon(corners, 4);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(pen);
}

void RasterSurface::Line(float x1, float y1, float x2, float y2, Rgb color) {
  UsePen(color);
  dashPhase_ = 0;  // each line dashes from its start, as the painter dashes it
  StrokeLine(PixelX(x1), PixelY(y1), PixelX(x2), PixelY(y2));
}

void RasterSurface::Circle(float cx, float cy, float radius, Rgb color) { Arc(cx, cy, radius, color, 0, float(2 * kPi)); }

void RasterSurface::Arc(float cx, float cy, float radius, Rgb color, float start, float end) {
  UsePen(color);
  dashPhase_ = 0;
  const double x = PixelX(cx), y = PixelY(cy), r = std::fabs(PixelLength(radius));
  if (!Finite(x, y, r, double(start) + double(end))) return;
  // Nothing of a circle that lies wholly off the image is drawn.
  if (OffArea(x, y, r)) return;
  const double span = SweepOf(start, end);
  if (r > kLargestCurve) return StrokeArcAsSegments(x, y, r, start, start + span, 4096);
  if (thinSolid_ || thinDashed_) {
    // Chords that stray less than half a pixel from the curve.
    const int segments = std::clamp(int(std::ceil(span / ChordAngle(r))), 1, 1024);
    return StrokeArcAsSegments(x, y, r, start, start + span, segments);
  }
  const QRectF bounds(x - r, y - r, 2 * r, 2 * r);
  if (span >= 2 * kPi - 1e-9) {
    Painter().drawEllipse(bounds);
    return;
  }
  // Sixteenths of a degree are fine enough for an arc up to this size.
  if (r < kFineArc) {
    Painter().drawArc(bounds, int(std::lround(RadiansToDegrees(start) * 16)), int(std::lround(RadiansToDegrees(span) * 16)));
    return;
  }
  QPainterPath path;
  path.arcMoveTo(bounds, RadiansToDegrees(start));
  path.arcTo(bounds, RadiansToDegrees(start), RadiansToDegrees(span));
  Painter().drawPath(path);
}

double RasterSurface::ChordAngle(double radius) {
  if (radius != arcTurns_.Radius) {
    arcTurns_.Radius = radius;
    arcTurns_.ChordAngle = radius > 0.5 ? 2 * std::acos(1 - 0.4 / radius) : kPi;
  }
  return arcTurns_.ChordAngle;
}

// Chords of an arc up to this many are turned one from the other to its
// end: the rounding of so few turns moves a point by less than a
// millionth of a pixel.
constexpr int kFewTurns = 64;

// Screen y grows downwards, so counter-clockwise on screen is -sin. Each
// point is the one before turned by the step, which costs a few products
// where a sine and a cosine would cost far more; the last point of many
// turns is worked out from `end` itself, so that their rounding does not move it.
void RasterSurface::StrokeArcAsSegments(double cx, double cy, double radius, double start, double end, int segments) {
  ArcTurns& turns = arcTurns_;
  const double step = (end - start) / segments;
  if (step != turns.Step) turns.Step = step, turns.StepCos = std::cos(step), turns.StepSin = std::sin(step);
  const double stepCos = turns.StepCos, stepSin = turns.StepSin;
  double cosA = std::cos(start), sinA = std::sin(start);
  double previousX = cx + radius * cosA, previousY = cy - radius * sinA;
  const auto turn = [&] {
    const double nextCos = cosA * stepCos - sinA * stepSin;
    sinA = sinA * stepCos + cosA * stepSin;
    cosA = nextCos;
  };
  for (int k = 1; k < segments; ++k) {
    turn();
    const double x = cx + radius * cosA, y = cy - radius * sinA;
    StrokeLine(previousX, previousY, x, y);
    previousX = x, previousY = y;
  }
  if (segments <= kFewTurns) turn();
  else cosA = std::cos(end), sinA = std::sin(end);
  StrokeLine(previousX, previousY, cx + radius * cosA, cy - radius * sinA);
}

uint32_t RasterSurface::RgbBits(Rgb color) {
  return (uint32_t(color.R) << 16) | (uint32_t(color.G) << 8) | color.B;
}

void RasterSurface::PSet(float x, float y, Rgb color) {
  const double px = PixelX(x), py = PixelY(y);
  if (!Finite(px, py) || px < -DrawWidth() || py < -DrawWidth() || px > WidthPixels() + DrawWidth() ||
      py > HeightPixels() + DrawWidth())
    return;
  if (DrawWidth() == 1 && Mode() == DrawMode::CopyPen && !clipByPainter_) {
    // A pixel, the way most of a zoomed-out drawing is shown.
    if (px < -0.5 || py < -0.5) return;
    const long column = long(px + 0.5), row = long(py + 0.5);
    if (column >= WidthPixels() || row < firstRow_ || row >= std::min(endRow_, HeightPixels())) return;
    if (column < clipLeft_ || column > clipRight_ || row < clipTop_ || row > clipBottom_) return;
    Painter();
    pixels_[row * stride_ + column] = 0xFF000000u | RgbBits(color);
    return;
  }
  ApplyPen(color, PenDash::Solid);
  Painter().drawPoint(QPointF(px, py));
}

void RasterSurface::SetAntialiasing(Antialiasing antialiasing) {
  FinishPainting();  // the next painter takes the new hint with its first pen
  antialiasing_ = antialiasing;
}

void RasterSurface::Print(std::string_view text) {
  const LogFont* selected = SelectedFont();
  const LogFont font = selected ? *selected : kDefaultPrintFont;
  const TextPlacement placement =
      PlaceText(text, font, PixelX(CurrentX()), PixelY(CurrentY()), WidthPixels(), HeightPixels());
  if (placement.Shown.empty()) return;
  if (!placement.Legible()) {
    UsePen(ForeColor(), PenDash::Solid);
    const QLineF foot = placement.FootLine(font);
    return StrokeLine(foot.x1(), foot.y1(), foot.x2(), foot.y2());
  }
  // Glyph masks draw the runs' own face, which the font is in but when none was selected.
  const bool runFace = !fontFamily_.isEmpty() || std::string_view(font.lfFaceName) == "Arial Black";
  if (Mode() == DrawMode::CopyPen && runFace && !clipByPainter_ &&
      BlendText(GlyphTarget(), runFonts_, placement, font, RgbBits(ForeColor())))
    return;
  ApplyPen(ForeColor(), PenDash::Solid);
  PaintText(Painter(), placement, fonts_.Of(font),
            Mode() == DrawMode::Invert ? TextEdges::Hard : TextEdges::Smooth);
  ForgetPen();  // PaintText restored the painter to its pen of before
}

bool RasterSurface::BlendRun(std::string_view text, const TextFace& face, const TextFrame& frame, Rgb color) {
  return Mode() == DrawMode::CopyPen && !clipByPainter_ && BlendTextRun(GlyphTarget(), runFonts_, text, face, frame, RgbBits(color));
}

void RasterSurface::Cls() {
  FinishPainting();
  // The picture is shared, and copied only once something is drawn: a
  // redraw's ClearPicture next fills the image without a copy.
  if (picture_.isNull()) image_.fill(BackColor());
  else image_ = picture_;
}

void RasterSurface::ClearPicture() {
  FinishPainting();
  picture_ = QImage();
  image_.fill(BackColor());
}

void RasterSurface::ReplaceImage(const QImage& image) {
  if (image.width() != WidthPixels() || image.height() != HeightPixels()) return;
  FinishPainting();
  image_ = image.convertToFormat(QImage::Format_RGB32);
  picture_ = image_;
}

void RasterSurface::SetPictureToImage() {
  FinishPainting();
  picture_ = image_;
}

int RasterSurface::DrawThreadsFor(size_t entities) const {
  return drawThreads_ > 0 ? drawThreads_ : AutomaticDrawThreads(entities);
}

size_t RasterSurface::OpenBands(std::span<const int> rowEdges) {
  FinishPainting();
  runFonts_.LetGoOfBandMasksIfFull();
  // The bands clear every row: pixels another holder of the image shares
  // (the window showing the last picture) are replaced, not copied.
  picture_ = QImage();
  if (!image_.isDetached()) image_ = QImage(WidthPixels(), HeightPixels(), QImage::Format_RGB32);
  // Writable pixels of this surface alone, which the bands share: none when they could not be had.
  if (!image_.bits()) throw std::bad_alloc();
  bandEdges_.assign(rowEdges.begin(), rowEdges.end());
  return bandEdges_.empty() ? 0 : bandEdges_.size() - 1;
}

void RasterSurface::DrawBands(int threads, const std::function<void(DrawingSurface& band, size_t index)>& draw) {
  // A thread's band is a surface of its own, kept from redraw to redraw with
  // its fonts; its painting ends on that thread, and the texts Qt laid out
  // for it are let go there when the thread ends: their fonts are its.
  while (threadBands_.size() < size_t(std::max(threads, 1)))
    threadBands_.push_back(std::make_unique<RasterSurface>(1, 1));
  if (!bandThreads_)
    bandThreads_ = std::make_unique<BandThreads>([this](size_t thread) {
      if (thread < threadBands_.size()) threadBands_[thread]->runFonts_.LetGoOfLayouts();
    });
  uchar* const pixels = image_.bits();
  if (!pixels) throw std::bad_alloc();
  const qsizetype bytesPerLine = image_.bytesPerLine();
  const size_t bands = bandEdges_.empty() ? 0 : bandEdges_.size() - 1;
  bandThreads_->Run(bands, threads, [&](size_t thread, size_t band) {
    RasterSurface& surface = *threadBands_[thread];
    surface.BecomeBand(*this, pixels, bytesPerLine, bandEdges_[band], bandEdges_[band + 1]);
    surface.ClearOwnRows();
    try {
      draw(surface, band);
    } catch (...) {
      surface.FinishPainting();  // on its own thread, as every band's painting ends
      throw;
    }
    surface.FinishPainting();
  });
}

// A band's rows filled with the background, on the band's thread, which
// then finds them in its cache as it draws.
void RasterSurface::ClearOwnRows() {
  const int first = std::max(firstRow_, 0), end = std::min(endRow_, HeightPixels());
  const uint32_t background = backColor_.rgb();
  for (int row = first; row < end; ++row) {
    auto* pixels = reinterpret_cast<uint32_t*>(image_.scanLine(row));
    std::fill(pixels, pixels + WidthPixels(), background);
  }
}

void RasterSurface::CloseBands() { bandEdges_.clear(); }

void RasterSurface::BecomeBand(const RasterSurface& whole, uchar* pixels, qsizetype bytesPerLine, int top,
                               int bottom) {
  FinishPainting();
  if (WidthPixels() != whole.WidthPixels() || HeightPixels() != whole.HeightPixels())
    SetPixelSize(whole.WidthPixels(), whole.HeightPixels());
  image_ = QImage(pixels, WidthPixels(), HeightPixels(), bytesPerLine, QImage::Format_RGB32);
  firstRow_ = top, endRow_ = bottom;
  SetScaleLeft(whole.ScaleLeft()), SetScaleTop(whole.ScaleTop());
  SetScaleWidth(whole.ScaleWidth()), SetScaleHeight(whole.ScaleHeight());
  SetForeColor(whole.ForeColor());
  SetDrawWidth(whole.DrawWidth());
  SetDrawStyle(whole.Style());
  SetDrawMode(whole.Mode());
  SetCurrentX(whole.CurrentX()), SetCurrentY(whole.CurrentY());
  SetClip(whole.Clip());
  backColor_ = whole.backColor_;
  antialiasing_ = whole.antialiasing_;
  if (fontFamily_ != whole.fontFamily_) SetFontFamily(whole.fontFamily_);
  runFonts_.ShareGlyphsWith(whole.runFonts_);
}

}  // namespace DXF
