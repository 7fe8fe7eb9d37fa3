#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/drawing_model.h"
#include "dxf/entity_kind.h"
#include "dxf/pair_reader.h"
#include "dxf/problem_log.h"

// Entities of the kinds read (entity_kind.h) and the fixed value layout of each:
//
//   LINE       0 start x (10), 1 start y (20), 2 end x (11), 3 end y (21)
//   ARC        0 centre x (10), 1 centre y (20), 2 radius (40), 3 start angle (50), 4 end angle (51),
//              5..7 extrusion (210, 220, 230)
//   CIRCLE     0 centre x (10), 1 centre y (20), 2 radius (40), 3..5 extrusion (210, 220, 230)
//   ELLIPSE    0 centre x (10), 1 centre y (20), 2 major-axis end x relative to the centre (11),
//              3 its y (21), 4 minor/major ratio (40), 5 start parameter (41), 6 end parameter (42),
//              7..9 extrusion (210, 220, 230)
//   VERTEX     0 x (10), 1 y (20), 2 start width (40), 3 end width (41), 4 bulge of the segment it starts (42),
//              5 flags (70), 6..9 a polyface record's vertex numbers (71, 72, 73, 74); 2..9 are held
//              once one of them is given
//   TEXT       0 insertion x (10), 1 insertion y (20), 2 height (40), 3 rotation (50),
//              4 the text string (1) with its %% codes expanded, 5..7 extrusion (210, 220, 230),
//              8, 9 alignment point (11, 21), 10 width factor (41, 1 when absent), 11 oblique (51),
//              12 mirror flags (71), 13 horizontal (72) and 14 vertical (73) justification,
//              15 style name (7); 5..15 are held once one of them is given
//   INSERT     0 block name (2), 1 insertion x (10), 2 insertion y (20), 3 x scale (41),
//              4 y scale (42), 5 rotation (50), 6..8 extrusion (210, 220, 230), 9 column count (70),
//              10 row count (71), each 1 when absent, 11 column spacing (44), 12 row spacing (45)
//   DIMENSION  0 block name (2), 1..10 the points (10, 20), (11, 21), (12, 22), (13, 23), (14, 24)
//   POLYLINE   0 flags (70; 1 closed, 8 a 3D polyline, 16 a polygon mesh, 32 a mesh closed in N,
//              64 a polyface mesh), 1 empty, 2..4 extrusion (210, 220, 230), 5 default start width (40),
//              6 default end width (41), 7 mesh M count (71), 8 mesh N count (72), 9 elevation (30);
//              its VERTEX records follow it
//   LWPOLYLINE 0 flags (70; 1 means closed), 1 constant width (43), 2 elevation (38),
//              3..5 extrusion (210, 220, 230); then its vertices as repeated groups, each opened by
//              its x (10) and followed by its y (20), start and end widths (40, 41) and bulge (42);
//              the vertex count (90) is not kept, as the groups themselves tell it
//   SOLID      0..7 the four corners (10, 20), (11, 21), (12, 22), (13, 23), 8..10 extrusion
//              (210, 220, 230); TRACE the same
//   3DFACE     0..7 the four corners as SOLID's, 8 hidden-edge flags (70)
//   POINT      0 x (10), 1 y (20), 2..4 extrusion (210, 220, 230)
//   XLINE      0 base x (10), 1 base y (20), 2 direction x (11), 3 direction y (21); RAY the same
//   LEADER     0 arrowhead flag (71; 1 when absent), 1 text height (40), 2..4 extrusion
//              (210, 220, 230); the vertices follow as repeated groups 10 and 20
//   SPLINE     0 flags (70: closed 1, periodic 2, rational 4, planar 8), 1 degree (71, 3 when absent);
//              repeated: control points (10, 20), knots (40), weights (41), fit points (11, 21); a
//              spline of a degree outside 1..10, with fewer control points than its degree + 1, or
//              without control points and with fewer than two fit points is dropped
//   MTEXT      0 insertion x (10), 1 insertion y (20), 2 nominal height (40), 3 reference width (41),
//              4 attachment point (71; 1 when absent), 5 direction x (11), 6 direction y (21),
//              7 rotation (50), 8 line spacing factor (44; 1 when absent), 9 drawing direction
//              (72; 1 when absent), 10 the last chunk of the text (1), 11 style name (7); the earlier
//              chunks follow as repeated groups 3, kept as they stand
//   IMAGE      0 insertion x (10), 1 insertion y (20), 2..3 one pixel along a row (11, 21), 4..5 one pixel
//              up a column (12, 22), 6 width and 7 height in pixels (13, 23; 1 when absent), 8 display
//              flags (70), 9 clipping state (280), 10 clip boundary type (71: 1 rectangle, 2 polygon),
//              11 the IMAGEDEF's handle (340); the clip boundary's vertices follow as repeated groups
//              14 and 24, in pixel coordinates; WIPEOUT the same, its boundary being what it covers
//   HATCH      0 pattern name (2), 1 solid fill (70), 2 style (75: 0 odd parity, 1 outermost, 2 ignore),
//              3 pattern type (76), 4 pattern angle (52), 5 pattern scale (41, 1 when absent),
//              6 gradient (450), 7 gradient colours (452), 8 gradient angle in radians (460),
//              9 gradient shift (461), 10 tint (462), 11 gradient name (470), 12 elevation (30),
//              13..15 extrusion (210, 220, 230); 12..15 held once given; repeated: the elevation
//              point (10, 20), the boundary paths (91, 92, 93, 72, 73, 10/20, 42, and the edges'
//              10/20, 11/21, 40, 50, 51, 73, 94..97, 74, 12/22, 13/23), the pattern lines (78, 53, 43..46,
//              79, 49), the seed points (98, 10, 20) and the gradient colours (63, 421), decoded by
//              DecodeHatch (hatch_shape.h); a hatch without a path that has an edge or two vertices
//              is dropped, and one whose boundary or pattern is broken is drawn and reported
//   ATTRIB     0 insertion x (10), 1 insertion y (20), 2 alignment x (11), 3 alignment y (21), 4 height (40),
//              5 rotation (50), 6 width factor (41, 1 when absent), 7 oblique angle (51), 8 text style (7),
//              9 generation flags (71), 10 horizontal justification (72), 11 vertical justification (74),
//              12 the value (1) with its %% codes expanded, 13 tag (2), 14 flags (70; 1 invisible),
//              15 empty, 16..18 extrusion (210, 220, 230); the attributes of an INSERT follow it, and
//              one that follows no INSERT is dropped (counted in SkippedKinds)
//   ATTDEF     the same, with its prompt (3) at 15
//   ACAD_TABLE 0 insertion x (10), 1 insertion y (20), 2 horizontal direction x (11, 1 when absent),
//              3 its y (21), 4..6 extrusion (210, 220, 230); repeated: every group 2, the first of which,
//              at 7, names its anonymous block (the others go on with the text of a long cell); a table
//              without one is dropped
//   MULTILEADER (MLEADER too) no fixed positions; its groups 10..26, 40..46, 90, 91, 140, 170, 171,
//              291, 296, 300..305 and 341 follow as repeated groups in file order, as the
//              meaning of a code depends on the section it stands in (dxf/mleader_content.h)
//
// A position whose group is absent holds the number 0 unless said otherwise,
// the extrusion's z the number 1; of repeated groups at a fixed position the last one counts. A
// kind may also keep groups whose every occurrence counts (KindLayout's
// RepeatedCodes): they follow the fixed positions in file order, each with
// its own group code. Z coordinates are never read.
namespace DXF {

// An entity of the layout's kind with every position at its default.
DxfEntity NewEntity(const KindLayout& layout);
// The same, made of a fresh entity in its place.
void StartEntity(DxfEntity& entity, const KindLayout& layout);
// Applies one raw group to an entity being built. Gives a description of the
// problem when the group makes the entity unusable (62 or 39 not a number,
// more than kMostRepeatedGroups repeated groups).
std::optional<std::string> ApplyGroup(DxfEntity& entity, const KindLayout& layout, int code, std::string_view value);

// The dash style CAD programs draw a named linetype with, told by the words
// in its name (DASHED, HIDDEN2, CENTER, DOT, PHANTOM...); solid for any other.
DrawStyle CadLineStyleOf(std::string_view linetype);

// The true colour 0xRRGGBB a group 420 value gives (an entity's, a layer's);
// nothing for a value that is not a whole number from 0 to 0xFFFFFF.
[[nodiscard]] std::optional<int32_t> TrueColorOf(std::string_view value);

// A block name that an INSERT or DIMENSION draws, with the line of its
// keyword: noted while reading, to be checked once every block is known.
struct BlockReference {
  std::string Name;
  int64_t Line = 0;
};

// Counts an entity keyword that is not read into `skipped`, upper-cased; a
// SEQEND is structure and not counted. Past DxfDrawing::kMostSkippedKinds
// keywords (and for an empty one, or one longer than 32 characters) the
// count goes to DxfDrawing::kOtherKinds.
void CountSkippedKind(SkippedKindCounts& skipped, std::string_view keyword);
// "HATCH ×12, MTEXT ×3": the most frequent first, DxfDrawing::kOtherKinds
// last; empty for none.
std::string DescribeSkippedKinds(const SkippedKindCounts& skipped);

// Reads entities from `pairs` up to the 0 group that ends the list (ENDSEC,
// ENDBLK, BLOCK, SECTION, ENDTAB, TABLE or EOF), which is put back. Entities of
// other kinds are skipped, and counted in `skipped` when given; a malformed
// entity is reported and dropped. The blocks that the entities read draw are
// noted in `references` when given. False when the text ends first. Given
// `stopAt`, a place in the text, the list also ends before the first 0 group
// whose value lies past it, which is put back: a part of a list read on its own.
[[nodiscard]] bool ReadEntityList(PairReader& pairs, std::vector<DxfEntity>& entities, ProblemLog& log,
                                  std::vector<BlockReference>* references = nullptr,
                                  SkippedKindCounts* skipped = nullptr, const char* stopAt = nullptr);

}  // namespace DXF
