#pragma once

// How each kind of entity is drawn: one table, indexed by EntityKind, of a
// box function and a draw function per kind (entity_boxes.cpp and
// entity_drawing.cpp hold those of lines and dimensions, polyline_drawing.cpp
// those of the polylines, insert_drawing.cpp INSERT's, curve_drawing.cpp those
// of the curves, text_drawing.cpp those of texts, attribute_drawing.cpp those
// of attributes and tables, solid_drawing.cpp those of solids, faces, points,
// infinite lines and leaders, mtext_drawing.cpp MTEXT's, image_drawing.cpp
// those of wipeouts and images, hatch_drawing.cpp HATCH's, mleader_drawing.cpp
// MULTILEADER's). A kind that is drawn is one entry of the table and its two
// functions.

#include <cstddef>
#include <functional>
#include <vector>

#include "dxf/drawing_model.h"
#include "render/aci_palette.h"
#include "render/drawing_surface.h"
#include "render/geometry.h"

namespace DXF {

class PreparedDrawing;

// An entity in its list (the drawing's or a block's): a POLYLINE reads the
// VERTEX records that follow it.
struct EntityPlace {
  const std::vector<DxfEntity>& List;
  size_t Index;
  const DxfEntity& Entity() const { return List[Index]; }
};

// Draws a block inside the entity being drawn, one level deeper, within what
// the redraw may still draw.
class BlockPainter {
 public:
  virtual ~BlockPainter() = default;
  // Block k (nothing for -1) placed by `mapping`: its base point goes where
  // `mapping` takes the origin. Each call counts against what the redraw may
  // draw, even for a block that is out of view; false once the redraw may
  // draw no more, so that the caller stops asking.
  virtual bool PaintBlock(int k, const Mapping& mapping) = 0;
  // The box of block k as PaintBlock places it (relative to its base point),
  // in the block's coordinates; empty for -1.
  virtual Box PlacedBlockBox(int k) const = 0;
};

// What a draw function draws with: the drawing it belongs to, the mapping of the entity's list into the
// drawing, its colour, the block it names (-1 for none) and the painter of
// blocks; the part of the drawing the surface shows and how many drawing
// units a pixel spans (0 when the scale gives none), both in drawing
// coordinates, for curves flattened to a pixel and lines cut to the view.
// The pen's width and style are set already. `Background` is the colour the
// drawing is shown on, which a wipeout fills with.
struct DrawContext {
  DrawingSurface& Surface;
  const PreparedDrawing& Drawing;
  const Mapping& Map;
  Rgb Color;
  int Block;
  BlockPainter& Blocks;
  const Box& Visible;
  double UnitsPerPixel;
  // The redraw's colours, which colours named inside an entity (an MTEXT's \C) follow.
  const ColorChoice& Colors;
  Rgb Background;  // what a wipeout covers with
};

// The block an entity names, as its box takes it: the block's index (-1 for
// none) and the box, in the block's own coordinates, of what of the block
// counts: all it holds for the box it may draw in, what the layers counted
// show for a fit.
struct BoxedBlock {
  int Index = -1;
  Box Contents;
};

// The box of an entity in the coordinates of its list, empty when it draws
// nothing, its block boxed by `block`.
using BoxFunction = Box (*)(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
// Draws the entity. A step that fails (a value missing or not a number) is
// skipped and the next one runs.
using DrawFunction = void (*)(const DrawContext& context, const EntityPlace& place);

// Whether an entity's box says where it is drawn.
enum class Reach {
  Bounded,    // drawn only where its box meets the view
  Unbounded,  // an infinite line: no box, so not in the extents, and drawn whenever the view is
};

// nullptr for a kind that draws nothing by itself (a VERTEX, an unfilled record).
struct KindRendering {
  BoxFunction Bounds = nullptr;
  DrawFunction Draw = nullptr;
  Reach Extent = Reach::Bounded;
};

const KindRendering& RenderingOf(EntityKind kind);

// The mapping of an INSERT's block into the INSERT's list: scale (a scale of
// 0 counts as 1), turn, offset to the insertion point. The block's base point
// is the painter's to place (BlockPainter::PaintBlock); this is the mapping
// of the first cell of a multiple insertion.
Mapping InsertionMapping(const DxfEntity& insert);
// Calls `copy` with the mapping of each cell of an insertion (one for a
// plain INSERT), row by row, as InsertionMapping gives the first, until it
// returns false.
void ForEachInsertionCell(const DxfEntity& insert, const std::function<bool(const Mapping& cell)>& copy);
// The mapping that takes a block's points relative to its base point.
Mapping FromBlockBase(const DxfBlock& block);
// The box of block k taken relative to its base point, as an insertion
// places it; empty for -1.
Box BlockBoxFromBase(const PreparedDrawing& drawing, int k);
// The same of the box `block` gives.
Box BlockBoxFromBase(const PreparedDrawing& drawing, const BoxedBlock& block);

// The box functions.
Box LineBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box CircleBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box ArcBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box EllipseBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box SplineEntityBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box PolylineBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box TextBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box InsertBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box DimensionBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box LwPolylineBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box SolidBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box PointBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box LeaderBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box MTextBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box WipeoutBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box ImageBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box HatchBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box AttributeBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box AcadTableBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);
Box MLeaderBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock& block);

// The draw functions.
void DrawLineEntity(const DrawContext& context, const EntityPlace& place);
void DrawCircleEntity(const DrawContext& context, const EntityPlace& place);
void DrawArcEntity(const DrawContext& context, const EntityPlace& place);
void DrawEllipseEntity(const DrawContext& context, const EntityPlace& place);
void DrawSplineEntity(const DrawContext& context, const EntityPlace& place);
void DrawPolylineEntity(const DrawContext& context, const EntityPlace& place);
void DrawTextEntity(const DrawContext& context, const EntityPlace& place);
void DrawInsertEntity(const DrawContext& context, const EntityPlace& place);
void DrawDimensionEntity(const DrawContext& context, const EntityPlace& place);
void DrawLwPolylineEntity(const DrawContext& context, const EntityPlace& place);
void DrawSolidEntity(const DrawContext& context, const EntityPlace& place);
void DrawFace3DEntity(const DrawContext& context, const EntityPlace& place);
void DrawPointEntity(const DrawContext& context, const EntityPlace& place);
void DrawXLineEntity(const DrawContext& context, const EntityPlace& place);
void DrawRayEntity(const DrawContext& context, const EntityPlace& place);
void DrawLeaderEntity(const DrawContext& context, const EntityPlace& place);
void DrawMTextEntity(const DrawContext& context, const EntityPlace& place);
void DrawWipeoutEntity(const DrawContext& context, const EntityPlace& place);
void DrawImageEntity(const DrawContext& context, const EntityPlace& place);
void DrawHatchEntity(const DrawContext& context, const EntityPlace& place);
void DrawAttributeEntity(const DrawContext& context, const EntityPlace& place);
void DrawAcadTableEntity(const DrawContext& context, const EntityPlace& place);
void DrawMLeaderEntity(const DrawContext& context, const EntityPlace& place);

}  // namespace DXF
