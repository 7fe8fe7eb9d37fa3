// Where a line of text goes: the justifications of TEXT with its alignment
// point, its width factor, oblique angle and mirroring, the terms and fonts
// of text styles, and what bad values come to; checked on the recording
// surface's text runs.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "dxf/style_table.h"
#include "render/prepared_drawing.h"
#include "render/recording_surface.h"
#include "render/renderer.h"
#include "render/stroke_font_library.h"
#include "render/text_placement.h"
#include "tests/dxf_fixture.h"
#include "tests/fontconfig_start.h"

namespace {

[[maybe_unused]] const bool kFontconfigStarted = (fixture::StartFontconfigUnwatched(), true);

using namespace DXF;
using fixture::Concat;
using fixture::Pairs;

// Every character half a text unit wide: advances that the tests can work out.
double HalfUnitEach(std::string_view text, const TextFace&) { return 0.5 * double(text.size()); }

// As where the Hershey fonts are not installed: SHX styles are drawn in a face.
std::shared_ptr<const StrokeFontLibrary> NoStrokeFonts() {
  return std::make_shared<const StrokeFontLibrary>(StrokeFontLibrary::FileReader{});
}

Pairs StyleTable(const Pairs& entries) {
  return Concat({{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "STYLE"}, {70, "1"}}, entries,
                 {{0, "ENDTAB"}, {0, "ENDSEC"}}});
}

std::unique_ptr<PreparedDrawing> Prepare(const Pairs& entities, const Pairs& tables = {},
                                         TextSettings settings = {false, HalfUnitEach}) {
  auto loaded = fixture::LoadText(fixture::Dxf(
      Concat({tables, {{0, "SECTION"}, {2, "ENTITIES"}}, entities, {{0, "ENDSEC"}, {0, "EOF"}}})));
  EXPECT_TRUE(loaded.Result.Loaded());
  return std::make_unique<PreparedDrawing>(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable),
                                           std::move(settings));
}

// Draws the drawing on a surface of 8 pixels a unit around the origin.
RecordingSurface Drawn(const PreparedDrawing& drawing) {
  RecordingSurface surface(800, 800);
  surface.SetScaleLeft(-50);
  surface.SetScaleTop(-50);
  surface.SetScaleWidth(100);
  surface.SetScaleHeight(100);
  DrawDrawing(surface, drawing, "");
  return surface;
}

// The run's one text run.
SurfaceCall OnlyRun(const PreparedDrawing& drawing) {
  const auto runs = Drawn(drawing).CallsNamed("TextRun");
  EXPECT_EQ(runs.size(), 1u);
  return runs.empty() ? SurfaceCall{} : runs[0];
}

// The drawing point `u` text units along a run's baseline and `v` up its characters.
Point RunPoint(const SurfaceCall& run, double u, double v) {
  const auto& a = run.Args;
  return {a[0] + u * a[2] + v * a[4], -(a[1] + u * a[3] + v * a[5])};
}
// The run's axes in drawing coordinates: along x, y and up x, y.
std::array<double, 4> Axes(const SurfaceCall& run) {
  const auto& a = run.Args;
  return {a[2], -a[3], a[4], -a[5]};
}

void ExpectNear(Point actual, Point expected, const std::string& what) {
  EXPECT_NEAR(actual.X, expected.X, 1e-4) << what;
  EXPECT_NEAR(actual.Y, expected.Y, 1e-4) << what;
}

Pairs Text(const std::string& string, Pairs terms) {
  return Concat({{{0, "TEXT"}, {8, "0"}, {1, string}}, terms});
}

TEST(TextPlacement, EachJustificationPutsItsPointOnTheAlignmentPoint) {
  // "ABCD" is 2 text units long; a text unit is the height, 2.
  struct Case {
    const char* horizontal;
    const char* vertical;
    const char* rotation;
    double u, v;  // where 11/21 lies on the run, in text units
  } cases[] = {
      {"1", "0", "0", 1, 0},     {"2", "0", "0", 2, 0},      {"0", "1", "0", 0, -0.3}, {"0", "2", "0", 0, 0.5},
      {"0", "3", "0", 0, 1},     {"1", "2", "0", 1, 0.5},    {"2", "3", "0", 2, 1},    {"4", "0", "0", 1, 0.5},
      {"4", "3", "0", 1, 0.5},   {"1", "0", "90", 1, 0},     {"2", "3", "30", 2, 1},
  };
  for (const Case& c : cases) {
    const std::string what = std::string("72=") + c.horizontal + " 73=" + c.vertical + " turned " + c.rotation;
    const auto drawing = Prepare(Text("ABCD", {{10, "1"}, {20, "1"}, {40, "2"}, {50, c.rotation}, {72, c.horizontal},
                                               {73, c.vertical}, {11, "10"}, {21, "20"}}));
    const SurfaceCall run = OnlyRun(*drawing);
    if (run.Args.size() != 6) continue;
    ExpectNear(RunPoint(run, c.u, c.v), {10, 20}, what);
    const auto axes = Axes(run);
    const double turn = std::stod(c.rotation) * kPi / 180;
    EXPECT_NEAR(axes[0], 2 * std::cos(turn), 1e-5) << what;
    EXPECT_NEAR(axes[1], 2 * std::sin(turn), 1e-5) << what;
    EXPECT_NEAR(axes[2], -2 * std::sin(turn), 1e-5) << what;
  }
}

TEST(TextPlacement, AlignedAndFittedTextsRunBetweenTheirTwoPoints) {
  // From (0, 0) to (6, 8): 10 units for an advance of 2 text units.
  const Pairs between = {{10, "0"}, {20, "0"}, {11, "6"}, {21, "8"}, {40, "2"}, {50, "45"}};
  const auto aligned = Prepare(Text("ABCD", Concat({between, {{72, "3"}}})));
  const auto fitted = Prepare(Text("ABCD", Concat({between, {{72, "5"}}})));
  for (const auto* drawing : {aligned.get(), fitted.get()}) {
    const SurfaceCall run = OnlyRun(*drawing);
    ASSERT_EQ(run.Args.size(), 6u);
    ExpectNear(RunPoint(run, 0, 0), {0, 0}, "starts at 10/20");
    ExpectNear(RunPoint(run, 2, 0), {6, 8}, "ends at 11/21");
  }
  // Aligned, the height follows the width; fitted, the text keeps its own.
  const auto alignedAxes = Axes(OnlyRun(*aligned)), fittedAxes = Axes(OnlyRun(*fitted));
  EXPECT_NEAR(std::hypot(alignedAxes[2], alignedAxes[3]), 5, 1e-5);
  EXPECT_NEAR(std::hypot(fittedAxes[2], fittedAxes[3]), 2, 1e-5);
  EXPECT_NEAR(fittedAxes[0] * fittedAxes[2] + fittedAxes[1] * fittedAxes[3], 0, 1e-5) << "upright";
}

TEST(TextPlacement, ABackwardsTextBetweenTwoPointsRunsBetweenThem) {
  // From (0, 0) to (6, 8), drawn backwards: the mirrored run starts at the
  // far point and ends on the first, by its own flag or its style's.
  const Pairs styles = StyleTable({{0, "STYLE"}, {2, "BACK"}, {3, "arial.ttf"}, {71, "2"}});
  const Pairs between = {{10, "0"}, {20, "0"}, {11, "6"}, {21, "8"}, {40, "2"}};
  for (const char* justification : {"3", "5"}) {
    for (const Pairs& backwards : {Pairs{{71, "2"}}, Pairs{{7, "BACK"}}, Pairs{{71, "6"}}}) {
      const std::string what = std::string("72=") + justification + (backwards[0].first == 7 ? " by its style" : "");
      const auto drawing = Prepare(Text("ABCD", Concat({between, {{72, justification}}, backwards})), styles);
      const SurfaceCall run = OnlyRun(*drawing);
      ASSERT_EQ(run.Args.size(), 6u) << what;
      ExpectNear(RunPoint(run, 0, 0), {6, 8}, what + ": starts at 11/21");
      ExpectNear(RunPoint(run, 2, 0), {0, 0}, what + ": ends at 10/20");
      const Box box = drawing->Extents();
      EXPECT_TRUE(box.MinX <= 0 && box.MinY <= 0 && box.MaxX >= 6 && box.MaxY >= 8) << what << ": boxed between";
      EXPECT_GT(box.MinX, -6) << what << ": not beyond 10/20";
    }
  }
}

TEST(TextPlacement, WidthObliqueAndMirrorsShapeTheRun) {
  const double slant = 2 * std::tan(30 * kPi / 180);
  struct Case {
    Pairs terms;
    std::array<double, 4> axes;  // along x, y, up x, y in drawing units
  } cases[] = {
      {{{41, "0.5"}}, {1, 0, 0, 2}},
      {{{51, "30"}}, {2, 0, slant, 2}},
      {{{71, "2"}}, {-2, 0, 0, 2}},
      {{{71, "4"}}, {2, 0, 0, -2}},
      {{{71, "6"}, {51, "30"}}, {-2, 0, -slant, -2}},
  };
  for (const Case& c : cases) {
    const auto drawing = Prepare(Text("ABCD", Concat({{{10, "3"}, {20, "4"}, {40, "2"}}, c.terms})));
    const SurfaceCall run = OnlyRun(*drawing);
    if (run.Args.size() != 6) continue;
    const std::string what = "41/51/71 " + c.terms[0].second;
    ExpectNear(RunPoint(run, 0, 0), {3, 4}, what);
    const auto axes = Axes(run);
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(axes[k], c.axes[k], 1e-5) << what << " axis term " << k;
  }
}

TEST(TextPlacement, APlainTextIsPrintedAsBefore) {
  // Terms given at their defaults change nothing.
  const auto drawing = Prepare(Text("plain", {{10, "1"}, {20, "2"}, {40, "2"}, {41, "1"}, {72, "0"}, {73, "0"},
                                              {11, "7"}, {21, "7"}, {7, "STANDARD"}}),
                               StyleTable({{0, "STYLE"}, {2, "STANDARD"}, {3, "txt"}, {41, "1"}}));
  const RecordingSurface surface = Drawn(*drawing);
  EXPECT_TRUE(surface.CallsNamed("TextRun").empty());
  const auto prints = surface.CallsNamed("Print");
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints[0].Text, "plain");
  EXPECT_STREQ(prints[0].Font.lfFaceName, "Arial Black");
}

TEST(TextPlacement, AStyleGivesItsTermsWhereTheTextGivesNone) {
  const Pairs styles = StyleTable({{0, "STYLE"}, {2, "narrow"}, {3, "romans.shx"}, {40, "3"}, {41, "0.5"}, {71, "2"},
                                   {0, "STYLE"}, {2, "STANDARD"}, {41, "0.8"}});
  struct Case {
    Pairs text;
    std::array<double, 4> axes;
  } cases[] = {
      {{{40, "0"}, {7, "NARROW"}}, {-1.5, 0, 0, 3}},        // its fixed height, width and mirroring
      {{{40, "2"}, {7, "Narrow"}, {41, "2"}}, {-4, 0, 0, 2}},  // the text's own height and width first
      {{{40, "2"}}, {1.6, 0, 0, 2}},                         // STANDARD's width
      {{{40, "2"}, {7, "MISSING"}, {72, "1"}}, {2, 0, 0, 2}},  // a style that is not there gives nothing
  };
  const auto drawn = [&](const Pairs& text) {
    return Prepare(Text("ABCD", Concat({{{10, "0"}, {20, "0"}, {11, "0"}, {21, "0"}}, text})), styles);
  };
  for (const Case& c : cases) {
    const auto drawing = drawn(c.text);
    const SurfaceCall run = OnlyRun(*drawing);
    if (run.Args.size() != 6) continue;
    const auto axes = Axes(run);
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(axes[k], c.axes[k], 1e-5) << c.text[1].second << " axis term " << k;
  }
  // No height from the text or its style: nothing to draw.
  const RecordingSurface empty = Drawn(*drawn({{40, "0"}, {72, "1"}}));
  EXPECT_TRUE(empty.CallsNamed("TextRun").empty());
  EXPECT_TRUE(empty.CallsNamed("Print").empty());
}

TEST(TextPlacement, ATextSeenFromBelowIsMirroredGlyphsAndAll) {
  // Extrusion (0, 0, -1) mirrors x: the run's baseline points left from
  // (-3, 4), its characters still up, and the box the run's.
  for (const bool placed : {false, true}) {
    Pairs text = {{10, "3"}, {20, "4"}, {40, "2"}, {210, "0"}, {220, "0"}, {230, "-1"}};
    if (placed) text.push_back({72, "0"});
    const auto drawing = Prepare(Text("ABCD", text));
    const SurfaceCall run = OnlyRun(*drawing);
    ASSERT_EQ(run.Args.size(), 6u) << (placed ? "with placement terms" : "plain");
    ExpectNear(RunPoint(run, 0, 0), {-3, 4}, "starts at the mirrored point");
    const auto axes = Axes(run);
    EXPECT_NEAR(axes[0], -2, 1e-5) << "mirrored along";
    EXPECT_NEAR(axes[3], 2, 1e-5) << "upright";
    EXPECT_NEAR(drawing->Extents().MinX, -3 - 2 * 2, 1e-4);
    EXPECT_NEAR(drawing->Extents().MaxX, -3, 1e-4);
  }
}

TEST(TextPlacement, TheBoxIsTheMeasuredRun) {
  // Centred on (10, 20), 2 text units of 3 each: from x 7 to 13.
  const auto drawing = Prepare(Text("ABCD", {{10, "0"}, {20, "0"}, {40, "3"}, {72, "1"}, {11, "10"}, {21, "20"}}));
  const Box& box = drawing->Extents();
  EXPECT_NEAR(box.MinX, 7, 1e-9);
  EXPECT_NEAR(box.MaxX, 13, 1e-9);
  EXPECT_LT(box.MinY, 20);
  EXPECT_GT(box.MaxY, 23);
  // Without a measure the estimate of surfaces without fonts is used, for drawing and box alike.
  const auto estimated =
      Prepare(Text("ABCD", {{10, "0"}, {20, "0"}, {40, "1"}, {72, "2"}, {11, "10"}, {21, "0"}}), {}, {});
  const SurfaceCall run = OnlyRun(*estimated);
  ASSERT_EQ(run.Args.size(), 6u);
  const double advance = 4 * SurfaceBase::kEstimatedAdvance;
  ExpectNear(RunPoint(run, advance, 0), {10, 0}, "right end on 11/21");
  EXPECT_NEAR(estimated->Extents().MinX, 10 - advance, 1e-9);
}

TEST(TextPlacement, BadTermsDrawWhatTheySoundlyCan) {
  const Pairs styles = StyleTable({{0, "STYLE"}, {2, "ODD"}, {3, "/dev/zero"}, {4, "/proc/self/mem"}, {41, "0"},
                                   {40, "-4"}, {50, "1e300"}, {71, "-1"}});
  struct Case {
    const char* what;
    Pairs text;
    double u, v;  // where 10/20 or 11/21, both (3, 4), lies on the run, in text units
  } cases[] = {
      {"fit between equal points", {{72, "5"}, {11, "3"}, {21, "4"}}, 0, 0},
      {"aligned between equal points", {{72, "3"}, {11, "3"}, {21, "4"}}, 0, 0},
      {"a style of bad values", {{7, "ODD"}, {72, "1"}, {11, "3"}, {21, "4"}}, 1, 0},
      {"a width factor of 0", {{41, "0"}, {72, "2"}, {11, "3"}, {21, "4"}}, 2, 0},
      {"a width factor of -5", {{41, "-5"}, {72, "2"}, {11, "3"}, {21, "4"}}, 2, 0},
      {"a huge width factor", {{41, "1e300"}, {72, "2"}, {11, "3"}, {21, "4"}}, 2, 0},
      {"a slant of 90 degrees", {{51, "90"}, {72, "2"}, {11, "3"}, {21, "4"}}, 2, 0},
      {"a justification out of range", {{72, "99"}, {73, "2"}, {11, "3"}, {21, "4"}}, 0, 0.5},
  };
  for (const bool drawingFonts : {false, true}) {
    for (const Case& c : cases) {
      const auto drawing = Prepare(Text("ABCD", Concat({{{10, "3"}, {20, "4"}, {40, "2"}}, c.text})), styles,
                                   {drawingFonts, HalfUnitEach, {}, NoStrokeFonts()});
      const SurfaceCall run = OnlyRun(*drawing);
      if (run.Args.size() != 6) continue;
      ExpectNear(RunPoint(run, c.u, c.v), {3, 4}, c.what);
      const auto axes = Axes(run);
      EXPECT_NEAR(std::hypot(axes[0], axes[1]), 2, 1e-5) << c.what << ": its own width";
      EXPECT_NEAR(std::hypot(axes[2], axes[3]), 2, 1e-5) << c.what << ": its own height";
    }
  }
}

TEST(TextPlacement, TheDrawingsFontsGiveEachStyleItsFace) {
  const Pairs styles = StyleTable({{0, "STYLE"}, {2, "SHX"}, {3, "txt"}, {0, "STYLE"}, {2, "ROMANS"},
                                   {3, "ROMANS.SHX"}, {0, "STYLE"}, {2, "ARIAL"}, {3, "C:\\Fonts\\arial.ttf"},
                                   {0, "STYLE"}, {2, "BOLD"}, {3, "arialbd.ttf"}, {0, "STYLE"}, {2, "PATH"},
                                   {3, "/dev/zero"}, {0, "STYLE"}, {2, "FAMILY"}, {3, "Arial"}, {0, "STYLE"},
                                   {2, "SIMPLEX"}, {3, "simplex"}});
  const auto faceOf = [&](const char* style, bool drawingFonts) {
    const auto drawing = Prepare(Text("ABCD", {{10, "0"}, {20, "0"}, {40, "2"}, {7, style}, {72, "1"}}), styles,
                                 {drawingFonts, HalfUnitEach, {}, NoStrokeFonts()});
    return OnlyRun(*drawing).Face;
  };
  EXPECT_EQ(faceOf("ARIAL", false), TextFace{}) << "the one face unless chosen";
  for (const char* style : {"SHX", "ROMANS", "SIMPLEX", "PATH", "NONE"})
    EXPECT_EQ(faceOf(style, true), ShxFontFace()) << style;
  const TextFace arial = faceOf("ARIAL", true), bold = faceOf("BOLD", true);
  EXPECT_FALSE(arial.Family.empty());
  EXPECT_FALSE(arial.Bold);
  EXPECT_EQ(bold.Family, arial.Family);
  EXPECT_EQ(faceOf("FAMILY", true), arial) << "a family named as such";
  EXPECT_TRUE(bold.Bold);
  EXPECT_FALSE(ShxFontFace().Bold);
}

TEST(TextPlacement, ChoosingTheDrawingsFontsMeasuresTheBoxesAgain) {
  // The face of the drawing's fonts measures twice as wide as the default one.
  const TextMeasure measure = [](std::string_view text, const TextFace& face) {
    return (face.Family.empty() ? 0.5 : 1.0) * double(text.size());
  };
  auto drawing = Prepare(Text("ABCD", {{10, "0"}, {20, "0"}, {40, "1"}, {72, "2"}, {11, "0"}, {21, "0"}}), {},
                         {false, measure, {}, NoStrokeFonts()});
  EXPECT_NEAR(drawing->Extents().MinX, -2, 1e-9);
  drawing->SetDrawingFonts(true);
  EXPECT_NEAR(drawing->Extents().MinX, -4, 1e-9);
  drawing->SetDrawingFonts(false);
  EXPECT_NEAR(drawing->Extents().MinX, -2, 1e-9);
}

TEST(StyleTable, ReadsEachStylesFontAndTerms) {
  const auto loaded = fixture::LoadText(fixture::Dxf(Concat(
      {StyleTable({{0, "STYLE"}, {2, "Notes"}, {70, "0"}, {3, "Arial.TTF"}, {4, "bigfont.shx"}, {40, "2.5"},
                   {41, "0.75"}, {50, "12"}, {71, "6"}, {0, "STYLE"}, {2, "NOTES"}, {3, "second.ttf"},
                   {0, "STYLE"}, {3, "nameless.shx"}, {0, "STYLE"}, {2, "BAD"}, {40, "-1"}, {41, "0"}, {50, "400"},
                   {71, "-1"}}),
       {{0, "EOF"}}})));
  const auto& styles = loaded.Drawing.Styles;
  ASSERT_EQ(styles.size(), 2u) << "the first of a name is kept, a nameless one dropped";
  EXPECT_EQ(styles[0].Name, "NOTES");
  EXPECT_EQ(styles[0].Font, "Arial.TTF");
  EXPECT_EQ(styles[0].BigFont, "bigfont.shx");
  EXPECT_DOUBLE_EQ(styles[0].FixedHeight, 2.5);
  EXPECT_DOUBLE_EQ(styles[0].WidthFactor, 0.75);
  EXPECT_DOUBLE_EQ(styles[0].Oblique, 12);
  EXPECT_EQ(styles[0].Generation, 6);
  const DxfTextStyle bad = styles[1];
  EXPECT_EQ(bad.Name, "BAD");
  EXPECT_DOUBLE_EQ(bad.FixedHeight, 0);
  EXPECT_DOUBLE_EQ(bad.WidthFactor, 1);
  EXPECT_DOUBLE_EQ(bad.Oblique, 0);
  EXPECT_EQ(bad.Generation, 0);
  ASSERT_EQ(loaded.Drawing.Problems.size(), 1u);
  EXPECT_NE(loaded.Drawing.Problems[0].Message.find("no name"), std::string::npos);
  EXPECT_EQ(FindTextStyle(styles, "notes"), &styles[0]);
  EXPECT_EQ(FindTextStyle(styles, ""), nullptr) << "no STANDARD in this table";
}

TEST(TextPlacement, TheFieldFileOfJustificationsCentresItsTexts) {
  const auto folder = fixture::CorpusFolder();
  if (folder.empty()) GTEST_SKIP() << fixture::NoFieldFiles();
  DxfReader reader;
  DxfDrawing model;
  ASSERT_TRUE(LoadDrawing(reader, (folder / "text_alignments.dxf").string(), model).Loaded());
  const PreparedDrawing drawing(std::move(model), std::move(reader.LayerTable), {false, HalfUnitEach});
  RecordingSurface surface(1000, 1000);
  surface.SetScaleLeft(-10);
  surface.SetScaleTop(-30);
  surface.SetScaleWidth(60);
  surface.SetScaleHeight(60);
  DrawDrawing(surface, drawing, "");
  const auto runs = surface.CallsNamed("TextRun");
  EXPECT_EQ(runs.size() + surface.CallsNamed("Print").size(), 16u) << "every TEXT is drawn";
  int centred = 0;
  for (const DxfEntity& text : drawing.Model().Entities) {
    if (text.KindId != EntityKind::Text) continue;
    using namespace TextPositions;
    const double horizontal = FixedNumber(text, Horizontal).value_or(0);
    if (horizontal != 1 && horizontal != 4) continue;
    const std::string string = text.Values[String].Value.AsText();
    for (const SurfaceCall& run : runs) {
      if (run.Text != string) continue;
      const double advance = HalfUnitEach(string, {});
      const Point middle = RunPoint(run, advance / 2, 0), alignment{Number(text, AlignmentX), Number(text, AlignmentY)};
      // Along the baseline the middle of the run is the alignment point.
      EXPECT_NEAR((middle.X - alignment.X) * run.Args[2] - (middle.Y - alignment.Y) * run.Args[3], 0, 1e-4)
          << string;
      ++centred;
    }
  }
  EXPECT_GE(centred, 4);
}

}  // namespace
