// The box and draw functions of WIPEOUT and IMAGE.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/image_objects.h"
#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"
#include "render/text_placement.h"

namespace DXF {

namespace {

// Where an image lies in the coordinates of its list.
struct ImageFrame {
  Point Origin;  // the outer corner of the bottom-left pixel
  Point Along;   // one pixel along a row
  Point Up;      // one pixel up a column
  double Width = 1, Height = 1;  // in pixels

  // The point of pixel coordinates (u, v): (-0.5, -0.5) is the outer corner
  // of the top-left pixel, v runs down the image.
  Point AtPixel(double u, double v) const {
    const double along = u + 0.5, up = Height - 0.5 - v;
    return {Origin.X + along * Along.X + up * Up.X, Origin.Y + along * Along.Y + up * Up.Y};
  }
  Point BottomLeft() const { return Origin; }
  Point BottomRight() const { return AtPixel(Width - 0.5, Height - 0.5); }
  Point TopLeft() const { return AtPixel(-0.5, -0.5); }
  Point TopRight() const { return AtPixel(Width - 0.5, -0.5); }
};

ImageFrame FrameOf(const DxfEntity& e) {
  using namespace ImagePositions;
  ImageFrame frame;
  ReadNumber(e, X, frame.Origin.X);
  ReadNumber(e, Y, frame.Origin.Y);
  ReadNumber(e, PixelAlongX, frame.Along.X);
  ReadNumber(e, PixelAlongY, frame.Along.Y);
  ReadNumber(e, PixelUpX, frame.Up.X);
  ReadNumber(e, PixelUpY, frame.Up.Y);
  ReadNumber(e, Width, frame.Width);
  ReadNumber(e, Height, frame.Height);
  return frame;
}

bool IsFinite(Point p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// The clip boundary's vertices as the file gives them, in pixel coordinates:
// each 14 opens a vertex, the 24 after it gives its y.
std::vector<Point> BoundaryVertices(const DxfEntity& e) {
  std::vector<Point> vertices;
  for (const DxfGroup& group : RepeatedGroupsOf(e)) {
    const double number = group.Value.AsNumber().value_or(0);
    if (group.Code == ImagePositions::BoundaryX) vertices.push_back({number, 0});
    else if (!vertices.empty()) vertices.back().Y = number;
  }
  return vertices;
}

// The outline of what a wipeout covers, in the coordinates of its list: a
// rectangle from two opposite corners, a polygon from three vertices or more,
// and the whole image when the boundary gives neither.
std::vector<Point> WipeoutOutline(const DxfEntity& e) {
  const ImageFrame frame = FrameOf(e);
  std::vector<Point> vertices = BoundaryVertices(e);
  const bool rectangle = vertices.size() == 2 ||
                         (ReadFlags(e, ImagePositions::BoundaryType) == ImagePositions::RectangleBoundary &&
                          vertices.size() > 2);
  if (rectangle) {
    const Point a = vertices[0], b = vertices[1];
    vertices = {a, {b.X, a.Y}, b, {a.X, b.Y}};
  } else if (vertices.size() < 3) {
    vertices = {{-0.5, -0.5}, {frame.Width - 0.5, -0.5}, {frame.Width - 0.5, frame.Height - 0.5},
                {-0.5, frame.Height - 0.5}};
  }
  for (Point& vertex : vertices) vertex = frame.AtPixel(vertex.X, vertex.Y);
  return vertices;
}

std::array<Point, 4> ImageCornersOf(const ImageFrame& frame) {
  return {frame.BottomLeft(), frame.BottomRight(), frame.TopRight(), frame.TopLeft()};
}

Box BoxOf(std::span<const Point> points) {
  Box box;
  for (const Point& point : points)
    if (IsFinite(point)) box.Extend(point.X, point.Y);
  return box;
}

SurfacePoint OnSurface(Point drawingPoint) { return {float(drawingPoint.X), float(-drawingPoint.Y)}; }

// The file an image shows: the IMAGEDEF its group 340 names; nullptr for none.
const DxfImageFile* ImageFileOf(const PreparedDrawing& drawing, const DxfEntity& e) {
  const size_t position = ImagePositions::Definition;
  if (position >= e.Values.size()) return nullptr;
  return FindImageFile(drawing.Model().ImageFiles, e.Values[position].Value);
}

// Where an image is not shown: its frame, and the name of its file inside
// along the bottom, as large as fits a tenth of the image's height.
void DrawMissingImage(const DrawContext& context, const ImageFrame& frame, std::string_view fileName) {
  std::array<Point, 4> corners = ImageCornersOf(frame);
  for (Point& corner : corners) corner = context.Map.Apply(corner.X, corner.Y);
  for (size_t k = 0; k < corners.size(); ++k) {
    const Point from = corners[k], to = corners[(k + 1) % corners.size()];
    DrawLine(context.Surface, from.X, from.Y, to.X, to.Y, context.Color);
  }
  if (fileName.empty()) return;
  const double width = frame.Width * std::hypot(frame.Along.X, frame.Along.Y);
  const double height = frame.Height * std::hypot(frame.Up.X, frame.Up.Y);
  const double advance = MeasureAdvance(context.Drawing, fileName, StyleFace(context.Drawing, ""));
  if (!(width > 0) || !(height > 0) || !(advance > 0)) return;
  SingleLineText text;
  text.String = fileName;
  text.Height = std::min(height / 10, 0.9 * width / advance);
  text.Rotation = RadiansToDegrees(std::atan2(frame.Along.Y, frame.Along.X));
  text.Insertion = frame.AtPixel(0.05 * frame.Width - 0.5, 0.9 * frame.Height - 0.5);
  if (std::isfinite(text.Height) && IsFinite(text.Insertion)) DrawSingleLineText(context, text);
}

}  // namespace

Box WipeoutBox(const PreparedDrawing&, const EntityPlace& place, int) {
  return BoxOf(WipeoutOutline(place.Entity()));
}

Box ImageBox(const PreparedDrawing&, const EntityPlace& place, int) {
  return BoxOf(ImageCornersOf(FrameOf(place.Entity())));
}

// Filled in the background colour, so that what was drawn before it is
// hidden and what comes after it in the file shows over it.
void DrawWipeoutEntity(const DrawContext& context, const EntityPlace& place) {
  std::vector<Point> outline = WipeoutOutline(place.Entity());
  for (Point& point : outline) {
    point = context.Map.Apply(point.X, point.Y);
    if (!IsFinite(point)) return;
  }
  DrawPolygon(context.Surface, outline, context.Background);
}

// The file's pixels where the surface can show them; otherwise the frame and
// the file's name.
void DrawImageEntity(const DrawContext& context, const EntityPlace& place) {
  const DxfEntity& e = place.Entity();
  const ImageFrame frame = FrameOf(e);
  const DxfImageFile* file = ImageFileOf(context.Drawing, e);
  const Point topLeft = context.Map.Apply(frame.TopLeft().X, frame.TopLeft().Y);
  const Point topRight = context.Map.Apply(frame.TopRight().X, frame.TopRight().Y);
  const Point bottomLeft = context.Map.Apply(frame.BottomLeft().X, frame.BottomLeft().Y);
  const bool placeable = IsFinite(topLeft) && IsFinite(topRight) && IsFinite(bottomLeft);
  if (file && !file->Found.empty() && placeable &&
      context.Surface.DrawImage(file->Found, {OnSurface(topLeft), OnSurface(topRight), OnSurface(bottomLeft)}))
    return;
  DrawMissingImage(context, frame, file ? FileNameOf(file->Path) : std::string_view());
}

}  // namespace DXF
