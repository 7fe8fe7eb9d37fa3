#pragma once

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <memory>
#include <vector>

#include "raster/painted_surface.h"
#include "render/banded_drawing.h"

namespace DXF {

// The real surface: an image in memory, painted with QPainter, its pixels
// the device's (at a device pixel ratio of 2 the canvas hands it twice as
// many pixels a side). A redraw of a large drawing draws it in bands, on
// several threads (BandedSurface).
//
// An image too large for the memory is not made: the surface is then left
// without one (Image() is null), and drawing on it throws std::bad_alloc, as
// any memory that runs out while it draws does.
class RasterSurface : public PaintedSurface, public BandedSurface {
 public:
  RasterSurface(int widthPixels, int heightPixels);
  ~RasterSurface() override;

  void Line(float x1, float y1, float x2, float y2, Rgb color) override;
  void Circle(float cx, float cy, float radius, Rgb color) override;
  void Arc(float cx, float cy, float radius, Rgb color, float start, float end) override;
  void PSet(float x, float y, Rgb color) override;
  void Print(std::string_view text) override;
  void Cls() override;
  void ClearPicture() override;
  void SetPictureToImage() override;

  // A new size in pixels; the image starts blank, the user scale is kept.
  void Resize(int widthPixels, int heightPixels);
  // What the canvas shows now.
  const QImage& Image();
  // Takes `image`, drawn elsewhere at this size and scale, as what was drawn:
  // it becomes the image and the background picture. One of another size is ignored.
  void ReplaceImage(const QImage& image);
  // The colour the image is cleared to: white unless set. A new colour shows
  // at the next clearing (Cls without a picture, ClearPicture, Resize).
  QColor BackColor() const { return backColor_; }
  void SetBackColor(const QColor& color) { backColor_ = color; }
  void SetAntialiasing(Antialiasing antialiasing);
  Antialiasing Smoothing() const { return antialiasing_; }
  // How many threads a redraw takes: `threads` from 1 up, or for 0 (the
  // default) as many as AutomaticDrawThreads gives.
  void SetDrawThreads(int threads) { drawThreads_ = std::max(threads, 0); }

  int DrawThreadsFor(size_t entities) const override;
  int Rows() const override { return HeightPixels(); }
  [[nodiscard]] size_t OpenBands(std::span<const int> rowEdges) override;
  void DrawBands(int threads, const std::function<void(DrawingSurface& band, size_t index)>& draw) override;
  void CloseBands() override;

 private:
  QPainter& Painter() final;
  // The draw mode's blending, and the smoothing unless the mode inverts.
  void SetBlending(QPainter& painter) final;
  // Runs are blended from glyph masks where they can be.
  bool BlendRun(std::string_view text, const TextFace& face, const TextFrame& frame, Rgb color) final;
  void FinishPainting();
  // A line in pixels, clipped to the image first so that coordinates of any size are safe.
  void StrokeLine(double x1, double y1, double x2, double y2);
  void FillWideLine(double x1, double y1, double x2, double y2, double length);
  void StrokeArcAsSegments(double cx, double cy, double radius, double start, double end, int segments);
  // The angle between chords that stray less than half a pixel from a circle of `radius` pixels.
  double ChordAngle(double radius);
  // Pixels are set by the surface itself where nothing cuts them or a
  // rectangle of whole pixels does (a viewport's frame); any other clip is the painter's.
  bool ThinPen() const {
    return antialiasing_ == Antialiasing::Off && DrawWidth() == 1 && Mode() == DrawMode::CopyPen && !clipByPainter_;
  }
  void ClipChanged() final;
  // The pen for what comes next: pixel by pixel for thin lines, solid or
  // dashed, the painter's otherwise.
  void UsePen(Rgb color, PenDash dash = PenDash::AsStyle);
  void PlotThinLine(double x1, double y1, double x2, double y2);
  void PlotThinDashedLine(double x1, double y1, double x2, double y2);
  // Follows the line from (x1, y1) to (x2, y2), clipped to the image, pixel
  // by pixel as on the whole image, giving `plot` each pixel in this
  // surface's rows and, with kCountSteps, how many steps along the line from
  // (x1, y1) it lies.
  template <bool kCountSteps, typename Plot>
  void FollowThinLine(double x1, double y1, double x2, double y2, Plot&& plot);
  // The pixels that glyph masks are blended into: the image's, within this surface's rows.
  GlyphMasks::Target GlyphTarget();
  static uint32_t RgbBits(Rgb color);  // 0xRRGGBB
  // Makes this surface the band of rows [top, bottom) of `whole`, drawing
  // into `pixels`, the whole surface's, with its state.
  void BecomeBand(const RasterSurface& whole, uchar* pixels, qsizetype bytesPerLine, int top, int bottom);
  void ClearOwnRows();

  QColor backColor_ = Qt::white;
  QImage image_;
  QImage picture_;
  std::unique_ptr<QPainter> painter_;
  uint32_t* pixels_ = nullptr;  // the image's pixels while the painter is active
  qsizetype stride_ = 0;        // pixels from one row to the next
  bool thinSolid_ = false;      // UsePen chose to set pixels itself
  bool thinDashed_ = false;     // or to set them itself in the dashes of the style
  uint32_t thinColor_ = 0;      // and in this colour
  // A thin dashed pen's pattern: bit k set when the kth pixel of its period,
  // repeated over a cycle of periods, is drawn; and the place in it of the
  // next line's first pixel, the pattern running on along the chords of a curve.
  uint64_t dashCycleBits_ = 0;
  int dashPeriod_ = 1;
  int dashPhase_ = 0;
  // What the last arc's chords were worked out from: an arc comes in pieces
  // on one radius, many with the same step, whose chord angle, sine and
  // cosine are asked again. Only what the radius or the step alone gives is
  // kept, so that every surface, a band or the whole image, draws an arc
  // alike whatever it drew before.
  struct ArcTurns {
    double Radius = -1, ChordAngle = 0;
    double Step = 0, StepCos = 1, StepSin = 0;
  } arcTurns_;
  Antialiasing antialiasing_ = Antialiasing::Off;
  int drawThreads_ = 0;
  // The rows this surface changes: all of them but on a band.
  int firstRow_ = 0, endRow_ = 1 << 30;
  // The pixels a rectangular clip leaves, inclusive; the whole image without one.
  int clipLeft_ = 0, clipTop_ = 0, clipRight_ = 1 << 30, clipBottom_ = 1 << 30;
  bool clipByPainter_ = false;  // a clip of another shape, which only the painter follows
  std::vector<std::unique_ptr<RasterSurface>> threadBands_;  // each band thread's, kept with its fonts
  std::vector<int> bandEdges_;  // of the bands open
  // Let go before the bands, each of which it lets go of what its thread made.
  std::unique_ptr<BandThreads> bandThreads_;
};

}  // namespace DXF
