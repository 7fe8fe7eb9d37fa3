#pragma once

#include <QFont>
#include <QPainterPath>
#include <QTransform>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace DXF {

// The glyphs of one face at its reference size for the characters that need
// no shaping (those below U+0300): index, advance and outline. They are read
// once, from the font file that fontconfig matches to the face, through a
// font of their own: Qt's shared fonts give outlines that depend on what was
// drawn with them before, and a band of a redraw must draw as the whole
// picture does. Most texts of a drawing are placed and drawn from this table
// alone, without Qt's text layout; the rest take the layout's way.
class FaceGlyphs {
 public:
  static constexpr char32_t kCharacters = 0x300;

  FaceGlyphs() = default;
  // `number` tells the face from the others of the same SharedFaceGlyphs.
  explicit FaceGlyphs(const QFont& referenceFont, uint32_t number = 0);

  // Whether every character of `text` (UTF-8) has its own glyph here and
  // needs no shaping.
  bool Covers(std::string_view text) const;
  // The advance of `text` in reference pixels, without kerning, as drawn; for
  // a text that Covers.
  double Advance(std::string_view text) const;
  // The glyph of a character below kCharacters, 0 for none.
  uint32_t Index(char32_t c) const { return c < kCharacters ? glyphs_[c].Index : 0; }
  float AdvanceOf(char32_t c) const { return c < kCharacters ? glyphs_[c].Advance : 0; }
  // A glyph's outline as QPainterPath's elements, kept in arrays of their
  // own: a mask is made of thousands of them, and the path's elements are
  // each read through a check of their index.
  struct Outline {
    std::span<const QPointF> Points;
    std::span<const QPainterPath::ElementType> Types;
  };
  // The outline of a character's glyph at the reference size, with y down
  // from the baseline; it lasts as long as the face.
  Outline OutlineOf(char32_t c) const;
  // The farthest any point of an outline lies from its glyph's origin
  // across or down, in reference pixels.
  double Reach() const { return reach_; }
  uint32_t Number() const { return number_; }

 private:
  struct Glyph {
    uint32_t Index = 0;
    float Advance = 0;
  };
  std::array<Glyph, kCharacters> glyphs_{};
  // The outlines of all characters one after another, character c's from
  // outlineStarts_[c] to outlineStarts_[c + 1]: a few lists a face, not two a glyph.
  std::vector<QPointF> outlinePoints_;
  std::vector<QPainterPath::ElementType> outlineTypes_;
  std::array<uint32_t, kCharacters + 1> outlineStarts_{};
  double reach_ = 0;
  uint32_t number_ = 0;
};

// The glyph masks that the bands of a surface made, shared among them: a
// glyph that texts in many bands show, in one size and turn, is rasterised
// once, not once a band. Masks depend on nothing but their key, so a band
// draws a mask another made exactly as one of its own. It may be used from
// several threads at once; it is let go only while no band draws.
class SharedMasks {
 public:
  // A glyph's mask: its face's number, the map's linear terms (in GlyphMasks'
  // steps), the glyph and its part-pixel offset.
  struct Key {
    uint32_t Face = 0;
    std::array<int32_t, 4> Linear{};
    uint32_t Glyph = 0;
    uint32_t Offset = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  // A mask's coverage, row by row, and where its first pixel lies from the
  // whole pixel of the glyph's origin.
  struct View {
    const uint8_t* Coverage = nullptr;
    int16_t Left = 0, Top = 0;
    uint16_t Width = 0, Height = 0;
  };
  // Masks are no longer kept past this many bytes.
  static constexpr size_t kMostBytes = size_t(16) << 20;

  // The mask kept for `key`; its coverage stays until LetGoIfFull.
  std::optional<View> Find(const Key& key) const;
  // Keeps a copy of `mask` for `key`, unless one is kept or the store is full.
  void Keep(const Key& key, const View& mask);
  // Lets go of every mask once the store is full; only while no band draws.
  void LetGoIfFull();
  // How many masks are kept (for tests).
  size_t Kept() const;

 private:
  static uint64_t HashOf(const Key& key);  // never 0
  // A slot of a shard's table: 0 for a free one.
  struct Slot {
    uint64_t Hash = 0;
    Key Of;
    View Mask;
  };
  // The store is cut into shards, each behind a lock of its own, so that
  // bands seldom wait for one another; each shard's table is open-addressed,
  // a power of two of slots, never more than half full.
  struct Shard {
    mutable std::mutex Lock;
    std::vector<Slot> Slots;
    size_t Used = 0;
    // The slot that holds `key`, or the free one where it goes; Slots not empty.
    size_t SlotOf(uint64_t hash, const SharedMasks::Key& key) const;
    std::vector<std::unique_ptr<uint8_t[]>> Blocks;  // the coverage, never moved
    size_t LastBlockBytes = 0, LastBlockUsed = 0;
  };
  // Enough that the bands of a first redraw, each asking for thousands of
  // masks the others may be making, seldom wait at one lock.
  static constexpr size_t kShards = 512;
  std::array<Shard, kShards> shards_;
  std::atomic<size_t> bytes_{0};
};

// The glyph tables of the faces a surface draws in, shared with its bands,
// which read them from several threads.
class SharedFaceGlyphs {
 public:
  // A face's measures at its reference size, in pixels, with its glyph table.
  struct Face {
    double CapHeight = 0, Ascent = 0, AverageWidth = 0;
    std::shared_ptr<const FaceGlyphs> Glyphs;  // never null
  };
  // Read once for all the bands, by the first that draws in the face: Qt
  // realises a font once in each thread, under a lock that every thread
  // shares, the window's too, and the window's painting waited while the
  // bands of a first picture realised theirs one after another.
  Face Of(const QFont& referenceFont);
  // The masks the bands make in these faces.
  SharedMasks& BandMasks() { return bandMasks_; }

 private:
  SharedMasks bandMasks_;
  std::mutex lock_;
  std::vector<std::pair<QFont, Face>> faces_;
};

// A text's glyphs, each kept as a mask of coverage for the size, turn and
// part-pixel offset it is drawn at, and blended into the pixels of an
// RGB32 image: a plan's thousands of small texts come in a handful of sizes
// and turns, so a redraw blends kept masks instead of filling outlines. The
// masks depend on nothing but their key, so any band of a redraw draws a
// glyph exactly as the whole picture does.
class GlyphMasks {
 public:
  // The rows and columns of the image that may be changed.
  struct Target {
    uint32_t* Pixels = nullptr;
    long Stride = 0;  // pixels from one row to the next
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
  };
  // Texts whose capitals are taller than this many pixels are blended from
  // masks made for the moment, of the pixels they cover in the target alone.
  static constexpr double kLargestText = 64;
  // Texts whose capitals are taller than this take the painter's way.
  static constexpr double kLargestUnkeptText = 4096;
  // Whether a text's masks are kept for the redraws after, or made for this
  // one alone.
  enum class Keeping { Kept, ForTheMoment };

  GlyphMasks();
  // Blends `text` (UTF-8, which the face Covers) in `color` (0xRRGGBB):
  // `toPixels` maps the face's reference pixels, y down from the baseline of
  // the text's first character, to the image's pixels.
  void Blend(const Target& target, const FaceGlyphs& face, uint32_t faceSerial, std::string_view text,
             const QTransform& toPixels, uint32_t color, Keeping keeping = Keeping::Kept);
  // Masks made so far and kept (for tests).
  size_t Kept() const { return kept_; }
  // Masks not kept here are looked for in `shared`, and those made here are
  // kept there too; none (nullptr) for a surface that draws alone.
  void ShareWith(SharedMasks* shared) { shared_ = shared; }

 private:
  // A face with the linear terms of a map from its reference pixels, in 1/512ths.
  struct Map {
    uint32_t Face = 0;
    std::array<int32_t, 4> Linear{};
    friend bool operator==(const Map&, const Map&) = default;
  };
  struct MapHash {
    size_t operator()(const Map& map) const;
  };
  // Where a mask's coverage lies in the store, row by row, and where its
  // first pixel lies from the whole pixel of the glyph's origin.
  struct Mask {
    uint32_t Start = 0;
    int16_t Left = 0, Top = 0;
    uint16_t Width = 0, Height = 0;  // 0 for a glyph that covers nothing
  };
  // A slot of the table of kept masks, found by its key: the map's number,
  // the glyph and the part-pixel offset; 0 for a free slot.
  struct Slot {
    uint64_t Key = 0;
    Mask Kept;
  };
  // The key of the mask of `c` under the map numbered `number`, at `offset`
  // (quarter pixels across in the low two bits, half pixels down in the next).
  static uint64_t KeyOf(uint32_t number, const FaceGlyphs& face, char32_t c, uint32_t offset);
  // Asks memory for the slot where the mask of `key` is looked for first.
  void Prefetch(uint64_t key) const;
  // The mask of `key`, the glyph of `c` under `map` at `offset`, kept from
  // now on; its coverage lasts until the next mask is asked for.
  SharedMasks::View MaskOf(uint64_t key, const Map& map, const QTransform& linear, const FaceGlyphs& face, char32_t c,
                           uint32_t offset);
  SharedMasks::View ViewOf(const Mask& mask) const;
  // A mask of the shared store copied into this one's.
  Mask CopyOf(const SharedMasks::View& mask);
  // The pixels a mask made for the moment covers, from the whole pixel of the glyph's origin.
  struct Window {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
  };
  // Rasterises the glyph into the store from `start` on; only its pixels
  // within `window`, where one is given.
  Mask Rasterise(const QTransform& linear, const FaceGlyphs& face, char32_t c, uint32_t offset, size_t start,
                 const Window* window = nullptr);
  // The number of `map`.
  uint32_t NumberOf(const Map& map);
  void LetGo();
  // The slot that holds `key`, or the free one where it goes.
  size_t FreeSlotOf(uint64_t key) const;
  void Grow();

  SharedMasks* shared_ = nullptr;
  std::vector<Slot> slots_;  // a power of two of them
  size_t kept_ = 0;
  std::unordered_map<Map, uint32_t, MapHash> maps_;
  std::vector<uint8_t> coverage_;  // of the kept masks, then of the one drawn last
  // The rasteriser's, kept from glyph to glyph.
  std::vector<float> cells_;
  std::vector<QPointF> points_;
};

// `under` covered by `color` (0xRRGGBB) to `coverage` 255ths, opaque.
uint32_t BlendPixel(uint32_t under, uint32_t color, uint32_t coverage);
// The `count` pixels of a row blended so from their coverage, those of none
// left as they are.
void BlendCoverageRow(uint32_t* pixels, const uint8_t* coverage, int count, uint32_t color);

}  // namespace DXF
