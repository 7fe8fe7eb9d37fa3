#pragma once

// The content of an MTEXT: its string with the inline codes read, as
// paragraphs of runs of plain text, each run in one manner. Nothing of a code
// is ever left in the text; a code the reader does not know is dropped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace DXF {

// The colour a run asks for.
struct MTextColor {
  enum class Source : uint8_t {
    Entity,  // none given: the entity's own colour
    Number,  // \C: a colour number (0 BYBLOCK and 256 BYLAYER count as the entity's)
    True,    // \c: 0xRRGGBB
  };
  Source From = Source::Entity;
  int32_t Value = 0;
  friend bool operator==(const MTextColor&, const MTextColor&) = default;
};

// Where a run stands on its line when heights differ (\A).
enum class RunAlignment : uint8_t { Bottom, Centre, Top };

// How a stacked run (\S) sets its two parts.
enum class StackStyle : uint8_t {
  None,        // a plain run
  Horizontal,  // a/b: one above the other with a bar between
  Diagonal,    // a#b: side by side with a slash
  Tolerance,   // a^b: one above the other, no bar
};

// How a paragraph's lines stand in the text's width (\pxq); Attachment follows the attachment point.
enum class ParagraphAlignment : uint8_t { Attachment, Left, Centre, Right };

struct MTextManner {
  double Height = 1;       // drawing units: the nominal height until \H changes it
  double WidthFactor = 1;  // \W
  double Oblique = 0;      // \Q, degrees
  double Tracking = 1;     // \T: a factor of the space between characters
  MTextColor Color;
  std::string Family;      // \f or \F; empty: the entity's style
  bool Bold = false, Italic = false;
  bool Underline = false, Overline = false, StrikeOut = false;
  RunAlignment Alignment = RunAlignment::Bottom;
  friend bool operator==(const MTextManner&, const MTextManner&) = default;
};

struct MTextRun {
  std::string Text;   // UTF-8; of a stack, its upper (or left) part
  std::string Lower;  // of a stack, its lower (or right) part
  StackStyle Stack = StackStyle::None;
  MTextManner Manner;
};

// A paragraph: its runs, and its terms (\p), which hold on into the
// paragraphs after it. Indents and stops are in drawing units (the codes
// give them as factors of the nominal height).
struct MTextParagraph {
  std::vector<MTextRun> Runs;  // a tab stands in a run's text as '\t'
  ParagraphAlignment Alignment = ParagraphAlignment::Attachment;
  double FirstIndent = 0;    // of its first line, from the left indent
  double LeftIndent = 0;     // of its other lines, from the left edge
  double RightIndent = 0;    // from the right edge of a wrapping text
  std::vector<double> Tabs;  // stops from the left edge, rising; past the last, every kTabPitch heights
};

struct MTextContent {
  std::vector<MTextParagraph> Paragraphs;  // at least one
};

// Heights of \H are kept within this factor of the nominal height either
// way, so that an absurd one still draws.
inline constexpr double kMostHeightFactor = 1000;
// Indents and tab stops are kept within this factor of the nominal height;
// a paragraph keeps this many tab stops at most.
inline constexpr double kMostIndentFactor = 1000;
inline constexpr size_t kMostTabs = 64;
// Tabs past the last stop, as a factor of the nominal height.
inline constexpr double kTabPitch = 4;
// Groups ({...}) deeper than this share the manner of the deepest one kept.
inline constexpr size_t kDeepestGroup = 256;

// Reads `text` (UTF-8, the chunks joined), starting in the manner `start`
// whose height (a positive number) is the entity's nominal height. Linear in
// the length of the text whatever it holds.
MTextContent ParseMText(std::string_view text, const MTextManner& start);

// Whether `text` needs ParseMText: false for text with no code, brace, caret
// or %% in it, which is one run of itself.
bool HasMTextCodes(std::string_view text);

}  // namespace DXF
