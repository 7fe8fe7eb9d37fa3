#include "dxf/entity_kind.h"

#include "dxf/drawing_model.h"

#include <algorithm>
#include <cassert>
#include <initializer_list>

#include "dxf/text.h"

namespace DXF {

namespace {

// The kinds that are read, in the order of EntityKind after None, each made
// in its file under dxf/kinds/. A new kind is one entry here.
const std::array<KindLayout, kEntityKindCount - 1>& Layouts() {
  static const std::array<KindLayout, kEntityKindCount - 1> layouts = {
      LineKindLayout(),
      VertexKindLayout(),
      PolylineKindLayout(),
      CircleKindLayout(),
      ArcKindLayout(),
      EllipseKindLayout(),
      TextKindLayout(),
      InsertKindLayout(),
      DimensionKindLayout(),
      LwPolylineKindLayout(),
      SolidKindLayout(),
      TraceKindLayout(),
      Face3DKindLayout(),
      PointKindLayout(),
      XLineKindLayout(),
      RayKindLayout(),
      LeaderKindLayout(),
      SplineKindLayout(),
      MTextKindLayout(),
      WipeoutKindLayout(),
      ImageKindLayout(),
      HatchKindLayout(),
      AttribKindLayout(),
      AttDefKindLayout(),
      AcadTableKindLayout(),
      MultiLeaderKindLayout(),
      ViewportKindLayout(),
      MeshKindLayout(),
      ArcDimensionKindLayout(),
      LargeRadialDimensionKindLayout(),
      MLineKindLayout(),
  };
  return layouts;
}

// The layouts by the first character of their keyword, in capitals, so that
// every 0 group of a file is compared with the few keywords that share its
// first character and nothing else; sharing a first character (ARC and
// ATTRIB, LINE and LWPOLYLINE) or starting with a digit (3DFACE) is fine.
class KeywordIndex {
 public:
  KeywordIndex() {
    for (const KindLayout& layout : Layouts()) {
      Add(layout.Keyword, layout);
      if (!layout.OtherKeyword.empty()) Add(layout.OtherKeyword, layout);
    }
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
  return MakeKindLayout(kind, keyword, std::span<const FixedPosition>(positions), repeated, blockNamePosition);
}

KindLayout MakeKindLayout(EntityKind kind, std::string_view keyword, std::span<const FixedPosition> positions,
                          const std::vector<int>& repeated, int blockNamePosition) {
  KindLayout layout;
  layout.Kind = kind;
  layout.Keyword = keyword;
  layout.RepeatedCodes = repeated;
  layout.BlockNamePosition = blockNamePosition;
  assert(positions.size() <= 127);
  layout.Slot.fill(kCodeNotKept);
  layout.FastSlot.fill(kCodeNotKept);
  for (const int code : {5, 6, 8, 39, 48, 62, 67, 370, 420}) layout.FastSlot[static_cast<size_t>(code)] = kCodeByApplyGroup;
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

KindLayout KeptAsWritten(KindLayout layout, std::initializer_list<int> codes) {
  for (const int code : codes) {
    assert(code >= 0 && code < kGroupCodeLimit);
    layout.AsWritten.set(static_cast<size_t>(code));
  }
  return layout;
}

KindLayout KeptWithSpaces(KindLayout layout, std::initializer_list<int> codes) {
  for (const int code : codes) {
    assert(code >= 0 && code < kGroupCodeLimit);
    layout.WithSpaces.set(static_cast<size_t>(code));
  }
  return layout;
}

KindLayout AlsoCalled(KindLayout layout, std::string_view keyword) {
  layout.OtherKeyword = keyword;
  return layout;
}

KindLayout InAttributeRole(KindLayout layout, AttributeRole role) {
  layout.Attributes = role;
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

AttributeRole AttributeRoleOf(EntityKind kind) {
  const KindLayout* layout = LayoutOf(kind);
  return layout ? layout->Attributes : AttributeRole::None;
}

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
