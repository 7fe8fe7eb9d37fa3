#pragma once

// The entity kinds that are read, each described once: its keyword, and how
// each of its group codes is read into its values. A kind that is read is one
// enumerator, one set of position names and one entry of the table in
// entity_kind.cpp (and, to be drawn, one entry of render/entity_rendering.cpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/group_list.h"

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
};
inline constexpr size_t kEntityKindCount = 27;

inline constexpr size_t KindIndex(EntityKind kind) { return static_cast<size_t>(kind); }

// The value positions of each kind (the layouts of entity_parser.h). The
// extrusion direction (210, 220, 230) comes last where a kind keeps it, but
// for POLYLINE, whose widths and mesh counts were added after it.
namespace LinePositions {
inline constexpr size_t StartX = 0, StartY = 1, EndX = 2, EndY = 3;
}
namespace VertexPositions {
inline constexpr size_t X = 0, Y = 1, StartWidth = 2, EndWidth = 3, Bulge = 4, Flags = 5, FaceFirst = 6;  // 6..9
}
namespace PolylinePositions {
inline constexpr size_t Flags = 0, ExtrusionX = 2, ExtrusionY = 3, ExtrusionZ = 4, StartWidth = 5, EndWidth = 6,
                        MeshM = 7, MeshN = 8, Elevation = 9;  // the z of its 10/20/30 point
}
namespace CirclePositions {
inline constexpr size_t CentreX = 0, CentreY = 1, Radius = 2, ExtrusionX = 3, ExtrusionY = 4, ExtrusionZ = 5;
}
namespace ArcPositions {
inline constexpr size_t CentreX = 0, CentreY = 1, Radius = 2, StartAngle = 3, EndAngle = 4, ExtrusionX = 5,
                        ExtrusionY = 6, ExtrusionZ = 7;
}
namespace EllipsePositions {
inline constexpr size_t CentreX = 0, CentreY = 1, MajorX = 2, MajorY = 3, Ratio = 4, StartParameter = 5,
                        EndParameter = 6, ExtrusionX = 7, ExtrusionY = 8, ExtrusionZ = 9;
}
namespace TextPositions {
inline constexpr size_t X = 0, Y = 1, Height = 2, Rotation = 3, String = 4, ExtrusionX = 5, ExtrusionY = 6,
                        ExtrusionZ = 7;
// Held, like the extrusion, only once one of them is given: the alignment
// point, the width factor (1 unless given), the oblique angle, the mirror
// flags, the justifications and the style's name.
inline constexpr size_t AlignmentX = 8, AlignmentY = 9, WidthFactor = 10, Oblique = 11, Generation = 12,
                        Horizontal = 13, Vertical = 14, Style = 15;
}
namespace InsertPositions {
inline constexpr size_t BlockName = 0, X = 1, Y = 2, ScaleX = 3, ScaleY = 4, Rotation = 5, ExtrusionX = 6,
                        ExtrusionY = 7, ExtrusionZ = 8;
// The grid of a multiple insertion, held like the extrusion only once given.
inline constexpr size_t Columns = 9, Rows = 10, ColumnSpacing = 11, RowSpacing = 12;
}
namespace DimensionPositions {
inline constexpr size_t BlockName = 0, FirstPointX = 1;  // then the y, and four more points
}
namespace LwPolylinePositions {
inline constexpr size_t Flags = 0, ConstantWidth = 1, Elevation = 2, ExtrusionX = 3, ExtrusionY = 4, ExtrusionZ = 5;
}
// SOLID and TRACE share one layout: four corners and the extrusion.
namespace SolidPositions {
inline constexpr size_t FirstX = 0, FirstY = 1, SecondX = 2, SecondY = 3, ThirdX = 4, ThirdY = 5, FourthX = 6,
                        FourthY = 7, ExtrusionX = 8, ExtrusionY = 9, ExtrusionZ = 10;
}
namespace Face3DPositions {
inline constexpr size_t FirstX = 0, FirstY = 1, SecondX = 2, SecondY = 3, ThirdX = 4, ThirdY = 5, FourthX = 6,
                        FourthY = 7, HiddenEdges = 8;
}
namespace PointPositions {
inline constexpr size_t X = 0, Y = 1, ExtrusionX = 2, ExtrusionY = 3, ExtrusionZ = 4;
}
// XLINE and RAY share one layout: a base point and a direction.
namespace XLinePositions {
inline constexpr size_t BaseX = 0, BaseY = 1, DirectionX = 2, DirectionY = 3;
}
// The vertices follow as repeated groups 10 and 20.
namespace LeaderPositions {
inline constexpr size_t Arrowhead = 0, TextHeight = 1, ExtrusionX = 2, ExtrusionY = 3, ExtrusionZ = 4;
}
namespace SplinePositions {
inline constexpr size_t Flags = 0, Degree = 1;  // then the repeated groups
inline constexpr int ControlX = 10, ControlY = 20, Knot = 40, Weight = 41, FitX = 11, FitY = 21;
inline constexpr uint32_t Closed = 1;  // of the flags; periodic 2, rational 4 and planar 8 change nothing drawn
}
// The text comes in chunks: repeated groups 3 in order, then the last chunk (1).
namespace MTextPositions {
inline constexpr size_t X = 0, Y = 1, Height = 2, ReferenceWidth = 3, Attachment = 4, DirectionX = 5,
                        DirectionY = 6, Rotation = 7, LineSpacing = 8, DrawingDirection = 9, String = 10,
                        Style = 11;
inline constexpr int Chunk = 3;
}
// WIPEOUT and IMAGE share one layout: the insertion point (the outer corner
// of the image's bottom-left pixel), the vectors of one pixel along a row and
// up a column, the size in pixels, the display flags, the clipping state, the
// clip boundary's type and the handle of the IMAGEDEF; the clip boundary's
// vertices follow as repeated groups 14 and 24, in pixel coordinates with
// (-0.5, -0.5) the outer corner of the top-left pixel and y running down.
namespace ImagePositions {
inline constexpr size_t X = 0, Y = 1, PixelAlongX = 2, PixelAlongY = 3, PixelUpX = 4, PixelUpY = 5, Width = 6,
                        Height = 7, Flags = 8, Clipping = 9, BoundaryType = 10, Definition = 11;
inline constexpr int BoundaryX = 14, BoundaryY = 24;
inline constexpr int RectangleBoundary = 1;  // of the boundary type: two opposite corners; 2 is a polygon
}
// The boundary paths, pattern lines and gradient colours follow as repeated
// groups, decoded by DecodeHatch (dxf/hatch_shape.h).
namespace HatchPositions {
inline constexpr size_t PatternName = 0, SolidFill = 1, Style = 2, PatternType = 3, PatternAngle = 4,
                        PatternScale = 5, Gradient = 6, GradientColors = 7, GradientAngle = 8, GradientShift = 9,
                        GradientTint = 10, GradientName = 11, Elevation = 12, ExtrusionX = 13, ExtrusionY = 14,
                        ExtrusionZ = 15;
}

// ATTRIB and ATTDEF share one layout, ATTDEF's prompt (3) last; ATTRIB keeps
// that position empty.
namespace AttributePositions {
inline constexpr size_t X = 0, Y = 1, AlignmentX = 2, AlignmentY = 3, Height = 4, Rotation = 5, WidthFactor = 6,
                        Oblique = 7, Style = 8, Generation = 9, Horizontal = 10, Vertical = 11, String = 12, Tag = 13,
                        Flags = 14, Prompt = 15, ExtrusionX = 16, ExtrusionY = 17, ExtrusionZ = 18;
inline constexpr uint32_t Invisible = 1;  // of the flags
}
// A table is drawn from its anonymous block, placed at its insertion point
// and turned to its horizontal direction. The name of the block is its first
// group 2, kept as the first repeated group: the text of a long cell goes on
// in further groups 2.
namespace AcadTablePositions {
inline constexpr size_t X = 0, Y = 1, DirectionX = 2, DirectionY = 3, ExtrusionX = 4, ExtrusionY = 5, ExtrusionZ = 6,
                        BlockName = 7;
}
// Every group a MULTILEADER keeps is repeated, in file order: the same codes
// mean different terms inside its context data, its leaders and their lines,
// which open with these markers and close with "}".
namespace MultiLeaderPositions {
inline constexpr int ContextOpen = 300, ContextClose = 301, LeaderOpen = 302, LeaderClose = 303,
                     TextOrLineOpen = 304, LineClose = 305;
inline constexpr std::string_view ContextMarker = "CONTEXT_DATA{", LeaderMarker = "LEADER{",
                                  LineMarker = "LEADER_LINE{";
}

// Group codes 0 to 1071 can be given a position; higher ones are never kept.
inline constexpr int kGroupCodeLimit = 1072;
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
  std::vector<int> Codes;        // group code per fixed position; -1 for a position left empty
  std::vector<int> RepeatedCodes;
  // The index in Values of the name of a block the entity draws, -1 for none: a fixed position, or
  // the first repeated group where the kind keeps its name so (ACAD_TABLE), which its check ensures.
  int BlockNamePosition = -1;
  int ExtrusionPosition = -1;    // the position of 210 (220 and 230 follow it), -1 for none
  int ElevationPosition = -1;    // the position of the elevation (38, or 30: the z of 10), -1 for none
  CoordinateSystem Coordinates = CoordinateSystem::Object;
  EntityCheck Check = nullptr;   // nullptr: every entity read whole is kept
  // What the load report says of an entity that is kept but drawn only in
  // part (a broken boundary path, say); nullptr or nothing: no such line.
  EntityCheck Note = nullptr;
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

// One fixed position: the group code read into it (-1: left empty) and the
// number it holds when the entity has no such group.
struct FixedPosition {
  int Code = -1;
  double Default = 0;
  // A trailing position is stored only once a group sets it, or a repeated
  // group follows: most entities leave it at its default, and four or five
  // values fit inside the entity without an allocation.
  bool Trailing = false;
};
// The positions followed by the extrusion direction (210, 220, 230), which
// is (0, 0, 1) unless the entity gives one.
std::vector<FixedPosition> WithExtrusion(std::vector<FixedPosition> positions);

// The layout of a kind from its fixed positions and its repeated group codes;
// a code is kept at most once, below kGroupCodeLimit.
KindLayout MakeKindLayout(EntityKind kind, std::string_view keyword, const std::vector<FixedPosition>& positions,
                          const std::vector<int>& repeated = {}, int blockNamePosition = -1);

// The layout in world coordinates (CoordinateSystem::World).
KindLayout InWorldCoordinates(KindLayout layout);
// The layout whose entities the reader checks with `check` once read.
KindLayout CheckedBy(KindLayout layout, EntityCheck check);
// The layout whose kept entities the reader reviews with `note` once read.
KindLayout NotedBy(KindLayout layout, EntityCheck note);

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

}  // namespace DXF
