#pragma once

// A drawing written as pairs, loaded, prepared and drawn on a recording
// surface, for the tests of what the renderer draws.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf_fixture.h"
#include "render/prepared_drawing.h"
#include "render/recording_surface.h"
#include "render/renderer.h"
#include "view/fit_view.h"
#include "view/view_scale.h"

namespace fixture {

// How a drawing is shown on the surface's 800 × 800 pixels (Drawn::kPixels).
struct Showing {
  // The part of the drawing in view, in the surface's coordinates (y downwards).
  DXF::UserScale View = {-1000, -1000, 2000, 2000};
  bool Fitted = false;  // the drawing's extents instead of View
  std::string Layer = {};  // that layer alone; empty: the layers as the drawing leaves them
  DXF::ColorChoice Colors = {};
};

// The square of `size` drawing units about the drawing point (x, y).
inline Showing Square(double size, double x = 0, double y = 0) {
  return {.View = {float(x - size / 2), float(-y - size / 2), float(size), float(size)}};
}

struct Drawn {
  explicit Drawn(const std::string& text, Showing how = {})
      : loaded(LoadText(text)),
        prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable)),
        showing(std::move(how)) {
    if (showing.Fitted) {
      EXPECT_TRUE(DXF::FitToExtents(surface, prepared)) << "a drawing with extents to fit";
    } else {
      DXF::ApplyScale(surface, showing.View);
    }
    DXF::DrawDrawing(surface, prepared, showing.Layer, showing.Colors);
  }
  // A file of `entities` alone.
  explicit Drawn(const Pairs& entities, Showing how = {}) : Drawn(EntitiesFile(entities), std::move(how)) {}
  Drawn(const Drawn&) = delete;
  Drawn& operator=(const Drawn&) = delete;

  // Draws again in the same view, with the layers `shown`: what was recorded before is dropped.
  void Redraw(const DXF::ShownLayers& shown, const DXF::ColorChoice& colors = {}) {
    surface.Calls.clear();
    DXF::DrawDrawing(surface, prepared, shown, colors);
  }

  std::vector<DXF::SurfaceCall> Calls(const std::string& name) const { return surface.CallsNamed(name); }
  const std::vector<DXF::LoadProblem>& Problems() const { return prepared.Model().Problems; }
  // The drawing units a pixel of the surface spans across.
  double UnitsPerPixel() const { return double(surface.ScaleWidth()) / kPixels; }

  static constexpr int kPixels = 800;  // the surface's width and height

  Loaded loaded;  // what the load left besides the drawing, which `prepared` holds
  DXF::PreparedDrawing prepared;
  DXF::RecordingSurface surface{kPixels, kPixels};
  Showing showing;
};

}  // namespace fixture
