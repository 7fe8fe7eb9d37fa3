#pragma once

// The records in which a loaded drawing lives, shared by reading, drawing and
// viewing. Coordinates are drawing units, x to the right and y upwards; angles
// in entity values are degrees, except the ellipse parameters (radians).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/entity_kind.h"
#include "dxf/group_list.h"
#include "dxf/linetype.h"
#include "dxf/layouts.h"
#include "dxf/sort_table.h"
#include "dxf/header_facts.h"
#include "dxf/value.h"

namespace DXF {

// The dash styles of a pen: what an entity's linetype comes to, and what the
// drawing surface draws with.
enum class DrawStyle : int16_t { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4 };

// What an entity's linetype (group 6) names, as CAD colours resolve it: the
// layer's linetype (also when it names none), the insertion's, or its own.
enum class LinetypeClass : uint8_t { ByLayer, ByBlock, Named };

// The keyword of a kind that is read, as the reader spells it ("LINE",
// "VERTEX", ...; "MULTILEADER" for MLEADER too), held as the kind: a byte,
// where a view of the spelling took sixteen. Empty for no kind.
class KindKeyword {
 public:
  KindKeyword() = default;
  explicit KindKeyword(EntityKind kind) : kind_(kind) {}
  // The kind that reads `keyword`, in either case; empty for a keyword no kind reads.
  KindKeyword(std::string_view keyword);
  KindKeyword(const char* keyword) : KindKeyword(std::string_view(keyword)) {}

  operator std::string_view() const;
  EntityKind Kind() const { return kind_; }
  bool empty() const { return kind_ == EntityKind::None; }
  friend bool operator==(KindKeyword a, std::string_view b) { return std::string_view(a) == b; }

 private:
  EntityKind kind_ = EntityKind::None;
};

// One entity of a kind that is read. `Values` has the layout of its kind (see
// entity_parser.h): positions hold their default where the group was absent.
// A large drawing holds a million of them, which a redraw reads through: the
// small fields share what would be padding, for a record of 144 bytes.
struct DxfEntity {
  int32_t Color = 0;      // group 62; 0 (and 256, BYLAYER) take the layer's colour
  int16_t LineWidth = 0;  // group 39, pen width in pixels, held to 16 bits; 0 is a one-pixel pen
  int16_t Lineweight = kLineweightByLayer;  // group 370, hundredths of a millimetre (LineweightOf)
  std::string Layer = "0";
  EntityKind KindId = EntityKind::None;
  KindKeyword Kind;  // the keyword of KindId; empty in an unfilled record
  DrawStyle LineStyle : 4 = DrawStyle::Solid;
  // Whether the entity lies on a layout sheet (group 67 = 1), not in model
  // space; for CAD colours, whether group 62 was given as 0 (BYBLOCK, unlike
  // an absent one), the linetype's class and, for a named one, the dash
  // style CAD programs draw it with, and the true colour 0xRRGGBB of group
  // 420, -1 for none.
  bool PaperSpace : 1 = false;
  bool ColorByBlock : 1 = false;
  LinetypeClass Linetype : 2 = LinetypeClass::ByLayer;
  DrawStyle CadLineStyle : 4 = DrawStyle::Solid;
  int32_t TrueColor = -1;
  // The linetype's scale (group 48), as written: one that is not a
  // positive number draws as 1. The key of its linetype's name
  // (LinetypeKeyOf), 0 for BYLAYER and BYBLOCK.
  float LinetypeScale = 1;
  uint32_t LinetypeKey = 0;
  // Group 5 read once as the hexadecimal number it is; kNoHandle where the
  // entity gives none or one that is no such number (HandleOf tells them apart
  // from a file's own handles, which are never 0).
  uint64_t Handle = kNoHandle;
  static constexpr uint64_t kNoHandle = 0;
  GroupList Values;
};
// The handle and the linetype's scale and key take sixteen bytes no padding
// had: 16 MB a million entities.
static_assert(sizeof(DxfEntity) <= 152, "a field that does not share the padding makes every record larger");

// The handle that group 5 writes, as DxfEntity::Handle keeps it: a
// hexadecimal number of 1 to 16 digits, in either case, spaces around it
// allowed; kNoHandle for any other text and for 0.
uint64_t HandleOf(std::string_view value);
// The handle as files write it, in capitals ("1A2F"); empty for kNoHandle.
std::string HandleText(uint64_t handle);

struct DxfBlock {
  std::string Name;
  std::vector<DxfEntity> Entities;
  // The base point (groups 10 and 20 of the BLOCK record), in the block's
  // coordinates: the point an insertion places at its insertion point.
  double BaseX = 0, BaseY = 0;
  // Group 70: kExternalReference marks a block whose content is the model
  // space of the drawing at ExternalPath (group 1), kOverlay one that the
  // drawings referring to this one do not see.
  int Flags = 0;
  std::string ExternalPath;
  int64_t Line = 0;  // of its BLOCK keyword
  static constexpr int kExternalReference = 4;
  static constexpr int kOverlay = 8;
  bool IsExternalReference() const { return (Flags & kExternalReference) != 0; }
};

// A layer of the LAYER table: Values[0] is its linetype name (group 6),
// Values[1] its colour number (group 62) as the file gives it, each the
// number 0 when absent. A negative colour number turns the layer off.
struct DxfLayer {
  std::string Name;
  std::vector<DxfGroup> Values;
  int32_t TrueColor = -1;  // group 420, 0xRRGGBB; -1 for none
  bool Off = false;
  bool Frozen = false;   // group 70 bit 1
  bool Locked = false;   // group 70 bit 4
  bool Plotted = true;   // group 290
  int16_t Lineweight = kLineweightDefault;  // group 370; BYLAYER and BYBLOCK read as the default
  std::string Handle;    // group 5, in capitals, as a viewport's frozen layers name it; empty for none
};

// A text style of the STYLE table. Its font is a name to look up, never a
// file to open: an SHX font file ("txt", "romans.shx"), a TrueType one
// ("arial.ttf") or a family.
struct DxfTextStyle {
  std::string Name;         // group 2, ASCII upper-cased as texts name it
  std::string Font;         // group 3, as written; empty for none
  std::string BigFont;      // group 4, the font of Asian characters of an SHX style
  double FixedHeight = 0;   // group 40, used where a text's height is 0; 0 for none
  double WidthFactor = 1;   // group 41
  double Oblique = 0;       // group 50, degrees
  int Generation = 0;       // group 71: 2 drawn backwards, 4 upside down
  int Flags = 0;            // group 70: 1 a shape file, not a text font
};

// True for the block definitions of layout sheets ("*PAPER_SPACE", "*PAPER_SPACE0", ...).
bool IsPaperSpaceBlock(std::string_view name);

// Entity keywords that are not read, upper-cased, with how many entities of each.
using SkippedKindCounts = std::map<std::string, int64_t, std::less<>>;

// One problem met while reading: the file's line number (from 1) and what was wrong.
struct LoadProblem {
  int64_t Line = 0;
  std::string Message;
};

// A raster image file that an IMAGEDEF object of the OBJECTS section names:
// what an IMAGE entity whose group 340 gives its handle shows.
struct DxfImageFile {
  Value Handle;       // group 5, read as an entity's group 340 is, so that the two compare equal
  std::string Path;   // group 1, as the file gives it
  std::string Found;  // the regular file found for it (FindImageFiles); empty when none is
  int64_t Line = 0;   // of its IMAGEDEF keyword
};

struct DxfDrawing {
  // Every block definition of the file, in file order; one empty block when
  // the file has none.
  std::vector<DxfBlock> Blocks;
  // Top-level entities in file order, a POLYLINE followed by its VERTEX records;
  // one empty entity when the file has none of the kinds read.
  std::vector<DxfEntity> Entities;
  // The STYLE table, in file order.
  std::vector<DxfTextStyle> Styles;
  // The LTYPE table, in file order; $LTSCALE, which scales every pattern
  // (1 when absent; one that is not a positive number is reported and
  // draws as 1); $LWDEFAULT, the weight of lineweight DEFAULT.
  std::vector<DxfLinetype> Linetypes;
  double LinetypeScale = 1;
  int16_t LineweightDefault = kDefaultLineweight;
  std::string Version;  // $ACADVER, empty when the header does not give it
  int Units = 0;        // $INSUNITS (4 millimetres, 6 metres, ...), 0 unitless or not given
  // What the header and the first comment tell of the file, for the user.
  HeaderFacts Header;
  // The load report. At most kMaxProblems are kept; the rest are only counted.
  std::vector<LoadProblem> Problems;
  int64_t UnlistedProblems = 0;
  static constexpr size_t kMaxProblems = 1000;
  // The entities of kinds that are not read, top-level and in blocks, by
  // keyword: what is not drawn, apart from the load report. At most
  // kMostSkippedKinds keywords are kept; the rest count as kOtherKinds.
  SkippedKindCounts SkippedKinds;
  static constexpr size_t kMostSkippedKinds = 64;
  static constexpr std::string_view kOtherKinds = "other";
  // The image files of the IMAGEDEF objects, in file order.
  std::vector<DxfImageFile> ImageFiles;
  // The layout sheets, in tab order, without the model space's (layouts.h).
  std::vector<DxfLayout> Layouts;
  // The MLINESTYLE objects, in file order.
  std::vector<DxfMlineStyle> MlineStyles;
  // The SORTENTSTABLE objects, in file order (sort_table.h).
  std::vector<DxfSortTable> SortTables;
  // How POINTs are drawn: $PDMODE (0 a dot, 1 nothing, 2 a plus, 3 a cross,
  // 4 a tick upwards, plus 32 a circle and 64 a square around it) and
  // $PDSIZE (positive: drawing units; 0: 5 % of the canvas height;
  // negative: that percentage of the canvas height), as the header gives them.
  int PointMode = 0;
  double PointSize = 0;
};

// The entities read, without the empty records. A walk over the whole
// drawing: a large one's loading thread counts them.
int64_t CountEntities(const DxfDrawing& drawing);

}  // namespace DXF
