/*
 * Draws one layout of a drawing: optionally the paper, then the model through each viewport, then
 * the sheet's own entities on top. WindowOf turns a viewport into a pair of mappings between model
 * and sheet, and a clip outline or the viewport's frame bounds what it shows. Sheet coordinates
 * have y upwards and surface points y downwards, so outlines are negated in y on the way. The
 * paper, limits and entity boxes also give the extents of a sheet.
 */
#include "render/layout_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dxf/layout_reading.h"
#include "dxf/text.h"
#include "render/entity_rendering.h"
#include "render/primitives.h"

namespace DXF {

namespace {

// Boxes past this are taken for broken ones (a sheet entity of 1e308).
constexpr double kLargestCoordinate = 1e15;

// False for NaN and infinities as well as for values too large to be believed.
bool Sound(double value) { return std::isfinite(value) && std::fabs(value) < kLargestCoordinate; }

double NumberAt(const DxfEntity& e, size_t position) { return FixedNumber(e, position).value_or(0); }

int BlockOf(const PreparedDrawing& drawing, const DxfLayout& layout) { return SheetBlock(drawing.Model().Blocks, layout); }

// Calls `visit` with each entity on the sheet: the top-level ones on paper
// of the active sheet, then its block's.
template <typename Visit>
void ForEachSheetEntity(const PreparedDrawing& drawing, const DxfLayout& layout, Visit&& visit) {
  const std::vector<DxfEntity>& entities = drawing.Model().Entities;
  // Facts are held apart for top-level entities and for those of blocks, so each loop pairs its
  // list with its own lookup by the same index.
  if (layout.Active)
    for (size_t i = 0; i < entities.size(); ++i)
      if (entities[i].PaperSpace) visit(entities, i, drawing.Facts(i));
  if (const int k = BlockOf(drawing, layout); k >= 0) {
    const std::vector<DxfEntity>& held = drawing.Model().Blocks[size_t(k)].Entities;
    for (size_t j = 0; j < held.size(); ++j) visit(held, j, drawing.BlockFacts(size_t(k), j));
  }
}

Box BoxOnSheet(const PreparedDrawing& drawing, const std::vector<DxfEntity>& list, size_t i, const EntityFacts& facts) {
  const BoxFunction bounds = RenderingOf(list[i].KindId).Bounds;
  if (!bounds) return {};
  // The block's box is looked up only for an entity that has a block; a negative index gets an
  // empty box instead of reaching outside the list.
  Box box = bounds(drawing, {list, i}, {facts.Block, facts.Block >= 0 ? drawing.BlockBox(size_t(facts.Block)) : Box()});
  if (const auto object = ObjectSystemMapping(list[i]); object && !box.Empty()) box = object->Apply(box);
  return box;
}

std::vector<int> FrozenLayersOf(const PreparedDrawing& drawing, const DxfEntity& viewport) {
  std::vector<int> frozen;
  for (const std::string& name : FrozenLayerNames(viewport, drawing.Layers()))
    if (const int index = drawing.LayerIndex(name); index >= 0) frozen.push_back(index);
  return frozen;
}

// The outline of a box of the sheet in surface coordinates (y down).
std::array<SurfacePoint, 4> SurfaceOutline(const Box& box) {
  return {SurfacePoint{float(box.MinX), float(-box.MinY)}, SurfacePoint{float(box.MaxX), float(-box.MinY)},
          SurfacePoint{float(box.MaxX), float(-box.MaxY)}, SurfacePoint{float(box.MinX), float(-box.MaxY)}};
}

// The boundary entity of a viewport (group 340) among those of the sheet;
// nullptr for none, or for a viewport not clipped by one.
const DxfEntity* BoundaryEntity(const PreparedDrawing& drawing, const DxfLayout& layout, const DxfEntity& viewport) {
  using namespace ViewportPositions;
  const uint64_t handle = ViewportNamesBoundary(viewport);
  if (handle == DxfEntity::kNoHandle) return nullptr;
  const DxfEntity* found = nullptr;
  ForEachSheetEntity(drawing, layout, [&](const std::vector<DxfEntity>& list, size_t i, const EntityFacts&) {
    // The first match wins, though the walk goes on to the end. The viewport itself is passed
    // over, so it cannot be its own boundary.
    if (!found && list[i].Handle == handle && &list[i] != &viewport) found = &list[i];
  });
  return found;
}

// Twice the area a ring encloses, counter-clockwise positive.
double TwiceSignedArea(const std::vector<Point>& ring) {
  double sum = 0;
  for (size_t k = 0; k < ring.size(); ++k) {
    const Point& p = ring[k];
    const Point& q = ring[(k + 1) % ring.size()];
    // The remainder joins the last point to the first. For (0,0), (2,0), (2,1) the terms are 0, 2
    // and 0: twice the area of 1.
    sum += p.X * q.Y - q.X * p.Y;
  }
  return sum;
}

}  // namespace

std::optional<std::vector<SurfacePoint>> ViewportBoundaryOutline(const PreparedDrawing& drawing, const DxfLayout& layout,
                                                                 const DxfEntity& viewport) {
  const DxfEntity* boundary = BoundaryEntity(drawing, layout, viewport);
  if (!boundary) return std::nullopt;
  const OutlineFunction outlineOf = RenderingOf(boundary->KindId).Outline;
  std::vector<Point> ring;
  // A ten-thousandth of the viewport's height: finer than a pixel of any sheet shown whole.
  const double tolerance = std::fabs(NumberAt(viewport, ViewportPositions::Height)) * 1e-4;
  // Written as !(tolerance > 0) so that a NaN height is refused along with a zero one. A height of
  // 200 gives a tolerance of 0.02.
  if (!outlineOf || !(tolerance > 0) || !outlineOf(*boundary, tolerance, ring) || ring.size() < 3) return std::nullopt;
  // The ring comes in the boundary's own coordinates and must reach the sheet's before y is
  // negated for the surface.
  if (const auto object = ObjectSystemMapping(*boundary))
    for (Point& p : ring) p = object->Apply(p.X, p.Y);
  std::vector<SurfacePoint> outline;
  outline.reserve(ring.size());
  for (const Point& p : ring) {
    // Checked before narrowing to float; one bad point gives up the whole outline, as leaving it
    // out would change the shape.
    if (!Sound(p.X) || !Sound(p.Y)) return std::nullopt;
    outline.push_back({float(p.X), float(-p.Y)});
  }
  const double area = std::fabs(TwiceSignedArea(ring)) / 2;
  // A ring folded flat onto a line has points but encloses nothing, and clipping to it would hide
  // the whole view.
  if (!(area > 0) || !std::isfinite(area)) return std::nullopt;
  return outline;
}

namespace {

void FillBox(DrawingSurface& surface, const Box& box, Rgb color) {
  const std::array<Point, 4> corners = {Point{box.MinX, box.MinY}, Point{box.MaxX, box.MinY},
                                        Point{box.MaxX, box.MaxY}, Point{box.MinX, box.MaxY}};
  DrawPolygon(surface, corners, color);
}

// The paper, white with a shadow, on grey: what a sheet is shown on in the window.
void DrawPaper(DrawingSurface& surface, const Box& paper) {
  // The order matters: each fill covers part of the one before, the shadow showing only where the
  // paper leaves it bare. Without a paper size the grey stays alone.
  FillBox(surface, VisibleBox(surface), {160, 160, 160});
  if (paper.Empty()) return;
  const double pixelsWide = surface.Width() / std::max(1.0, double(surface.TwipsPerPixelY()));
  // Pixels turned into sheet units: 420 units across 840 pixels give 5 * 420 / 840 = 2.5. The
  // lower bounds of 1 keep both divisions from zero.
  const double offset = 5 * std::fabs(double(surface.ScaleWidth())) / std::max(1.0, pixelsWide);  // five pixels
  FillBox(surface, {paper.MinX + offset, paper.MinY - offset, paper.MaxX + offset, paper.MaxY - offset}, {90, 90, 90});
  FillBox(surface, paper, {255, 255, 255});
}

}  // namespace

std::optional<ViewportWindow> WindowOf(const PreparedDrawing& drawing, const DxfEntity& viewport) {
  using namespace ViewportPositions;
  if (viewport.KindId != EntityKind::Viewport) return std::nullopt;
  const DxfEntity& e = viewport;
  if (ViewportIsSheetOrOff(e) || WhyViewportShowsNoModel(e)) return std::nullopt;
  const double cx = NumberAt(e, CentreX), cy = NumberAt(e, CentreY);
  const double width = NumberAt(e, Width), height = NumberAt(e, Height), viewHeight = NumberAt(e, ViewHeight);
  const double vx = NumberAt(e, ViewCentreX), vy = NumberAt(e, ViewCentreY);
  const double tx = NumberAt(e, TargetX), ty = NumberAt(e, TargetY), twist = NumberAt(e, Twist);
  // Sheet units per model unit: a viewport 100 high showing 200 of the model has a scale of 0.5.
  // Both heights must be other than zero, since the inverse divides by the scale.
  const double scale = height / viewHeight;
  const double turn = DegreesToRadians(std::fmod(twist, 360.0));
  // Display coordinates are the model's about the target, turned by the
  // twist; the view centre is given in them.
  const Point turnedTarget = {RotatedX(tx, ty, turn), RotatedY(tx, ty, turn)};
  const Point backTurned = {RotatedX(vx - cx / scale, vy - cy / scale, -turn), RotatedY(vx - cx / scale, vy - cy / scale, -turn)};
  ViewportWindow window;
  // A model point m lands at c + scale * (turned(m - target) - view centre); what does not depend
  // on m is gathered into the offset. Untwisted, with cx 10, scale 0.5, vx 4 and tx 6, the offset
  // is 10 - 0.5 * 10 = 5, and model x 10 lands at 5 + 5 = 10, the viewport's centre.
  window.Window.ModelToSheet =
      Mapping(cx - scale * (vx + turnedTarget.X), cy - scale * (vy + turnedTarget.Y), scale, scale, turn);
  // The inverse of the mapping above, to be changed together with it. With the same numbers the
  // offset is 6 + (4 - 20) = -10, and sheet x 10 goes back to -10 + 2 * 10 = 10.
  window.Window.SheetToModel = Mapping(tx + backTurned.X, ty + backTurned.Y, 1 / scale, 1 / scale, -turn);
  window.Window.Sheet = {cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2};
  window.FrozenLayers = FrozenLayersOf(drawing, e);
  return window;
}

std::vector<const DxfEntity*> ViewportsOf(const PreparedDrawing& drawing, const DxfLayout& layout) {
  return SheetViewports(drawing.Model(), layout);
}

Box PaperBox(const DxfLayout& layout) {
  // A size that is zero, negative or NaN means no paper, which callers see as an empty box.
  if (!(layout.PaperWidth > 0 && layout.PaperHeight > 0)) return {};
  const double perMillimetre = layout.Units == PaperUnits::Inches ? 1 / 25.4 : 1;
  double width = layout.PaperWidth, height = layout.PaperHeight;
  // An odd rotation lays the sheet on its side: 297 by 210 becomes 210 by 297.
  if (layout.Rotation % 2 == 1) std::swap(width, height);
  // The sheet's origin lies at the plot origin within the printed area.
  const double left = -(layout.MarginLeft + layout.PlotOriginX), bottom = -(layout.MarginBottom + layout.PlotOriginY);
  Box box;
  // With a left margin of 7 and no plot origin, paper 210 wide runs from -7 to 203, so the sheet's
  // origin is inside it.
  box.Extend(left * perMillimetre, bottom * perMillimetre);
  box.Extend((left + width) * perMillimetre, (bottom + height) * perMillimetre);
  // One infinite or NaN edge makes the sum not finite, so a single test covers all four; a sum
  // that overflows is refused too.
  if (!std::isfinite(box.MinX + box.MinY + box.MaxX + box.MaxY)) return {};
  return box;
}

Box SheetExtents(const PreparedDrawing& drawing, const DxfLayout& layout) {
  // The paper comes first, then the limits if they enclose an area, and only then the entities,
  // whose boxes have to be worked out.
  if (const Box paper = PaperBox(layout); !paper.Empty()) return paper;
  if (layout.LimitsMinX < layout.LimitsMaxX && layout.LimitsMinY < layout.LimitsMaxY)
    return {layout.LimitsMinX, layout.LimitsMinY, layout.LimitsMaxX, layout.LimitsMaxY};
  Box extents;
  ForEachSheetEntity(drawing, layout, [&](const std::vector<DxfEntity>& list, size_t i, const EntityFacts& facts) {
    const Box box = BoxOnSheet(drawing, list, i, facts);
    // An unsound box is left out whole, so one broken entity cannot stretch the extents until the
    // rest shrinks to nothing.
    if (!box.Empty() && Sound(box.MinX) && Sound(box.MinY) && Sound(box.MaxX) && Sound(box.MaxY)) extents.Extend(box);
  });
  return extents;
}

std::optional<size_t> FindLayout(const DxfDrawing& drawing, std::string_view name) {
  for (size_t k = 0; k < drawing.Layouts.size(); ++k)
    if (EqualsIgnoringAsciiCase(drawing.Layouts[k].Name, name)) return k;
  return std::nullopt;
}

bool DrawLayout(DrawingSurface& surface, const PreparedDrawing& drawing, size_t index, const ShownLayers& shown,
                const ColorChoice& colors, SheetLook look, StopToken stop) {
  // Cleared before the index is checked, so an unknown layout leaves an empty surface instead of
  // the previous picture.
  surface.Cls();
  surface.ClearPicture();
  surface.SetDrawMode(DrawMode::CopyPen);
  surface.SetDrawStyle(DrawStyle::Solid);
  struct KeptPicture {  // however the drawing ends
    DrawingSurface& Surface;
    ~KeptPicture() {
      // The destructor runs on each return below, a stopped drawing included, so no clip is left
      // behind and what was drawn so far is kept as the picture.
      Surface.SetClip({});
      Surface.SetPictureToImage();
    }
  } kept{surface};
  const std::vector<DxfLayout>& layouts = drawing.Model().Layouts;
  // True means not stopped: there is nothing to draw, and trying again would not help.
  if (index >= layouts.size()) return true;
  const DxfLayout& layout = layouts[index];
  // On paper a drawing is drawn as on white.
  ColorChoice onSheet = colors;
  if (look == SheetLook::Paper) {
    DrawPaper(surface, PaperBox(layout));
    onSheet.Back = Background::White;
  }
  size_t drawn = 0;
  for (const DxfEntity* viewport : ViewportsOf(drawing, layout)) {
    if (drawn == kMostViewportsDrawn) break;
    const std::optional<ViewportWindow> window = WindowOf(drawing, *viewport);
    if (!window) continue;
    // Counted only once a window is found, so viewports that show no model do not use up the
    // limit.
    ++drawn;
    // A fresh copy for each viewport, so layers frozen in one stay visible in the next and on the
    // sheet.
    ShownLayers inWindow = shown;
    for (const int layer : window->FrozenLayers)
      if (size_t(layer) < inWindow.size()) inWindow[size_t(layer)] = LayerShown::Hidden;
    const std::array<SurfacePoint, 4> frame = SurfaceOutline(window->Window.Sheet);
    if (const std::vector<SurfacePoint>* boundary = drawing.ViewportClip(*viewport))
      surface.SetClip(*boundary);
    else
      surface.SetClip(frame);
    const bool whole = DrawModelThrough(surface, drawing, inWindow, window->Window, onSheet, stop);
    // Lifted before the next viewport and before the sheet's entities, which are not confined to a
    // window.
    surface.SetClip({});
    if (!whole) return false;
  }
  // Drawn after the viewports, so that the sheet's entities lie over the model; a stop during a
  // viewport returns before reaching them.
  DrawSheetEntities(surface, drawing, shown, BlockOf(drawing, layout), layout.Active, onSheet);
  // DrawSheetEntities is not given the stop flag, so it is read once more here; a stop that came
  // meanwhile still reports false.
  return !(stop && stop->load(std::memory_order_relaxed));
}

}  // namespace DXF
