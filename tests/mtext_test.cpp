// MTEXT: its inline codes read into runs, its lines broken and placed, and
// what it draws on the recording surface.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dxf/mtext_content.h"
#include "dxf/pair_reader.h"
#include "drawn_fixture.h"
#include "dxf_fixture.h"
#include "render/aci_palette.h"
#include "render/laid_out_texts.h"
#include "render/mtext_layout.h"
#include "render/primitives.h"
#include "render/recording_surface.h"
#include "render/renderer.h"
#include "render/text_placement.h"
#include "view/fit_view.h"
#include "view/view_scale.h"

using namespace DXF;
using fixture::Drawn;
using fixture::Pairs;

namespace {

constexpr double kNominal = 2;

MTextManner Nominal() {
  MTextManner manner;
  manner.Height = kNominal;
  return manner;
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A run's terms that differ from the starting manner, as a short note.
std::string MannerNote(const MTextManner& m) {
  const MTextManner start = Nominal();
  std::string note;
  const auto add = [&note](const char* term, const std::string& value = "") {
    if (!note.empty()) note += ' ';
    note += term;
    note += value;
  };
  if (m.Height != start.Height) add("H", Number(m.Height));
  if (m.WidthFactor != 1) add("W", Number(m.WidthFactor));
  if (m.Oblique != 0) add("Q", Number(m.Oblique));
  if (m.Tracking != 1) add("T", Number(m.Tracking));
  if (m.Color.From == MTextColor::Source::Number) add("C", std::to_string(m.Color.Value));
  if (m.Color.From == MTextColor::Source::True) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "c%06X", unsigned(m.Color.Value));
    add(hex);
  }
  if (!m.Family.empty()) add("f", m.Family);
  if (m.Bold) add("b");
  if (m.Italic) add("i");
  if (m.Underline) add("L");
  if (m.Overline) add("O");
  if (m.StrikeOut) add("K");
  if (m.Alignment == RunAlignment::Centre) add("Ac");
  if (m.Alignment == RunAlignment::Top) add("At");
  return note.empty() ? note : '{' + note + '}';
}

// Paragraphs apart by "¶", runs by "|", a stack as [upper/lower] (or # or ^),
// a paragraph's own alignment before it as <l>, <c> or <r>.
std::string Describe(const MTextContent& content) {
  std::string text;
  for (size_t p = 0; p < content.Paragraphs.size(); ++p) {
    const MTextParagraph& paragraph = content.Paragraphs[p];
    if (p > 0) text += "¶";
    if (paragraph.Alignment == ParagraphAlignment::Left) text += "<l>";
    if (paragraph.Alignment == ParagraphAlignment::Centre) text += "<c>";
    if (paragraph.Alignment == ParagraphAlignment::Right) text += "<r>";
    for (size_t r = 0; r < paragraph.Runs.size(); ++r) {
      const MTextRun& run = paragraph.Runs[r];
      if (r > 0) text += "|";
      if (run.Stack == StackStyle::None) {
        text += run.Text;
      } else {
        const char* bar = run.Stack == StackStyle::Horizontal ? "/" : run.Stack == StackStyle::Diagonal ? "#" : "^";
        text += "[" + run.Text + bar + run.Lower + "]";
      }
      text += MannerNote(run.Manner);
    }
  }
  return text;
}

std::string Parsed(const std::string& text) { return Describe(ParseMText(text, Nominal())); }

TEST(MTextContent, CodesBecomeRunsAndNothingOfACodeIsLeftInTheText) {
  const struct {
    const char* Text;
    const char* Runs;
  } kCases[] = {
      {"plain text", "plain text"},
      // Paragraphs, spaces and escapes.
      {"one\\Ptwo\\P\\Pfour", "one¶two¶¶four"},
      {"column\\Nbreak", "column¶break"},
      {"a\\~b", "a\u00A0b"},
      {"\\\\ \\{ \\}", "\\ { }"},
      {"trailing\\", "trailing"},
      {"\\zdropped \\", "dropped "},
      // Groups keep a manner to themselves, however unbalanced.
      {"a{\\C1;b{\\C2;c}d}e", "a|b{C1}|c{C2}|d{C1}|e"},
      {"{{{never closed", "never closed"},
      {"}}x{", "x"},
      // Heights, absolute and relative, and those that cannot be drawn.
      {"\\H5;big", "big{H5}"},
      {"\\H1.5x;rel\\H2x;twice", "rel{H3}|twice{H6}"},
      {"\\H0;zero\\H-1;negative\\Hbad;word", "zeronegativeword"},
      {"\\H1e300;huge", "huge{H2000}"},
      {"\\H1e-300;tiny", "tiny{H0.002}"},
      {"\\H3 no semicolon", " no semicolon{H3}"},
      // Width, oblique, tracking, run alignment.
      {"\\W0.8;w\\Q15;o\\T2;t", "w{W0.8}|o{W0.8 Q15}|t{W0.8 Q15 T2}"},
      {"\\Q1e9;steep", "steep{Q85}"},
      {"\\A1;mid\\A2;top\\A0;base", "mid{Ac}|top{At}|base"},
      // Colours: numbers and true colours; a number out of range changes nothing.
      {"\\C1;red\\c16711680;true\\C300;same", "red{C1}|truesame{cFF0000}"},
      {"{\\C5;blue} back", "blue{C5}| back"},
      // Fonts: the family and the flags; a font file without its extension.
      {"\\fArial|b1|i0|c0|p34;x", "x{fArial b}"},
      {"\\fTimes New Roman|b0|i1;y", "y{fTimes New Roman i}"},
      {"\\Fromans.shx;z", "z{fromans}"},
      {"{\\fArial|b1;in}out", "in{fArial b}|out"},
      // Lines under, over and through.
      {"\\Lu\\l n", "u{L}| n"},
      {"\\Oo\\o\\Kk\\k", "o{O}|k{K}"},
      {"%%uunder%%u", "under{L}"},
      // Paragraph terms: the alignment kept, the indents not printed.
      {"\\pxi-3,l3,t4;para", "para"},
      {"\\pxqc;centred\\Pnext\\pql;left", "<c>centred¶<l>nextleft"},
      // Stacks.
      {"1\\S1/2;", "1|[1/2]"},
      {"\\S3#4;x", "[3#4]|x"},
      {"\\S+0.1^ -0.2;", "[+0.1^-0.2]"},
      {"\\S1\\/2/3;", "[1/2/3]"},
      {"\\S;\\S/;\\S^;empty", "empty"},
      {"\\Snone;", "none"},
      {"\\S1/2", "1/2"},
      // Special characters.
      {"%%c10 %%d %%p %%% 5%", "\u00D810 \u00B0 \u00B1 % 5%"},
      {"%%177", "\u00B1"},
      {"\\U+00D8x\\U+zz", "\u00D8x+zz"},
      {"\\M+C8140x", "x"},
      // Carets: control characters as DXF writes them.
      {"a^Jb^Ic^ d^", "a¶b\tc^d^"},
      {"tab\tnew\nline\r", "tab\tnew¶line"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Parsed(c.Text), c.Runs) << c.Text;
  // Control characters written as they are, U+0080 to U+009F among them, draw nothing.
  EXPECT_EQ(Parsed(std::string("nul\0\x01 del\x7F c1\xC2\x81\xC2\x9F sign\xC2\xB1\xC2", 25)),
            "nul del c1 sign\u00B1\xC2");
}

TEST(MTextContent, ACodeWithoutItsSemicolonEndsWhereItsArgumentCannotGoOn) {
  const struct {
    const char* Text;
    const char* Runs;
  } kCases[] = {
      // The text after a number stays text, across paragraphs too.
      {"{\\C1text}\\Pnext", "text{C1}¶next"},
      {"\\H2.5xword", "word{H5}"},
      {"\\H3.5word", "word{H3.5}"},
      {"\\W0.8abc", "abc{W0.8}"},
      {"\\Q-15.5deg", "deg{Q-15.5}"},
      {"\\T2x", "x{T2}"},
      {"\\A1mid", "mid{Ac}"},
      {"\\c255blue", "blue{c0000FF}"},
      // No number at all: the code is dropped, its text kept.
      {"\\Cred", "red"},
      // A ';' of a later code is not this one's.
      {"\\C1x\\H3;y", "x{C1}|y{H3 C1}"},
      // A font ends at the end of its group, which still closes.
      {"{\\fArial|b1}x\\C1;y", "x|y{C1}"},
      {"{\\Fromans.shx}plain", "plain"},
      // With its ';' everything reads as before.
      {"\\H2.5x;word", "word{H5}"},
      {"\\fArial|b1;x", "x{fArial b}"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Parsed(c.Text), c.Runs) << c.Text;
}

TEST(MTextContent, ParagraphTermsHoldOnIntoTheNextParagraphs) {
  const MTextContent read = ParseMText("\\pxi-1,l2,r0.5,qc,t4,8.5,6;a\\Pb\\pt1;\\Pc\\pxqj;d\\P\\pqd;e\\Pf\\pqr;", Nominal());
  ASSERT_EQ(read.Paragraphs.size(), 5u);
  const MTextParagraph& first = read.Paragraphs[0];
  EXPECT_EQ(first.Alignment, ParagraphAlignment::Centre);
  EXPECT_DOUBLE_EQ(first.FirstIndent, -1 * kNominal);
  EXPECT_DOUBLE_EQ(first.LeftIndent, 2 * kNominal);
  EXPECT_DOUBLE_EQ(first.RightIndent, 0.5 * kNominal);
  // Stops rise: one before the last is passed over.
  EXPECT_EQ(first.Tabs, (std::vector<double>{4 * kNominal, 8.5 * kNominal}));
  EXPECT_EQ(read.Paragraphs[1].Tabs, (std::vector<double>{1 * kNominal}));
  EXPECT_DOUBLE_EQ(read.Paragraphs[1].LeftIndent, 2 * kNominal);
  EXPECT_EQ(read.Paragraphs[2].Tabs, (std::vector<double>{1 * kNominal}));
  EXPECT_EQ(read.Paragraphs[2].Alignment, ParagraphAlignment::Left) << "justified lines are set as left ones";
  EXPECT_EQ(read.Paragraphs[3].Alignment, ParagraphAlignment::Left);
  EXPECT_EQ(read.Paragraphs[4].Alignment, ParagraphAlignment::Right) << "set after its text, for all of it";
  // Terms that cannot be read change nothing; absurd ones are bounded.
  const MTextContent odd = ParseMText("\\pi,lnan,t-1,0,x;\\pxl1e300,r;z", Nominal());
  const MTextParagraph& terms = odd.Paragraphs[0];
  EXPECT_EQ(terms.FirstIndent, 0);
  EXPECT_DOUBLE_EQ(terms.LeftIndent, kMostIndentFactor * kNominal);
  EXPECT_EQ(terms.RightIndent, 0);
  EXPECT_TRUE(terms.Tabs.empty());
  std::string many = "\\pt";
  for (int k = 1; k < 80; ++k) many += std::to_string(k) + ",";
  EXPECT_EQ(ParseMText(many + "80;x", Nominal()).Paragraphs[0].Tabs.size(), kMostTabs);
}

TEST(MTextContent, HostileTextsReadInOnePass) {
  const std::string deep = std::string(100'000, '{') + "\\C1;deep" + std::string(100'000, '}') + "after";
  EXPECT_EQ(Parsed(deep), "deep{C1}|after");
  const std::string open = std::string(100'000, '{') + "x";
  EXPECT_EQ(Parsed(open), "x");
  // Ten megabytes of codes without their ';', and of words.
  std::string codes;
  while (codes.size() < 10'000'000) codes += "\\H\\S\\fA";
  const MTextContent read = ParseMText(codes, Nominal());
  ASSERT_EQ(read.Paragraphs.size(), 1u);
  for (const MTextRun& run : read.Paragraphs[0].Runs) EXPECT_EQ(run.Text.find('\\'), std::string::npos);
}

// The placement of an MTEXT with `groups` after its insertion at (10, 20)
// and its height of 2, on a drawing without styles.
struct LaidOut {
  explicit LaidOut(const Pairs& groups, const std::string& text)
      : loaded(fixture::LoadText(fixture::EntitiesFile({}))),
        prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable)),
        content(ParseMText(text, Nominal())) {
    for (const auto& [code, value] : groups) {
      if (code == 41) terms.ReferenceWidth = std::stod(value);
      if (code == 71) terms.Attachment = std::stoi(value);
      if (code == 44) terms.LineSpacing = std::stod(value);
    }
    terms.Height = kNominal;
    layout = LayOutMText(prepared, content, terms, {});
  }
  double Width(const std::string& text) const { return MeasureAdvance(prepared, text, {}) * kNominal; }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const PlacedText& piece : layout.Pieces) texts.emplace_back(piece.Text);
    return texts;
  }

  fixture::Loaded loaded;
  PreparedDrawing prepared;
  MTextContent content;
  MTextTerms terms;
  MTextLayout layout;
};

TEST(MTextLayout, LinesBreakAtSpacesWithinTheReferenceWidth) {
  const LaidOut probe({}, "");
  const double two = probe.Width("aaaa bbbb");
  const struct {
    const char* Text;
    double Width;
    std::vector<std::string> Pieces;
  } kCases[] = {
      {"aaaa bbbb cccc", 0, {"aaaa bbbb cccc"}},
      {"aaaa bbbb cccc", two * 1.01, {"aaaa bbbb ", "cccc"}},
      {"aaaa bbbb cccc", two * 0.99, {"aaaa ", "bbbb ", "cccc"}},
      // A word wider than the width stands alone on its line.
      {"aaaaaaaaaaaaaaaaaaaa b", two, {"aaaaaaaaaaaaaaaaaaaa ", "b"}},
      // A non-breaking space holds its words together.
      {"aaaa\\~bbbb cccc", two * 0.99, {"aaaa\u00A0bbbb ", "cccc"}},
      // Runs in one line are pieces of their own; a break ends both.
      {"aaaa {\\C1;bbbb} cccc", two * 1.01, {"aaaa ", "bbbb", " ", "cccc"}},
  };
  for (const auto& c : kCases) {
    const LaidOut laid({{41, std::to_string(c.Width)}}, c.Text);
    EXPECT_EQ(laid.Texts(), c.Pieces) << c.Text << " in " << c.Width;
  }
}

TEST(MTextLayout, TheLinesMeetingAViewAreFoundByHalving) {
  // Lines of mixed heights packed a quarter pitch apart, so that a tall line
  // reaches above the short one before it, and an empty paragraph.
  const LaidOut laid({{44, "0.25"}}, "a\\P{\\H5x;TALL}\\Pb\\P\\Pc\\P{\\H3x;mid}\\Pd\\Pe");
  const std::vector<PlacedLine>& lines = laid.layout.Lines;
  ASSERT_EQ(lines.size(), 8u);
  ASSERT_GT(lines[1].Extent.MaxY, lines[0].Extent.MaxY) << "the tall line must reach above the first";
  const Box& all = laid.layout.Extent;
  for (double top = all.MaxY + 1; top > all.MinY - 2; top -= 0.37)
    for (const double height : {0.1, 1.0, 4.0}) {
      const Box view{-100, top - height, 100, top};
      const LineRange range = LinesMeeting(laid.layout, view);
      for (size_t k = 0; k < lines.size(); ++k) {
        const bool listed = k >= range.First && k < range.End;
        if (lines[k].Extent.Intersects(view)) {
          EXPECT_TRUE(listed) << "line " << k << " in view at " << top;
        }
      }
    }
  // Lines wholly above or below the view are left out.
  const LineRange above = LinesMeeting(laid.layout, {-100, all.MaxY + 1, 100, all.MaxY + 2});
  EXPECT_EQ(above.First, above.End);
  const LineRange below = LinesMeeting(laid.layout, {-100, all.MinY - 2, 100, all.MinY - 1});
  EXPECT_EQ(below.First, below.End);
  const LineRange middle = LinesMeeting(laid.layout, {-100, lines[4].Extent.MinY, 100, lines[4].Extent.MaxY});
  EXPECT_LT(middle.End - middle.First, lines.size()) << "a view of one line halves to fewer than all";
}

TEST(MTextLayout, TheAttachmentPointPlacesTheLinesAroundTheInsertion) {
  // Two lines of the same width; the pitch between baselines is 5/3 of the height.
  const double pitch = kNominal * 5 / 3;
  const double width = LaidOut({}, "").Width("abc");
  const struct {
    int Attachment;
    double Spacing;
    double FirstX, FirstBaseline;
  } kCases[] = {
      {1, 1, 0, -kNominal},
      {2, 1, -width / 2, -kNominal},
      {3, 1, -width, -kNominal},
      {4, 1, 0, (kNominal + pitch) / 2 - kNominal},
      {9, 1, -width, pitch},
      {7, 2, 0, 2 * pitch},
  };
  for (const auto& c : kCases) {
    const LaidOut laid({{71, std::to_string(c.Attachment)}, {44, std::to_string(c.Spacing)}}, "abc\\Pabc");
    ASSERT_EQ(laid.layout.Pieces.size(), 2u);
    const PlacedText& first = laid.layout.Pieces[0];
    const PlacedText& second = laid.layout.Pieces[1];
    EXPECT_NEAR(first.Origin.X, c.FirstX, 1e-9) << c.Attachment;
    EXPECT_NEAR(first.Origin.Y, c.FirstBaseline, 1e-9) << c.Attachment;
    EXPECT_NEAR(first.Origin.Y - second.Origin.Y, c.Spacing * pitch, 1e-9) << c.Attachment;
    // From the accents over the first line's capitals to the descenders under the second.
    EXPECT_NEAR(laid.layout.Extent.MaxY - laid.layout.Extent.MinY,
                kNominal * (kInkAbove + kInkBelow) + c.Spacing * pitch, 1e-9);
  }
}

TEST(MTextLayout, AStackedFractionSetsItsPartsAboveAndBelowABar) {
  const LaidOut laid({}, "1\\S1/16;");
  ASSERT_EQ(laid.Texts(), (std::vector<std::string>{"1", "1", "16"}));
  const PlacedText& upper = laid.layout.Pieces[1];
  const PlacedText& lower = laid.layout.Pieces[2];
  ASSERT_EQ(laid.layout.Bars.size(), 1u);
  const PlacedBar& bar = laid.layout.Bars[0];
  EXPECT_LT(upper.Height, kNominal);
  EXPECT_GT(upper.Origin.Y, bar.From.Y);
  EXPECT_LT(lower.Origin.Y + lower.Height, bar.From.Y + 1e-9);
  EXPECT_NEAR(bar.From.Y, bar.To.Y, 1e-12);
  EXPECT_NEAR(bar.From.X, laid.layout.Pieces[0].Width, 1e-9);
  EXPECT_NEAR(bar.To.X - bar.From.X, std::max(upper.Width, lower.Width), 1e-9);
}

TEST(MTextLayout, IndentsTabStopsAndJustificationPlaceThePieces) {
  const double abc = LaidOut({}, "").Width("abc");
  const double aaaa = LaidOut({}, "").Width("aaaa ");
  const double width = 4 * aaaa;
  const struct {
    const char* Text;
    std::vector<double> PieceX;
  } kCases[] = {
      // First line from the left and first indents, the wrapped one from the left.
      {"\\pi1,l2;aaaa aaaa aaaa aaaa", {3 * kNominal, 2 * kNominal}},
      {"\\pi-2,l2;aaaa aaaa aaaa aaaa aaaa", {0, 2 * kNominal}},
      // Tabs go to the stops, then every four heights past the last.
      {"\\pt3,10;a^Ib^Ic^Id", {0, 3 * kNominal, 10 * kNominal, 14 * kNominal}},
      {"a\tb", {0, 4 * kNominal}},
      // Lines set in the width, within its right indent.
      {"\\pqr;abc", {width - abc}},
      {"\\pqc;abc", {(width - abc) / 2}},
      {"\\pxr1,qr;abc", {width - kNominal - abc}},
      {"\\pqj;abc", {0}},
      {"\\pqd;abc", {0}},
  };
  for (const auto& c : kCases) {
    const LaidOut laid({{41, std::to_string(width)}}, c.Text);
    std::vector<double> xs;
    for (const PlacedText& piece : laid.layout.Pieces)
      if (piece.Text != " ") xs.push_back(piece.Origin.X);
    ASSERT_EQ(xs.size(), c.PieceX.size()) << c.Text;
    for (size_t k = 0; k < xs.size(); ++k) EXPECT_NEAR(xs[k], c.PieceX[k], 1e-6) << c.Text << " piece " << k;
    for (const PlacedText& piece : laid.layout.Pieces)
      EXPECT_EQ(piece.Text.find('\t'), std::string_view::npos) << "a tab is room, not a character";
  }
  // A right indent narrows the width the lines wrap at.
  EXPECT_EQ(LaidOut({{41, std::to_string(width)}}, "aaaa aaaa aaaa").layout.Lines.size(), 1u);
  const std::string twoWords = std::to_string(2 * aaaa / kNominal);
  EXPECT_EQ(LaidOut({{41, std::to_string(width)}}, "\\pr" + twoWords + ";aaaa aaaa aaaa").layout.Lines.size(), 2u);
}

Pairs MText(const std::string& text, const Pairs& more = {}) {
  Pairs groups = {{0, "MTEXT"}, {8, "0"}, {10, "10"}, {20, "20"}, {40, "20"}};
  groups.insert(groups.end(), more.begin(), more.end());
  groups.push_back({1, text});
  return groups;
}

TEST(MTextDrawing, RunsArePlacedByInsertionDirectionAndAttachment) {
  // Frames in surface coordinates (y downwards): origin, along, up.
  const struct {
    const char* Name;
    Pairs Groups;
    std::vector<double> Frame;
  } kCases[] = {
      {"top left", {}, {10, -(20 - 20), 20, 0, 0, -20}},
      {"turned by 50", {{50, "90"}}, {10 + 20, -20, 0, -20, -20, 0}},
      {"turned by its direction", {{11, "0"}, {21, "3"}, {50, "45"}}, {10 + 20, -20, 0, -20, -20, 0}},
      {"bottom left", {{71, "7"}}, {10, -20, 20, 0, 0, -20}},
  };
  for (const auto& c : kCases) {
    const Drawn drawn(MText("abc", c.Groups));
    const auto runs = drawn.Calls("TextRun");
    ASSERT_EQ(runs.size(), 1u) << c.Name;
    EXPECT_EQ(runs[0].Text, "abc");
    ASSERT_EQ(runs[0].Args.size(), 6u);
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(runs[0].Args[k], c.Frame[k], 1e-3) << c.Name << " " << k;
  }
}

TEST(MTextDrawing, TheTextIsItsChunksInOrderAndTheEmbeddedObjectIsNotRead) {
  const Drawn drawn(Pairs{{0, "MTEXT"}, {8, "0"}, {10, "10"}, {20, "20"}, {40, "20"}, {3, "first 1e5"}, {3, "SECOND"},
                      {1, "last"}, {101, "Embedded Object"}, {10, "1"}, {20, "0"}, {40, "999"}, {71, "9"}});
  const auto runs = drawn.Calls("TextRun");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].Text, "first 1e5 SECOND last");
  EXPECT_NEAR(runs[0].Args[0], 10, 1e-3);
  EXPECT_NEAR(runs[0].Args[5], -20, 1e-3);
}

TEST(MTextDrawing, ChunksKeepTheSpacesAtTheirCuts) {
  const std::string full(249, 'a');
  const struct {
    const char* Name;
    std::vector<std::string> Chunks;  // the groups 3, then the last (1)
    std::string Expected;
  } kCases[] = {
      {"a cut before a space", {full + "b", " ipsum"}, full + "b ipsum"},
      {"a cut after a space", {full + " ", "ipsum"}, full + " ipsum"},
      {"a chunk that begins with a space", {full + "b", " " + full, "end"}, full + "b " + full + "end"},
      {"the spaces of the last chunk", {full + "b", "  two"}, full + "b  two"},
  };
  for (const auto& c : kCases) {
    Pairs groups = {{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "10"}};
    for (size_t k = 0; k + 1 < c.Chunks.size(); ++k) groups.push_back({3, c.Chunks[k]});
    groups.push_back({1, c.Chunks.back()});
    const Drawn drawn(groups);
    const auto runs = drawn.Calls("TextRun");
    ASSERT_EQ(runs.size(), 1u) << c.Name;
    EXPECT_EQ(runs[0].Text, c.Expected) << c.Name;
  }
  // The reader gives a value its spaces back, read as it is or decoded from Windows-1252.
  for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Windows1252}) {
    PairReader pairs("  3\n  two words \n1\n \xE9t\xE9  \n1\nnone\n", encoding);
    std::vector<std::string> spaced;
    for (DxfPair pair; pairs.Next(pair) == PairStatus::Ok;) spaced.emplace_back(pairs.WithItsSpaces(pair.Value));
    const std::string accented = encoding == TextEncoding::Utf8 ? " \xE9t\xE9  " : " \u00E9t\u00E9  ";
    EXPECT_EQ(spaced, (std::vector<std::string>{"  two words ", accented, "none"}));
  }
}

TEST(MTextDrawing, AnExtrusionDownTheZAxisMirrorsTheText) {
  // Frames in surface coordinates (y downwards): origin, along, up; 20 high at (10, 20).
  const struct {
    const char* Name;
    Pairs Groups;
    std::vector<double> Frame;
  } kCases[] = {
      {"up the z axis", {{210, "0"}, {220, "0"}, {230, "1"}}, {10, 0, 20, 0, 0, -20}},
      {"down it: the plane's x axis is the world's -x", {{210, "0"}, {220, "0"}, {230, "-1"}}, {10, 0, -20, 0, 0, -20}},
      {"down it, turned a quarter in its plane", {{50, "90"}, {210, "0"}, {220, "0"}, {230, "-2"}},
       {10 - 20, -20, 0, -20, 20, 0}},
      {"down it along world x: upside down", {{11, "1"}, {21, "0"}, {210, "0"}, {220, "0"}, {230, "-1"}},
       {10, -40, 20, 0, 0, 20}},
      {"no extrusion at all", {{210, "0"}, {220, "0"}, {230, "0"}}, {10, 0, 20, 0, 0, -20}},
  };
  for (const auto& c : kCases) {
    const Drawn drawn(MText("abc", c.Groups));
    const auto runs = drawn.Calls("TextRun");
    ASSERT_EQ(runs.size(), 1u) << c.Name;
    ASSERT_EQ(runs[0].Args.size(), 6u);
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(runs[0].Args[k], c.Frame[k], 1e-3) << c.Name << " " << k;
  }
  // Its box is where it is drawn: left of the insertion.
  const Drawn mirrored(MText("abc", {{210, "0"}, {220, "0"}, {230, "-1"}}));
  EXPECT_LT(mirrored.prepared.Extents().MaxX, 10 + 1e-6);
}

TEST(MTextDrawing, ColourCodesFollowTheRedrawsColours) {
  const Pairs entity = MText("plain{\\C1;red}{\\c255;blue}{\\C256;layer}", {{62, "3"}});
  const struct {
    ColorChoice Colors;
    std::vector<Rgb> Expected;
  } kCases[] = {
      {{ColorScheme::Design, Background::White}, {AciToColor(3.0), AciToColor(1.0), AciToColor(3.0), AciToColor(3.0)}},
      {{ColorScheme::Cad, Background::Black},
       {AciPaletteColor(3), AciPaletteColor(1), TrueColorRgb(255), AciPaletteColor(3)}},
  };
  for (const auto& c : kCases) {
    const Drawn drawn(entity, {.Colors = c.Colors});
    const auto runs = drawn.Calls("TextRun");
    ASSERT_EQ(runs.size(), c.Expected.size());
    for (size_t k = 0; k < runs.size(); ++k) EXPECT_EQ(runs[k].Color, c.Expected[k]) << runs[k].Text;
  }
}

TEST(MTextDrawing, FacesCarryTheFontAndTheLinesOfEachRun) {
  const Drawn drawn(MText("{\\fArial|b1;bold}\\Lunder\\l\\Kstruck"));
  const auto runs = drawn.Calls("TextRun");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].Face, NamedFace(drawn.prepared, "Arial", true, false));
  EXPECT_TRUE(runs[1].Face.Underline);
  EXPECT_FALSE(runs[1].Face.StrikeOut);
  EXPECT_TRUE(runs[2].Face.StrikeOut);
  EXPECT_FALSE(runs[2].Face.Underline);
}

TEST(MTextDrawing, ATextTooSmallToReadIsALineAndBadTermsDrawNothingWrong) {
  // 0.5 units high: under a pixel of 2.5 units.
  const Drawn small(Pairs{{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "0.5"}, {1, "small text"}});
  EXPECT_TRUE(small.Calls("TextRun").empty());
  EXPECT_EQ(small.surface.CallsNamed("Line").size(), 1u);
  // One line for each line of text that shows something, each at its own height.
  const Drawn lines(Pairs{{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "0.5"}, {1, "one\\Ptwo\\P\\Pfour"}});
  EXPECT_TRUE(lines.Calls("TextRun").empty());
  const auto bars = lines.surface.CallsNamed("Line");
  ASSERT_EQ(bars.size(), 3u);
  ASSERT_EQ(bars[0].Args.size(), 4u);
  EXPECT_LT(bars[0].Args[1], bars[1].Args[1]);
  EXPECT_LT(bars[1].Args[1], bars[2].Args[1]);
  const Pairs bad[] = {
      {{0, "MTEXT"}, {8, "0"}, {10, "1e308"}, {20, "0"}, {40, "1e308"}, {1, "huge"}},
      {{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "20"}, {71, "-5"}, {44, "1e300"}, {1, "odd\\Pterms"}},
      {{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "20"}, {11, "0"}, {21, "0"}, {1, "\\S;\\H1e300;"}},
  };
  for (const Pairs& entity : bad) {
    const Drawn drawn(entity);
    for (const SurfaceCall& run : drawn.Calls("TextRun"))
      for (const double arg : run.Args) EXPECT_TRUE(std::isfinite(arg)) << run.Text;
  }
}

TEST(MTextDrawing, TheBoxHoldsTheLaidOutLines) {
  fixture::Loaded loaded = fixture::LoadText(fixture::EntitiesFile(
      {{{0, "MTEXT"}, {8, "0"}, {10, "100"}, {20, "200"}, {40, "10"}, {71, "5"}, {1, "abc\\Pabc"}}}));
  const PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
  const Box box = prepared.Extents();
  const double width = MeasureAdvance(prepared, "abc", {}) * 10;
  EXPECT_NEAR(box.MinX, 100 - width / 2, 1e-6);
  EXPECT_NEAR(box.MaxX, 100 + width / 2, 1e-6);
  // The lines' middle at the insertion, the box reaching past them by the ink above and below.
  EXPECT_NEAR((box.MinY + box.MaxY) / 2, 200 + (kInkAbove - 1 - kInkBelow) * 10 / 2, 1e-6);
  EXPECT_NEAR(box.MaxY - box.MinY, 10 * (kInkAbove + kInkBelow) + 10 * 5.0 / 3, 1e-6)
      << "the lines with their accents and descenders";

  // A long text is boxed by its layout, as a short one.
  std::string paragraphs;
  for (int k = 0; k < 20'000; ++k) paragraphs += "abc\\P";
  fixture::Loaded longer = fixture::LoadText(fixture::EntitiesFile(
      {{{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "10"}, {71, "7"}, {1, paragraphs + "abc"}}}));
  const PreparedDrawing longPrepared(std::move(longer.Drawing), std::move(longer.Reader.LayerTable));
  EXPECT_NEAR(longPrepared.Extents().MinY, -10 * kInkBelow, 1e-6);
  EXPECT_NEAR(longPrepared.Extents().MaxY, 10 * kInkAbove + 20'000 * 10 * 5.0 / 3, 1e-3);
  EXPECT_NEAR(longPrepared.Extents().MinX, 0, 1e-6);
}

TEST(MTextDrawing, ALongTextDrawsOnlyTheLinesInViewFromItsLayoutOfTheLoad) {
  // A thousand numbered paragraphs, 10 high and 50/3 apart, seen 1000 to 1100
  // below (or, turned, beside) the insertion: line k spans 50k/3 to 10 + 50k/3.
  std::string paragraphs;
  for (int k = 0; k < 1000; ++k) paragraphs += "line" + std::to_string(k) + "\\P";
  const struct {
    const char* Name;
    Pairs Groups;
    UserScale View;  // surface coordinates, y downwards
  } kCases[] = {
      {"straight", {}, {0, 1000, 100, 100}},
      {"turned a quarter", {{50, "90"}}, {1000, -100, 100, 100}},
  };
  for (const auto& c : kCases) {
    Pairs groups = {{0, "MTEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "10"}};
    groups.insert(groups.end(), c.Groups.begin(), c.Groups.end());
    groups.push_back({1, paragraphs});
    fixture::Loaded loaded = fixture::LoadText(fixture::EntitiesFile(groups));
    const PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
    EXPECT_NE(prepared.Texts().Find(prepared.Model().Entities[0]), nullptr) << "laid out with the load";
    RecordingSurface surface(200, 200);
    ApplyScale(surface, c.View);
    DrawDrawing(surface, prepared, "");
    std::vector<std::string> texts;
    for (const SurfaceCall& run : surface.CallsNamed("TextRun")) texts.push_back(run.Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"line60", "line61", "line62", "line63", "line64", "line65", "line66"}))
        << c.Name;
  }
}

TEST(MTextDrawing, TextsInBlocksAreLaidOutWithTheLoad) {
  fixture::Loaded loaded = fixture::LoadText(fixture::Dxf(
      {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"}, {0, "MTEXT"}, {8, "0"}, {10, "0"},
       {20, "0"}, {40, "10"}, {1, "in a block"}, {0, "ENDBLK"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
       {0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "5"}, {20, "5"}, {0, "ENDSEC"}, {0, "EOF"}}));
  const PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
  const int block = prepared.FindBlock("B");
  ASSERT_GE(block, 0);
  const PreparedText* text = prepared.Texts().Find(prepared.Model().Blocks[size_t(block)].Entities[0]);
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->Text.Layout.Pieces.size(), 1u);
  EXPECT_EQ(text->Text.Layout.Pieces[0].Text, "in a block");
}

TEST(MTextDrawing, FieldFilesDrawTheirTexts) {
  const std::filesystem::path folder = fixture::CorpusFolder();
  if (folder.empty()) GTEST_SKIP() << fixture::NoFieldFiles();
  const struct {
    const char* File;
    const char* Expected;  // a text one of its runs shows
  } kFiles[] = {
      {"caret_encoding.dxf", "a: abc^adef"},
      {"colors.dxf", "BYLAYER"},
      {"text.dxf", "Xxp"},
      {"dimension_in_block.dxf", nullptr},
      {"uncommon.dxf", "LINE1"},
  };
  for (const auto& f : kFiles) {
    std::ifstream in(folder / f.File, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fixture::Loaded loaded = fixture::LoadText(bytes);
    const PreparedDrawing prepared(std::move(loaded.Drawing), std::move(loaded.Reader.LayerTable));
    RecordingSurface surface(1600, 1200);
    ASSERT_TRUE(FitToExtents(surface, prepared)) << f.File;
    DrawDrawing(surface, prepared, "");
    const auto runs = surface.CallsNamed("TextRun");
    EXPECT_FALSE(runs.empty()) << f.File;
    bool found = f.Expected == nullptr;
    for (const SurfaceCall& run : runs) {
      EXPECT_EQ(run.Text.find("\\P"), std::string::npos) << f.File << ": " << run.Text;
      found = found || run.Text.find(f.Expected) != std::string::npos;
    }
    EXPECT_TRUE(found) << f.File;
  }
}

}  // namespace
