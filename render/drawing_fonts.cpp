// Which installed family draws the font a text style names, under the
// drawing's fonts. Font names are only ever looked up through fontconfig,
// never opened: a style may name any path.

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "dxf/text.h"
#include "render/text_placement.h"

namespace DXF {

namespace {

// Styles ask fontconfig about at most this many different fonts per drawing;
// the rest are drawn in the face of SHX fonts.
constexpr size_t kMostLookedUpFonts = 256;

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

// The file name without its folders, in lower case: "C:\\Fonts\\Arial.TTF" is "arial.ttf".
std::string FileNameOf(std::string_view font) {
  const size_t slash = font.find_last_of("/\\:");
  if (slash != std::string_view::npos) font.remove_prefix(slash + 1);
  while (!font.empty() && font.back() == ' ') font.remove_suffix(1);
  return LowerAscii(font);
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The families of the TrueType files that drawings name most, by file name
// without its extension; fontconfig then finds them or their closest
// installed match (Liberation Sans for Arial, say).
struct KnownFile {
  std::string_view Stem, Family;
  bool Bold = false, Italic = false;
};
constexpr std::array kKnownFiles = {
    KnownFile{"arial", "Arial"},           KnownFile{"arialbd", "Arial", true},
    KnownFile{"ariali", "Arial", false, true}, KnownFile{"arialbi", "Arial", true, true},
    KnownFile{"arialn", "Arial Narrow"},   KnownFile{"ariblk", "Arial Black", true},
    KnownFile{"times", "Times New Roman"}, KnownFile{"timesbd", "Times New Roman", true},
    KnownFile{"timesi", "Times New Roman", false, true}, KnownFile{"timesbi", "Times New Roman", true, true},
    KnownFile{"cour", "Courier New"},      KnownFile{"courbd", "Courier New", true},
    KnownFile{"calibri", "Calibri"},       KnownFile{"cambria", "Cambria"},
    KnownFile{"verdana", "Verdana"},       KnownFile{"tahoma", "Tahoma"},
    KnownFile{"segoeui", "Segoe UI"},      KnownFile{"georgia", "Georgia"},
    KnownFile{"isocp", "ISOCPEUR"},        KnownFile{"isocpeur", "ISOCPEUR"},
    KnownFile{"isoct", "ISOCTEUR"},        KnownFile{"isocteur", "ISOCTEUR"},
    KnownFile{"simsun", "SimSun"},         KnownFile{"msgothic", "MS Gothic"},
    KnownFile{"gulim", "Gulim"},           KnownFile{"mingliu", "MingLiU"},
};

// The SHX fonts that CAD programs bring, as styles name them without ".shx".
constexpr std::array<std::string_view, 44> kShxFonts = {
    "txt",      "simplex",  "romans",   "romand",   "romanc",   "romant",   "italic",   "italicc",  "italict",
    "scripts",  "scriptc",  "greeks",   "greekc",   "gothice",  "gothicg",  "gothici",  "cyrillic", "cyriltlc",
    "complex",  "monotxt",  "isocp",    "isocp2",   "isocp3",   "isoct",    "isoct2",   "isoct3",   "iso",
    "iso3098b", "gdt",      "amgdt",    "syastro",  "symap",    "symath",   "symeteo",  "symusic",  "bigfont",
    "chineset", "extfont",  "extfont2", "gbcbig",   "gbenor",   "gbeitc",   "ltypeshp", "aehalf"};

// What a style's font name asks for before fontconfig is asked: a family
// and its manner, or nothing for an SHX font.
std::optional<TextFace> WantedFace(std::string_view font) {
  const std::string file = FileNameOf(font);
  if (file.empty() || EndsWith(file, ".shx") || EndsWith(file, ".shp")) return std::nullopt;
  const bool trueType = EndsWith(file, ".ttf") || EndsWith(file, ".ttc") || EndsWith(file, ".otf");
  if (!trueType) {
    // A name without an extension is a family ("Times New Roman", "Arial")
    // unless it is one of the SHX fonts or a path, which names a file that is
    // no TrueType font; fontconfig answers a family it does not know with its
    // default sans-serif.
    const bool path = font.find_first_of("/\\:") != std::string_view::npos;
    if (path || std::find(kShxFonts.begin(), kShxFonts.end(), file) != kShxFonts.end()) return std::nullopt;
    return TextFace{std::string(font.substr(0, std::min<size_t>(font.size(), 128)))};
  }
  const std::string stem = file.substr(0, file.size() - 4);
  for (const KnownFile& known : kKnownFiles)
    if (stem == known.Stem) return TextFace{std::string(known.Family), known.Bold, known.Italic};
  return TextFace{stem.substr(0, 128)};
}

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;
struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

// The families of the installed font files, by file name in lower case.
std::map<std::string, std::string> InstalledFiles() {
  std::map<std::string, std::string> families;
  const Pattern all(FcPatternCreate());
  FcObjectSet* wanted = FcObjectSetBuild(FC_FILE, FC_FAMILY, nullptr);
  if (!all || !wanted) return families;
  const std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, all.get(), wanted));
  FcObjectSetDestroy(wanted);
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
      families.emplace(FileNameOf(reinterpret_cast<const char*>(file)), reinterpret_cast<const char*>(family));
  }
  return families;
}

// What fontconfig matches to `family` (its aliases, Liberation Sans for
// Arial, included), in `weight` and `slant` unless they are negative; null
// where nothing matches.
Pattern MatchOf(const std::string& family, int weight = -1, int slant = -1) {
  const Pattern pattern(FcPatternCreate());
  if (!pattern) return nullptr;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (weight >= 0) FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
  if (slant >= 0) FcPatternAddInteger(pattern.get(), FC_SLANT, slant);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  return Pattern(FcFontMatch(nullptr, pattern.get(), &result));
}

// The installed family fontconfig offers for `family`.
std::string ClosestFamily(const std::string& family) {
  const Pattern match = MatchOf(family);
  FcChar8* matched = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &matched) != FcResultMatch) return family;
  return reinterpret_cast<const char*>(matched);
}

}  // namespace

std::string MatchedFontFile(const std::string& family, bool black, bool bold, bool italic) {
  const int weight = black ? FC_WEIGHT_BLACK : bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
  const Pattern match = MatchOf(family, weight, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return {};
  return reinterpret_cast<const char*>(file);
}

TextFace ShxFontFace() { return TextFace{"DejaVu Sans"}; }

bool NamesShxFont(std::string_view font) { return !WantedFace(font); }

TextFace GuessedFontFace(std::string_view font) { return WantedFace(font).value_or(ShxFontFace()); }

std::vector<TextFace> DrawingFontFaces(const std::vector<DxfTextStyle>& styles) {
  std::vector<TextFace> faces;
  faces.reserve(styles.size());
  std::map<std::string, std::string> installed;
  bool listed = false;
  std::map<std::string, std::string, std::less<>> closest;
  for (const DxfTextStyle& style : styles) {
    std::optional<TextFace> face = WantedFace(style.Font);
    if (!face) {
      faces.push_back(ShxFontFace());
      continue;
    }
    if (!listed) {
      installed = InstalledFiles();
      listed = true;
    }
    if (const auto file = installed.find(FileNameOf(style.Font)); file != installed.end()) {
      face->Family = file->second;
    } else if (const auto known = closest.find(face->Family); known != closest.end()) {
      face->Family = known->second;
    } else if (closest.size() < kMostLookedUpFonts) {
      std::string family = ClosestFamily(face->Family);
      closest.emplace(face->Family, family);
      face->Family = std::move(family);
    } else {
      face = ShxFontFace();
    }
    faces.push_back(std::move(*face));
  }
  return faces;
}

}  // namespace DXF
