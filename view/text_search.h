#pragma once

// Finding the texts of a drawing: every text its entities show (as each
// kind gives them, KindRendering::ShownTexts), top-level and in what its
// insertions draw, each copy of a block its own place. No Qt.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/geometry.h"
#include "render/prepared_drawing.h"
#include "view/view_scale.h"

namespace DXF {

// One place where a text is shown, in drawing coordinates.
struct TextPlace {
  EntityKind Kind = EntityKind::None;  // of the entity found: the dimension or table whose picture shows it
  uint64_t Handle = DxfEntity::kNoHandle;
  int Layer = 0;          // the layer it is shown on (an entity on "0" in a block: the insertion's)
  uint32_t TopLevel = 0;  // the top-level entity that shows it: itself, or the insertion that draws it
  uint32_t Text = 0;      // its text, TextIndex::TextOf
  uint8_t Depth = 0;      // how many insertions draw it; 0 at the top level
  Point At;               // its insertion point
  double Height = 0;      // of its characters, drawing units; 0 where the scale gives none
  Box Bounds;
};

// What a search found: the places in the order of the drawing (top-level
// entities in file order, each with what it draws), at most kMostKept of
// them, and how many there are in all.
struct TextMatches {
  static constexpr size_t kMostKept = 10'000;
  std::vector<uint32_t> Places;  // indices into TextIndex::Places
  size_t Total = 0;
  bool Capped() const { return Total > Places.size(); }
};

// The texts of a drawing, read once so that each search only compares.
// Texts that blocks show are kept once however often they are inserted;
// the walk through blocks stops after kMostBlockVisits entities and copies.
class TextIndex {
 public:
  TextIndex() = default;
  explicit TextIndex(const PreparedDrawing& drawing);

  const std::vector<TextPlace>& Places() const { return places_; }
  // The characters shown (UTF-8) of text k.
  std::string_view TextOf(uint32_t k) const { return texts_[k]; }
  size_t TextCount() const { return texts_.size(); }

  // The places whose text holds every word of `query` (apart by spaces, in
  // any order), letters of either case alike, accented letters only as
  // typed. Nothing for a query without words.
  [[nodiscard]] TextMatches Find(std::string_view query) const;

 private:
  friend class TextWalk;
  // Every text in a case of its own, folded (FoldCase), each followed by a
  // '\0', which no text holds: text k is folded_[starts_[k] .. starts_[k + 1] - 1).
  std::vector<std::string> texts_;
  std::string folded_;
  std::vector<size_t> starts_{0};
  std::vector<TextPlace> places_;
};

// `text` (UTF-8) with its letters of Latin, Greek and Cyrillic scripts in
// lower case; every other character, and bytes that are no UTF-8, as they are.
std::string FoldCase(std::string_view text);

// Whether a place is hidden under `shown`: its own layer, or that of the
// top-level entity that shows it.
bool IsHidden(const PreparedDrawing& drawing, const TextPlace& place, const ShownLayers& shown);

// The view that shows a place found (drawing coordinates) on a canvas whose
// outer size is outerWidth x outerHeight: its text about a tenth of the
// canvas high and whole, centred; the whole drawing (`extents`) with a
// little room where that shows it at once. Nothing for a place that gives
// no finite point, or a scale that cannot be held.
[[nodiscard]] std::optional<UserScale> FoundTextScale(const TextPlace& place, const Box& extents, double outerWidth,
                                                      double outerHeight);

}  // namespace DXF
