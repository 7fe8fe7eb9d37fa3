#pragma once

// Picking the entity drawn nearest a point of the view: the top-level
// entities near it, found through the drawing's grid, and what the
// insertions among them draw, each drawn alone on a recording surface at the
// view's scale and measured against what it drew. No Qt.

#include <cstdint>
#include <optional>
#include <vector>

#include "render/geometry.h"
#include "render/prepared_drawing.h"
#include "render/recording_surface.h"
#include "view/view_scale.h"

namespace DXF {

// An entity picked, in its list (the drawing's or a block's).
struct PickedEntity {
  const std::vector<DxfEntity>* List = nullptr;
  size_t Index = 0;
  // The insertions that led to it, the top-level one first; empty for a top-level entity.
  std::vector<const DxfEntity*> Path;
  Mapping Placed;       // its list's coordinates into the drawing's
  int Layer = 0;        // the layer it is shown on (an entity on "0" in a block: the insertion's)
  double Distance = 0;  // from the point picked to what it draws, drawing units
  Box Bounds;           // of what it draws, in drawing coordinates

  const DxfEntity& Entity() const { return (*List)[Index]; }
};

// How much a pick may look at: the entities it measures (each drawn alone)
// and the copies of blocks it walks, the nearest boxes first.
inline constexpr int64_t kMostPickVisits = 20'000;

// The view a pick is made in: the canvas's scale and pixel size, which draw
// as the canvas draws, and the layers shown.
struct PickView {
  UserScale Scale;
  int WidthPixels = 0, HeightPixels = 0;
  const ShownLayers* Shown = nullptr;  // nullptr: every layer
};

// The entity of a layer shown drawn nearest to `at` (drawing coordinates)
// within `reach` drawing units; nothing where none is that near. Of the
// entities at the same distance, the last drawn (the one on top) counts.
// Within the budget of kMostPickVisits; memory that runs out throws std::bad_alloc.
[[nodiscard]] std::optional<PickedEntity> PickEntity(const PreparedDrawing& drawing, Point at, double reach,
                                                     const PickView& view);

// The distance, in the surface's user units, from (x, y) to what the calls
// of a recording drew: its lines and curves, the inside of its fills and
// the frames of its texts and images; nothing where it drew none of them.
// `surface` measures its texts.
[[nodiscard]] std::optional<double> DistanceToDrawn(RecordingSurface& surface, double x, double y);

// The box, in user units, of what a recording drew; empty for nothing.
Box DrawnBox(RecordingSurface& surface);

}  // namespace DXF
