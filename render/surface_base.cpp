#include "render/surface_base.h"

#include <algorithm>

namespace DXF {

SurfaceBase::SurfaceBase(int widthPixels, int heightPixels) { SetPixelSize(widthPixels, heightPixels); }

void SurfaceBase::SetPixelSize(int widthPixels, int heightPixels) {
  widthPixels_ = std::max(widthPixels, 1);
  heightPixels_ = std::max(heightPixels, 1);
}

void SurfaceBase::SetDrawWidth(int pixels) {
  if (pixels >= 1) drawWidth_ = std::min(pixels, kWidestPen);
}

void SurfaceBase::SetDrawStyle(DrawStyle style) {
  const int code = static_cast<int>(style);
  if (code >= 0 && code <= 4) drawStyle_ = style;
}

void SurfaceBase::SetDrawMode(DrawMode mode) {
  if (mode == DrawMode::Invert || mode == DrawMode::CopyPen) drawMode_ = mode;
}

// Points are 20 twips.
float SurfaceBase::ScaleX(float userUnits) const {
  return float(double(userUnits) * widthPixels_ / scaleWidth_ * kTwipsPerPixel / 20);
}

float SurfaceBase::ScaleY(float userUnits) const {
  return float(double(userUnits) * heightPixels_ / scaleHeight_ * kTwipsPerPixel / 20);
}

FontHandle SurfaceBase::CreateFontIndirect(const LogFont& font) {
  if (nextFont_ == 0) ++nextFont_;  // after the counter wrapped, 0 stays "no font"
  const FontHandle handle = nextFont_++;
  fonts_[handle] = font;
  return handle;
}

FontHandle SurfaceBase::SelectObject(FontHandle font) {
  if (font != 0 && !fonts_.contains(font)) return 0;
  const FontHandle previous = selectedFont_;
  selectedFont_ = font;
  return previous;
}

bool SurfaceBase::DeleteObject(FontHandle font) {
  if (font == selectedFont_) return false;
  return fonts_.erase(font) == 1;
}

const LogFont* SurfaceBase::SelectedFont() const {
  const auto found = fonts_.find(selectedFont_);
  return found == fonts_.end() ? nullptr : &found->second;
}

}  // namespace DXF
