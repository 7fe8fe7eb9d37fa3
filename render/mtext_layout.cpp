#include "render/mtext_layout.h"

#include <algorithm>
#include <cmath>

#include "render/text_placement.h"

namespace DXF {

namespace {

// The default pitch of lines, as a factor of their height.
constexpr double kLinePitch = 5.0 / 3.0;

// Where a stacked part stands, as factors of its run's height: the baselines
// of the upper and lower parts and the height of the bar between them.
constexpr double kUpperBaseline = 0.6, kLowerBaseline = -0.3, kBarHeight = 0.5;

// What a line holds until it is placed.
struct OpenLine {
  size_t FirstPiece = 0, FirstBar = 0;
  double Start = 0;    // its indent
  double Width = 0;    // from the left edge up to the end of its last word
  double Tallest = 0;  // of its runs
  ParagraphAlignment Alignment = ParagraphAlignment::Attachment;
};

// How each piece of the open line stands on it once its tallest run is known.
struct PieceStanding {
  double RunHeight;
  RunAlignment Alignment;
};

// The bounds over each line's neighbours that LinesMeeting halves by; a
// line that shows nothing adds nothing to them.
void SetReaches(std::vector<PlacedLine>& lines) {
  double down = 9e99;
  for (PlacedLine& line : lines) {
    if (!line.Extent.Empty()) down = std::min(down, line.Extent.MinY);
    line.ReachDown = down;
  }
  double up = -9e99;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (!line->Extent.Empty()) up = std::max(up, line->Extent.MaxY);
    line->ReachUp = up;
  }
}

class Layouter {
 public:
  Layouter(const PreparedDrawing& drawing, const MTextTerms& terms, const TextFace& styleFace)
      : drawing_(drawing), terms_(terms), styleFace_(styleFace) {}

  void LayOut(const MTextParagraph& paragraph) {
    paragraph_ = &paragraph;
    const double start = Finite(paragraph.LeftIndent + paragraph.FirstIndent);
    line_ = {layout_.Pieces.size(), layout_.Bars.size(), start, start, 0, paragraph.Alignment};
    x_ = start;
    for (const MTextRun& run : paragraph.Runs) {
      const size_t face = FaceOf(run.Manner);
      if (run.Stack == StackStyle::None)
        PlaceText(run, face);
      else
        PlaceStack(run, face);
    }
    CloseLine();
  }

  MTextLayout Finish() {
    const double width = terms_.ReferenceWidth > 0 ? terms_.ReferenceWidth : widest_;
    const int attachment = terms_.Attachment >= 1 && terms_.Attachment <= 9 ? terms_.Attachment : 1;
    const int column = (attachment - 1) % 3, row = (attachment - 1) / 3;
    const double left = -width * 0.5 * column;
    const double raise = -baseline_ * 0.5 * row;  // the middle row half the text's height up, the bottom row all of it
    for (const ClosedLine& line : lines_) {
      const double room = width - line.Right - line.Width;
      const int alignment = line.Alignment == ParagraphAlignment::Attachment ? column
                            : line.Alignment == ParagraphAlignment::Left     ? 0
                            : line.Alignment == ParagraphAlignment::Centre   ? 1
                                                                             : 2;
      const double dx = left + room * 0.5 * alignment, dy = line.Baseline + raise;
      PlacedLine& placed =
          layout_.Lines.emplace_back(PlacedLine{line.FirstPiece, line.EndPiece, line.FirstBar, line.EndBar, {}});
      for (size_t k = line.FirstPiece; k < line.EndPiece; ++k) {
        PlacedText& piece = layout_.Pieces[k];
        piece.Origin = {piece.Origin.X + dx, piece.Origin.Y + dy};
        // Its descenders and accents, which the text is culled and fitted by.
        placed.Extent.Extend(piece.Origin.X, piece.Origin.Y - kInkBelow * piece.Height);
        placed.Extent.Extend(piece.Origin.X + piece.Width, piece.Origin.Y + kInkAbove * piece.Height);
      }
      for (size_t k = line.FirstBar; k < line.EndBar; ++k) {
        PlacedBar& bar = layout_.Bars[k];
        bar.From = {bar.From.X + dx, bar.From.Y + dy};
        bar.To = {bar.To.X + dx, bar.To.Y + dy};
        placed.Extent.Extend(bar.From.X, bar.From.Y);
        placed.Extent.Extend(bar.To.X, bar.To.Y);
      }
      layout_.Extent.Extend(placed.Extent);
    }
    SetReaches(layout_.Lines);
    return std::move(layout_);
  }

 private:
  struct ClosedLine {
    size_t FirstPiece, EndPiece, FirstBar, EndBar;
    double Width, Right, Baseline;
    ParagraphAlignment Alignment;
  };

  size_t FaceOf(const MTextManner& manner) {
    TextFace face = manner.Family.empty() ? styleFace_ : NamedFace(drawing_, manner.Family, manner.Bold, manner.Italic);
    if (manner.Family.empty()) {
      face.Bold = face.Bold || manner.Bold;
      face.Italic = face.Italic || manner.Italic;
    }
    face.Underline = manner.Underline;
    face.Overline = manner.Overline;
    face.StrikeOut = manner.StrikeOut;
    if (layout_.Faces.empty() || layout_.Faces.back() != face) layout_.Faces.push_back(std::move(face));
    return layout_.Faces.size() - 1;
  }

  double Advance(std::string_view text, size_t face, double height, double widthFactor) const {
    if (text.empty()) return 0;
    return MeasureAdvance(drawing_, text, layout_.Faces[face]) * height * widthFactor;
  }

  static double Finite(double value) { return std::isfinite(value) ? value : 0; }

  // The right end of the lines of a wrapping text: within its right indent.
  double RightEnd() const { return terms_.ReferenceWidth - Finite(paragraph_->RightIndent); }

  bool Wraps(double width) const {
    return terms_.ReferenceWidth > 0 && x_ + width > RightEnd() + terms_.ReferenceWidth * 1e-9 && x_ > line_.Start;
  }

  // The first tab stop past `x`; past the paragraph's last one, every
  // kTabPitch heights on from it.
  double NextTabStop(double x) const {
    const std::vector<double>& tabs = paragraph_->Tabs;
    const auto stop = std::upper_bound(tabs.begin(), tabs.end(), x + 1e-9 * terms_.Height);
    if (stop != tabs.end()) return *stop;
    const double last = tabs.empty() ? 0 : tabs.back(), pitch = kTabPitch * terms_.Height;
    const double next = last + pitch * (std::floor((x - last) / pitch + 1e-9) + 1);
    return std::isfinite(next) && next > x ? next : x;
  }

  void AddPiece(std::string_view text, size_t face, const MTextManner& manner, Point origin, double height,
                double width) {
    layout_.Pieces.push_back({text, face, origin, height, width, manner.WidthFactor, manner.Oblique, manner.Color});
    standings_.push_back({manner.Height, manner.Alignment});
    line_.Tallest = std::max(line_.Tallest, manner.Height);
  }

  // The run's text, a piece between each of its tabs and the next stop.
  void PlaceText(const MTextRun& run, size_t face) {
    std::string_view text = run.Text;
    for (size_t tab = text.find('\t');; tab = text.find('\t')) {
      PlaceWords(text.substr(0, tab), face, run.Manner);
      if (tab == std::string_view::npos) return;
      x_ = NextTabStop(x_);
      text.remove_prefix(tab + 1);
    }
  }

  // Words, each with the spaces after it, broken onto a new line where a
  // word would pass the reference width; one piece per line.
  void PlaceWords(std::string_view text, size_t face, const MTextManner& manner) {
    if (terms_.ReferenceWidth <= 0) {
      const double width = Advance(text, face, manner.Height, manner.WidthFactor);
      AddPiece(text, face, manner, {x_, 0}, manner.Height, width);
      x_ += width;
      line_.Width = x_;
      return;
    }
    const double space = Advance(" ", face, manner.Height, manner.WidthFactor);
    size_t pieceStart = 0, at = 0;
    double pieceX = x_;
    const auto closePiece = [&](size_t end) {
      if (end > pieceStart) AddPiece(text.substr(pieceStart, end - pieceStart), face, manner, {pieceX, 0},
                                     manner.Height, x_ - pieceX);
    };
    while (at < text.size()) {
      const size_t wordEnd = std::min(text.find(' ', at), text.size());
      const size_t spacesEnd = std::min(text.find_first_not_of(' ', wordEnd), text.size());
      const double word = Advance(text.substr(at, wordEnd - at), face, manner.Height, manner.WidthFactor);
      if (word > 0 && Wraps(word)) {
        closePiece(at);
        CloseLine();
        pieceStart = at, pieceX = x_;
      }
      x_ += word;
      if (word > 0) line_.Width = x_;
      x_ += space * double(spacesEnd - wordEnd);
      at = spacesEnd;
    }
    closePiece(text.size());
  }

  void PlaceStack(const MTextRun& run, size_t face) {
    const MTextManner& manner = run.Manner;
    const double h = manner.Height, part = h * kStackedPartScale;
    const double upper = Advance(run.Text, face, part, manner.WidthFactor);
    const double lower = Advance(run.Lower, face, part, manner.WidthFactor);
    const bool diagonal = run.Stack == StackStyle::Diagonal;
    const double gap = 0.2 * h;
    const double width = diagonal ? upper + lower + 2 * gap : std::max(upper, lower);
    if (Wraps(width)) CloseLine();
    if (diagonal) {
      AddPiece(run.Text, face, manner, {x_, kBarHeight * h - 0.1 * h}, part, upper);
      AddPiece(run.Lower, face, manner, {x_ + upper + 2 * gap, 0}, part, lower);
      layout_.Bars.push_back({{x_ + upper + 0.5 * gap, -0.1 * h}, {x_ + upper + 1.5 * gap, 1.1 * h}, manner.Color});
    } else {
      AddPiece(run.Text, face, manner, {x_ + (width - upper) / 2, kUpperBaseline * h}, part, upper);
      AddPiece(run.Lower, face, manner, {x_ + (width - lower) / 2, kLowerBaseline * h}, part, lower);
      if (run.Stack == StackStyle::Horizontal)
        layout_.Bars.push_back({{x_, kBarHeight * h}, {x_ + width, kBarHeight * h}, manner.Color});
    }
    x_ += width;
    line_.Width = x_;
  }

  // Places the open line below the one before, each piece raised for \A
  // within the line's tallest run, and opens the next.
  void CloseLine() {
    const double tallest = line_.Tallest > 0 ? line_.Tallest : lastTallest_;
    baseline_ = lines_.empty() ? -tallest : baseline_ - terms_.LineSpacing * kLinePitch * tallest;
    for (size_t k = line_.FirstPiece; k < layout_.Pieces.size(); ++k) {
      const PieceStanding& standing = standings_[k - line_.FirstPiece];
      const double room = tallest - standing.RunHeight;
      const double lift = standing.Alignment == RunAlignment::Top      ? room
                          : standing.Alignment == RunAlignment::Centre ? room / 2
                                                                       : 0;
      layout_.Pieces[k].Origin.Y += lift;
    }
    standings_.clear();
    const double right = terms_.ReferenceWidth > 0 ? Finite(paragraph_->RightIndent) : 0;
    lines_.push_back({line_.FirstPiece, layout_.Pieces.size(), line_.FirstBar, layout_.Bars.size(), line_.Width,
                      right, baseline_, line_.Alignment});
    widest_ = std::max(widest_, line_.Width);
    lastTallest_ = tallest;
    const double start = Finite(paragraph_->LeftIndent);
    line_ = {layout_.Pieces.size(), layout_.Bars.size(), start, start, 0, line_.Alignment};
    x_ = start;
  }

  const PreparedDrawing& drawing_;
  MTextTerms terms_;
  const TextFace& styleFace_;
  MTextLayout layout_;
  std::vector<ClosedLine> lines_;
  std::vector<PieceStanding> standings_;
  OpenLine line_;
  const MTextParagraph* paragraph_ = nullptr;  // the one being laid out
  double x_ = 0;
  double baseline_ = 0;
  double widest_ = 0;
  double lastTallest_ = terms_.Height;
};

}  // namespace

LineRange LinesMeeting(const MTextLayout& layout, const Box& view) {
  const std::vector<PlacedLine>& lines = layout.Lines;
  // ReachDown falls from the first line on, and so does ReachUp: the lines
  // that may meet the view are those past every line wholly above it and
  // before every line wholly below it.
  const auto first = std::partition_point(lines.begin(), lines.end(),
                                          [&](const PlacedLine& line) { return line.ReachDown > view.MaxY; });
  const auto end = std::partition_point(first, lines.end(),
                                        [&](const PlacedLine& line) { return line.ReachUp >= view.MinY; });
  return {size_t(first - lines.begin()), size_t(end - lines.begin())};
}

MTextLayout LayOutMText(const PreparedDrawing& drawing, const MTextContent& content, const MTextTerms& terms,
                        const TextFace& styleFace) {
  Layouter layouter(drawing, terms, styleFace);
  for (const MTextParagraph& paragraph : content.Paragraphs) layouter.LayOut(paragraph);
  return layouter.Finish();
}

}  // namespace DXF
