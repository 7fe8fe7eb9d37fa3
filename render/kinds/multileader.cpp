// MULTILEADER: its leader lines with their arrowheads and dog-legs, and its
// text laid out as an MTEXT's.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "dxf/mleader_content.h"
#include "render/laid_out_texts.h"
#include "render/prepared_drawing.h"
#include "render/primitives.h"

namespace DXF {

namespace {

// The height of a text that gives none: the CAD default.
constexpr double kDefaultTextHeight = 2.5;
// A closed arrowhead is this much of its length wide on each side of its axis.
constexpr double kArrowHalfWidth = 1.0 / 6;

Point ToPoint(const MLeaderPoint& p) { return {p.X, p.Y}; }


std::optional<Point> UnitVector(Point v) {
  const double length = std::hypot(v.X, v.Y);
  if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
  return Point{v.X / length, v.Y / length};
}

MTextPlacement TextPlacementOf(const MLeaderContent& content) {
  const MLeaderText& text = content.Text;
  MTextPlacement placement;
  placement.Insertion = ToPoint(text.Location);
  const double turn = std::isfinite(text.Rotation) ? std::fmod(text.Rotation, 2 * std::numbers::pi) : 0;
  placement.Direction = UnitVector(ToPoint(text.Direction)).value_or(Point{std::cos(turn), std::sin(turn)});
  const double height = std::fabs(content.TextHeight);
  placement.Height = height > 0 ? height : kDefaultTextHeight;
  MTextTerms& terms = placement.Terms;
  terms.Height = placement.Height;
  terms.ReferenceWidth = text.Width > 0 && std::isfinite(text.Width) ? text.Width : 0;
  terms.Attachment = text.Attachment;
  terms.LineSpacing = text.LineSpacing >= 0.25 && text.LineSpacing <= 4 ? text.LineSpacing : 1;
  placement.Sound = IsFinite(placement.Insertion) && std::isfinite(placement.Height) && placement.Height < 1e300;
  return placement;
}

// The points a leader line runs through, from its first vertex to the landing.
template <typename Visit>
void ForEachLeaderLine(const MLeaderContent& content, Visit&& visit) {
  std::vector<Point> points;
  for (const MLeaderBranch& leader : content.Leaders)
    for (const std::vector<MLeaderPoint>& line : leader.Lines) {
      points.clear();
      for (const MLeaderPoint& vertex : line) points.push_back(ToPoint(vertex));
      if (leader.HasLanding) points.push_back(ToPoint(leader.Landing));
      if (points.size() >= 2) visit(points);
    }
}

// The far end of a leader's dog-leg; nothing for a leader without one.
std::optional<Point> DoglegEnd(const MLeaderContent& content, const MLeaderBranch& leader) {
  if (!content.Dogleg || !leader.HasLanding || !(leader.DoglegLength > 0)) return std::nullopt;
  const auto direction = UnitVector(ToPoint(leader.DoglegDirection));
  if (!direction) return std::nullopt;
  const Point end{leader.Landing.X + direction->X * leader.DoglegLength,
                  leader.Landing.Y + direction->Y * leader.DoglegLength};
  return IsFinite(end) ? std::optional<Point>(end) : std::nullopt;
}

// The context's own size, which its scale is in already.
double ArrowLength(const MLeaderContent& content) {
  const double length = content.ArrowheadSize;
  return length > 0 && std::isfinite(length) ? length : 0;
}

// The arrowhead at the first point of a line, pointing away from the next
// point that differs from it; nothing when every point is the same.
std::optional<std::array<Point, 3>> Arrowhead(const std::vector<Point>& line, double length) {
  if (!(length > 0)) return std::nullopt;
  const Point tip = line.front();
  for (size_t k = 1; k < line.size(); ++k) {
    const auto back = UnitVector({line[k].X - tip.X, line[k].Y - tip.Y});
    if (!back) continue;
    const Point base{tip.X + back->X * length, tip.Y + back->Y * length};
    const Point side{-back->Y * length * kArrowHalfWidth, back->X * length * kArrowHalfWidth};
    return std::array<Point, 3>{tip, Point{base.X + side.X, base.Y + side.Y}, Point{base.X - side.X, base.Y - side.Y}};
  }
  return std::nullopt;
}

// A solid triangle, passed over where it is out of view or beyond what the
// surface's coordinates hold (polygons are not cut to the view).
void DrawArrowhead(const DrawContext& context, const std::array<Point, 3>& head, Rgb color) {
  constexpr double kFarthest = 1e30;
  std::array<Point, 3> mapped;
  Box box;
  for (size_t k = 0; k < 3; ++k) {
    mapped[k] = context.Map.Apply(head[k].X, head[k].Y);
    if (!(std::fabs(mapped[k].X) < kFarthest && std::fabs(mapped[k].Y) < kFarthest)) return;
    box.Extend(mapped[k].X, mapped[k].Y);
  }
  if (box.Intersects(context.Visible)) DrawPolygon(context.Surface, mapped, color);
}

void ExtendFinite(Box& box, Point p) {
  if (IsFinite(p)) box.Extend(p.X, p.Y);
}

PreparedText PrepareMLeader(const PreparedDrawing& drawing, const DxfEntity& mleader) {
  PreparedText prepared;
  prepared.Leaders = ReadMLeaderContent(RepeatedGroupsOf(mleader));
  const MLeaderContent& content = prepared.Leaders;
  const MTextPlacement placement = TextPlacementOf(content);
  if (content.HasText && placement.Sound && !content.Text.String.empty())
    prepared.Text = LayOutPlacedMText(drawing, placement, content.Text.String, {}, content.Text.Color);
  return prepared;
}

Box MLeaderBox(const PreparedDrawing& drawing, const EntityPlace& place, const BoxedBlock&) {
  PreparedText made;
  const PreparedText& prepared = PreparedTextOf(drawing, place.Entity(), made);
  const MLeaderContent& content = prepared.Leaders;
  Box box = PlacedExtent(prepared.Text);
  if (content.LineKind != MLeaderLineKind::Invisible) {
    const double arrow = ArrowLength(content);
    ForEachLeaderLine(content, [&](const std::vector<Point>& line) {
      for (const Point p : line) ExtendFinite(box, p);
      if (const auto head = Arrowhead(line, arrow))
        for (const Point p : *head) ExtendFinite(box, p);
    });
    for (const MLeaderBranch& leader : content.Leaders)
      if (const auto end = DoglegEnd(content, leader)) {
        ExtendFinite(box, ToPoint(leader.Landing));
        ExtendFinite(box, *end);
      }
  }
  return box;
}

void DrawMLeaderEntity(const DrawContext& context, const EntityPlace& place) {
  PreparedText made;
  const PreparedText& prepared = PreparedTextOf(context.Drawing, place.Entity(), made);
  const MLeaderContent& content = prepared.Leaders;
  const Mapping& m = context.Map;
  const Rgb color = MTextRunColor(context, content.LineColor);
  const auto line = [&](Point a, Point b) {
    if (!IsFinite(a) || !IsFinite(b)) return;
    const Point from = m.Apply(a.X, a.Y), to = m.Apply(b.X, b.Y);
    DrawLine(context.Surface, from.X, from.Y, to.X, to.Y, color);
  };
  if (content.LineKind != MLeaderLineKind::Invisible) {
    const double arrow = ArrowLength(content);
    ForEachLeaderLine(content, [&](const std::vector<Point>& points) {
      for (size_t k = 1; k < points.size(); ++k) line(points[k - 1], points[k]);
      if (const auto head = Arrowhead(points, arrow)) DrawArrowhead(context, *head, color);
    });
    for (const MLeaderBranch& leader : content.Leaders)
      if (const auto end = DoglegEnd(content, leader)) line(ToPoint(leader.Landing), *end);
  }
  DrawLaidOutMText(context, prepared.Text);
}

void MLeaderShownTexts(const PreparedDrawing& drawing, const EntityPlace& place, std::vector<ShownText>& texts) {
  PreparedText made;
  AppendShownText(PreparedTextOf(drawing, place.Entity(), made).Text, texts);
}

}  // namespace

extern constinit const KindRendering kMultiLeaderRendering = {
    .Bounds = MLeaderBox, .Draw = DrawMLeaderEntity, .LayOut = PrepareMLeader, .ShownTexts = MLeaderShownTexts};

}  // namespace DXF
