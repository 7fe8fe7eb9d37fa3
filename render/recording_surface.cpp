#include "render/recording_surface.h"

namespace DXF {

void RecordingSurface::SetForeColor(Rgb color) {
  SurfaceBase::SetForeColor(color);
  Record({"SetForeColor", {}, color, {}, {}});
}

void RecordingSurface::SetDrawWidth(int pixels) {
  SurfaceBase::SetDrawWidth(pixels);
  Record({"SetDrawWidth", {double(pixels)}, {}, {}, {}});
}

void RecordingSurface::SetDrawStyle(DrawStyle style) {
  SurfaceBase::SetDrawStyle(style);
  Record({"SetDrawStyle", {double(static_cast<int>(style))}, {}, {}, {}});
}

void RecordingSurface::SetDrawMode(DrawMode mode) {
  SurfaceBase::SetDrawMode(mode);
  Record({"SetDrawMode", {double(static_cast<int>(mode))}, {}, {}, {}});
}

void RecordingSurface::Line(float x1, float y1, float x2, float y2, Rgb color) {
  Record({"Line", {x1, y1, x2, y2}, color, {}, {}});
}

void RecordingSurface::Box(float x1, float y1, float x2, float y2, Rgb color) {
  Record({"Box", {x1, y1, x2, y2}, color, {}, {}});
}

void RecordingSurface::Circle(float cx, float cy, float radius, Rgb color) {
  Record({"Circle", {cx, cy, radius}, color, {}, {}});
}

void RecordingSurface::Arc(float cx, float cy, float radius, Rgb color, float start, float end) {
  Record({"Arc", {cx, cy, radius, start, end}, color, {}, {}});
}

void RecordingSurface::PSet(float x, float y, Rgb color) { Record({"PSet", {x, y}, color, {}, {}}); }

void RecordingSurface::Print(std::string_view text) {
  const LogFont* font = SelectedFont();
  Record({"Print", {CurrentX(), CurrentY()}, ForeColor(), std::string(text), font ? *font : LogFont()});
}

void RecordingSurface::Cls() { Record({"Cls", {}, {}, {}, {}}); }
void RecordingSurface::ClearPicture() { Record({"ClearPicture", {}, {}, {}, {}}); }
void RecordingSurface::SetPictureToImage() { Record({"SetPictureToImage", {}, {}, {}, {}}); }

FontHandle RecordingSurface::CreateFontIndirect(const LogFont& font) {
  const FontHandle handle = SurfaceBase::CreateFontIndirect(font);
  Record({"CreateFontIndirect", {double(handle)}, {}, {}, font});
  return handle;
}

FontHandle RecordingSurface::SelectObject(FontHandle font) {
  const FontHandle previous = SurfaceBase::SelectObject(font);
  Record({"SelectObject", {double(font), double(previous)}, {}, {}, {}});
  return previous;
}

bool RecordingSurface::DeleteObject(FontHandle font) {
  const bool deleted = SurfaceBase::DeleteObject(font);
  Record({"DeleteObject", {double(font), deleted ? 1.0 : 0.0}, {}, {}, {}});
  return deleted;
}

void RecordingSurface::Record(SurfaceCall call) {
  ++CallCount;
  if (Calls.size() < KeepAtMost) Calls.push_back(std::move(call));
}

std::vector<SurfaceCall> RecordingSurface::CallsNamed(const std::string& name) const {
  std::vector<SurfaceCall> named;
  for (const SurfaceCall& call : Calls)
    if (call.Name == name) named.push_back(call);
  return named;
}

}  // namespace DXF
