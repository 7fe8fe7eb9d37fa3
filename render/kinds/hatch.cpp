// HATCH: its boundary filled solid, with a gradient or with its pattern's
// lines cut to it. The hatch lies in its object coordinates, which the
// context's mapping already takes into the drawing.

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/hatch_shape.h"
#include "render/aci_palette.h"
#include "render/entity_rendering.h"
#include "render/hatch_geometry.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

namespace {

// What the view is in the hatch's own coordinates: where pattern lines are
// worth cutting, and how large a pixel is.
struct MappedWindow {
  Box Window;          // the visible box in object coordinates; everywhere when the map has no inverse
  double Scale = 1;    // drawing units per object unit (the root of the determinant)
};

MappedWindow WindowOf(const DrawContext& context) {
  const Mapping& m = context.Map;
  const double det = m.Determinant();
  MappedWindow mapped{Box{-INFINITY, -INFINITY, INFINITY, INFINITY}, std::sqrt(std::fabs(det))};
  if (!(std::fabs(det) > 0) || !std::isfinite(det) || context.Visible.Empty()) return mapped;
  const Point ex = m.ApplyToVector(1, 0), ey = m.ApplyToVector(0, 1);
  const auto back = [&](double x, double y) {
    const double dx = x - m.OffsetX(), dy = y - m.OffsetY();
    return Point{(ey.Y * dx - ey.X * dy) / det, (ex.X * dy - ex.Y * dx) / det};
  };
  Box window;
  const Box& v = context.Visible;
  for (const Point corner : {back(v.MinX, v.MinY), back(v.MaxX, v.MinY), back(v.MinX, v.MaxY), back(v.MaxX, v.MaxY)})
    window.Extend(corner.X, corner.Y);
  mapped.Window = window;
  return mapped;
}

// The rings mapped into the drawing and onto the surface (y downwards).
struct SurfaceOutline {
  std::vector<SurfacePoint> Points;
  std::span<const uint32_t> Ends;  // the rings' own
  SurfaceRings Rings() const { return {Points, Ends}; }
};

SurfaceOutline OutlineOf(const DrawContext& context, const HatchRings& rings) {
  SurfaceOutline outline;
  outline.Points.reserve(rings.Points.size());
  for (const Point& p : rings.Points) {
    const Point mapped = context.Map.Apply(p.X, p.Y);
    outline.Points.push_back({float(mapped.X), float(-mapped.Y)});
  }
  outline.Ends = rings.Ends;
  return outline;
}

Rgb Blend(Rgb a, Rgb b, double share) {
  const auto mix = [share](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(std::lround(x + (double(y) - double(x)) * share));
  };
  return {mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B)};
}

// The tone of a pattern too fine to draw line by line: the hatch's colour
// halfway to the background, as the eye sees lines finer than a pixel.
Rgb PatternTone(const DrawContext& context) {
  return Blend(context.Color, context.Background, 0.5);
}

Rgb GradientColorOf(const HatchGradientColor& color, Rgb fallback) {
  if (IsTrueColor(color.TrueColor)) return TrueColorRgb(color.TrueColor);
  if (color.Number >= 1 && color.Number <= 255) return AciPaletteColor(color.Number);
  return fallback;
}

// The gradient of a hatch, in object coordinates, by its name: LINEAR and
// CURVED run from the first colour to the second along the gradient's
// angle, CYLINDER has the second along the middle and the first at both
// sides, SPHERICAL the second at the centre, HEMISPHERICAL at the foot; an
// INV name swaps the colours. Nothing for an unknown name.
struct HatchGradient {
  GradientShape Shape = GradientShape::Linear;
  Point From, To;
  Rgb First, Second;
};

// The hatch's own colour where the gradient gives none.
Rgb FirstGradientColor(const DrawContext& context, const HatchShape& shape) {
  return shape.GradientColors.empty() ? context.Color : GradientColorOf(shape.GradientColors[0], context.Color);
}

// Of a one-colour gradient (452 = 0), the first colour tinted: darker below a
// tint (462) of 0.5, lighter above.
Rgb SecondGradientColor(const DxfEntity& hatch, const HatchShape& shape, Rgb first) {
  using namespace HatchPositions;
  if (FixedNumber(hatch, GradientColors).value_or(0) != 0)
    return shape.GradientColors.size() > 1 ? GradientColorOf(shape.GradientColors[1], first) : first;
  double tint = 0.5;
  ReadNumber(hatch, GradientTint, tint);
  tint = std::isfinite(tint) ? std::clamp(tint, 0.0, 1.0) : 0.5;
  return tint < 0.5 ? Blend(first, {0, 0, 0}, 1 - 2 * tint) : Blend(first, {255, 255, 255}, 2 * tint - 1);
}

std::optional<HatchGradient> GradientOf(const DrawContext& context, const DxfEntity& hatch, const HatchShape& shape,
                                        const Box& box) {
  using namespace HatchPositions;
  std::string spelled;
  std::string_view name = ReadText(hatch, GradientName, spelled);
  const bool inverse = name.substr(0, 3) == "INV";
  if (inverse) name.remove_prefix(3);
  GradientShape form;
  bool swapped = inverse;
  Point centre = {(box.MinX + box.MaxX) / 2, (box.MinY + box.MaxY) / 2};
  const double halfWidth = (box.MaxX - box.MinX) / 2, halfHeight = (box.MaxY - box.MinY) / 2;
  double angle = 0;
  ReadNumber(hatch, GradientAngle, angle);
  if (!std::isfinite(angle)) angle = 0;
  if (name == "LINEAR" || name == "CURVED") {
    form = GradientShape::Linear;
  } else if (name == "CYLINDER") {
    form = GradientShape::Reflected;
    swapped = !swapped;
  } else if (name == "SPHERICAL" || name == "HEMISPHERICAL") {
    form = GradientShape::Radial;
    swapped = !swapped;
    if (name == "HEMISPHERICAL") centre = {centre.X + halfHeight * std::sin(angle), centre.Y - halfHeight * std::cos(angle)};
  } else {
    return std::nullopt;
  }
  const Rgb first = FirstGradientColor(context, shape), second = SecondGradientColor(hatch, shape, first);
  // Along the angle, the box's reach from its centre.
  const Point along = {std::cos(angle), std::sin(angle)};
  const double reach = std::fabs(halfWidth * along.X) + std::fabs(halfHeight * along.Y);
  HatchGradient gradient{form, centre, {}, swapped ? second : first, swapped ? first : second};
  if (form == GradientShape::Linear) {
    gradient.From = {centre.X - along.X * reach, centre.Y - along.Y * reach};
    gradient.To = {centre.X + along.X * reach, centre.Y + along.Y * reach};
  } else if (form == GradientShape::Reflected) {
    gradient.To = {centre.X + along.X * reach, centre.Y + along.Y * reach};
  } else {
    const double radius = std::hypot(halfWidth, halfHeight) * (name == "HEMISPHERICAL" ? 2 : 1);
    gradient.To = {centre.X + radius, centre.Y};
  }
  return gradient;
}

SurfacePoint OnSurface(const DrawContext& context, Point p) {
  const Point mapped = context.Map.Apply(p.X, p.Y);
  return {float(mapped.X), float(-mapped.Y)};
}

void FillWithGradient(const DrawContext& context, const DxfEntity& hatch, const HatchShape& shape,
                      const HatchRings& rings, const SurfaceOutline& outline) {
  Box box;
  for (const Point& p : rings.Points) box.Extend(p.X, p.Y);
  const auto gradient = GradientOf(context, hatch, shape, box);
  if (!gradient) return context.Surface.FillPath(outline.Rings(), rings.Rule, FirstGradientColor(context, shape));
  const SurfaceGradient onSurface{gradient->Shape, OnSurface(context, gradient->From),
                                  OnSurface(context, gradient->To), gradient->First, gradient->Second};
  context.Surface.FillGradient(outline.Rings(), rings.Rule, onSurface);
}

void DrawPattern(const DrawContext& context, const HatchShape& shape, const HatchRings& rings,
                 const SurfaceOutline& outline, double objectPixel, const Box& window) {
  DrawingSurface& surface = context.Surface;
  // A pattern without lines is still a pattern: its tone shows where it lies.
  if (shape.PatternLines.empty()) return surface.FillPath(outline.Rings(), rings.Rule, PatternTone(context));
  std::vector<Point> segments;
  const PatternOutcome outcome = ClipPatternLines(shape, rings, window, objectPixel, [&](Point from, Point to) {
    segments.push_back(from);
    segments.push_back(to);
  });
  if (outcome != PatternOutcome::Drawn) surface.FillPath(outline.Rings(), rings.Rule, PatternTone(context));
  for (size_t k = 0; k + 1 < segments.size(); k += 2) {
    const Point from = context.Map.Apply(segments[k].X, segments[k].Y);
    const Point to = context.Map.Apply(segments[k + 1].X, segments[k + 1].Y);
    if (segments[k].X == segments[k + 1].X && segments[k].Y == segments[k + 1].Y)
      surface.PSet(float(from.X), float(-from.Y), context.Color);
    else
      DrawLine(surface, from.X, from.Y, to.X, to.Y, context.Color);
  }
}

Box HatchBox(const PreparedDrawing&, const EntityPlace& place, const BoxedBlock&) { return HatchShapeBox(DecodeHatch(place.Entity())); }

void DrawHatchEntity(const DrawContext& context, const EntityPlace& place) {
  using namespace HatchPositions;
  const DxfEntity& hatch = place.Entity();
  const HatchShape shape = DecodeHatch(hatch);
  const MappedWindow mapped = WindowOf(context);
  // A pixel in object units; without a scale, a thousandth of the hatch.
  double objectPixel = context.UnitsPerPixel / mapped.Scale;
  if (!(objectPixel > 0) || !std::isfinite(objectPixel)) {
    const Box box = HatchShapeBox(shape);
    objectPixel = std::max(box.MaxX - box.MinX, box.MaxY - box.MinY) / 1000;
  }
  HatchRings rings = BoundaryRings(shape, objectPixel);
  const double style = FixedNumber(hatch, Style).value_or(0);
  KeepStyleRings(rings, style == 1 ? HatchStyle::Outermost : style == 2 ? HatchStyle::Ignore : HatchStyle::OddParity);
  if (rings.Ends.empty()) return;
  const SurfaceOutline outline = OutlineOf(context, rings);
  if (FixedNumber(hatch, Gradient).value_or(0) == 1) return FillWithGradient(context, hatch, shape, rings, outline);
  if (FixedNumber(hatch, SolidFill).value_or(0) == 1) return context.Surface.FillPath(outline.Rings(), rings.Rule, context.Color);
  DrawPattern(context, shape, rings, outline, objectPixel, mapped.Window);
}

}  // namespace

extern constinit const KindRendering kHatchRendering = {.Bounds = HatchBox, .Draw = DrawHatchEntity};

}  // namespace DXF
