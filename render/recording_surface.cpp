#include "render/recording_surface.h"

#include <utility>

namespace DXF {

void RecordingSurface::SetForeColor(Rgb color) {
  SurfaceBase::SetForeColor(color);
  if (Keeping()) Calls.push_back({"SetForeColor", {}, color, {}, {}, {}});
}

void RecordingSurface::SetDrawWidth(int pixels) {
  SurfaceBase::SetDrawWidth(pixels);
  if (Keeping()) Calls.push_back({"SetDrawWidth", {double(pixels)}, {}, {}, {}, {}});
}

void RecordingSurface::SetDrawStyle(DrawStyle style) {
  SurfaceBase::SetDrawStyle(style);
  if (Keeping()) Calls.push_back({"SetDrawStyle", {double(static_cast<int>(style))}, {}, {}, {}, {}});
}

void RecordingSurface::SetDrawMode(DrawMode mode) {
  SurfaceBase::SetDrawMode(mode);
  if (Keeping()) Calls.push_back({"SetDrawMode", {double(static_cast<int>(mode))}, {}, {}, {}, {}});
}

void RecordingSurface::Line(float x1, float y1, float x2, float y2, Rgb color) {
  if (Keeping()) Calls.push_back({"Line", {x1, y1, x2, y2}, color, {}, {}, {}});
}

void RecordingSurface::Box(float x1, float y1, float x2, float y2, Rgb color) {
  if (Keeping()) Calls.push_back({"Box", {x1, y1, x2, y2}, color, {}, {}, {}});
}

void RecordingSurface::Circle(float cx, float cy, float radius, Rgb color) {
  if (Keeping()) Calls.push_back({"Circle", {cx, cy, radius}, color, {}, {}, {}});
}

void RecordingSurface::Arc(float cx, float cy, float radius, Rgb color, float start, float end) {
  if (Keeping()) Calls.push_back({"Arc", {cx, cy, radius, start, end}, color, {}, {}, {}});
}

void RecordingSurface::SetClip(std::span<const SurfacePoint> outline) {
  if (outline.empty() && Clip().empty()) return;  // no change
  SurfaceBase::SetClip(outline);
  if (!Keeping()) return;
  std::vector<double> coordinates;
  coordinates.reserve(2 * outline.size());
  for (const SurfacePoint& point : outline) coordinates.insert(coordinates.end(), {point.X, point.Y});
  Calls.push_back({"Clip", std::move(coordinates), {}, {}, {}, {}});
}

void RecordingSurface::Polygon(std::span<const SurfacePoint> points, Rgb color) {
  if (!Keeping()) return;
  std::vector<double> coordinates;
  coordinates.reserve(2 * points.size());
  for (const SurfacePoint& point : points) coordinates.insert(coordinates.end(), {point.X, point.Y});
  Calls.push_back({"Polygon", std::move(coordinates), color, {}, {}, {}});
}

void RecordingSurface::PSet(float x, float y, Rgb color) { if (Keeping()) Calls.push_back({"PSet", {x, y}, color, {}, {}, {}}); }

void RecordingSurface::Print(std::string_view text) {
  const LogFont* font = SelectedFont();
  if (Keeping()) Calls.push_back({"Print", {CurrentX(), CurrentY()}, ForeColor(), std::string(text), font ? *font : LogFont(), {}});
}

void RecordingSurface::DrawTextRun(std::string_view text, const TextFace& face, const TextFrame& frame, Rgb color) {
  if (Keeping())
    Calls.push_back({"TextRun", {frame.X, frame.Y, frame.AlongX, frame.AlongY, frame.UpX, frame.UpY}, color,
                     std::string(text), {}, face});
}

void RecordingSurface::Cls() { if (Keeping()) Calls.push_back({"Cls", {}, {}, {}, {}, {}}); }
void RecordingSurface::ClearPicture() { if (Keeping()) Calls.push_back({"ClearPicture", {}, {}, {}, {}, {}}); }
void RecordingSurface::SetPictureToImage() { if (Keeping()) Calls.push_back({"SetPictureToImage", {}, {}, {}, {}, {}}); }

FontHandle RecordingSurface::CreateFontIndirect(const LogFont& font) {
  const FontHandle handle = SurfaceBase::CreateFontIndirect(font);
  if (Keeping()) Calls.push_back({"CreateFontIndirect", {double(handle)}, {}, {}, font, {}});
  return handle;
}

FontHandle RecordingSurface::SelectObject(FontHandle font) {
  const FontHandle previous = SurfaceBase::SelectObject(font);
  if (Keeping()) Calls.push_back({"SelectObject", {double(font), double(previous)}, {}, {}, {}, {}});
  return previous;
}

bool RecordingSurface::DeleteObject(FontHandle font) {
  const bool deleted = SurfaceBase::DeleteObject(font);
  if (Keeping()) Calls.push_back({"DeleteObject", {double(font), deleted ? 1.0 : 0.0}, {}, {}, {}, {}});
  return deleted;
}

bool RecordingSurface::DrawImage(const std::string& path, const ImageCorners& corners,
                                 std::span<const SurfacePoint> clip) {
  if (!Keeping()) return ShowsImages;
  const auto& [topLeft, topRight, bottomLeft] = corners;
  std::vector<double> coordinates = {topLeft.X, topLeft.Y, topRight.X, topRight.Y, bottomLeft.X, bottomLeft.Y};
  for (const SurfacePoint& point : clip) coordinates.insert(coordinates.end(), {point.X, point.Y});
  Calls.push_back({"Image", std::move(coordinates), {}, path, {}, {}});
  return ShowsImages;
}

namespace {

void AppendRings(const SurfaceRings& rings, std::vector<double>& args) {
  uint32_t start = 0;
  for (const uint32_t end : rings.Ends) {
    args.push_back(end - start);
    for (uint32_t k = start; k < end; ++k) args.insert(args.end(), {rings.Points[k].X, rings.Points[k].Y});
    start = end;
  }
}

}  // namespace

void RecordingSurface::FillPath(const SurfaceRings& rings, FillRule rule, Rgb color) {
  if (!Keeping()) return;
  std::vector<double> args = {double(static_cast<int>(rule))};
  AppendRings(rings, args);
  Calls.push_back({"FillPath", std::move(args), color, {}, {}, {}});
}

void RecordingSurface::FillGradient(const SurfaceRings& rings, FillRule rule, const SurfaceGradient& gradient) {
  if (!Keeping()) return;
  std::vector<double> args = {double(static_cast<int>(rule)), double(static_cast<int>(gradient.Shape)),
                              gradient.From.X, gradient.From.Y, gradient.To.X, gradient.To.Y,
                              double(gradient.Second.R), double(gradient.Second.G), double(gradient.Second.B)};
  AppendRings(rings, args);
  Calls.push_back({"FillGradient", std::move(args), gradient.First, {}, {}, {}});
}

bool RecordingSurface::Keeping() {
  ++CallCount;
  return Calls.size() < KeepAtMost;
}

std::vector<SurfaceCall> RecordingSurface::CallsNamed(const std::string& name) const {
  std::vector<SurfaceCall> named;
  for (const SurfaceCall& call : Calls)
    if (call.Name == name) named.push_back(call);
  return named;
}

}  // namespace DXF
