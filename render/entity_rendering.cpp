#include "render/entity_rendering.h"

#include <array>

namespace DXF {

const KindRendering& RenderingOf(EntityKind kind) {
  static constexpr std::array<KindRendering, kEntityKindCount> kKinds = [] {
    std::array<KindRendering, kEntityKindCount> kinds{};
    kinds[KindIndex(EntityKind::Line)] = {LineBox, DrawLineEntity};
    kinds[KindIndex(EntityKind::Vertex)] = {};  // drawn by its POLYLINE
    kinds[KindIndex(EntityKind::Polyline)] = {PolylineBox, DrawPolylineEntity};
    kinds[KindIndex(EntityKind::Circle)] = {CircleBox, DrawCircleEntity};
    kinds[KindIndex(EntityKind::Arc)] = {ArcBox, DrawArcEntity};
    kinds[KindIndex(EntityKind::Ellipse)] = {EllipseBox, DrawEllipseEntity};
    kinds[KindIndex(EntityKind::Text)] = {TextBox, DrawTextEntity};
    kinds[KindIndex(EntityKind::Insert)] = {InsertBox, DrawInsertEntity};
    kinds[KindIndex(EntityKind::Dimension)] = {DimensionBox, DrawDimensionEntity};
    kinds[KindIndex(EntityKind::LwPolyline)] = {LwPolylineBox, DrawLwPolylineEntity};
    kinds[KindIndex(EntityKind::Solid)] = {SolidBox, DrawSolidEntity};
    kinds[KindIndex(EntityKind::Trace)] = {SolidBox, DrawSolidEntity};
    kinds[KindIndex(EntityKind::Face3D)] = {SolidBox, DrawFace3DEntity};
    kinds[KindIndex(EntityKind::Point)] = {PointBox, DrawPointEntity};
    kinds[KindIndex(EntityKind::XLine)] = {nullptr, DrawXLineEntity, Reach::Unbounded};
    kinds[KindIndex(EntityKind::Ray)] = {nullptr, DrawRayEntity, Reach::Unbounded};
    kinds[KindIndex(EntityKind::Leader)] = {LeaderBox, DrawLeaderEntity};
    kinds[KindIndex(EntityKind::Spline)] = {SplineEntityBox, DrawSplineEntity};
    kinds[KindIndex(EntityKind::MText)] = {MTextBox, DrawMTextEntity};
    kinds[KindIndex(EntityKind::Wipeout)] = {WipeoutBox, DrawWipeoutEntity};
    kinds[KindIndex(EntityKind::Image)] = {ImageBox, DrawImageEntity};
    kinds[KindIndex(EntityKind::Hatch)] = {HatchBox, DrawHatchEntity};
    kinds[KindIndex(EntityKind::Attrib)] = {AttributeBox, DrawAttributeEntity};
    kinds[KindIndex(EntityKind::AttDef)] = {AttributeBox, DrawAttributeEntity};
    kinds[KindIndex(EntityKind::AcadTable)] = {AcadTableBox, DrawAcadTableEntity};
    kinds[KindIndex(EntityKind::MultiLeader)] = {MLeaderBox, DrawMLeaderEntity};
    return kinds;
  }();
  const size_t k = KindIndex(kind);
  return kKinds[k < kKinds.size() ? k : KindIndex(EntityKind::None)];
}

}  // namespace DXF
