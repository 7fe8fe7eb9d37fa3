#include "viewer/canvas.h"

#include <QMouseEvent>
#include <QTransform>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <new>

#include "view/fit_view.h"

namespace DXF {

namespace {

int ButtonCode(Qt::MouseButtons buttons) {
  return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) | (buttons & Qt::MiddleButton ? 4 : 0);
}

int ShiftCode(Qt::KeyboardModifiers modifiers) {
  return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
         (modifiers & Qt::AltModifier ? 4 : 0);
}

bool SameView(const UserScale& a, const UserScale& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height;
}

}  // namespace

DrennicCanvas::DrennicCanvas(QWidget* parent) : QWidget(parent), RasterSurface(1, 1) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::CrossCursor);
}

QPointF DrennicCanvas::UserPoint(QPointF position) const {
  return {ScaleLeft() + position.x() * pixelRatio_ * double(ScaleWidth()) / WidthPixels(),
          ScaleTop() + position.y() * pixelRatio_ * double(ScaleHeight()) / HeightPixels()};
}

QPointF DrennicCanvas::WidgetPoint(double x, double y) const { return {PixelX(x) / pixelRatio_, PixelY(y) / pixelRatio_}; }

double DrennicCanvas::UnitsPerPixel() const { return double(ScaleWidth()) * pixelRatio_ / WidthPixels(); }

void DrennicCanvas::SetHighlight(const std::optional<QRectF>& box) {
  highlight_ = box;
  update();
}

void DrennicCanvas::SetMarks(const CanvasMarks& marks) {
  marks_ = marks;
  update();
}

void DrennicCanvas::Box(float x1, float y1, float x2, float y2, Rgb color) {
  try {
    RasterSurface::Box(x1, y1, x2, y2, color);
  } catch (const std::bad_alloc&) {  // no image of the canvas's size was had: the band shows on none
  }
  update();
}

void DrennicCanvas::SetPictureToImage() {
  RasterSurface::SetPictureToImage();
  update();
}

// What the surface draws itself shows its view.
void DrennicCanvas::Cls() {
  RasterSurface::Cls();
  pictureView_ = ScaleOf(*this);
  update();
}

void DrennicCanvas::ClearPicture() {
  RasterSurface::ClearPicture();
  picture_ = QImage();
  pictureView_ = ScaleOf(*this);
  update();
}

void DrennicCanvas::ShowDrawn(const QImage& picture, const UserScale& view) {
  picture_ = picture;
  pictureView_ = view;
  if (SameView(view, ScaleOf(*this))) ReplaceImage(picture);
  update();
}

void DrennicCanvas::HoldPicture() {
  pictureView_ = ScaleOf(*this);
  update();
}

bool DrennicCanvas::ShowsCurrentView() const {
  const bool fits = picture_.isNull() || (picture_.width() == WidthPixels() && picture_.height() == HeightPixels());
  return fits && SameView(pictureView_, ScaleOf(*this));
}

// The last picture placed where its view lies in the view shown: each point of
// the drawing goes from its pixel in the picture to its pixel on screen.
void DrennicCanvas::PaintMovedPicture(QPainter& painter) {
  painter.fillRect(rect(), BackColor());
  if (picture_.isNull() || !UsableScale(pictureView_)) return;
  const UserScale now = ScaleOf(*this);
  const double pictureX = picture_.width() / double(pictureView_.Width);
  const double pictureY = picture_.height() / double(pictureView_.Height);
  const double screenX = WidthPixels() / double(now.Width) / pixelRatio_;
  const double screenY = HeightPixels() / double(now.Height) / pixelRatio_;
  const double dx = (double(pictureView_.Left) - double(now.Left)) * screenX;
  const double dy = (double(pictureView_.Top) - double(now.Top)) * screenY;
  painter.setTransform(QTransform(screenX / pictureX, 0, 0, screenY / pictureY, dx, dy));
  painter.drawImage(0, 0, picture_);
  painter.resetTransform();
}

void DrennicCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (ShowsCurrentView()) {
    QImage shown = Image();  // shares the pixels
    shown.setDevicePixelRatio(pixelRatio_);
    painter.drawImage(0, 0, shown);
  } else {
    PaintMovedPicture(painter);
  }
  if (!marks_.Snap && !marks_.From && !highlight_) return;
  painter.setRenderHint(QPainter::Antialiasing);
  if (highlight_) PaintHighlight(painter, *highlight_);
  if (marks_.From && marks_.To) {
    painter.setPen(QPen(QColor(0, 140, 255), 1.5, Qt::DashLine));
    painter.drawLine(WidgetPoint(marks_.From->x(), marks_.From->y()), WidgetPoint(marks_.To->x(), marks_.To->y()));
  }
  painter.setPen(QPen(QColor(255, 120, 0), 1.5));
  painter.setBrush(Qt::NoBrush);
  for (const std::optional<QPointF>& mark : {marks_.Snap, marks_.From}) {
    if (!mark) continue;
    const QPointF at = WidgetPoint(mark->x(), mark->y());
    painter.drawRect(QRectF(at.x() - 4, at.y() - 4, 8, 8));
  }
}

// A magenta box on a black one, a few pixels around what it marks: seen on
// white and on black, and beside every colour of the palette.
void DrennicCanvas::PaintHighlight(QPainter& painter, const QRectF& marked) const {
  const QRectF box = QRectF(WidgetPoint(marked.left(), marked.top()), WidgetPoint(marked.right(), marked.bottom()))
                         .normalized()
                         .adjusted(-4, -4, 4, 4);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, 4));
  painter.drawRect(box);
  painter.setPen(QPen(QColor(255, 0, 220), 2));
  painter.drawRect(box);
}

// The image is remade in device pixels whenever the size or the pixel ratio changes.
void DrennicCanvas::Fit() {
  const double ratio = devicePixelRatioF();
  const int pixelWidth = std::max(1, int(std::lround(width() * ratio)));
  const int pixelHeight = std::max(1, int(std::lround(height() * ratio)));
  if (pixelWidth == WidthPixels() && pixelHeight == HeightPixels() && ratio == pixelRatio_) return;
  const double oldWidth = Width() / pixelRatio_, oldHeight = Height() / pixelRatio_;
  pixelRatio_ = ratio;
  Resize(pixelWidth, pixelHeight);
  emit Resized(oldWidth * ratio, oldHeight * ratio);
}

void DrennicCanvas::resizeEvent(QResizeEvent*) { Fit(); }

void DrennicCanvas::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ScreenChangeInternal) Fit();
  QWidget::changeEvent(event);
}

void DrennicCanvas::Send(void (SurfaceEvents::*handler)(int, int, float, float), QMouseEvent* event) {
  if (!Events()) return;
  const QPointF point = UserPoint(event->position());
  const Qt::MouseButtons buttons = event->type() == QEvent::MouseMove ? event->buttons() : event->button();
  (Events()->*handler)(ButtonCode(buttons), ShiftCode(event->modifiers()), float(point.x()), float(point.y()));
}

void DrennicCanvas::mousePressEvent(QMouseEvent* event) { Send(&SurfaceEvents::MouseDown, event); }
void DrennicCanvas::mouseMoveEvent(QMouseEvent* event) { Send(&SurfaceEvents::MouseMove, event); }
void DrennicCanvas::mouseReleaseEvent(QMouseEvent* event) { Send(&SurfaceEvents::MouseUp, event); }

void DrennicCanvas::mouseDoubleClickEvent(QMouseEvent*) {
  if (Events()) Events()->DblClick();
}

void DrennicCanvas::wheelEvent(QWheelEvent* event) {
  const double steps = event->angleDelta().y() / 120.0;
  if (steps != 0) emit WheelTurned(steps, UserPoint(event->position()));
  event->accept();
}

}  // namespace DXF
