#pragma once

#include <QWidget>
#include <optional>

#include "raster/raster_surface.h"
#include "view/view_scale.h"

namespace DXF {

// What the canvas shows over its image, in the surface's user units: a snap
// marker and a measured line. Painted on every repaint, never into the image.
struct CanvasMarks {
  std::optional<QPointF> Snap;
  std::optional<QPointF> From, To;
};

// The canvas: a widget that is a drawing surface. What is drawn goes into its
// persistent image, which every repaint shows; mouse events reach the
// surface's event handler in user units. The image has the screen's device
// pixels (twice as many a side at a device pixel ratio of 2), while widget
// positions are logical pixels.
//
// A drawing may also be drawn elsewhere and handed in by ShowDrawn. Until
// the picture of the view shown arrives, a repaint shows the last picture
// moved and scaled to the view: a pan shifts it, a wheel turn scales it, at
// once; what it does not cover is the background.
class DrennicCanvas : public QWidget, public RasterSurface {
  Q_OBJECT

 public:
  explicit DrennicCanvas(QWidget* parent = nullptr);

  // The surface point under a widget position.
  QPointF UserPoint(QPointF position) const;
  // The widget position of a surface point.
  QPointF WidgetPoint(double x, double y) const;
  // Surface units per logical pixel, along x.
  double UnitsPerPixel() const;
  void SetMarks(const CanvasMarks& marks);
  // The box of what is highlighted (a text found, an entity picked), in
  // user units, its corners opposite; kept over every mark until replaced.
  void SetHighlight(const std::optional<QRectF>& box);
  const std::optional<QRectF>& Highlight() const { return highlight_; }

  // A picture of the drawing at the view `view`, drawn elsewhere: it becomes
  // the image when it has the canvas's size, and is what repaints show,
  // moved and scaled, until the next one.
  void ShowDrawn(const QImage& picture, const UserScale& view);
  // The picture shown stays as it is on screen, whatever the view, until the
  // next ShowDrawn: the drawing shown before a new one's first picture.
  void HoldPicture();
  // Whether the image shows the view as it stands, not the last picture moved.
  bool ShowsCurrentView() const;

  // The calls that end a redraw or move the magnify band schedule a repaint;
  // the lines of a redraw do not, one by one.
  void Box(float x1, float y1, float x2, float y2, Rgb color) override;
  void SetPictureToImage() override;
  void Cls() override;
  void ClearPicture() override;

 signals:
  // The canvas took a new size; its outer size before is given, as Width and Height give it.
  void Resized(double oldWidth, double oldHeight);
  void WheelTurned(double steps, QPointF userPoint);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Send(void (SurfaceEvents::*handler)(int, int, float, float), QMouseEvent* event);
  void Fit();

  void PaintMovedPicture(QPainter& painter);
  void PaintHighlight(QPainter& painter, const QRectF& marked) const;

  double pixelRatio_ = 1;  // device pixels per logical pixel, as the image was made
  CanvasMarks marks_;
  std::optional<QRectF> highlight_;
  QImage picture_;         // the last picture drawn, in device pixels
  UserScale pictureView_;  // the view it shows
};

}  // namespace DXF
