#pragma once

// The Hershey fonts that draw the SHX fonts of a drawing's styles: which
// family stands in for which SHX font, and the installed files, each read
// on first ask.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/drawing_model.h"
#include "render/stroke_font.h"

namespace DXF {

// The Hershey families that stand in for the SHX fonts.
enum class StrokeFamily : uint8_t {
  RomanSimplex,
  RomanDuplex,
  RomanComplex,
  RomanTriplex,
  ItalicComplex,
  ItalicTriplex,
  ScriptSimplex,
  ScriptComplex,
  GothicEnglish,
  GothicGerman,
  GothicItalian,
  GreekSimplex,
  GreekComplex,
  Cyrillic,
};
inline constexpr size_t kStrokeFamilies = size_t(StrokeFamily::Cyrillic) + 1;

// The family that draws the SHX font a style names (a file name, with or
// without its folders and ".shx", in any case): Roman Simplex for txt,
// simplex, romans, isocp and every SHX name it does not know.
StrokeFamily StrokeFamilyOf(std::string_view shxFont);
// The name of the family's file among the Hershey fonts, "rowmans.jhf" say.
std::string_view StrokeFamilyFile(StrokeFamily family);

// Reads the fonts of a folder (the installed Hershey fonts) on first ask,
// each once, whichever thread asks; a file that is absent, unreadable or
// broken is no font.
class StrokeFontLibrary {
 public:
  // The bytes of a font file by its name; nothing where it cannot be read.
  using FileReader = std::function<std::optional<std::string>(std::string_view fileName)>;

  explicit StrokeFontLibrary(std::filesystem::path folder);
  explicit StrokeFontLibrary(FileReader read) : read_(std::move(read)) {}
  StrokeFontLibrary(const StrokeFontLibrary&) = delete;
  StrokeFontLibrary& operator=(const StrokeFontLibrary&) = delete;

  // The font of `family`; nullptr where its file gives none.
  const StrokeFont* Font(StrokeFamily family) const;

 private:
  FileReader read_;
  mutable std::array<std::once_flag, kStrokeFamilies> readOnce_;
  mutable std::array<std::optional<StrokeFont>, kStrokeFamilies> fonts_;
};

// Where the Hershey fonts are installed: the folder PELLORIN_HERSHEY_FONTS
// names, else Debian's /usr/share/hershey-fonts (hershey-fonts-data).
std::filesystem::path InstalledStrokeFontFolder();
// The fonts of that folder, shared by the whole run of the program, so that
// each file is read at most once.
std::shared_ptr<const StrokeFontLibrary> InstalledStrokeFonts();

// The stroke font of each style of a STYLE table that names an SHX font, in
// the table's order; nullptr for a style in a TrueType font or a family, and
// where the family's font is absent.
std::vector<const StrokeFont*> StyleStrokeFonts(const std::vector<DxfTextStyle>& styles,
                                                const StrokeFontLibrary& library);

}  // namespace DXF
