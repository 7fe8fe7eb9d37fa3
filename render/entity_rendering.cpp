#include "render/entity_rendering.h"

#include <array>

#include "render/prepared_drawing.h"

namespace DXF {

// Each kind's entry, in its file under render/kinds/.
extern const KindRendering kLineRendering, kVertexRendering, kPolylineRendering, kCircleRendering, kArcRendering,
    kEllipseRendering, kTextRendering, kInsertRendering, kDimensionRendering, kLwPolylineRendering, kSolidRendering,
    kTraceRendering, kFace3DRendering, kPointRendering, kXLineRendering, kRayRendering, kLeaderRendering,
    kSplineRendering, kMTextRendering, kWipeoutRendering, kImageRendering, kHatchRendering, kAttribRendering,
    kAttDefRendering, kAcadTableRendering, kMultiLeaderRendering, kViewportRendering, kMeshRendering,
    kArcDimensionRendering, kLargeRadialDimensionRendering, kMLineRendering;

namespace {

constexpr KindRendering kNoneRendering;  // an unfilled record

}  // namespace

// The entries by kind; a kind that is drawn is one entry here. Addresses,
// so that the table is made as the program is linked, not when first used.
constinit const std::array<const KindRendering*, kEntityKindCount> kKindRenderings = [] {
  std::array<const KindRendering*, kEntityKindCount> kinds{};
  kinds.fill(&kNoneRendering);
  kinds[KindIndex(EntityKind::Line)] = &kLineRendering;
  kinds[KindIndex(EntityKind::Vertex)] = &kVertexRendering;
  kinds[KindIndex(EntityKind::Polyline)] = &kPolylineRendering;
  kinds[KindIndex(EntityKind::Circle)] = &kCircleRendering;
  kinds[KindIndex(EntityKind::Arc)] = &kArcRendering;
  kinds[KindIndex(EntityKind::Ellipse)] = &kEllipseRendering;
  kinds[KindIndex(EntityKind::Text)] = &kTextRendering;
  kinds[KindIndex(EntityKind::Insert)] = &kInsertRendering;
  kinds[KindIndex(EntityKind::Dimension)] = &kDimensionRendering;
  kinds[KindIndex(EntityKind::LwPolyline)] = &kLwPolylineRendering;
  kinds[KindIndex(EntityKind::Solid)] = &kSolidRendering;
  kinds[KindIndex(EntityKind::Trace)] = &kTraceRendering;
  kinds[KindIndex(EntityKind::Face3D)] = &kFace3DRendering;
  kinds[KindIndex(EntityKind::Point)] = &kPointRendering;
  kinds[KindIndex(EntityKind::XLine)] = &kXLineRendering;
  kinds[KindIndex(EntityKind::Ray)] = &kRayRendering;
  kinds[KindIndex(EntityKind::Leader)] = &kLeaderRendering;
  kinds[KindIndex(EntityKind::Spline)] = &kSplineRendering;
  kinds[KindIndex(EntityKind::MText)] = &kMTextRendering;
  kinds[KindIndex(EntityKind::Wipeout)] = &kWipeoutRendering;
  kinds[KindIndex(EntityKind::Image)] = &kImageRendering;
  kinds[KindIndex(EntityKind::Hatch)] = &kHatchRendering;
  kinds[KindIndex(EntityKind::Attrib)] = &kAttribRendering;
  kinds[KindIndex(EntityKind::AttDef)] = &kAttDefRendering;
  kinds[KindIndex(EntityKind::AcadTable)] = &kAcadTableRendering;
  kinds[KindIndex(EntityKind::MultiLeader)] = &kMultiLeaderRendering;
  kinds[KindIndex(EntityKind::Viewport)] = &kViewportRendering;
  kinds[KindIndex(EntityKind::Mesh)] = &kMeshRendering;
  kinds[KindIndex(EntityKind::ArcDimension)] = &kArcDimensionRendering;
  kinds[KindIndex(EntityKind::LargeRadialDimension)] = &kLargeRadialDimensionRendering;
  kinds[KindIndex(EntityKind::MLine)] = &kMLineRendering;
  return kinds;
}();

Mapping FromBlockBase(const DxfBlock& block) { return Mapping::Translation(-block.BaseX, -block.BaseY); }

Box BlockBoxFromBase(const PreparedDrawing& drawing, int k) {
  if (k < 0) return {};
  return FromBlockBase(drawing.Model().Blocks[size_t(k)]).Apply(drawing.BlockBox(size_t(k)));
}

Box BlockBoxFromBase(const PreparedDrawing& drawing, const BoxedBlock& block) {
  if (block.Index < 0) return {};
  return FromBlockBase(drawing.Model().Blocks[size_t(block.Index)]).Apply(block.Contents);
}

}  // namespace DXF
