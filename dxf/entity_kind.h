#pragma once

// The entity kinds that are read. Each is described once, in its own file
// under dxf/kinds/: its keyword, the names and group codes of its values
// (its layout) and its check. A new kind is one enumerator here, its header
// included here, its file under dxf/kinds/ (a header and a .cpp) and one
// entry of the table in entity_kind.cpp; to be drawn, its file under
// render/kinds/ and one entry of the table in render/entity_rendering.cpp.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/group_list.h"
#include "dxf/kinds/acad_table.h"
#include "dxf/kinds/arc.h"
#include "dxf/kinds/attribute.h"
#include "dxf/kinds/circle.h"
#include "dxf/kinds/dimension.h"
#include "dxf/kinds/ellipse.h"
#include "dxf/kinds/face3d.h"
#include "dxf/kinds/hatch.h"
#include "dxf/kinds/image.h"
#include "dxf/kinds/insert.h"
#include "dxf/kinds/kind_positions.h"
#include "dxf/kinds/leader.h"
#include "dxf/kinds/line.h"
#include "dxf/kinds/lwpolyline.h"
#include "dxf/kinds/mesh.h"
#include "dxf/kinds/mline.h"
#include "dxf/kinds/mtext.h"
#include "dxf/kinds/multileader.h"
#include "dxf/kinds/point.h"
#include "dxf/kinds/polyline.h"
#include "dxf/kinds/solid.h"
#include "dxf/kinds/spline.h"
#include "dxf/kinds/text.h"
#include "dxf/kinds/vertex.h"
#include "dxf/kinds/viewport.h"
#include "dxf/kinds/xline.h"

namespace DXF {

struct DxfEntity;

// None is the kind of an unfilled record.
enum class EntityKind : uint8_t {
  None,
  Line,
  Vertex,
  Polyline,
  Circle,
  Arc,
  Ellipse,
  Text,
  Insert,
  Dimension,
  LwPolyline,
  Solid,
  Trace,
  Face3D,
  Point,
  XLine,
  Ray,
  Leader,
  Spline,
  MText,
  Wipeout,
  Image,
  Hatch,
  Attrib,
  AttDef,
  AcadTable,
  MultiLeader,
  Viewport,
  Mesh,
  ArcDimension,
  LargeRadialDimension,
  MLine,
};
inline constexpr size_t kEntityKindCount = 32;

inline constexpr size_t KindIndex(EntityKind kind) { return static_cast<size_t>(kind); }

// An entity keeps at most this many repeated groups; one with more is dropped.
inline constexpr size_t kMostRepeatedGroups = 4'000'000;

// How a kind reads one group code, as FastSlot and Slot give it: a value
// position from 0 up, or one of these.
inline constexpr int8_t kCodeNotKept = -1;
inline constexpr int8_t kCodeRepeated = -2;  // every occurrence appended after the fixed positions
inline constexpr int8_t kCodeByApplyGroup = -3;  // FastSlot only: ApplyGroup reads it

// Where the coordinates of a kind's entities lie. In the object coordinate
// system the extrusion direction (210, 220, 230) gives the plane and its x
// and y axes (CIRCLE, ARC, TEXT, INSERT, POLYLINE); world coordinates keep
// their x and y whatever the extrusion says (ELLIPSE, whose extrusion only
// turns its minor axis, SPLINE).
enum class CoordinateSystem : uint8_t { Object, World };

// What a kind's records are to the attributes of an insertion: the records
// of an attribute kind that follow one of an owner kind in its list belong
// to it (the file closes them with a SEQEND, which is not kept).
enum class AttributeRole : uint8_t {
  None,
  Owner,      // INSERT
  Attribute,  // ATTRIB; an ATTDEF defines one in a block and belongs to nothing
};

// Why an entity that was read whole cannot be drawn at all, or nothing when
// it can: the reader drops such an entity with this line in the load report.
using EntityCheck = std::optional<std::string> (*)(const DxfEntity& entity);

// The reading description of one kind. Values[0 .. FixedCount()-1] are the
// fixed positions, codes renumbered to positions, where the last group of a
// code counts; the repeated groups follow in file order, each with its own
// group code.
struct KindLayout {
  EntityKind Kind = EntityKind::None;
  std::string_view Keyword;      // as files write it, in capitals
  std::string_view OtherKeyword; // what some writers call it instead (MLEADER), empty for none
  std::vector<int> Codes;        // group code per fixed position; -1 for a position left empty
  std::vector<int> RepeatedCodes;
  // The index in Values of the name of a block the entity draws, -1 for none: a fixed position, or
  // the first repeated group where the kind keeps its name so (ACAD_TABLE), which its check ensures.
  int BlockNamePosition = -1;
  int ExtrusionPosition = -1;    // the position of 210 (220 and 230 follow it), -1 for none
  int ElevationPosition = -1;    // the position of the elevation (38, or 30: the z of 10), -1 for none
  CoordinateSystem Coordinates = CoordinateSystem::Object;
  AttributeRole Attributes = AttributeRole::None;
  EntityCheck Check = nullptr;   // nullptr: every entity read whole is kept
  // What the load report says of an entity that is kept but drawn only in
  // part (a broken boundary path, say); nullptr or nothing: no such line.
  EntityCheck Note = nullptr;
  // The codes whose values are kept as the text they are written in, not
  // read as numbers or names (a chunk of a longer text, a section's marker,
  // a handle, which is hexadecimal); the reading loop still takes a plain
  // number at a fixed position as a number. Code 1, a text string, has its
  // escapes and %% codes expanded, and code 2, a name, its escapes, whatever
  // the kind.
  std::bitset<kGroupCodeLimit> AsWritten;
  // The codes whose text values keep the spaces written around them (the
  // pieces of a text cut at a fixed length, where a space may fall at a cut).
  std::bitset<kGroupCodeLimit> WithSpaces;
  // Per group code: its position, kCodeNotKept or kCodeRepeated.
  std::array<int8_t, kGroupCodeLimit> Slot{};
  // The same for the reading loop, with kCodeByApplyGroup for every code that
  // is not a plain number at a position (text positions, the entity's own
  // groups 6, 8, 39 and 62), and for repeated groups.
  std::array<int8_t, kGroupCodeLimit> FastSlot{};
  // The values of every fixed position before any group is read.
  GroupList Defaults;
  // What an entity holds from its start: the defaults up to the trailing
  // positions (FixedPosition::Trailing), which follow once one of them, or a
  // repeated group, is read.
  GroupList StartValues;
  // An entity of this kind with more repeated groups is dropped, so that a
  // hostile file cannot fill the memory with one.
  size_t MostRepeatedGroups = kMostRepeatedGroups;

  size_t FixedCount() const { return Codes.size(); }
};

// The positions followed by the extrusion direction (210, 220, 230), which
// is (0, 0, 1) unless the entity gives one.
std::vector<FixedPosition> WithExtrusion(std::vector<FixedPosition> positions);

// The layout of a kind from its fixed positions and its repeated group codes;
// a code is kept at most once, below kGroupCodeLimit.
KindLayout MakeKindLayout(EntityKind kind, std::string_view keyword, std::span<const FixedPosition> positions,
                          const std::vector<int>& repeated = {}, int blockNamePosition = -1);
KindLayout MakeKindLayout(EntityKind kind, std::string_view keyword, const std::vector<FixedPosition>& positions,
                          const std::vector<int>& repeated = {}, int blockNamePosition = -1);

// The layout in world coordinates (CoordinateSystem::World).
KindLayout InWorldCoordinates(KindLayout layout);
// The layout whose entities the reader checks with `check` once read.
KindLayout CheckedBy(KindLayout layout, EntityCheck check);
// The layout whose kept entities the reader reviews with `note` once read.
KindLayout NotedBy(KindLayout layout, EntityCheck note);
// The layout that keeps the values of `codes` as written (KindLayout::AsWritten).
KindLayout KeptAsWritten(KindLayout layout, std::initializer_list<int> codes);
// The layout that keeps the spaces around the values of `codes` (KindLayout::WithSpaces).
KindLayout KeptWithSpaces(KindLayout layout, std::initializer_list<int> codes);
// The layout that some writers' `keyword` reads too.
KindLayout AlsoCalled(KindLayout layout, std::string_view keyword);
// The layout whose records play `role` for an insertion's attributes.
KindLayout InAttributeRole(KindLayout layout, AttributeRole role);

// The number at a fixed position of an entity, or the kind's default for a
// trailing position that the entity does not hold; nothing when the value is
// no number or the position is not one of the kind's.
std::optional<double> FixedNumber(const DxfEntity& entity, size_t position);
// The repeated groups of an entity, in file order; empty for none.
std::span<const DxfGroup> RepeatedGroupsOf(const DxfEntity& entity);

// The layout of an entity keyword (in any case), or nullptr for every other kind.
const KindLayout* FindKindLayout(std::string_view keyword);
// The layout of a kind that is read; nullptr for None.
const KindLayout* LayoutOf(EntityKind kind);
bool IsEntityKind(std::string_view text);
// The role of a kind's records for an insertion's attributes; None for None.
AttributeRole AttributeRoleOf(EntityKind kind);

}  // namespace DXF
