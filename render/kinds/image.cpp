// WIPEOUT and IMAGE: a wipeout fills what it covers with the background; an
// image shows its file's pixels, or its frame with the file's name in it.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/image_objects.h"
#include "dxf/text.h"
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

// The clip boundary, in the coordinates of its list: a rectangle from two
// opposite corners (the first two of a rectangular boundary), a polygon from
// three vertices or more, and the whole image when the boundary gives
// neither. What a wipeout covers.
std::vector<Point> ClipOutline(const DxfEntity& e) {
  const ImageFrame frame = FrameOf(e);
  std::vector<Point> vertices = BoundaryVertices(e);
  const bool rectangular = ReadFlags(e, ImagePositions::BoundaryType) == ImagePositions::RectangleBoundary;
  if (vertices.size() == 2 || (rectangular && vertices.size() > 2)) {
    const Point a = vertices[0], b = vertices[1];
    vertices = {a, {b.X, a.Y}, b, {a.X, b.Y}};
  } else if (vertices.size() < 3) {
    vertices = {{-0.5, -0.5}, {frame.Width - 0.5, -0.5}, {frame.Width - 0.5, frame.Height - 0.5},
                {-0.5, frame.Height - 0.5}};
  }
  for (Point& vertex : vertices) vertex = frame.AtPixel(vertex.X, vertex.Y);
  return vertices;
}

// Whether an image is cut to its clip boundary (its clipping state, 280, is on).
bool IsClipped(const DxfEntity& e) { return ReadFlags(e, ImagePositions::Clipping) == 1; }

std::vector<Point> ImageCornersOf(const ImageFrame& frame) {
  return {frame.BottomLeft(), frame.BottomRight(), frame.TopRight(), frame.TopLeft()};
}

// What an image's frame runs along: its clip boundary when it is clipped,
// its corners otherwise.
std::vector<Point> FrameOutline(const DxfEntity& e, const ImageFrame& frame) {
  return IsClipped(e) ? ClipOutline(e) : ImageCornersOf(frame);
}

Box BoxOf(std::span<const Point> points) {
  Box box;
  for (const Point& point : points)
    if (IsFinite(point)) box.Extend(point.X, point.Y);
  return box;
}

// The points mapped into the drawing; false when one lies beyond what the
// surface's single precision holds.
bool MapInto(const DrawContext& context, std::vector<Point>& points) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  for (Point& point : points) {
    point = context.Map.Apply(point.X, point.Y);
    if (!(std::fabs(point.X) <= kLargest && std::fabs(point.Y) <= kLargest)) return false;
  }
  return true;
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
void DrawMissingImage(const DrawContext& context, const ImageFrame& frame, std::vector<Point> outline,
                      std::string_view fileName) {
  if (!MapInto(context, outline)) return;
  for (size_t k = 0; k < outline.size(); ++k) {
    const Point from = outline[k], to = outline[(k + 1) % outline.size()];
    DrawLine(context.Surface, from.X, from.Y, to.X, to.Y, context.Color);
  }
  std::string shown;
  fileName = ShownCharacters(fileName, shown);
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

// Shows the image of `file` on the surface, cut to `clip` (drawing
// coordinates) unless it is empty; false when it cannot.
bool ShowImage(const DrawContext& context, const ImageFrame& frame, const std::string& file,
               std::vector<Point> clip) {
  std::vector<Point> corners = {frame.TopLeft(), frame.TopRight(), frame.BottomLeft()};
  if (!MapInto(context, corners) || !MapInto(context, clip)) return false;
  std::vector<SurfacePoint> clipOnSurface;
  clipOnSurface.reserve(clip.size());
  for (const Point& point : clip) clipOnSurface.push_back(OnSurface(point));
  return context.Surface.DrawImage(file, {OnSurface(corners[0]), OnSurface(corners[1]), OnSurface(corners[2])},
                                   clipOnSurface);
}

Box WipeoutBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  return BoxOf(ClipOutline(place.Entity()));
}

// The corners, and the clip boundary that its frame runs along when the file is missing.
Box ImageBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) {
  const DxfEntity& e = place.Entity();
  const ImageFrame frame = FrameOf(e);
  Box box = BoxOf(ImageCornersOf(frame));
  if (IsClipped(e)) box.Extend(BoxOf(ClipOutline(e)));
  return box;
}

// Filled in the background colour, so that what was drawn before it is
// hidden and what comes after it in the file shows over it.
void DrawWipeoutEntity(const DrawContext& context, const EntityPlace& place) {
  std::vector<Point> outline = ClipOutline(place.Entity());
  if (MapInto(context, outline)) DrawPolygon(context.Surface, outline, context.Background);
}

// The file's pixels where the surface can show them, cut to the clip
// boundary when the image is clipped; otherwise the frame and the file's name.
void DrawImageEntity(const DrawContext& context, const EntityPlace& place) {
  const DxfEntity& e = place.Entity();
  const ImageFrame frame = FrameOf(e);
  const DxfImageFile* file = ImageFileOf(context.Drawing, e);
  if (file && !file->Found.empty() &&
      ShowImage(context, frame, file->Found, IsClipped(e) ? ClipOutline(e) : std::vector<Point>()))
    return;
  DrawMissingImage(context, frame, FrameOutline(e, frame), file ? FileNameOf(file->Path) : std::string_view());
}

// What an image writes in its frame where its file is not shown.
size_t ImageTextBytes(const PreparedDrawing& drawing, const DxfEntity&) { return drawing.LongestImageName(); }

}  // namespace

extern constinit const KindRendering kWipeoutRendering = {.Bounds = WipeoutBox, .Draw = DrawWipeoutEntity};
extern constinit const KindRendering kImageRendering = {
    .Bounds = ImageBox, .Draw = DrawImageEntity, .TextBytes = ImageTextBytes, .TextBytesOfTheDrawing = true};

}  // namespace DXF
