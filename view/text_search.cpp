#include "view/text_search.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>

#include "render/entity_rendering.h"
#include "view/snapping.h"

namespace DXF {

namespace {

// The code point of a UTF-8 sequence at text[k], and its length; nothing
// for bytes that are no sequence of two or three bytes (the cases folded).
std::optional<std::pair<char32_t, size_t>> TwoOrThreeByteCharacter(std::string_view text, size_t k) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(k);
  if (lead >= 0xC2 && lead <= 0xDF && k + 1 < text.size() && (byte(k + 1) & 0xC0) == 0x80)
    return std::pair{char32_t((lead & 0x1F) << 6 | (byte(k + 1) & 0x3F)), size_t{2}};
  if (lead >= 0xE0 && lead <= 0xEF && k + 2 < text.size() && (byte(k + 1) & 0xC0) == 0x80 &&
      (byte(k + 2) & 0xC0) == 0x80)
    return std::pair{char32_t((lead & 0x0F) << 12 | (byte(k + 1) & 0x3F) << 6 | (byte(k + 2) & 0x3F)), size_t{3}};
  return std::nullopt;
}

// The small letter of a capital of the Latin, Greek and Cyrillic blocks; any other character as it is.
char32_t SmallLetter(char32_t c) {
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F))
    return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c == 0x178) return 0xFF;
  // Latin Extended-A pairs capitals and small letters, the capital first:
  // on even code points, but for the runs that start on odd ones.
  const bool oddRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  if (c >= 0x100 && c <= 0x17F && c != 0x138 && c != 0x149 && c != 0x17F && (c % 2 == 1) == oddRun) return c + 1;
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The words of a folded query, apart by spaces, tabs and line ends, the longest first.
std::vector<std::string_view> WordsOf(std::string_view query) {
  std::vector<std::string_view> words;
  size_t k = 0;
  while (k < query.size()) {
    const size_t start = query.find_first_not_of(" \t\r\n", k);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(query.find_first_of(" \t\r\n", start), query.size());
    words.push_back(query.substr(start, end - start));
    k = end;
  }
  std::stable_sort(words.begin(), words.end(), [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
  return words;
}

}  // namespace

std::string FoldCase(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  for (size_t k = 0; k < text.size();) {
    const char c = text[k];
    if (static_cast<unsigned char>(c) < 0x80) {
      folded += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
      ++k;
      continue;
    }
    const auto character = TwoOrThreeByteCharacter(text, k);
    if (!character) {
      folded += c;
      ++k;
      continue;
    }
    const char32_t small = SmallLetter(character->first);
    if (small == character->first) folded.append(text.substr(k, character->second));
    else AppendUtf8(folded, small);
    k += character->second;
  }
  return folded;
}

// The texts of the entities of a list placed by a mapping, and of the
// blocks they draw, one level deeper each, into an index.
class TextWalk {
 public:
  TextWalk(const PreparedDrawing& drawing, TextIndex& index) : drawing_(drawing), index_(index) {}

  void TopLevel() {
    const std::vector<DxfEntity>& entities = drawing_.Model().Entities;
    for (size_t i = 0; i < entities.size(); ++i) {
      if (entities[i].PaperSpace) continue;
      const EntityFacts& facts = drawing_.Facts(i);
      topLevel_ = uint32_t(i);
      Entity({entities, i}, facts, facts.Layer, Mapping(), 0, nullptr);
    }
  }

 private:
  // What a text is found as: the entity that shows it, or the one whose picture holds it.
  struct Owner {
    EntityKind Kind;
    uint64_t Handle;
    int Layer;
  };

  void Entity(const EntityPlace& place, const EntityFacts& facts, int layer, const Mapping& mapping, int depth,
              const Owner* owner) {
    const DxfEntity& entity = place.Entity();
    const KindRendering& rendering = RenderingOf(entity.KindId);
    const std::optional<Mapping> object = ObjectSystemMapping(entity);
    const Mapping placed = object ? mapping.After(*object) : mapping;
    const Owner own{entity.KindId, entity.Handle, layer};
    const Owner& foundAs = owner ? *owner : own;
    if (rendering.ShownTexts) AddTexts(place, depth, placed, foundAs);
    if (!rendering.SnappedBlockCopies || facts.Block < 0) return;
    const Owner* inner = rendering.BlockIsItsPicture ? &foundAs : nullptr;
    rendering.SnappedBlockCopies(entity, placed, [&](const Mapping& copy) {
      return Block(facts.Block, copy, depth, layer, inner);
    });
  }

  // False once the budget is spent.
  bool Block(int k, const Mapping& placed, int depth, int insertionLayer, const Owner* owner) {
    if (visitsLeft_-- <= 0) return false;
    if (depth >= kDeepestNesting || !drawing_.InModelSpace(size_t(k))) return true;
    const DxfBlock& block = drawing_.Model().Blocks[size_t(k)];
    const Mapping mapping = placed.After(FromBlockBase(block));
    for (size_t j = 0; j < block.Entities.size(); ++j) {
      if (visitsLeft_-- <= 0) return false;
      const EntityFacts& facts = drawing_.BlockFacts(size_t(k), j);
      const int layer = facts.Layer == drawing_.LayerZero() ? insertionLayer : facts.Layer;
      Entity({block.Entities, j}, facts, layer, mapping, depth + 1, owner);
    }
    return visitsLeft_ > 0;
  }

  void AddTexts(const EntityPlace& place, int depth, const Mapping& placed, const Owner& owner) {
    const auto [first, count] = TextsOf(place, depth);
    const double scale = std::sqrt(std::fabs(placed.Determinant()));
    for (uint32_t t = first; t < first + count; ++t) {
      const ShownText& shown = shown_[t - first];
      TextPlace found;
      found.Kind = owner.Kind;
      found.Handle = owner.Handle;
      found.Layer = owner.Layer;
      found.TopLevel = topLevel_;
      found.Text = t;
      found.Depth = uint8_t(depth);
      found.At = placed.Apply(shown.At.X, shown.At.Y);
      found.Height = std::isfinite(shown.Height * scale) ? std::fabs(shown.Height) * scale : 0;
      found.Bounds = shown.Bounds.Empty() ? Box() : placed.Apply(shown.Bounds);
      index_.places_.push_back(found);
      if (depth > 0) --visitsLeft_;
    }
  }

  // The texts of an entity in the index, added the first time it is met,
  // with their shapes in shown_ as its kind gives them: an entity of a
  // block met again has its shapes asked anew (few have texts, and those
  // are short), its texts kept once.
  std::pair<uint32_t, uint32_t> TextsOf(const EntityPlace& place, int depth) {
    const DxfEntity* entity = &place.Entity();
    shown_.clear();
    RenderingOf(entity->KindId).ShownTexts(drawing_, place, shown_);
    if (depth > 0)
      if (const auto known = inBlocks_.find(entity); known != inBlocks_.end()) return known->second;
    const auto first = uint32_t(index_.texts_.size());
    for (ShownText& text : shown_) {
      index_.folded_ += FoldCase(text.Text);
      index_.folded_ += '\0';
      index_.starts_.push_back(index_.folded_.size());
      index_.texts_.push_back(std::move(text.Text));
    }
    const std::pair<uint32_t, uint32_t> texts{first, uint32_t(shown_.size())};
    if (depth > 0) inBlocks_.emplace(entity, texts);
    return texts;
  }

  const PreparedDrawing& drawing_;
  TextIndex& index_;
  std::unordered_map<const DxfEntity*, std::pair<uint32_t, uint32_t>> inBlocks_;
  std::vector<ShownText> shown_;  // of the entity at hand
  uint32_t topLevel_ = 0;
  int64_t visitsLeft_ = kMostBlockVisits;
};

TextIndex::TextIndex(const PreparedDrawing& drawing) { TextWalk(drawing, *this).TopLevel(); }

TextMatches TextIndex::Find(std::string_view query) const {
  TextMatches matches;
  const std::string folded = FoldCase(query);
  const std::vector<std::string_view> words = WordsOf(folded);
  if (words.empty() || texts_.empty()) return matches;
  const std::string_view all = folded_;
  std::vector<char> matched(texts_.size(), 0);
  bool any = false;
  for (size_t at = all.find(words.front()); at != std::string_view::npos;) {
    const size_t k = size_t(std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin()) - 1;
    const std::string_view text = all.substr(starts_[k], starts_[k + 1] - 1 - starts_[k]);
    matched[k] = std::all_of(words.begin() + 1, words.end(),
                             [&](std::string_view word) { return text.find(word) != std::string_view::npos; });
    any = any || matched[k];
    at = all.find(words.front(), starts_[k + 1]);
  }
  if (!any) return matches;
  for (size_t p = 0; p < places_.size(); ++p) {
    if (!matched[places_[p].Text]) continue;
    if (matches.Places.size() < TextMatches::kMostKept) matches.Places.push_back(uint32_t(p));
    ++matches.Total;
  }
  return matches;
}

bool IsHidden(const PreparedDrawing& drawing, const TextPlace& place, const ShownLayers& shown) {
  const auto state = [&](int layer) {
    return layer >= 0 && size_t(layer) < shown.size() ? shown[size_t(layer)] : LayerShown::Shown;
  };
  const int topLayer = drawing.Facts(place.TopLevel).Layer;
  if (state(topLayer) != LayerShown::Shown) return true;
  return place.Depth > 0 && state(place.Layer) == LayerShown::Hidden;
}

std::optional<UserScale> FoundTextScale(const TextPlace& place, const Box& extents, double outerWidth,
                                        double outerHeight) {
  if (!(outerWidth > 0) || !(outerHeight > 0)) return std::nullopt;
  Box text = place.Bounds;
  if (text.Empty()) text.Extend(place.At.X, place.At.Y);
  const double textWidth = text.MaxX - text.MinX, textHeight = text.MaxY - text.MinY;
  double height = place.Height > 0 ? place.Height : textHeight;
  if (!(height > 0) || !std::isfinite(height)) {
    const double span = extents.Empty() ? 0 : std::max(extents.MaxX - extents.MinX, extents.MaxY - extents.MinY);
    height = span > 0 && std::isfinite(span) ? span / 100 : 1;
  }
  double viewHeight = 10 * height;
  // A long text is shown whole, with a tenth of the canvas to spare.
  viewHeight = std::max(viewHeight, textWidth / 0.9 * outerHeight / outerWidth);
  viewHeight = std::max(viewHeight, textHeight / 0.9);
  const double viewWidth = viewHeight * outerWidth / outerHeight;
  if (!extents.Empty() && extents.MaxX - extents.MinX <= viewWidth && extents.MaxY - extents.MinY <= viewHeight) {
    Box roomy = extents;
    const double room = std::max(extents.MaxX - extents.MinX, extents.MaxY - extents.MinY) / 20;
    roomy.Extend(extents.MinX - room, extents.MinY - room);
    roomy.Extend(extents.MaxX + room, extents.MaxY + room);
    if (const auto whole = ViewScale(roomy, outerWidth, outerHeight)) return whole;
  }
  const double centreX = (text.MinX + text.MaxX) / 2, centreY = (text.MinY + text.MaxY) / 2;
  Box view;
  view.Extend(centreX - viewWidth / 2, centreY - viewHeight / 2);
  view.Extend(centreX + viewWidth / 2, centreY + viewHeight / 2);
  if (!std::isfinite(view.MinX) || !std::isfinite(view.MaxX) || !std::isfinite(view.MinY) || !std::isfinite(view.MaxY))
    return std::nullopt;
  return ViewScale(view, outerWidth, outerHeight);
}

}  // namespace DXF
