#include "dxf/entity_kind.h"

#include "dxf/drawing_model.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "dxf/hatch_shape.h"
#include "dxf/text.h"

namespace DXF {

namespace {

// The positions followed by trailing ones for `codes`, each 0 unless given:
// a vertex that gives only its point keeps it inside the record.
std::vector<FixedPosition> WithTrailing(std::vector<FixedPosition> positions, std::initializer_list<int> codes) {
  for (const int code : codes) positions.push_back({code, 0, true});
  return positions;
}

// The four corners of a SOLID, a TRACE or a 3DFACE.
std::vector<FixedPosition> Corners() { return {{10}, {20}, {11}, {21}, {12}, {22}, {13}, {23}}; }

std::vector<FixedPosition> Concatenated(std::vector<FixedPosition> first, const std::vector<FixedPosition>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// An insertion's terms, the extrusion, and the grid of a multiple insertion:
// one column and one row unless given, so that a plain INSERT holds no more
// than before.
std::vector<FixedPosition> InsertLayout() {
  return Concatenated(WithExtrusion({{2}, {10}, {20}, {41}, {42}, {50}}),
                      {{70, 1, true}, {71, 1, true}, {44, 0, true}, {45, 0, true}});
}

// A plain text (a point, a height, a turn and its string) keeps its values
// inside the record; its placement terms follow only once given.
std::vector<FixedPosition> TextLayout() {
  return Concatenated(WithExtrusion({{10}, {20}, {40}, {50}, {1}}),
                      {{11, 0, true}, {21, 0, true}, {41, 1, true}, {51, 0, true}, {71, 0, true}, {72, 0, true},
                       {73, 0, true}, {7, 0, true}});
}

// WIPEOUT's and IMAGE's terms (ImagePositions); a size of one pixel unless given.
std::vector<FixedPosition> ImageLayout() {
  return {{10}, {20}, {11}, {21}, {12}, {22}, {13, 1}, {23, 1}, {70}, {280}, {71}, {340}};
}

// The line of text of an attribute (ATTRIB) or of its definition (ATTDEF,
// which adds its prompt): TEXT's terms, with the vertical justification in
// 74, not 73. A width factor of 1 unless given.
std::vector<FixedPosition> AttributeLayout(int prompt) {
  return WithExtrusion({{10}, {20}, {11}, {21}, {40}, {50}, {41, 1}, {51}, {7}, {71}, {72}, {74}, {1}, {2}, {70},
                        {prompt}});
}

std::string ShortNumber(double number) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", number);
  return text;
}

// A spline that FlattenSpline would refuse whatever its knots and weights:
// a degree out of 1..10, or too few points. Counts 72 to 74 are not trusted;
// the points are counted.
std::optional<std::string> CheckSpline(const DxfEntity& spline) {
  using namespace SplinePositions;
  const double degree = FixedNumber(spline, Degree).value_or(0);
  if (!(degree >= 1 && degree <= 10) || degree != std::floor(degree))
    return "its degree (71) " + ShortNumber(degree) + " is not a whole number from 1 to 10";
  size_t controls = 0, fitPoints = 0;
  for (const DxfGroup& group : RepeatedGroupsOf(spline)) {
    controls += group.Code == ControlX;
    fitPoints += group.Code == FitX;
  }
  if (controls == 0 && fitPoints >= 2) return std::nullopt;
  if (controls == 0) return "it has no control points and " + std::to_string(fitPoints) + " fit points";
  if (controls < static_cast<size_t>(degree) + 1)
    return "it has " + std::to_string(controls) + " control points, fewer than its degree " + ShortNumber(degree) +
           " + 1";
  return std::nullopt;
}

// A hatch's fixed values: the pattern name, solid-fill flag, style, pattern
// type, angle and scale (1 unless given), the gradient's terms and name, and
// the elevation and extrusion, held once given.
std::vector<FixedPosition> HatchLayout() {
  return WithExtrusion(
      {{2}, {70}, {75}, {76}, {52}, {41, 1}, {450}, {452}, {460}, {461}, {462}, {470}, {30, 0, true}});
}

// The codes of a hatch's boundary paths and edges, its pattern lines, its
// seed points and its gradient colours, which DecodeHatch reads in order.
std::vector<int> HatchRepeatedCodes() {
  return {10, 20, 11, 21, 12, 22, 13, 23, 40, 42, 50, 51, 72, 73, 74, 91, 92, 93, 94, 95, 96, 97,
          98, 53, 43, 44, 45, 46, 78, 79, 49, 63, 421};
}

// A hatch none of whose paths has a vertex to fill or an edge.
std::optional<std::string> CheckHatch(const DxfEntity& hatch) {
  const HatchShape shape = DecodeHatch(hatch);
  if (std::any_of(shape.Paths.begin(), shape.Paths.end(), [](const HatchPath& path) { return path.HasOutline(); }))
    return std::nullopt;
  if (shape.Paths.empty()) return "it has no boundary path";
  return "none of its " + std::to_string(shape.Paths.size()) + " boundary paths has an edge";
}

// What is wrong with a hatch that is drawn all the same.
std::optional<std::string> NoteHatch(const DxfEntity& hatch) {
  std::string report;
  (void)DecodeHatch(hatch, &report);
  if (report.empty()) return std::nullopt;
  return report;
}

// A table draws the block its first group 2 names.
std::optional<std::string> CheckTable(const DxfEntity& table) {
  if (RepeatedGroupsOf(table).empty()) return "it names no block (2)";
  assert(table.Values[AcadTablePositions::BlockName].Code == 2);
  return std::nullopt;
}

// The kinds that are read, in the order of EntityKind after None.
const std::array<KindLayout, kEntityKindCount - 1>& Layouts() {
  static const std::array<KindLayout, kEntityKindCount - 1> layouts = {
      MakeKindLayout(EntityKind::Line, "LINE", {{10}, {20}, {11}, {21}}),
      MakeKindLayout(EntityKind::Vertex, "VERTEX", WithTrailing({{10}, {20}}, {40, 41, 42, 70, 71, 72, 73, 74})),
      MakeKindLayout(EntityKind::Polyline, "POLYLINE", WithTrailing(WithExtrusion({{70}, {-1}}), {40, 41, 71, 72, 30})),
      MakeKindLayout(EntityKind::Circle, "CIRCLE", WithExtrusion({{10}, {20}, {40}})),
      MakeKindLayout(EntityKind::Arc, "ARC", WithExtrusion({{10}, {20}, {40}, {50}, {51}})),
      InWorldCoordinates(
          MakeKindLayout(EntityKind::Ellipse, "ELLIPSE", WithExtrusion({{10}, {20}, {11}, {21}, {40}, {41}, {42}}))),
      MakeKindLayout(EntityKind::Text, "TEXT", TextLayout()),
      MakeKindLayout(EntityKind::Insert, "INSERT", InsertLayout(), {}, static_cast<int>(InsertPositions::BlockName)),
      MakeKindLayout(EntityKind::Dimension, "DIMENSION",
                     {{2}, {10}, {20}, {11}, {21}, {12}, {22}, {13}, {23}, {14}, {24}}, {},
                     static_cast<int>(DimensionPositions::BlockName)),
      MakeKindLayout(EntityKind::LwPolyline, "LWPOLYLINE", WithExtrusion({{70}, {43}, {38}}), {10, 20, 40, 41, 42}),
      MakeKindLayout(EntityKind::Solid, "SOLID", WithExtrusion(Corners())),
      MakeKindLayout(EntityKind::Trace, "TRACE", WithExtrusion(Corners())),
      MakeKindLayout(EntityKind::Face3D, "3DFACE", Concatenated(Corners(), {{70}})),
      InWorldCoordinates(MakeKindLayout(EntityKind::Point, "POINT", WithExtrusion({{10}, {20}}))),
      MakeKindLayout(EntityKind::XLine, "XLINE", {{10}, {20}, {11}, {21}}),
      MakeKindLayout(EntityKind::Ray, "RAY", {{10}, {20}, {11}, {21}}),
      // A leader has its arrowhead unless it says otherwise.
      InWorldCoordinates(MakeKindLayout(EntityKind::Leader, "LEADER", WithExtrusion({{71, 1}, {40}}), {10, 20})),
      CheckedBy(InWorldCoordinates(MakeKindLayout(EntityKind::Spline, "SPLINE", {{70}, {71, 3}},
                                                  {SplinePositions::ControlX, SplinePositions::ControlY,
                                                   SplinePositions::Knot, SplinePositions::Weight,
                                                   SplinePositions::FitX, SplinePositions::FitY})),
                CheckSpline),
      // Attached at its top left, one line pitch apart, left to right unless it says otherwise.
      InWorldCoordinates(MakeKindLayout(EntityKind::MText, "MTEXT",
                                        {{10}, {20}, {40}, {41}, {71, 1}, {11}, {21}, {50}, {44, 1}, {72, 1}, {1}, {7}},
                                        {MTextPositions::Chunk})),
      InWorldCoordinates(MakeKindLayout(EntityKind::Wipeout, "WIPEOUT", ImageLayout(),
                                        {ImagePositions::BoundaryX, ImagePositions::BoundaryY})),
      InWorldCoordinates(MakeKindLayout(EntityKind::Image, "IMAGE", ImageLayout(),
                                        {ImagePositions::BoundaryX, ImagePositions::BoundaryY})),
      NotedBy(CheckedBy(MakeKindLayout(EntityKind::Hatch, "HATCH", HatchLayout(), HatchRepeatedCodes()), CheckHatch),
              NoteHatch),
      MakeKindLayout(EntityKind::Attrib, "ATTRIB", AttributeLayout(-1)),
      MakeKindLayout(EntityKind::AttDef, "ATTDEF", AttributeLayout(3)),
      CheckedBy(MakeKindLayout(EntityKind::AcadTable, "ACAD_TABLE", WithExtrusion({{10}, {20}, {11, 1}, {21}}), {2},
                               static_cast<int>(AcadTablePositions::BlockName)),
                CheckTable),
      // Its groups mean different terms by the section they stand in: all are kept in file order.
      InWorldCoordinates(MakeKindLayout(EntityKind::MultiLeader, "MULTILEADER", {},
                                        {10, 20, 11, 21, 12, 22, 13, 23, 15, 25, 16, 26, 40, 41, 42, 43, 45, 46, 90,
                                         91, 140, 170, 171, 291, 296, 300, 301, 302, 303, 304, 305, 341})),
  };
  return layouts;
}

// Other keywords that some writers give a kind.
struct KeywordAlias {
  std::string_view Keyword;
  EntityKind Kind;
};
constexpr KeywordAlias kAliases[] = {{"MLEADER", EntityKind::MultiLeader}};

// The layouts by the first character of their keyword, in capitals, so that
// every 0 group of a file is compared with the few keywords that share its
// first character and nothing else; sharing a first character (ARC and
// ATTRIB, LINE and LWPOLYLINE) or starting with a digit (3DFACE) is fine.
class KeywordIndex {
 public:
  KeywordIndex() {
    for (const KindLayout& layout : Layouts()) Add(layout.Keyword, layout);
    for (const KeywordAlias& alias : kAliases) Add(alias.Keyword, *LayoutOf(alias.Kind));
  }

  const KindLayout* Find(std::string_view keyword) const {
    if (keyword.empty() || keyword.size() > longest_) return nullptr;
    const auto first = static_cast<unsigned char>(UpperAsciiChar(keyword[0]));
    if (first >= buckets_.size()) return nullptr;
    for (size_t k = 0; k < count_[first]; ++k) {
      const Entry& entry = buckets_[first][k];
      // Files nearly always write keywords in capitals, as the kinds are spelt.
      if (keyword.size() == entry.Keyword.size() &&
          (keyword == entry.Keyword || EqualsIgnoringAsciiCase(keyword, entry.Keyword)))
        return entry.Layout;
    }
    return nullptr;
  }

 private:
  struct Entry {
    std::string_view Keyword;
    const KindLayout* Layout = nullptr;
  };

  void Add(std::string_view keyword, const KindLayout& layout) {
    const auto first = static_cast<unsigned char>(keyword[0]);
    buckets_[first].at(count_[first]++) = {keyword, &layout};
    longest_ = std::max(longest_, keyword.size());
  }

  static constexpr size_t kPerCharacter = 6;
  std::array<std::array<Entry, kPerCharacter>, 128> buckets_{};
  std::array<uint8_t, 128> count_{};
  size_t longest_ = 0;
};

}  // namespace

std::vector<FixedPosition> WithExtrusion(std::vector<FixedPosition> positions) {
  positions.insert(positions.end(), {{210, 0, true}, {220, 0, true}, {230, 1, true}});
  return positions;
}

KindLayout MakeKindLayout(EntityKind kind, std::string_view keyword, const std::vector<FixedPosition>& positions,
                          const std::vector<int>& repeated, int blockNamePosition) {
  KindLayout layout;
  layout.Kind = kind;
  layout.Keyword = keyword;
  layout.RepeatedCodes = repeated;
  layout.BlockNamePosition = blockNamePosition;
  assert(positions.size() <= 127);
  layout.Slot.fill(kCodeNotKept);
  layout.FastSlot.fill(kCodeNotKept);
  for (const int code : {6, 8, 39, 62, 67, 420}) layout.FastSlot[static_cast<size_t>(code)] = kCodeByApplyGroup;
  for (size_t p = 0; p < positions.size(); ++p) {
    const int code = positions[p].Code;
    layout.Codes.push_back(code);
    layout.Defaults.push_back({static_cast<int16_t>(p), code >= 0 ? Value::Number(positions[p].Default) : Value()});
    if (code < 0) continue;
    assert(code < kGroupCodeLimit && layout.Slot[static_cast<size_t>(code)] == kCodeNotKept);
    layout.Slot[static_cast<size_t>(code)] = static_cast<int8_t>(p);
    // Codes below 10 hold text (the string, a block name); a trailing
    // position may have to be held first, which the reading loop leaves to
    // ApplyGroup, so that it never looks at the entity's size.
    const bool byApplyGroup = code < 10 || positions[p].Trailing;
    layout.FastSlot[static_cast<size_t>(code)] = byApplyGroup ? kCodeByApplyGroup : static_cast<int8_t>(p);
  }
  const auto extrusion = std::find_if(positions.begin(), positions.end(), [](const FixedPosition& p) { return p.Code == 210; });
  if (extrusion != positions.end()) {
    layout.ExtrusionPosition = static_cast<int>(extrusion - positions.begin());
    assert(extrusion + 2 < positions.end() && extrusion[1].Code == 220 && extrusion[2].Code == 230);
  }
  for (size_t p = 0; p < positions.size(); ++p)
    if (positions[p].Code == 38 || positions[p].Code == 30) layout.ElevationPosition = static_cast<int>(p);
  size_t stored = positions.size();
  while (stored > 0 && positions[stored - 1].Trailing) --stored;
  for (size_t p = 0; p < stored; ++p) layout.StartValues.push_back(layout.Defaults[p]);
  for (const int code : repeated) {
    assert(code >= 0 && code < kGroupCodeLimit && layout.Slot[static_cast<size_t>(code)] == kCodeNotKept);
    layout.Slot[static_cast<size_t>(code)] = kCodeRepeated;
    layout.FastSlot[static_cast<size_t>(code)] = kCodeByApplyGroup;
  }
  return layout;
}

KindLayout InWorldCoordinates(KindLayout layout) {
  layout.Coordinates = CoordinateSystem::World;
  return layout;
}

KindLayout CheckedBy(KindLayout layout, EntityCheck check) {
  layout.Check = check;
  return layout;
}

KindLayout NotedBy(KindLayout layout, EntityCheck note) {
  layout.Note = note;
  return layout;
}

const KindLayout* FindKindLayout(std::string_view keyword) {
  static const KeywordIndex index;
  return index.Find(keyword);
}

const KindLayout* LayoutOf(EntityKind kind) {
  if (kind == EntityKind::None || KindIndex(kind) >= kEntityKindCount) return nullptr;
  const KindLayout& layout = Layouts()[KindIndex(kind) - 1];
  assert(layout.Kind == kind);
  return &layout;
}

bool IsEntityKind(std::string_view text) { return FindKindLayout(text) != nullptr; }

std::optional<double> FixedNumber(const DxfEntity& entity, size_t position) {
  const KindLayout* layout = LayoutOf(entity.KindId);
  if (!layout || position >= layout->FixedCount()) return std::nullopt;
  const GroupList& values = position < entity.Values.size() ? entity.Values : layout->Defaults;
  return values[position].Value.AsNumber();
}

std::span<const DxfGroup> RepeatedGroupsOf(const DxfEntity& entity) {
  const KindLayout* layout = LayoutOf(entity.KindId);
  if (!layout || entity.Values.size() <= layout->FixedCount()) return {};
  return std::span<const DxfGroup>(entity.Values.data(), entity.Values.size()).subspan(layout->FixedCount());
}

KindKeyword::KindKeyword(std::string_view keyword) {
  if (const KindLayout* layout = FindKindLayout(keyword)) kind_ = layout->Kind;
}

KindKeyword::operator std::string_view() const {
  const KindLayout* layout = kind_ == EntityKind::None ? nullptr : LayoutOf(kind_);
  return layout ? layout->Keyword : std::string_view();
}

}  // namespace DXF
