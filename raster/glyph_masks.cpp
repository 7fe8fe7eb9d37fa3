#include "raster/glyph_masks.h"

#include <QFile>
#include <QFontMetricsF>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dxf/text.h"
#include "render/text_placement.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace DXF {

namespace {

// Masks are let go, all at once, past this many bytes.
constexpr size_t kMostKeptBytes = size_t(8) << 20;
// The sizes and turns met are let go past this many.
constexpr size_t kMostSeenMaps = size_t(1) << 16;
// The map's terms are kept in these fractions of a pixel a reference pixel:
// a reference glyph is about 64 pixels, so a glyph lands within an eighth of a pixel.
constexpr double kTermSteps = 512;
// Pixels a glyph's mask may reach past its mapped outline: the
// rasteriser's pixel of room each side, the part-pixel offset and the
// rounding of its origin to a whole pixel.
constexpr double kMaskRoom = 4;

// The coverage of outlines worked out from the signed area each edge adds
// to the cells it crosses, summed along each row: each pixel's share of the
// outline, by the nonzero rule for outlines that do not overlap themselves,
// as glyphs' do not.
class AreaRaster {
 public:
  // Of the rows from `firstRow` up to `endRow` alone, where they are given.
  AreaRaster(std::vector<float>& cells, int width, int height, int firstRow = 0, int endRow = -1)
      : cells_(cells), width_(width), firstRow_(firstRow), endRow_(endRow < 0 ? height : endRow) {
    cells_.assign(size_t(width + 2) * size_t(std::max(endRow_ - firstRow_, 0)), 0.f);
  }

  // One edge, in pixels of the mask, y down.
  void Edge(double x0, double y0, double x1, double y1) {
    if (y0 == y1 || !std::isfinite(x0 + y0 + x1 + y1)) return;
    float sign = 1;
    if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1), sign = -1;
    const double top = std::max(y0, double(firstRow_)), bottom = std::min(y1, double(endRow_));
    const double slope = (x1 - x0) / (y1 - y0);
    for (int row = int(top); row < bottom; ++row) {
      const double from = std::max(double(row), top), to = std::min(double(row + 1), bottom);
      double xa = std::clamp(x0 + (from - y0) * slope, 0.0, double(width_));
      double xb = std::clamp(x0 + (to - y0) * slope, 0.0, double(width_));
      if (xa > xb) std::swap(xa, xb);
      Span(cells_.data() + size_t(row - firstRow_) * size_t(width_ + 2), float(xa), float(xb), sign * float(to - from));
    }
  }

  void Resolve(uint8_t* coverage) const {
    for (int row = 0; row < endRow_ - firstRow_; ++row) {
      const float* cell = cells_.data() + size_t(row) * size_t(width_ + 2);
      float sum = 0;
      for (int column = 0; column < width_; ++column) {
        sum += cell[column];
        *coverage++ = uint8_t(std::min(1.f, std::fabs(sum)) * 255 + 0.5f);
      }
    }
  }

 private:
  // An edge's crossing of one row, from x `xa` to `xb` (xa <= xb), covering
  // `height` of the row (negative going up): each cell it passes keeps the
  // share of its part that lies right of the edge, and the cells after it the rest.
  static void Span(float* cells, float xa, float xb, float height) {
    const int first = int(xa), last = int(xb);
    if (first == last) {
      const float middle = (xa + xb) / 2 - float(first);
      cells[first] += height * (1 - middle);
      cells[first + 1] += height * middle;
      return;
    }
    const float perUnit = height / (xb - xa);
    for (int cell = first; cell <= last; ++cell) {
      const float from = std::max(xa, float(cell)), to = std::min(xb, float(cell + 1));
      if (to <= from) continue;
      const float part = perUnit * (to - from), middle = (from + to) / 2 - float(cell);
      cells[cell] += part * (1 - middle);
      cells[cell + 1] += part * middle;
    }
  }

  std::vector<float>& cells_;
  int width_, firstRow_, endRow_;
};

// The outline's edges given to `raster`: its elements placed at `placed`
// (their points in pixels), moved by `shift`; each curve cut into as many
// straight pieces as keep it within a fifth of a pixel.
void TraceOutline(const FaceGlyphs::Outline& outline, const std::vector<QPointF>& placed, QPointF shift,
                  AreaRaster& raster) {
  QPointF start, last;
  const auto edgeTo = [&](QPointF to) {
    raster.Edge(last.x(), last.y(), to.x(), to.y());
    last = to;
  };
  const size_t count = outline.Types.size();
  for (size_t k = 0; k < count; ++k) {
    const QPointF point = placed[k] + shift;
    switch (outline.Types[k]) {
      case QPainterPath::MoveToElement:
        edgeTo(start);  // closes the subpath before
        start = last = point;
        break;
      case QPainterPath::LineToElement:
        edgeTo(point);
        break;
      case QPainterPath::CurveToElement: {
        if (k + 2 >= count) break;
        const QPointF p0 = last, p1 = point, p2 = placed[k + 1] + shift, p3 = placed[k + 2] + shift;
        k += 2;
        // A cubic cut into n pieces strays at most 3/4 of its second differences / n^2.
        const QPointF bend1 = p0 - 2 * p1 + p2, bend2 = p1 - 2 * p2 + p3;
        const double bendSquared = std::max(QPointF::dotProduct(bend1, bend1), QPointF::dotProduct(bend2, bend2));
        const double piecesToTheFourth = 3.75 * 3.75 * bendSquared;
        // The curves of a small glyph are mostly one straight piece each:
        // those are told without the roots.
        if (!(piecesToTheFourth > 1)) {
          edgeTo(p3);
          break;
        }
        const int pieces = std::clamp(int(std::ceil(std::sqrt(std::sqrt(piecesToTheFourth)))), 1, 32);
        for (int piece = 1; piece <= pieces; ++piece) {
          const double t = double(piece) / pieces, u = 1 - t;
          edgeTo(u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3);
        }
        break;
      }
      case QPainterPath::CurveToDataElement:
        break;
    }
  }
  edgeTo(start);
}

}  // namespace

namespace {

// The bytes of the font file fontconfig matches to `font`; empty where none is found.
QByteArray MatchedFontBytes(const QFont& font) {
  const std::string file = MatchedFontFile(font.family().toStdString(), font.weight() >= QFont::Black,
                                           font.bold(), font.italic());
  if (file.empty()) return {};
  QFile read(QString::fromStdString(file));
  return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
}

}  // namespace

namespace {

// The glyph indexes and advances of the characters below FaceGlyphs::kCharacters in `raw`.
bool ReadGlyphs(const QRawFont& raw, std::vector<quint32>& indexes, std::vector<QPointF>& advances) {
  std::vector<QChar> characters;
  for (char32_t c = 0; c < FaceGlyphs::kCharacters; ++c) characters.push_back(QChar(char16_t(c)));
  indexes.assign(FaceGlyphs::kCharacters, 0);
  advances.assign(FaceGlyphs::kCharacters, QPointF());
  int count = int(FaceGlyphs::kCharacters);
  return raw.glyphIndexesForChars(characters.data(), int(FaceGlyphs::kCharacters), indexes.data(), &count) &&
         count == int(FaceGlyphs::kCharacters) &&
         raw.advancesForGlyphIndexes(indexes.data(), advances.data(), count, QRawFont::UseDesignMetrics);
}

}  // namespace

// The outlines of glyphs read with FreeType itself, unhinted: Qt's font
// reads them through the same library but took some 40 microseconds a glyph
// (30 ms a face), where this takes 3; the points are the same.
class FreeTypeOutlines {
 public:
  FreeTypeOutlines(const QByteArray& file, int pixelSize) {
    if (FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return;
    }
    if (FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(file.constData()), FT_Long(file.size()), 0,
                           &face_) != 0 ||
        FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixelSize)) != 0)
      face_ = nullptr;
  }
  ~FreeTypeOutlines() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  FreeTypeOutlines(const FreeTypeOutlines&) = delete;
  FreeTypeOutlines& operator=(const FreeTypeOutlines&) = delete;

  // The outline of glyph `index` in pixels, y down from the baseline; empty where it has none.
  QPainterPath Of(uint32_t index) const {
    QPainterPath path;
    if (!face_ || FT_Load_Glyph(face_, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
      return path;
    FT_Outline_Funcs steps{};
    steps.move_to = [](const FT_Vector* to, void* into) {
      PathOf(into).closeSubpath();
      PathOf(into).moveTo(PointOf(to));
      return 0;
    };
    steps.line_to = [](const FT_Vector* to, void* into) {
      PathOf(into).lineTo(PointOf(to));
      return 0;
    };
    steps.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* into) {
      PathOf(into).quadTo(PointOf(control), PointOf(to));
      return 0;
    };
    steps.cubic_to = [](const FT_Vector* first, const FT_Vector* second, const FT_Vector* to, void* into) {
      PathOf(into).cubicTo(PointOf(first), PointOf(second), PointOf(to));
      return 0;
    };
    if (FT_Outline_Decompose(&face_->glyph->outline, &steps, &path) != 0) return QPainterPath();
    path.closeSubpath();
    return path;
  }

 private:
  static QPainterPath& PathOf(void* into) { return *static_cast<QPainterPath*>(into); }
  // FreeType's points are in 64ths of a pixel, y up.
  static QPointF PointOf(const FT_Vector* point) { return {double(point->x) / 64, -double(point->y) / 64}; }

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

FaceGlyphs::FaceGlyphs(const QFont& referenceFont, uint32_t number) : number_(number) {
  const QByteArray file = MatchedFontBytes(referenceFont);
  if (file.isEmpty()) return;
  const QRawFont raw(file, referenceFont.pixelSize(), QFont::PreferNoHinting);
  std::vector<quint32> indexes;
  std::vector<QPointF> advances;
  if (!raw.isValid() || !ReadGlyphs(raw, indexes, advances)) return;
  const FreeTypeOutlines outlines(file, referenceFont.pixelSize());
  for (size_t c = 0; c < kCharacters; ++c) {
    outlineStarts_[c] = uint32_t(outlinePoints_.size());
    // Texts are shown without control characters (ShownCharacters); any left have no glyph.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || indexes[c] == 0) continue;
    glyphs_[c] = {indexes[c], float(advances[c].x())};
    const QPainterPath path = outlines.Of(indexes[c]);
    for (int k = 0; k < path.elementCount(); ++k) {
      const QPainterPath::Element& element = path.elementAt(k);
      outlinePoints_.emplace_back(element.x, element.y);
      outlineTypes_.push_back(element.type);
      reach_ = std::max({reach_, std::fabs(element.x), std::fabs(element.y)});
    }
  }
  outlineStarts_[kCharacters] = uint32_t(outlinePoints_.size());
}

SharedFaceGlyphs::Face SharedFaceGlyphs::Of(const QFont& referenceFont) {
  const std::lock_guard hold(lock_);
  for (const auto& [font, face] : faces_)
    if (font == referenceFont) return face;
  const QFontMetricsF metrics(referenceFont);
  Face face{metrics.capHeight(), metrics.ascent(), metrics.averageCharWidth(),
            std::make_shared<const FaceGlyphs>(referenceFont, uint32_t(faces_.size() + 1))};
  return faces_.emplace_back(referenceFont, std::move(face)).second;
}

bool FaceGlyphs::Covers(std::string_view text) const {
  for (size_t at = 0; at < text.size();)
    if (Index(NextUtf8Character(text, at)) == 0) return false;
  return true;
}

double FaceGlyphs::Advance(std::string_view text) const {
  double advance = 0;
  for (size_t at = 0; at < text.size();) advance += AdvanceOf(NextUtf8Character(text, at));
  return advance;
}

FaceGlyphs::Outline FaceGlyphs::OutlineOf(char32_t c) const {
  if (c >= kCharacters) return {};
  const size_t start = outlineStarts_[c], length = outlineStarts_[c + 1] - start;
  return {std::span(outlinePoints_).subspan(start, length), std::span(outlineTypes_).subspan(start, length)};
}

namespace {

// splitmix64's finaliser.
uint64_t Mix(uint64_t value) {
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

// The table of kept masks starts with so many slots, and doubles up to the most.
constexpr size_t kFirstSlots = size_t(1) << 12;
constexpr size_t kMostSlots = size_t(1) << 18;

}  // namespace

size_t GlyphMasks::MapHash::operator()(const Map& map) const {
  uint64_t hash = Mix(map.Face);
  hash = Mix(hash ^ ((uint64_t(uint32_t(map.Linear[0])) << 32) | uint32_t(map.Linear[1])));
  return size_t(Mix(hash ^ ((uint64_t(uint32_t(map.Linear[2])) << 32) | uint32_t(map.Linear[3]))));
}

uint64_t SharedMasks::HashOf(const Key& key) {
  uint64_t hash = Mix((uint64_t(key.Face) << 32) | key.Glyph);
  hash = Mix(hash ^ ((uint64_t(uint32_t(key.Linear[0])) << 32) | uint32_t(key.Linear[1])));
  hash = Mix(hash ^ ((uint64_t(uint32_t(key.Linear[2])) << 32) | uint32_t(key.Linear[3])));
  return Mix(hash ^ key.Offset) | 1;
}

size_t SharedMasks::Shard::SlotOf(uint64_t hash, const SharedMasks::Key& key) const {
  const size_t last = Slots.size() - 1;
  // The shard was chosen by the hash's low bits; the slot is by the high ones.
  size_t slot = size_t(hash >> 20) & last;
  while (Slots[slot].Hash != 0 && !(Slots[slot].Hash == hash && Slots[slot].Of == key)) slot = (slot + 1) & last;
  return slot;
}

std::optional<SharedMasks::View> SharedMasks::Find(const Key& key) const {
  const uint64_t hash = HashOf(key);
  const Shard& shard = shards_[hash % kShards];
  const std::lock_guard hold(shard.Lock);
  if (shard.Slots.empty()) return std::nullopt;
  const Slot& slot = shard.Slots[shard.SlotOf(hash, key)];
  if (slot.Hash == 0) return std::nullopt;
  return slot.Mask;
}

void SharedMasks::Keep(const Key& key, const View& mask) {
  if (bytes_.load(std::memory_order_relaxed) > kMostBytes) return;
  // Coverage is kept in blocks of this many bytes, a larger mask in one of
  // its own; blocks and tables start small, as there are many shards.
  constexpr size_t kBlockBytes = size_t(2) << 10;
  constexpr size_t kFirstShardSlots = 32;
  const size_t bytes = size_t(mask.Width) * mask.Height;
  const uint64_t hash = HashOf(key);
  Shard& shard = shards_[hash % kShards];
  const std::lock_guard hold(shard.Lock);
  if (shard.Used + 1 > shard.Slots.size() / 2) {
    std::vector<Slot> old(std::max(kFirstShardSlots, shard.Slots.size() * 2));
    old.swap(shard.Slots);
    for (const Slot& slot : old)
      if (slot.Hash != 0) shard.Slots[shard.SlotOf(slot.Hash, slot.Of)] = slot;
  }
  Slot& slot = shard.Slots[shard.SlotOf(hash, key)];
  if (slot.Hash != 0) return;  // another band kept it first
  View kept = mask;
  if (bytes > 0) {
    if (bytes > shard.LastBlockBytes - shard.LastBlockUsed) {
      // The block counts once it is there: memory that runs out leaves the shard as it was.
      const size_t blockBytes = std::max(bytes, kBlockBytes);
      shard.Blocks.push_back(std::make_unique_for_overwrite<uint8_t[]>(blockBytes));
      shard.LastBlockBytes = blockBytes;
      shard.LastBlockUsed = 0;
      bytes_.fetch_add(blockBytes, std::memory_order_relaxed);
    }
    uint8_t* at = shard.Blocks.back().get() + shard.LastBlockUsed;
    std::copy_n(mask.Coverage, bytes, at);
    shard.LastBlockUsed += bytes;
    kept.Coverage = at;
  }
  slot = {hash, key, kept};
  ++shard.Used;
}

size_t SharedMasks::Kept() const {
  size_t kept = 0;
  for (const Shard& shard : shards_) {
    const std::lock_guard hold(shard.Lock);
    kept += shard.Used;
  }
  return kept;
}

void SharedMasks::LetGoIfFull() {
  if (bytes_.load() <= kMostBytes) return;
  for (Shard& shard : shards_) {
    const std::lock_guard hold(shard.Lock);
    shard.Slots = {};
    shard.Used = 0;
    shard.Blocks.clear();
    shard.LastBlockBytes = shard.LastBlockUsed = 0;
  }
  bytes_ = 0;
}

GlyphMasks::GlyphMasks() : slots_(kFirstSlots) {}

void GlyphMasks::LetGo() {
  slots_.assign(kFirstSlots, Slot());
  kept_ = 0;
  maps_.clear();
  coverage_.clear();
}

size_t GlyphMasks::FreeSlotOf(uint64_t key) const {
  const size_t last = slots_.size() - 1;
  size_t slot = Mix(key) & last;
  while (slots_[slot].Key != 0 && slots_[slot].Key != key) slot = (slot + 1) & last;
  return slot;
}

void GlyphMasks::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  for (const Slot& slot : old)
    if (slot.Key != 0) slots_[FreeSlotOf(slot.Key)] = slot;
}

uint32_t GlyphMasks::NumberOf(const Map& map) {
  // The table is never more than half full; past the most slots, bytes or
  // maps (a number fits its key), all are let go at once.
  if (kept_ > slots_.size() / 2 && slots_.size() < kMostSlots) Grow();
  if (kept_ > slots_.size() / 2 || coverage_.size() > kMostKeptBytes || maps_.size() > kMostSeenMaps) LetGo();
  return maps_.try_emplace(map, uint32_t(maps_.size())).first->second;
}

GlyphMasks::Mask GlyphMasks::Rasterise(const QTransform& linear, const FaceGlyphs& face, char32_t c, uint32_t offset,
                                       size_t start, const Window* window) {
  const QTransform place(linear.m11(), linear.m12(), linear.m21(), linear.m22(), (offset & 3) / 4.0,
                         (offset >> 2) / 2.0);
  const FaceGlyphs::Outline outline = face.OutlineOf(c);
  points_.resize(outline.Points.size());
  for (size_t k = 0; k < points_.size(); ++k) {
    const QPointF& point = outline.Points[k];
    points_[k] = {place.m11() * point.x() + place.m21() * point.y() + place.dx(),
                  place.m12() * point.x() + place.m22() * point.y() + place.dy()};
  }
  Mask mask;
  mask.Start = uint32_t(start);
  if (points_.empty()) return mask;
  // The control points hold the curves between them.
  double left = points_[0].x(), top = points_[0].y(), right = left, bottom = top;
  for (const QPointF& point : points_) {
    left = std::min(left, point.x()), right = std::max(right, point.x());
    top = std::min(top, point.y()), bottom = std::max(bottom, point.y());
  }
  int fromX = int(std::floor(left)) - 1, toX = int(std::ceil(right)) + 1;
  const int fromY = int(std::floor(top)) - 1, toY = int(std::ceil(bottom)) + 1;
  // The window's rows alone are worked out, each to the last bit as in the
  // whole mask (the raster counts rows from the glyph's own first one); a
  // column the window cuts takes what lies left of it into its cover.
  int firstRow = fromY, endRow = toY;
  if (window) {
    fromX = std::max(fromX, window->Left), toX = std::min(toX, window->Right);
    firstRow = std::max(fromY, window->Top), endRow = std::min(toY, window->Bottom);
    if (toX <= fromX || endRow <= firstRow) return mask;
  }
  const int width = toX - fromX, height = endRow - firstRow;
  mask = {uint32_t(start), int16_t(fromX), int16_t(firstRow), uint16_t(width), uint16_t(height)};
  AreaRaster raster(cells_, width, toY - fromY, firstRow - fromY, endRow - fromY);
  TraceOutline(outline, points_, QPointF(-fromX, -fromY), raster);
  coverage_.resize(start + size_t(width) * size_t(height));
  raster.Resolve(coverage_.data() + start);
  return mask;
}

SharedMasks::View GlyphMasks::ViewOf(const Mask& mask) const {
  return {coverage_.data() + mask.Start, mask.Left, mask.Top, mask.Width, mask.Height};
}

GlyphMasks::Mask GlyphMasks::CopyOf(const SharedMasks::View& mask) {
  const size_t start = coverage_.size();
  coverage_.insert(coverage_.end(), mask.Coverage, mask.Coverage + size_t(mask.Width) * mask.Height);
  return {uint32_t(start), mask.Left, mask.Top, mask.Width, mask.Height};
}

uint64_t GlyphMasks::KeyOf(uint32_t number, const FaceGlyphs& face, char32_t c, uint32_t offset) {
  return (uint64_t(1) << 63) | (uint64_t(number) << 28) | (uint64_t(face.Index(c) & 0xFFFFFF) << 4) | offset;
}

void GlyphMasks::Prefetch(uint64_t key) const { __builtin_prefetch(&slots_[Mix(key) & (slots_.size() - 1)]); }

SharedMasks::View GlyphMasks::MaskOf(uint64_t key, const Map& map, const QTransform& linear, const FaceGlyphs& face,
                                     char32_t c, uint32_t offset) {
  Slot& slot = slots_[FreeSlotOf(key)];
  if (slot.Key == key) return ViewOf(slot.Kept);
  const SharedMasks::Key sharedKey{face.Number(), map.Linear, face.Index(c), offset};
  const std::optional<SharedMasks::View> found = shared_ ? shared_->Find(sharedKey) : std::nullopt;
  const Mask kept = found ? CopyOf(*found) : Rasterise(linear, face, c, offset, coverage_.size());
  if (shared_ && !found) shared_->Keep(sharedKey, ViewOf(kept));
  slot = {key, kept};
  ++kept_;
  return ViewOf(kept);
}

namespace {

// `mask`, its glyph's origin in the whole pixel (x, y), blended into the target's pixels.
void BlendMask(const GlyphMasks::Target& target, const SharedMasks::View& mask, int x, int y, uint32_t color) {
  if (mask.Width == 0 || mask.Height == 0) return;
  const int left = x + mask.Left, top = y + mask.Top;
  const int fromColumn = std::max(target.Left, left), toColumn = std::min(target.Right, left + mask.Width);
  const int fromRow = std::max(target.Top, top), toRow = std::min(target.Bottom, top + mask.Height);
  for (int row = fromRow; row < toRow; ++row)
    BlendCoverageRow(target.Pixels + long(row) * target.Stride + fromColumn,
                     mask.Coverage + size_t(row - top) * mask.Width + size_t(fromColumn - left),
                     toColumn - fromColumn, color);
}

}  // namespace

void GlyphMasks::Blend(const Target& target, const FaceGlyphs& face, uint32_t faceSerial, std::string_view text,
                       const QTransform& toPixels, uint32_t color, Keeping keeping) {
  Map map{faceSerial,
          {int32_t(std::lround(toPixels.m11() * kTermSteps)), int32_t(std::lround(toPixels.m12() * kTermSteps)),
           int32_t(std::lround(toPixels.m21() * kTermSteps)), int32_t(std::lround(toPixels.m22() * kTermSteps))}};
  const QTransform linear(map.Linear[0] / kTermSteps, map.Linear[1] / kTermSteps, map.Linear[2] / kTermSteps,
                          map.Linear[3] / kTermSteps, 0, 0);
  // Masks are kept for every size and turn met, until the store is full:
  // the next redraw of the view finds them all.
  const bool keep = keeping == Keeping::Kept;
  const uint32_t number = keep ? NumberOf(map) : 0;
  const size_t keptEnd = coverage_.size();  // masks made for the moment go after the kept ones
  // A glyph whose origin lies farther than this outside the target cannot
  // reach it: its mask is not looked for. A band passes over the glyphs of
  // the rows of others so.
  const double reachX = face.Reach() * (std::fabs(linear.m11()) + std::fabs(linear.m21())) + kMaskRoom;
  const double reachY = face.Reach() * (std::fabs(linear.m12()) + std::fabs(linear.m22())) + kMaskRoom;
  // Kept masks are looked for a few glyphs at a time, the slots of all of
  // them asked of memory before the first is read: the table is larger than
  // the caches, and a redraw of thousands of texts waited for each slot in turn.
  struct Placed {
    uint64_t Key;
    char32_t Character;
    uint32_t Offset;
    int X, Y;
  };
  constexpr size_t kGlyphsAtATime = 16;
  std::array<Placed, kGlyphsAtATime> placed;
  size_t waiting = 0;
  const auto blendWaiting = [&] {
    for (size_t k = 0; k < waiting; ++k)
      BlendMask(target, MaskOf(placed[k].Key, map, linear, face, placed[k].Character, placed[k].Offset), placed[k].X,
                placed[k].Y, color);
    waiting = 0;
  };
  double penX = 0;
  for (size_t at = 0; at < text.size();) {
    const char32_t c = NextUtf8Character(text, at);
    const QPointF origin = toPixels.map(QPointF(penX, 0));
    penX += face.AdvanceOf(c);
    if (!(origin.x() > target.Left - reachX && origin.x() < target.Right + reachX &&
          origin.y() > target.Top - reachY && origin.y() < target.Bottom + reachY))
      continue;
    // The origin to the nearest quarter pixel across and half pixel down
    // (as Qt places glyphs, it turns them too), split into whole pixels and parts.
    const double quartersX = std::floor(origin.x() * 4 + 0.5), halvesY = std::floor(origin.y() * 2 + 0.5);
    const double wholeX = std::floor(quartersX / 4), wholeY = std::floor(halvesY / 2);
    const auto offset = uint32_t(quartersX - 4 * wholeX) | (uint32_t(halvesY - 2 * wholeY) << 2);
    const auto x = int(wholeX), y = int(wholeY);
    if (keep) {
      const uint64_t key = KeyOf(number, face, c, offset);
      Prefetch(key);
      placed[waiting++] = {key, c, offset, x, y};
      if (waiting == kGlyphsAtATime) blendWaiting();
    } else {
      const Window window{target.Left - x, target.Top - y, target.Right - x, target.Bottom - y};
      coverage_.resize(keptEnd);
      BlendMask(target, ViewOf(Rasterise(linear, face, c, offset, keptEnd, &window)), x, y, color);
    }
  }
  blendWaiting();
  if (!keep) coverage_.resize(keptEnd);
}

uint32_t BlendPixel(uint32_t under, uint32_t color, uint32_t coverage) {
  const uint32_t rest = 255 - coverage;
  uint32_t redBlue = (color & 0xFF00FFu) * coverage + (under & 0xFF00FFu) * rest;
  uint32_t green = (color & 0x00FF00u) * coverage + (under & 0x00FF00u) * rest;
  // Division by 255, rounded, two channels at once.
  redBlue = ((redBlue + 0x800080u + ((redBlue >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  green = ((green + 0x8000u + ((green >> 8) & 0xFF00u)) >> 8) & 0xFF00u;
  return 0xFF000000u | redBlue | green;
}

// Four pixels at a time, in 16-bit lanes, where the machine has them.
void BlendCoverageRow(uint32_t* pixels, const uint8_t* coverage, int count, uint32_t color) {
  int k = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
  const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
  const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(int(color)), zero);  // two pixels' channels
  // (colour * a + under * (255 - a)) / 255, rounded, for a channel's 16-bit lanes.
  const auto mix = [&](__m128i under, __m128i a) {
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(colour, a), _mm_mullo_epi16(under, _mm_sub_epi16(full, a)));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(sum, half), _mm_srli_epi16(sum, 8)), 8);
  };
  for (; k + 4 <= count; k += 4) {
    uint32_t four = 0;
    std::memcpy(&four, coverage + k, sizeof four);
    if (four == 0) continue;
    __m128i a = _mm_cvtsi32_si128(int(four));
    a = _mm_unpacklo_epi8(a, a);
    a = _mm_unpacklo_epi16(a, a);  // each pixel's coverage in its four bytes
    const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + k));
    const __m128i blended = _mm_or_si128(
        _mm_packus_epi16(mix(_mm_unpacklo_epi8(under, zero), _mm_unpacklo_epi8(a, zero)),
                         mix(_mm_unpackhi_epi8(under, zero), _mm_unpackhi_epi8(a, zero))),
        opaque);
    const __m128i untouched = _mm_cmpeq_epi8(a, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + k),
                     _mm_or_si128(_mm_and_si128(untouched, under), _mm_andnot_si128(untouched, blended)));
  }
#endif
  for (; k < count; ++k) {
    if (coverage[k] == 0) continue;
    pixels[k] = coverage[k] == 255 ? (0xFF000000u | color) : BlendPixel(pixels[k], color, coverage[k]);
  }
}

}  // namespace DXF
