// Which Hershey family draws which SHX font, and the installed font files.

#include "render/stroke_font_library.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "render/text_placement.h"

namespace DXF {

namespace {

// The SHX font's name without folders, extension and trailing spaces, in lower case.
std::string ShxStem(std::string_view font) {
  const size_t slash = font.find_last_of("/\\:");
  if (slash != std::string_view::npos) font.remove_prefix(slash + 1);
  while (!font.empty() && font.back() == ' ') font.remove_suffix(1);
  // Only A to Z are folded below, so the other bytes of a UTF-8 name pass unchanged.
  std::string stem(font);
  std::transform(stem.begin(), stem.end(), stem.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  // Each ending is tried once, in this order, on what is left: "a.shp.shx" becomes "a", but
  // "a.shx.shp" becomes "a.shx".
  for (const std::string_view extension : {".shx", ".shp"})
    if (stem.size() >= extension.size() && stem.ends_with(extension)) stem.resize(stem.size() - extension.size());
  return stem;
}

// One row of the table StrokeFamilyOf walks. Stems are in lower case because they are compared
// with what ShxStem returns. A prefix row also takes longer names, so a longer stem must stand
// before it: "italict" placed after "italic" would not be reached.
struct NamedFamily {
  std::string_view Stem;
  StrokeFamily Family;
  bool Prefix = false;  // every name that starts with the stem
};
// The first that matches counts.
constexpr NamedFamily kNamedFamilies[] = {
    {"romand", StrokeFamily::RomanDuplex},
    {"romanc", StrokeFamily::RomanComplex},
    {"romant", StrokeFamily::RomanTriplex},
    {"italict", StrokeFamily::ItalicTriplex},
    {"italic", StrokeFamily::ItalicComplex, true},
    {"scripts", StrokeFamily::ScriptSimplex},
    {"script", StrokeFamily::ScriptComplex, true},
    {"gothicg", StrokeFamily::GothicGerman},
    {"gothici", StrokeFamily::GothicItalian},
    {"gothic", StrokeFamily::GothicEnglish, true},
    {"greekc", StrokeFamily::GreekComplex},
    {"greek", StrokeFamily::GreekSimplex, true},
    {"cyril", StrokeFamily::Cyrillic, true},
};

// By family. The complex Roman and italic faces are the Hershey ones the
// Debian files call Times.
constexpr std::string_view kFamilyFiles[kStrokeFamilies] = {
    "rowmans.jhf", "rowmand.jhf",   "timesr.jhf",    "rowmant.jhf",   "timesi.jhf",
    "timesib.jhf", "scripts.jhf",   "scriptc.jhf",   "gothiceng.jhf", "gothicger.jhf",
    "gothicita.jhf", "greeks.jhf",  "greekc.jhf",    "cyrilc_1.jhf",
};

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
  std::error_code error;
  // With an error code an absent file is reported, not thrown, and checking the size first keeps
  // the buffer within kMostBytes.
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > StrokeFont::kMostBytes) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes(size_t(size), '\0');
  file.read(bytes.data(), std::streamsize(size));
  // A file that shrank after its size was taken reads short and counts as unreadable.
  if (file.gcount() != std::streamsize(size)) return std::nullopt;
  return bytes;
}

}  // namespace

StrokeFamily StrokeFamilyOf(std::string_view shxFont) {
  const std::string stem = ShxStem(shxFont);
  // "C:\Fonts\ItalicT.SHX" gives "italict", an exact row; "italic8" falls to the "italic" prefix;
  // "romand2" matches no row and ends as RomanSimplex.
  for (const NamedFamily& named : kNamedFamilies)
    if (named.Prefix ? stem.starts_with(named.Stem) : stem == named.Stem) return named.Family;
  return StrokeFamily::RomanSimplex;
}

// The family's number is the index, so kFamilyFiles must keep the order of StrokeFamily.
std::string_view StrokeFamilyFile(StrokeFamily family) { return kFamilyFiles[size_t(family)]; }

StrokeFontLibrary::StrokeFontLibrary(std::filesystem::path folder)
    : read_([folder = std::move(folder)](std::string_view name) { return ReadSmallFile(folder / name); }) {}

const StrokeFont* StrokeFontLibrary::Font(StrokeFamily family) const {
  const size_t k = size_t(family);
  // Threads that ask for the same family wait here until the first has read and parsed it. A
  // failure is remembered as well: the flag is set and later asks get nullptr without another
  // read. The slot is not written again, so the pointer returned holds as long as the library
  // does.
  std::call_once(readOnce_[k], [&] {
    if (const std::optional<std::string> bytes = read_ ? read_(StrokeFamilyFile(family)) : std::nullopt)
      fonts_[k] = StrokeFont::Parse(*bytes);
  });
  return fonts_[k] ? &*fonts_[k] : nullptr;
}

std::filesystem::path InstalledStrokeFontFolder() {
  // A variable set to an empty string counts as unset.
  const char* named = std::getenv("PELLORIN_HERSHEY_FONTS");
  return named && *named ? std::filesystem::path(named) : std::filesystem::path("/usr/share/hershey-fonts");
}

std::shared_ptr<const StrokeFontLibrary> InstalledStrokeFonts() {
  static const std::shared_ptr<const StrokeFontLibrary> installed =
      std::make_shared<const StrokeFontLibrary>(InstalledStrokeFontFolder());
  return installed;
}

std::vector<const StrokeFont*> StyleStrokeFonts(const std::vector<DxfTextStyle>& styles,
                                                const StrokeFontLibrary& library) {
  std::vector<const StrokeFont*> fonts;
  fonts.reserve(styles.size());
  // Every style gets an entry, nullptr included, so that index k here is style k of the table. The
  // pointers lead into `library`, which must outlive them.
  for (const DxfTextStyle& style : styles)
    fonts.push_back(NamesShxFont(style.Font) ? library.Font(StrokeFamilyOf(style.Font)) : nullptr);
  return fonts;
}

}  // namespace DXF
