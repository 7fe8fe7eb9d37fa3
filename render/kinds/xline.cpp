// XLINE and RAY: lines without end, of unbounded reach: no box, drawn cut to
// the view whenever it is drawn.

#include <algorithm>
#include <cmath>
#include <optional>

#include "render/entity_rendering.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

namespace {

Point Mapped(const DrawContext& context, Point point) { return context.Map.Apply(point.X, point.Y); }

// The part of the line through `base` along `direction` (drawing
// coordinates) that lies in `box`, from parameter `from` on; nothing when it
// misses the box or the direction is none.
struct Segment {
  Point From, To;
};

std::optional<Segment> ClipLine(Point base, Point direction, double from, const Box& box) {
  const double larger = std::max(std::fabs(direction.X), std::fabs(direction.Y));
  if (!(larger > 0) || !std::isfinite(larger) || !std::isfinite(base.X) || !std::isfinite(base.Y) || box.Empty())
    return std::nullopt;
  // A unit-sized direction keeps the parameters within the doubles.
  direction = {direction.X / larger, direction.Y / larger};
  double low = from, high = INFINITY;
  const auto clip = [&low, &high](double start, double step, double min, double max) {
    if (step == 0) return start >= min && start <= max;
    const double a = (min - start) / step, b = (max - start) / step;
    low = std::max(low, std::min(a, b));
    high = std::min(high, std::max(a, b));
    return low <= high;
  };
  if (!clip(base.X, direction.X, box.MinX, box.MaxX) || !clip(base.Y, direction.Y, box.MinY, box.MaxY))
    return std::nullopt;
  return Segment{{base.X + low * direction.X, base.Y + low * direction.Y},
                 {base.X + high * direction.X, base.Y + high * direction.Y}};
}

// An XLINE from parameter -∞, a RAY from 0 (its base).
void DrawInfiniteLine(const DrawContext& context, const EntityPlace& place, double from) {
  using namespace XLinePositions;
  const DxfEntity& e = place.Entity();
  const Point base = Mapped(context, PointAt(e, BaseX, BaseY));
  const Point along = PointAt(e, DirectionX, DirectionY);
  const Point direction = context.Map.ApplyToVector(along.X, along.Y);
  if (const auto segment = ClipLine(base, direction, from, context.Visible))
    DrawLine(context.Surface, segment->From.X, segment->From.Y, segment->To.X, segment->To.Y, context.Color);
}

void DrawXLineEntity(const DrawContext& context, const EntityPlace& place) {
  DrawInfiniteLine(context, place, -INFINITY);
}

void DrawRayEntity(const DrawContext& context, const EntityPlace& place) { DrawInfiniteLine(context, place, 0); }

}  // namespace

extern constinit const KindRendering kXLineRendering = {.Draw = DrawXLineEntity, .Extent = Reach::Unbounded,
                                                           .DashedByLinetype = true};
extern constinit const KindRendering kRayRendering = {.Draw = DrawRayEntity, .Extent = Reach::Unbounded,
                                                           .DashedByLinetype = true};

}  // namespace DXF
