#include "render/surface_base.h"

#include <algorithm>

#include "dxf/text.h"

namespace DXF {

SurfaceBase::SurfaceBase(int widthPixels, int heightPixels) { SetPixelSize(widthPixels, heightPixels); }

void SurfaceBase::SetPixelSize(int widthPixels, int heightPixels) {
  widthPixels_ = std::max(widthPixels, 1);
  heightPixels_ = std::max(heightPixels, 1);
  UpdatePixelScale();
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

double SurfaceBase::TextAdvance(std::string_view text, const TextFace&) {
  return kEstimatedAdvance * double(CountUtf8Characters(text));
}

FontHandle SurfaceBase::CreateFontIndirect(const LogFont& font) {
  FontHandle handle;
  if (!freeFonts_.empty()) {
    handle = freeFonts_.back();
    freeFonts_.pop_back();
  } else {
    fonts_.emplace_back();
    handle = FontHandle(fonts_.size());
  }
  fonts_[handle - 1] = {font, true};
  return handle;
}

FontHandle SurfaceBase::SelectObject(FontHandle font) {
  if (font != 0 && !IsFont(font)) return 0;
  const FontHandle previous = selectedFont_;
  selectedFont_ = font;
  return previous;
}

bool SurfaceBase::DeleteObject(FontHandle font) {
  if (font == selectedFont_ || !IsFont(font)) return false;
  fonts_[font - 1].Used = false;
  freeFonts_.push_back(font);
  return true;
}

const LogFont* SurfaceBase::SelectedFont() const {
  return IsFont(selectedFont_) ? &fonts_[selectedFont_ - 1].Font : nullptr;
}

void SurfaceBase::SetClip(std::span<const SurfacePoint> outline) {
  if (outline.empty() && clip_.empty()) return;
  clip_.assign(outline.begin(), outline.end());
  ClipChanged();
}

}  // namespace DXF
