// Glyphs blended from kept coverage masks: what each covers is what the
// painter fills of the same outline, and a mask drawn from the kept ones
// gives the pixels of one worked out afresh.

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "raster/glyph_masks.h"

namespace {

using namespace DXF;

// The face the tests draw in, at the reference size runs are drawn from.
QFont ReferenceFont() {
  QFont font(QStringLiteral("Pellorin Test Sans"));
  font.setPixelSize(64);
  font.setBold(true);
  return font;
}

QImage WhiteImage() {
  QImage image(120, 120, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

GlyphMasks::Target TargetOf(QImage& image) {
  return {reinterpret_cast<uint32_t*>(image.bits()), long(image.bytesPerLine() / 4), 0, 0, image.width(),
          image.height()};
}

// A map whose terms are whole 1/512ths, as masks keep them, so that the
// painter fills the outline exactly where the mask was worked out.
QTransform KeptMap(double scale, double degrees, QPointF origin) {
  const double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
  const auto kept = [](double term) { return std::round(term * 512) / 512; };
  return {kept(scale * c), kept(-scale * s), kept(scale * s), kept(scale * c), origin.x(), origin.y()};
}

// A glyph's outline as a path the painter fills.
QPainterPath PathOf(const FaceGlyphs::Outline& outline) {
  QPainterPath path;
  for (size_t k = 0; k < outline.Types.size(); ++k) {
    const QPointF& point = outline.Points[k];
    switch (outline.Types[k]) {
      case QPainterPath::MoveToElement:
        path.moveTo(point);
        break;
      case QPainterPath::LineToElement:
        path.lineTo(point);
        break;
      case QPainterPath::CurveToElement:
        if (k + 2 < outline.Types.size()) path.cubicTo(point, outline.Points[k + 1], outline.Points[k + 2]);
        k += 2;
        break;
      case QPainterPath::CurveToDataElement:
        break;
    }
  }
  return path;
}

// What `outline` placed by `map` covers of each pixel, worked out from a
// fill without smoothing at 16 x 16 points a pixel.
QImage Supersampled(const QPainterPath& outline, const QTransform& map) {
  constexpr int kPoints = 16;
  QImage fine(120 * kPoints, 120 * kPoints, QImage::Format_Grayscale8);
  fine.fill(255);
  QPainter painter(&fine);
  painter.setTransform(map * QTransform::fromScale(kPoints, kPoints));
  painter.fillPath(outline, Qt::black);
  painter.end();
  QImage coarse = WhiteImage();
  for (int y = 0; y < coarse.height(); ++y)
    for (int x = 0; x < coarse.width(); ++x) {
      int covered = 0;
      for (int v = 0; v < kPoints; ++v) {
        const uchar* row = fine.constScanLine(y * kPoints + v) + x * kPoints;
        for (int u = 0; u < kPoints; ++u) covered += row[u] < 128;
      }
      const int gray = 255 - (covered * 255 + kPoints * kPoints / 2) / (kPoints * kPoints);
      coarse.setPixel(x, y, qRgb(gray, gray, gray));
    }
  return coarse;
}

TEST(GlyphMasks, CoverWhatThePainterFills) {
  const FaceGlyphs face(ReferenceFont());
  ASSERT_TRUE(face.Covers("Hg@\xC3\x98\xC3\xA9")) << "the test font holds these glyphs";
  const std::pair<const char*, char32_t> glyphs[] = {{"H", 'H'}, {"g", 'g'}, {"@", '@'}, {"\xC3\x98", 0xD8},
                                                     {"\xC3\xA9", 0xE9}};
  for (const auto& [glyph, character] : glyphs)
    for (const double scale : {0.1, 0.25, 0.9})
      for (const double degrees : {0.0, 30.0, -90.0}) {
        const QTransform map = KeptMap(scale, degrees, QPointF(50, 60));
        QImage blended = WhiteImage();
        GlyphMasks masks;
        masks.Blend(TargetOf(blended), face, 1, glyph, map, 0x000000);
        const QImage painted = Supersampled(PathOf(face.OutlineOf(character)), map);
        long inkBlended = 0, inkPainted = 0;
        int worst = 0;
        for (int y = 0; y < blended.height(); ++y)
          for (int x = 0; x < blended.width(); ++x) {
            const int a = 255 - qGray(blended.pixel(x, y)), b = 255 - qGray(painted.pixel(x, y));
            inkBlended += a, inkPainted += b;
            worst = std::max(worst, std::abs(a - b));
          }
        const std::string where = std::string(glyph) + " at " + std::to_string(scale) + ", " + std::to_string(degrees);
        ASSERT_GT(inkPainted, 0) << where;
        // Small glyphs differ most: a pixel of ink in a glyph seven pixels tall is a twelfth of it.
        EXPECT_NEAR(double(inkBlended) / double(inkPainted), 1.0, scale < 0.2 ? 0.08 : 0.04) << where;
        // An edge a tenth of a pixel away from where the fill has it.
        EXPECT_LE(worst, 64) << where;
      }
}

TEST(GlyphMasks, KeptMasksDrawAsFreshOnes) {
  const FaceGlyphs face(ReferenceFont());
  const std::string text = "Raum 12,5 \xC3\x98 gH";
  // Met first the masks are worked out and kept; then drawn from the kept ones.
  GlyphMasks masks;
  QImage images[3] = {WhiteImage(), WhiteImage(), WhiteImage()};
  const QTransform map = KeptMap(0.15, 20, QPointF(10.3, 70.6));
  for (QImage& image : images) masks.Blend(TargetOf(image), face, 1, text, map, 0x2040C0);
  EXPECT_GT(masks.Kept(), 0u);
  EXPECT_EQ(images[0], images[1]);
  EXPECT_EQ(images[0], images[2]);
  EXPECT_NE(images[0], WhiteImage());
}

TEST(GlyphMasks, BandsDrawTheMasksOthersMadeAsTheirOwn) {
  const FaceGlyphs face(ReferenceFont(), 1);
  const std::string text = "Raum 12,5 \xC3\x98 gH";
  const QTransform map = KeptMap(0.15, 20, QPointF(10.3, 70.6));
  SharedMasks shared;
  GlyphMasks first, second;
  first.ShareWith(&shared);
  second.ShareWith(&shared);
  QImage alone = WhiteImage(), byFirst = WhiteImage(), bySecond = WhiteImage();
  GlyphMasks().Blend(TargetOf(alone), face, 1, text, map, 0x2040C0);
  // A size and turn met for the first time: kept by the band, and shared.
  first.Blend(TargetOf(byFirst), face, 1, text, map, 0x2040C0);
  const size_t made = shared.Kept();
  EXPECT_EQ(first.Kept(), made);
  EXPECT_GE(made, 8u) << "one mask for each glyph that covers something";
  // The other band finds every mask, keeps copies of its own, and makes none.
  for (int twice = 0; twice < 2; ++twice) second.Blend(TargetOf(bySecond), face, 1, text, map, 0x2040C0);
  EXPECT_EQ(shared.Kept(), made);
  EXPECT_GT(second.Kept(), 0u);
  QImage once = WhiteImage();
  second.Blend(TargetOf(once), face, 1, text, map, 0x2040C0);
  EXPECT_EQ(byFirst, alone);
  EXPECT_EQ(once, alone);
}

TEST(GlyphMasks, ChangeOnlyTheTargetsRows) {
  const FaceGlyphs face(ReferenceFont());
  const QTransform map = KeptMap(0.9, 0, QPointF(5, 90));
  QImage whole = WhiteImage(), band = WhiteImage();
  GlyphMasks().Blend(TargetOf(whole), face, 1, "Hg", map, 0);
  GlyphMasks::Target rows = TargetOf(band);
  rows.Top = 40, rows.Bottom = 70;
  GlyphMasks().Blend(rows, face, 1, "Hg", map, 0);
  for (int y = 0; y < band.height(); ++y)
    for (int x = 0; x < band.width(); ++x)
      ASSERT_EQ(band.pixel(x, y), y >= 40 && y < 70 ? whole.pixel(x, y) : 0xFFFFFFFFu) << x << ", " << y;
}

}  // namespace

// A row blends each pixel as BlendPixel does, whatever its length and
// wherever its four-pixel steps fall; pixels of no coverage keep their
// every bit.
TEST(GlyphMasks, RowsBlendAsPixelByPixel) {
  std::vector<uint8_t> coverage;
  for (int a = 0; a < 256; ++a) coverage.insert(coverage.end(), {uint8_t(a), 0, uint8_t(255 - a)});
  // Runs of whole coverage, as inside a large glyph, of every length to two steps and a half.
  for (size_t run = 1; run <= 10; ++run) {
    coverage.insert(coverage.end(), run, 255);
    coverage.insert(coverage.end(), {0, 128});
  }
  uint32_t seed = 7;
  const auto random = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (const uint32_t color : {0x000000u, 0xFFFFFFu, 0x12AB7Fu}) {
    for (const int length : {1, 3, 4, 5, 7, 64, int(coverage.size())}) {
      for (int from = 0; from + length <= int(coverage.size()); from += 97) {
        std::vector<uint32_t> pixels(static_cast<size_t>(length)), expected(pixels.size());
        for (size_t k = 0; k < pixels.size(); ++k) {
          pixels[k] = random() | (k % 5 == 0 ? 0 : 0xFF000000u);  // an odd alpha now and then
          const uint8_t a = coverage[size_t(from) + k];
          expected[k] = a == 0 ? pixels[k] : a == 255 ? (0xFF000000u | color) : BlendPixel(pixels[k], color, a);
        }
        BlendCoverageRow(pixels.data(), coverage.data() + from, length, color);
        ASSERT_EQ(pixels, expected) << "colour " << color << ", " << length << " pixels from " << from;
      }
    }
  }
}
