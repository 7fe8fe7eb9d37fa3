#pragma once

#include <vector>

#include "render/drawing_surface.h"

namespace DXF {

// The state every surface keeps the same way: the user scale over an inner
// area of whole pixels, the pen, the current position and the font handles.
// A surface built on it supplies the drawing itself.
class SurfaceBase : public DrawingSurface {
 public:
  SurfaceBase(int widthPixels, int heightPixels);

  float ScaleLeft() const override { return scaleLeft_; }
  float ScaleTop() const override { return scaleTop_; }
  float ScaleWidth() const override { return scaleWidth_; }
  float ScaleHeight() const override { return scaleHeight_; }
  void SetScaleLeft(float value) override { scaleLeft_ = value; }
  void SetScaleTop(float value) override { scaleTop_ = value; }
  void SetScaleWidth(float value) override {
    scaleWidth_ = value;
    UpdatePixelScale();
  }
  void SetScaleHeight(float value) override {
    scaleHeight_ = value;
    UpdatePixelScale();
  }

  double Width() const override { return widthPixels_ * double(kTwipsPerPixel); }
  double Height() const override { return heightPixels_ * double(kTwipsPerPixel); }

  Rgb ForeColor() const override { return foreColor_; }
  void SetForeColor(Rgb color) override { foreColor_ = color; }
  int DrawWidth() const override { return drawWidth_; }
  void SetDrawWidth(int pixels) override;
  DrawStyle Style() const override { return drawStyle_; }
  void SetDrawStyle(DrawStyle style) override;
  DrawMode Mode() const override { return drawMode_; }
  void SetDrawMode(DrawMode mode) override;

  float CurrentX() const override { return currentX_; }
  float CurrentY() const override { return currentY_; }
  void SetCurrentX(float x) override { currentX_ = x; }
  void SetCurrentY(float y) override { currentY_ = y; }

  float ScaleX(float userUnits) const override;
  float ScaleY(float userUnits) const override;
  float TwipsPerPixelY() const override { return kTwipsPerPixel; }

  // An estimate from the count of characters, for surfaces without fonts.
  double TextAdvance(std::string_view text, const TextFace& face) override;

  FontHandle CreateFontIndirect(const LogFont& font) override;
  FontHandle SelectObject(FontHandle font) override;
  bool DeleteObject(FontHandle font) override;

  void SetEventHandler(SurfaceEvents* handler) override { events_ = handler; }
  void SetClip(std::span<const SurfacePoint> outline) override;
  // The outline SetClip gave, in user coordinates; empty for none.
  const std::vector<SurfacePoint>& Clip() const { return clip_; }

  int WidthPixels() const { return widthPixels_; }
  int HeightPixels() const { return heightPixels_; }
  // The pen is never wider than this, whatever a file asks for.
  static constexpr int kWidestPen = 32;
  // 96 dots per inch.
  static constexpr float kTwipsPerPixel = 15;
  // What TextAdvance counts for each character, in text units.
  static constexpr double kEstimatedAdvance = 0.8;

 protected:
  void SetPixelSize(int widthPixels, int heightPixels);
  // The selected font; nullptr for the surface's default font.
  const LogFont* SelectedFont() const;
  SurfaceEvents* Events() const { return events_; }
  // The clip changed (Clip()): a surface that cuts what it draws takes it up here.
  virtual void ClipChanged() {}
  // A user point in pixels of the inner area (not rounded).
  double PixelX(double x) const { return (x - scaleLeft_) * pixelsPerUnitX_; }
  double PixelY(double y) const { return (y - scaleTop_) * pixelsPerUnitY_; }
  // A text run's frame in pixels of the inner area.
  TextFrame PixelFrame(const TextFrame& frame) const {
    return {float(PixelX(frame.X)), float(PixelY(frame.Y)), float(frame.AlongX * pixelsPerUnitX_),
            float(frame.AlongY * pixelsPerUnitY_), float(frame.UpX * pixelsPerUnitX_),
            float(frame.UpY * pixelsPerUnitY_)};
  }
  // A length along x in user units, in pixels.
  double PixelLength(double userUnits) const { return userUnits * pixelsPerUnitX_; }

 private:
  // Worked out when the scale or the size changes: every point drawn needs them.
  void UpdatePixelScale() {
    pixelsPerUnitX_ = widthPixels_ / double(scaleWidth_);
    pixelsPerUnitY_ = heightPixels_ / double(scaleHeight_);
  }

  int widthPixels_, heightPixels_;
  float scaleLeft_ = -5, scaleTop_ = -95, scaleWidth_ = 73.20029f, scaleHeight_ = 73.20009f;
  double pixelsPerUnitX_ = 0, pixelsPerUnitY_ = 0;
  Rgb foreColor_;
  int drawWidth_ = 1;
  DrawStyle drawStyle_ = DrawStyle::Solid;
  DrawMode drawMode_ = DrawMode::CopyPen;
  float currentX_ = 0, currentY_ = 0;
  // Handle h is slot h - 1; deleted slots are used again, so that a text
  // drawn on every redraw allocates nothing for its font.
  struct FontSlot {
    LogFont Font;
    bool Used = false;
  };
  bool IsFont(FontHandle font) const { return font >= 1 && font <= fonts_.size() && fonts_[font - 1].Used; }
  std::vector<FontSlot> fonts_;
  std::vector<FontHandle> freeFonts_;
  FontHandle selectedFont_ = 0;
  SurfaceEvents* events_ = nullptr;
  std::vector<SurfacePoint> clip_;
};

}  // namespace DXF
