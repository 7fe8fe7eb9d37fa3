// The .jhf text of a Hershey font, and its glyphs drawn as lines.
//
// A record of a .jhf file is five columns of glyph number, three of point
// count, then that many pairs of characters, which may run on over further
// lines: the first pair the glyph's left and right edges, each other pair a
// point, or " R" where the pen lifts. A coordinate is its character less
// 'R'; y runs downwards.

#include "render/stroke_font.h"

#include <cmath>
#include <utility>

#include "dxf/text.h"

namespace DXF {

namespace {

// Where the Hershey fonts stand: the baseline of their capitals at y = 9 and
// their tops at y = -12, so that a capital is 21 units high.
constexpr int kBaseline = 9;
constexpr double kCapHeight = 21;
// More points than a glyph of any Hershey font holds (the largest some 150).
constexpr int kMostPoints = 4096;

// The characters of a record in order, its line breaks left out.
class RecordCharacters {
 public:
  explicit RecordCharacters(std::string_view text) : text_(text) {}

  bool AtEnd() {
    SkipLineBreaks();
    return at_ >= text_.size();
  }
  // The next character, across line breaks; 0 at the end.
  char Next() {
    SkipLineBreaks();
    return at_ < text_.size() ? text_[at_++] : '\0';
  }
  // The next `count` characters of the current line, or nothing where it is shorter.
  std::optional<std::string_view> SameLine(size_t count) {
    SkipLineBreaks();
    const std::string_view rest = text_.substr(at_, count);
    if (rest.size() < count || rest.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    at_ += count;
    return rest;
  }
  // Whether the line ends here, spaces aside: a record ends with its line.
  bool LineEnds() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
    return at_ >= text_.size() || text_[at_] == '\r' || text_[at_] == '\n';
  }

 private:
  void SkipLineBreaks() {
    while (at_ < text_.size() && (text_[at_] == '\r' || text_[at_] == '\n')) ++at_;
  }
  std::string_view text_;
  size_t at_ = 0;
};

// A column of digits, spaces before them allowed; nothing for anything else.
std::optional<int> ColumnNumber(std::string_view column) {
  while (!column.empty() && column.front() == ' ') column.remove_prefix(1);
  if (column.empty()) return std::nullopt;
  int number = 0;
  for (const char c : column) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

bool IsCoordinate(char c) { return c > ' ' && c <= '~'; }

std::optional<StrokeGlyph> ReadGlyph(RecordCharacters& characters) {
  const std::optional<std::string_view> header = characters.SameLine(8);
  if (!header || !ColumnNumber(header->substr(0, 5))) return std::nullopt;
  const std::optional<int> pairs = ColumnNumber(header->substr(5, 3));
  if (!pairs || *pairs < 1 || *pairs > kMostPoints) return std::nullopt;
  const char left = characters.Next(), right = characters.Next();
  if (!IsCoordinate(left) || !IsCoordinate(right) || right < left) return std::nullopt;
  StrokeGlyph glyph;
  glyph.Advance = float((right - left) / kCapHeight);
  size_t strokeStart = 0;
  const auto endStroke = [&] {
    // A lone point draws nothing.
    if (glyph.Points.size() - strokeStart < 2) glyph.Points.resize(strokeStart);
    if (glyph.Points.size() > strokeStart) glyph.Ends.push_back(uint16_t(glyph.Points.size()));
    strokeStart = glyph.Points.size();
  };
  for (int k = 1; k < *pairs; ++k) {
    const char x = characters.Next(), y = characters.Next();
    if (x == ' ' && y == 'R') {
      endStroke();
      continue;
    }
    if (!IsCoordinate(x) || !IsCoordinate(y)) return std::nullopt;
    glyph.Points.push_back({float((x - left) / kCapHeight), float((kBaseline - (y - 'R')) / kCapHeight)});
  }
  endStroke();
  if (!characters.LineEnds()) return std::nullopt;
  return glyph;
}

// Walks the characters of `text`: `stroked` for each that `font` has, with
// its glyph and where it starts along the baseline; `unstroked` for each run
// of those it lacks, which gives back the run's advance. Gives the advance
// of the whole text, in text units.
template <typename Stroked, typename Unstroked>
double WalkText(const StrokeFont& font, std::string_view text, Stroked&& stroked, Unstroked&& unstroked) {
  double along = 0;
  size_t runStart = std::string_view::npos;
  const auto endRun = [&](size_t at) {
    if (runStart == std::string_view::npos) return;
    const double advance = unstroked(text.substr(runStart, at - runStart), along);
    if (std::isfinite(advance) && advance > 0) along += advance;
    runStart = std::string_view::npos;
  };
  for (size_t at = 0; at < text.size();) {
    const size_t start = at;
    const StrokeGlyph* glyph = font.Glyph(NextUtf8Character(text, at));
    if (!glyph) {
      if (runStart == std::string_view::npos) runStart = start;
      continue;
    }
    endRun(start);
    stroked(*glyph, along);
    along += glyph->Advance;
  }
  endRun(text.size());
  return along;
}

}  // namespace

std::optional<StrokeFont> StrokeFont::Parse(std::string_view text) {
  if (text.size() > kMostBytes) return std::nullopt;
  StrokeFont font;
  RecordCharacters characters(text);
  bool any = false;
  while (font.glyphs_.size() < kMostGlyphs && !characters.AtEnd()) {
    std::optional<StrokeGlyph> glyph = ReadGlyph(characters);
    if (!glyph) return std::nullopt;
    font.glyphs_.push_back(std::move(glyph));
    any = true;
  }
  if (!any) return std::nullopt;
  return font;
}

void DrawStrokedText(DrawingSurface& surface, const StrokeFont& font, std::string_view text, const TextFrame& frame,
                     Rgb color, const StrokePen& pen, const UnstrokedRun& unstroked) {
  const int previousWidth = surface.DrawWidth();
  if (pen.Pixels != previousWidth) surface.SetDrawWidth(pen.Pixels);
  const auto placed = [&frame](double u, double v) {
    return SurfacePoint{float(frame.X + u * frame.AlongX + v * frame.UpX),
                        float(frame.Y + u * frame.AlongY + v * frame.UpY)};
  };
  const auto stroked = [&](const StrokeGlyph& glyph, double along) {
    size_t first = 0;
    for (const uint16_t end : glyph.Ends) {
      SurfacePoint from = placed(along + glyph.Points[first].X, glyph.Points[first].Y);
      for (size_t k = first + 1; k < end; ++k) {
        const SurfacePoint to = placed(along + glyph.Points[k].X, glyph.Points[k].Y);
        surface.Line(from.X, from.Y, to.X, to.Y, color);
        from = to;
      }
      first = end;
    }
  };
  WalkText(font, text, stroked, unstroked);
  if (pen.Pixels != previousWidth) surface.SetDrawWidth(previousWidth);
}

double StrokedAdvance(const StrokeFont& font, std::string_view text,
                      const std::function<double(std::string_view run)>& unstroked) {
  return WalkText(
      font, text, [](const StrokeGlyph&, double) {}, [&](std::string_view run, double) { return unstroked(run); });
}

}  // namespace DXF
