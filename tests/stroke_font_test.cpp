// Single-stroke fonts: the .jhf reader and its bad inputs, which Hershey
// family stands in for which SHX font, the files read once on first need,
// and SHX texts drawn as strokes placed as their runs would be, with the
// characters a font lacks in the face; checked on the recording surface.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "render/prepared_drawing.h"
#include "render/recording_surface.h"
#include "render/renderer.h"
#include "render/stroke_font.h"
#include "render/stroke_font_library.h"
#include "render/text_placement.h"
#include "tests/dxf_fixture.h"
#include "tests/fontconfig_start.h"

namespace {

// Builds small stroke fonts and DXF texts in memory, draws them and compares the recorded lines
// with positions worked out by hand. JhfText and RomansOnly make a font library, Prepare loads a
// text into a PreparedDrawing that uses it, Drawn puts that on a RecordingSurface, and Strokes
// turns the lines back into drawing coordinates for ExpectStrokes. Other tests call the parser,
// the family lookup and the library directly. The constant here exists for its initialiser: the
// comma operator runs the fontconfig start-up during static initialisation, before a test body can
// run.
[[maybe_unused]] const bool kFontconfigStarted = (fixture::StartFontconfigUnwatched(), true);

using namespace DXF;
using fixture::Concat;
using fixture::Pairs;

// A .jhf text holding a glyph for each character from the space up to the
// last one given: the given ones their edges and points, the others "NV"
// (eight units wide) and no point.
std::string JhfText(const std::map<char, std::string>& glyphs) {
  // The map must not be empty, as the loop takes its end from the last key. A record is a
  // five-column glyph number, a three-column count and that many character pairs. The count
  // includes the pair of edges, so "NV" alone counts 1 and H's 18 characters count 9.
  std::string text;
  for (char c = ' '; c <= glyphs.rbegin()->first; ++c) {
    const auto found = glyphs.find(c);
    const std::string body = found == glyphs.end() ? "NV" : found->second;
    char header[32];
    std::snprintf(header, sizeof header, "%5d%3d", 100 + (c - ' '), int(body.size() / 2));
    text += header + body + "\n";
  }
  return text;
}

// H: edges at -9 and 9, so 18/21 of a capital wide; two uprights at -6 and
// 6 from the baseline (9) to the capital's top (-12), a bar at -2. I: edges
// at -4 and 4, an upright at 0.
const std::string kHI = JhfText({{'H', "I[LFL[ RXFX[ RLPXP"}, {'I', "NVRFR["}});

// A library whose Roman Simplex file is `romans`, and which holds no other.
std::shared_ptr<const StrokeFontLibrary> RomansOnly(std::string romans) {
  return std::make_shared<const StrokeFontLibrary>(
      [romans = std::move(romans)](std::string_view name) -> std::optional<std::string> {
        if (name == "rowmans.jhf") return romans;
        return std::nullopt;
      });
}

// Every byte half a text unit wide.
double HalfUnitEach(std::string_view text, const TextFace&) { return 0.5 * double(text.size()); }

// A whole TABLES section with its own ENDSEC, so that Prepare can put it straight before ENTITIES.
// A text chooses this style by giving SHX in group 7.
const Pairs kShxStyle = {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"},  {2, "STYLE"}, {70, "1"},
                         {0, "STYLE"},   {2, "SHX"},    {3, "romans.shx"}, {0, "ENDTAB"}, {0, "ENDSEC"}};

std::unique_ptr<PreparedDrawing> Prepare(const Pairs& text, std::shared_ptr<const StrokeFontLibrary> fonts,
                                         bool drawingFonts = true) {
  // The caller's pairs continue a TEXT already opened on layer 0. A failed load is reported with
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  auto loaded = fixture::LoadText(fixture::Dxf(Concat(
      {kShxStyle, {{0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"}, {8, "0"}}, text, {{0, "ENDSEC"}, {0, "EOF"}}})));
  EXPECT_TRUE(loaded.Result.Loaded());
  return std::make_unique<PreparedDrawing>(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable),
                                           TextSettings{drawingFonts, HalfUnitEach, {}, std::move(fonts)});
}

RecordingSurface Drawn(const PreparedDrawing& drawing) {
  RecordingSurface surface(800, 800);
  surface.SetScaleLeft(-50);
  surface.SetScaleTop(-50);
  surface.SetScaleWidth(100);
  surface.SetScaleHeight(100);
  DrawDrawing(surface, drawing, "");
  return surface;
}

struct Segment {
  Point From, To;
};

// The lines drawn, in drawing coordinates.
std::vector<Segment> Strokes(const RecordingSurface& surface) {
  std::vector<Segment> segments;
  for (const SurfaceCall& line : surface.CallsNamed("Line"))
    segments.push_back({{line.Args[0], -line.Args[1]}, {line.Args[2], -line.Args[3]}});
  return segments;
}

// The strokes of "HI" in text units (along the baseline, up the capitals).
struct UnitSegment {
  double U1, V1, U2, V2;
};
const std::vector<UnitSegment> kHIStrokes = {
    {3 / 21.0, 1, 3 / 21.0, 0},
    {15 / 21.0, 1, 15 / 21.0, 0},
    {3 / 21.0, 11 / 21.0, 15 / 21.0, 11 / 21.0},
    {22 / 21.0, 1, 22 / 21.0, 0},
};
// H's 18 units and I's 8, edge to edge, over a capital's 21.
constexpr double kHIAdvance = 26 / 21.0;

// Where a text's strokes should go: the baseline's left end and one text
// unit along it and up the characters, in drawing units.
struct Frame {
  // Along and Up each span one text unit, so together they carry scale, turn, slant and mirroring.
  // They need be neither square to each other nor equally long.
  Point Origin, Along, Up;
  Point At(double u, double v) const {
    return {Origin.X + u * Along.X + v * Up.X, Origin.Y + u * Along.Y + v * Up.Y};
  }
};

void ExpectStrokes(const std::vector<Segment>& drawn, const std::vector<UnitSegment>& expected, const Frame& frame,
                   const std::string& what) {
  // ASSERT leaves only this function, which keeps the loop from reading past the shorter list; the
  // calling test goes on. Strokes are matched by their place in the list and start to start, so
  // one drawn the other way round fails.
  ASSERT_EQ(drawn.size(), expected.size()) << what;
  for (size_t k = 0; k < drawn.size(); ++k) {
    const Point from = frame.At(expected[k].U1, expected[k].V1), to = frame.At(expected[k].U2, expected[k].V2);
    EXPECT_NEAR(drawn[k].From.X, from.X, 1e-4) << what << ", stroke " << k;
    EXPECT_NEAR(drawn[k].From.Y, from.Y, 1e-4) << what << ", stroke " << k;
    EXPECT_NEAR(drawn[k].To.X, to.X, 1e-4) << what << ", stroke " << k;
    EXPECT_NEAR(drawn[k].To.Y, to.Y, 1e-4) << what << ", stroke " << k;
  }
}

TEST(StrokeFont, AnShxTextIsDrawnInStrokesPlacedAsItsRun) {
  const double slant = 2 * std::tan(30 * kPi / 180);
  // At height 2 a text unit is 2 drawing units. Right-justified at x 10, the baseline starts 2 *
  // 26/21 = 2.48 to the left, at about 7.52. Standing on its top at y 4, it lies at 4 - 2 = 2.
  // Fitted, 10.5 units are shared among 26/21 text units, about 8.48 each, while Up keeps the
  // height of 2.
  struct Case {
    const char* what;
    Pairs terms;
    Frame frame;
  } cases[] = {
      {"at its point, capitals as high as the text", {{10, "3"}, {20, "4"}}, {{3, 4}, {2, 0}, {0, 2}}},
      {"twice as wide", {{10, "3"}, {20, "4"}, {41, "2"}}, {{3, 4}, {4, 0}, {0, 2}}},
      {"slanted 30 degrees", {{10, "3"}, {20, "4"}, {51, "30"}}, {{3, 4}, {2, 0}, {slant, 2}}},
      {"turned 90 degrees", {{10, "3"}, {20, "4"}, {50, "90"}}, {{3, 4}, {0, 2}, {-2, 0}}},
      {"right-justified", {{10, "0"}, {20, "0"}, {72, "2"}, {11, "10"}, {21, "4"}},
       {{10 - 2 * kHIAdvance, 4}, {2, 0}, {0, 2}}},
      {"standing on its top", {{10, "0"}, {20, "0"}, {73, "3"}, {11, "3"}, {21, "4"}}, {{3, 2}, {2, 0}, {0, 2}}},
      {"fitted from (1, 4) to (11.5, 4)", {{10, "1"}, {20, "4"}, {72, "5"}, {11, "11.5"}, {21, "4"}},
       {{1, 4}, {10.5 / kHIAdvance, 0}, {0, 2}}},
      {"backwards", {{10, "3"}, {20, "4"}, {71, "2"}}, {{3, 4}, {-2, 0}, {0, 2}}},
      {"upside down", {{10, "3"}, {20, "4"}, {71, "4"}}, {{3, 4}, {2, 0}, {0, -2}}},
  };
  const auto fonts = RomansOnly(kHI);
  for (const Case& c : cases) {
    const auto drawing = Prepare(Concat({{{1, "HI"}, {40, "2"}, {7, "SHX"}}, c.terms}), fonts);
    const RecordingSurface surface = Drawn(*drawing);
    EXPECT_TRUE(surface.CallsNamed("TextRun").empty()) << c.what;
    const std::vector<Segment> strokes = Strokes(surface);
    ExpectStrokes(strokes, kHIStrokes, c.frame, c.what);
    const Box box = drawing->Extents();
    for (const Segment& stroke : strokes)
      for (const Point end : {stroke.From, stroke.To})
        EXPECT_TRUE(end.X >= box.MinX - 1e-6 && end.X <= box.MaxX + 1e-6 && end.Y >= box.MinY - 1e-6 &&
                    end.Y <= box.MaxY + 1e-6)
            << c.what << ": within the text's box";
  }
}

TEST(StrokeFont, TheFaceDrawsWhatTheStrokesCannot) {
  const auto fonts = RomansOnly(kHI);
  const Pairs text = {{1, "H%%dI"}, {10, "3"}, {20, "4"}, {40, "2"}, {7, "SHX"}};
  {
    // The degree sign is no glyph of the font: the face draws it where it
    // falls, and I follows its measured advance (two bytes, one text unit).
    const RecordingSurface surface = Drawn(*Prepare(text, fonts));
    const auto runs = surface.CallsNamed("TextRun");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Text, "\xC2\xB0");
    EXPECT_EQ(runs[0].Face, ShxFontFace());
    // H advances 18/21 of a text unit, so the sign starts at about 3 + 1.714 = 4.714. The sign's
    // one unit then moves I's upright, the last stroke, from 22/21 to 43/21.
    EXPECT_NEAR(runs[0].Args[0], 3 + 2 * 18 / 21.0, 1e-4);
    std::vector<UnitSegment> shifted = kHIStrokes;
    shifted[3].U1 += 1;
    shifted[3].U2 += 1;
    ExpectStrokes(Strokes(surface), shifted, {{3, 4}, {2, 0}, {0, 2}}, "H, the degree sign, I");
  }
  // The good records still stand at the front, so it has to be the size alone that turns this file
  // down.
  const std::string tooLarge = kHI + std::string(StrokeFont::kMostBytes, '\n');
  // With no usable font the whole text goes to the face as one run. The cut takes the newline and
  // three of I's six characters; H's record is complete, yet it gets no strokes either, because
  // one bad record spoils the whole file.
  for (const auto& [what, library] : {std::pair{"no file", RomansOnly("")},
                                      std::pair{"a record cut short", RomansOnly(kHI.substr(0, kHI.size() - 4))},
                                      std::pair{"a file too large", RomansOnly(tooLarge)},
                                      std::pair{"the option off", fonts}}) {
    const bool off = std::string_view(what) == "the option off";
    const RecordingSurface surface = Drawn(*Prepare(text, library, !off));
    EXPECT_TRUE(surface.CallsNamed("Line").empty()) << what;
    // Off, the text is printed as it always was.
    const auto runs = surface.CallsNamed(off ? "Print" : "TextRun");
    ASSERT_EQ(runs.size(), 1u) << what;
    EXPECT_EQ(runs[0].Text, "H\xC2\xB0I") << what;
    if (!off) {
      EXPECT_EQ(runs[0].Face, ShxFontFace()) << what;
    }
  }
}

TEST(StrokeFont, BrokenTextIsNoFont) {
  // Parse must return nothing for each of these, not a font of the records read so far, as the
  // last case shows. Its literal is split after \x7f because F is itself a hexadecimal digit and
  // would be taken into the escape.
  const struct {
    const char* what;
    std::string text;
  } broken[] = {
      {"nothing", ""},
      {"blank lines", "\n\r\n\n"},
      {"a record cut short", "  100  9I[LFL[ RXF\n"},
      {"a header cut short", "  100"},
      {"a count that is no number", "  100  x9I[\n"},
      {"a count of 0", "  100  0I[\n"},
      {"a glyph number that is no number", " ab00  1I[\n"},
      {"edges the wrong way round", "  100  1[I\n"},
      {"a control character for a point", "  100  2I[\tR\n"},
      {"more on the line than its count", "  100  1I[LFL[\n"},
      {"a good record, then a bad one", "  100  1NV\n  101  2NV\x7f" "F\n"},
  };
  for (const auto& b : broken) EXPECT_FALSE(StrokeFont::Parse(b.text)) << b.what;

  // A record may run on over lines, ending in CR LF or LF alike.
  const auto oneLine = StrokeFont::Parse("  100  5I[LFL[ RXF\n");
  // The count of 5 covers the edges, two points, the lift and one more point. The breaks fall
  // between pairs, and Parse has to read on over them until it has all five.
  const auto runOn = StrokeFont::Parse("  100  5I[LF\r\nL[ R\r\nXF\r\n");
  ASSERT_TRUE(oneLine && runOn);
  const StrokeGlyph *a = oneLine->Glyph(' '), *b = runOn->Glyph(' ');
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Ends, (std::vector<uint16_t>{2})) << "the lone point after the lift draws nothing";
  ASSERT_EQ(a->Points.size(), b->Points.size());
  EXPECT_EQ(a->Points[1].Y, b->Points[1].Y);
  EXPECT_NEAR(a->Advance, 18 / 21.0, 1e-6);

  // The glyphs past '~' are left out; characters past it, or past the file's end, have none.
  std::map<char, std::string> many;
  // This one entry makes JhfText fill in all 95 characters from the space to '~', so the two
  // records added after it have no character left to stand for.
  many['~'] = "NV";
  const auto full = StrokeFont::Parse(JhfText(many) + "  300  1NV\n  301  1NV\n");
  ASSERT_TRUE(full);
  EXPECT_TRUE(full->Glyph('~'));
  EXPECT_FALSE(full->Glyph(127));
  EXPECT_FALSE(full->Glyph(0xB0));
  EXPECT_FALSE(StrokeFont::Parse(kHI)->Glyph('J'));
}

TEST(StrokeFont, EachShxFontHasItsFamily) {
  // The expected answers disregard case, a folder written with either slash, the .shx ending and a
  // trailing space. An unknown or empty name still gets a family, Roman Simplex.
  const struct {
    const char* shx;
    StrokeFamily family;
  } cases[] = {
      {"txt", StrokeFamily::RomanSimplex},        {"simplex.shx", StrokeFamily::RomanSimplex},
      {"ROMANS.SHX", StrokeFamily::RomanSimplex}, {"C:\\Fonts\\romand.shx", StrokeFamily::RomanDuplex},
      {"romanc", StrokeFamily::RomanComplex},     {"romant.shx ", StrokeFamily::RomanTriplex},
      {"italic", StrokeFamily::ItalicComplex},    {"italicc", StrokeFamily::ItalicComplex},
      {"italict", StrokeFamily::ItalicTriplex},   {"scripts", StrokeFamily::ScriptSimplex},
      {"scriptc", StrokeFamily::ScriptComplex},   {"gothice", StrokeFamily::GothicEnglish},
      {"gothicg", StrokeFamily::GothicGerman},    {"gothici.shx", StrokeFamily::GothicItalian},
      {"greeks", StrokeFamily::GreekSimplex},     {"greekc", StrokeFamily::GreekComplex},
      {"cyrillic", StrokeFamily::Cyrillic},       {"cyriltlc.shx", StrokeFamily::Cyrillic},
      {"isocp", StrokeFamily::RomanSimplex},      {"isocp.shx", StrokeFamily::RomanSimplex},
      {"gdt", StrokeFamily::RomanSimplex},        {"", StrokeFamily::RomanSimplex},
      {"/fonts/unheard-of.shx", StrokeFamily::RomanSimplex},
  };
  for (const auto& c : cases) EXPECT_EQ(StrokeFamilyOf(c.shx), c.family) << c.shx;
  EXPECT_EQ(StrokeFamilyFile(StrokeFamily::RomanSimplex), "rowmans.jhf");
  EXPECT_EQ(StrokeFamilyFile(StrokeFamily::Cyrillic), "cyrilc_1.jhf");
}

TEST(StrokeFont, EachFileIsReadOnceOnFirstNeed) {
  // The reader refers to the map and the mutex, so both are declared before the library and
  // outlive it.
  std::map<std::string, int> reads;
  std::mutex readsLock;
  const auto library = std::make_shared<const StrokeFontLibrary>(
      [&](std::string_view name) -> std::optional<std::string> {
        // The threads below may reach the reader together. The checks look at the map without this
        // lock, which works only because they run before the threads start or after they are
        // joined.
        const std::lock_guard lock(readsLock);
        ++reads[std::string(name)];
        // The same good text for every name lets each family parse, so a second read could not be
        // put down to a failed first one.
        return kHI;
      });
  const auto drawingOf = [&](const char* font, bool drawingFonts) {
    auto loaded = fixture::LoadText(fixture::Dxf(
        {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {2, "A"}, {3, font},
         {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "EOF"}}));
    return std::make_unique<PreparedDrawing>(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable),
                                             TextSettings{drawingFonts, HalfUnitEach, {}, library});
  };
  auto off = drawingOf("romand.shx", false);
  EXPECT_TRUE(reads.empty()) << "nothing is read while the option is off";
  off->SetDrawingFonts(true);
  EXPECT_EQ(reads, (std::map<std::string, int>{{"rowmand.jhf", 1}, {"rowmans.jhf", 1}}))
      << "the style's family, and Roman Simplex for styles the table lacks";
  // This drawing shares the library, so Roman Simplex is not read a second time, and a TrueType
  // style adds no stroke file.
  const auto arial = drawingOf("arial.ttf", true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // Forty requests from four threads must come to one read, even when several arrive before
      // the file is loaded.
      for (int k = 0; k < 10; ++k) EXPECT_TRUE(library->Font(StrokeFamily::Cyrillic));
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(reads, (std::map<std::string, int>{{"cyrilc_1.jhf", 1}, {"rowmand.jhf", 1}, {"rowmans.jhf", 1}}));
}

TEST(StrokeFont, TheInstalledFontsDrawEveryFamily) {
  const auto installed = std::make_shared<const StrokeFontLibrary>(InstalledStrokeFontFolder());
  if (!installed->Font(StrokeFamily::RomanSimplex))
    GTEST_SKIP() << "the Hershey fonts are not installed in " << InstalledStrokeFontFolder()
                 << " (Debian's hershey-fonts-data)";
  for (size_t k = 0; k < kStrokeFamilies; ++k) {
    // The cast needs the families to be numbered from 0 without gaps, up to kStrokeFamilies.
    const StrokeFont* font = installed->Font(StrokeFamily(k));
    ASSERT_TRUE(font) << StrokeFamilyFile(StrokeFamily(k));
    for (char32_t c = ' '; c <= '~'; ++c) EXPECT_TRUE(font->Glyph(c)) << StrokeFamilyFile(StrokeFamily(k)) << " " << char(c);
  }
  // Roman Simplex's H is three strokes, its uprights as high as the text.
  const RecordingSurface surface = Drawn(*Prepare({{1, "H"}, {10, "0"}, {20, "0"}, {40, "2.5"}, {7, "SHX"}}, installed));
  const std::vector<Segment> strokes = Strokes(surface);
  ASSERT_EQ(strokes.size(), 3u);
  // Which end of the upright comes first is up to the font file, so the height and the lower end
  // are taken without regard to direction.
  EXPECT_NEAR(std::fabs(strokes[0].To.Y - strokes[0].From.Y), 2.5, 1e-4);
  EXPECT_NEAR(std::fmin(strokes[0].To.Y, strokes[0].From.Y), 0, 1e-4) << "on the baseline";
}

}  // namespace
