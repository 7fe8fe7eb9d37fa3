#include "render/aci_palette.h"

#include <array>

namespace DXF {

namespace {

constexpr Rgb MakeRgb(int r, int g, int b) { return {uint8_t(r), uint8_t(g), uint8_t(b)}; }

// Numbers 10..249 run through 24 hues, 15° apart, ten numbers each: five
// brightnesses, each at full saturation (even numbers) and at half
// saturation (odd), the half-saturated one rising from half its brightness.
constexpr Rgb HueColor(int number) {
  constexpr int kBrightness[5] = {255, 204, 153, 127, 76};
  const int hue = (number - 10) / 10 * 15;
  const int step = number % 10;
  const int high = kBrightness[step / 2];
  const int low = step % 2 == 1 ? high / 2 : 0;
  const int sector = hue / 60, into = hue % 60;
  const int rising = low + (high - low) * into / 60;
  const int falling = low + (high - low) * (60 - into) / 60;
  switch (sector) {
    case 0: return MakeRgb(high, rising, low);
    case 1: return MakeRgb(falling, high, low);
    case 2: return MakeRgb(low, high, rising);
    case 3: return MakeRgb(low, falling, high);
    case 4: return MakeRgb(rising, low, high);
    default: return MakeRgb(high, low, falling);
  }
}

constexpr std::array<Rgb, 256> MakePalette() {
  std::array<Rgb, 256> palette{};
  constexpr Rgb kFirst[10] = {MakeRgb(0, 0, 0),       MakeRgb(255, 0, 0),     MakeRgb(255, 255, 0),
                              MakeRgb(0, 255, 0),     MakeRgb(0, 255, 255),   MakeRgb(0, 0, 255),
                              MakeRgb(255, 0, 255),   MakeRgb(255, 255, 255), MakeRgb(128, 128, 128),
                              MakeRgb(192, 192, 192)};
  for (int n = 0; n < 10; ++n) palette[size_t(n)] = kFirst[n];
  for (int n = 10; n < 250; ++n) palette[size_t(n)] = HueColor(n);
  constexpr int kGreys[6] = {51, 80, 105, 130, 190, 255};
  for (int n = 250; n < 256; ++n) palette[size_t(n)] = MakeRgb(kGreys[n - 250], kGreys[n - 250], kGreys[n - 250]);
  return palette;
}

constexpr std::array<Rgb, 256> kPalette = MakePalette();

}  // namespace

Rgb AciPaletteColor(int number) { return number >= 1 && number <= 255 ? kPalette[size_t(number)] : Rgb{}; }

Rgb TrueColorRgb(int32_t rrggbb) {
  return MakeRgb((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

}  // namespace DXF
