/*
 * Finds the drawn entity nearest a point by drawing candidates onto a recording surface and
 * measuring the recorded calls. PickWalk takes candidates from the drawing's grid, orders them by
 * box distance and hands them to Visit, which either measures the entity or walks into its block,
 * where Block calls Visit for what lies inside. Measure draws one entity, and ForEachShape turns
 * the calls into segments, arcs and areas for a visitor: Nearest for the distance, Bounding for
 * the box. The surface, the insertion path, the best pick and the visit budget are shared by the
 * whole walk.
 */
#include "view/entity_pick.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "render/entity_rendering.h"
#include "render/renderer.h"
#include "view/fit_view.h"

namespace DXF {

namespace {

double SegmentDistance(Point p, Point a, Point b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y, length = dx * dx + dy * dy;
  // `length` is the squared length, and a segment of no length is measured to a. The clamp keeps
  // the foot on the segment: for p (5,3), a (0,0), b (4,0), t is 20/16, cut to 1, so the distance
  // runs to b.
  const double t = length > 0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length, 0.0, 1.0) : 0;
  return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

// The distance from p to a ring's edges, and whether p lies inside it (even-odd).
struct RingReach {
  double Edge = INFINITY;
  bool Inside = false;
};

RingReach ReachOfRing(Point p, std::span<const Point> ring) {
  RingReach reach;
  // j trails k and starts at the last point, so the closing edge counts too; for an empty ring j
  // wraps round, but the loop does not run.
  for (size_t k = 0, j = ring.size() - 1; k < ring.size(); j = k++) {
    reach.Edge = std::min(reach.Edge, SegmentDistance(p, ring[j], ring[k]));
    // Just one end may have the greater Y, so a vertex on p's level is not counted twice for a
    // passing line, and the division below cannot be by zero.
    if ((ring[k].Y > p.Y) != (ring[j].Y > p.Y) &&
        p.X < (ring[j].X - ring[k].X) * (p.Y - ring[k].Y) / (ring[j].Y - ring[k].Y) + ring[k].X)
      reach.Inside = !reach.Inside;
  }
  return reach;
}

// The points of args[from ..] taken two by two.
std::vector<Point> PointsOf(std::span<const double> args) {
  std::vector<Point> points;
  for (size_t k = 0; k + 1 < args.size(); k += 2) points.push_back({args[k], args[k + 1]});
  return points;
}

// The rings of a FillPath or FillGradient call, each its point count then its points.
std::vector<std::vector<Point>> RingsOf(std::span<const double> args) {
  std::vector<std::vector<Point>> rings;
  for (size_t k = 0; k < args.size();) {
    // A count that is negative, NaN or too large becomes args.size(), which the next test rejects,
    // so no out-of-range double is cast. With a count of 3 at index 0, the points fill 1 to 6 and
    // the next count is at 7.
    const size_t count = args[k] >= 0 && args[k] < double(args.size()) ? size_t(args[k]) : args.size();
    if (k + 1 + 2 * count > args.size()) break;
    rings.push_back(PointsOf(args.subspan(k + 1, 2 * count)));
    k += 1 + 2 * count;
  }
  return rings;
}

// The corners of a text run's frame: its advance along the baseline, from
// a descender's depth below it to a capital's height above.
std::vector<Point> TextRunCorners(RecordingSurface& surface, const SurfaceCall& call) {
  const auto& a = call.Args;
  const double advance = surface.TextAdvance(call.Text, call.Face);
  const Point along{a[2] * advance, a[3] * advance}, up{a[4], a[5]};
  // With args {10, 20, 1, 0, 0, -5} and an advance of 8, base is (10, 21.5) and top is (0, -6.5),
  // so the frame spans x 10 to 18 and y 15 to 21.5.
  const Point base{a[0] - 0.3 * up.X, a[1] - 0.3 * up.Y};
  const Point top{up.X * 1.3, up.Y * 1.3};
  return {base, {base.X + along.X, base.Y + along.Y}, {base.X + along.X + top.X, base.Y + along.Y + top.Y},
          {base.X + top.X, base.Y + top.Y}};
}

// The parallelogram of an image: top-left, top-right, bottom-left given.
std::vector<Point> ImageCorners(const std::vector<double>& a) {
  // The third corner is top-right plus bottom-left minus top-left; the order goes round the
  // outline, so the ring does not cross itself.
  return {{a[0], a[1]}, {a[2], a[3]}, {a[2] + a[4] - a[0], a[3] + a[5] - a[1]}, {a[4], a[5]}};
}

// Every shape a call drew, as the areas (rings) and the lines it is made of.
template <typename Visit>
void ForEachShape(RecordingSurface& surface, Visit&& visit) {
  // Calls of another name or argument count are passed over, "Print" among them, which Measure
  // handles by the entity's box.
  for (const SurfaceCall& call : surface.Calls) {
    const std::vector<double>& a = call.Args;
    if (call.Name == "Line" && a.size() == 4) visit.Segment({a[0], a[1]}, {a[2], a[3]});
    else if (call.Name == "PSet" && a.size() == 2) visit.Segment({a[0], a[1]}, {a[0], a[1]});
    else if (call.Name == "Box" && a.size() == 4) {
      // Only the outline is visited, so a point in the middle is as far away as the nearest side,
      // unlike one inside a Polygon, which is at 0.
      const Point corners[] = {{a[0], a[1]}, {a[2], a[1]}, {a[2], a[3]}, {a[0], a[3]}};
      for (size_t k = 0; k < 4; ++k) visit.Segment(corners[k], corners[(k + 1) % 4]);
    } else if (call.Name == "Circle" && a.size() == 3) visit.Arc({a[0], a[1]}, a[2], 0, 2 * std::numbers::pi);
    else if (call.Name == "Arc" && a.size() == 5) visit.Arc({a[0], a[1]}, a[2], a[3], a[4]);
    else if (call.Name == "Polygon") visit.Area(std::vector<std::vector<Point>>{PointsOf(a)});
    else if (call.Name == "FillPath" && !a.empty()) visit.Area(RingsOf(std::span(a).subspan(1)));
    else if (call.Name == "FillGradient" && a.size() >= 9) visit.Area(RingsOf(std::span(a).subspan(9)));
    else if (call.Name == "TextRun" && a.size() == 6)
      visit.Area(std::vector<std::vector<Point>>{TextRunCorners(surface, call)});
    else if (call.Name == "Image" && a.size() >= 6) visit.Area(std::vector<std::vector<Point>>{ImageCorners(a)});
  }
}

// The angle of an arc's point p about its centre, counter-clockwise on
// screen (y down) from +x, as the surface's arcs run.
double ScreenAngle(Point centre, Point p) { return std::atan2(centre.Y - p.Y, p.X - centre.X); }

// Whether `angle` lies on the sweep from `start` counter-clockwise to `end`.
bool OnSweep(double angle, double start, double end) {
  const double turn = 2 * std::numbers::pi;
  // The double fmod folds a negative difference into one turn. From 350 to 10 degrees the sweep is
  // 20, so 5 degrees lies on it (15 from the start) and 180 does not (190).
  const double sweep = std::fmod(std::fmod(end - start, turn) + turn, turn);
  const double from = std::fmod(std::fmod(angle - start, turn) + turn, turn);
  // A full circle, 0 to one turn, folds to a sweep of 0, so 0 has to mean the whole turn.
  return sweep == 0 || from <= sweep;
}

// The ForEachShape visitor that keeps the least distance from P; Any tells whether a finite
// distance was taken at all.
struct Nearest {
  Point P;
  double Best = INFINITY;
  bool Any = false;

  void Segment(Point a, Point b) { Take(SegmentDistance(P, a, b)); }
  void Arc(Point centre, double radius, double start, double end) {
    const double fromCentre = std::hypot(P.X - centre.X, P.Y - centre.Y);
    // At the centre there is no angle to test, and the whole arc is one radius away. Off the
    // sweep, the nearest point is one of the two ends.
    if (fromCentre == 0 || OnSweep(ScreenAngle(centre, P), start, end)) return Take(std::fabs(fromCentre - radius));
    for (const double angle : {start, end})
      Take(std::hypot(P.X - (centre.X + radius * std::cos(angle)), P.Y - (centre.Y - radius * std::sin(angle))));
  }
  void Area(const std::vector<std::vector<Point>>& rings) {
    bool inside = false;
    for (const std::vector<Point>& ring : rings) {
      if (ring.size() < 3) continue;
      const RingReach reach = ReachOfRing(P, ring);
      // Parity runs across the rings, so a hole counts as outside: at the middle of a 10 by 10
      // square with a centred 4 by 4 hole it flips twice, and the distance is 2, to the hole's
      // edge.
      inside = inside != reach.Inside;
      Take(reach.Edge);
    }
    if (inside) Take(0);
  }
  void Take(double distance) {
    if (!std::isfinite(distance)) return;
    Any = true;
    Best = std::min(Best, distance);
  }
};

// The ForEachShape visitor that gathers a box. An arc is boxed as its full circle, so the box of a
// short arc can be larger than what is drawn.
struct Bounding {
  Box Drawn;
  void Extend(Point p) {
    if (std::isfinite(p.X) && std::isfinite(p.Y)) Drawn.Extend(p.X, p.Y);
  }
  void Segment(Point a, Point b) {
    Extend(a);
    Extend(b);
  }
  void Arc(Point centre, double radius, double, double) {
    Extend({centre.X - radius, centre.Y - radius});
    Extend({centre.X + radius, centre.Y + radius});
  }
  void Area(const std::vector<std::vector<Point>>& rings) {
    for (const auto& ring : rings)
      for (const Point p : ring) Extend(p);
  }
};

double BoxDistance(const Box& box, Point p) {
  // An empty box is infinitely far, which fails every comparison with a finite reach. For a box
  // from (0,0) to (4,2) and p (7,6), dx is 3 and dy 4, giving 5.
  if (box.Empty()) return INFINITY;
  const double dx = std::max({box.MinX - p.X, 0.0, p.X - box.MaxX});
  const double dy = std::max({box.MinY - p.Y, 0.0, p.Y - box.MaxY});
  return std::hypot(dx, dy);
}

// The walk of a pick: the candidates measured in turn, nearest box first,
// what insertions draw walked into where their boxes come near.
class PickWalk {
 public:
  PickWalk(const PreparedDrawing& drawing, Point at, double reach, const PickView& view)
      : drawing_(drawing), at_(at), reach_(reach), view_(view) {
    surface_.KeepAtMost = 100'000;
    surface_.Resize(std::max(view.WidthPixels, 1), std::max(view.HeightPixels, 1));
    ApplyScale(surface_, view.Scale);
  }

  std::optional<PickedEntity> Pick() {
    Box near;
    near.Extend(at_.X - reach_, at_.Y - reach_);
    near.Extend(at_.X + reach_, at_.Y + reach_);
    std::vector<uint32_t> candidates;
    // When the grid answers false, the whole DrawnAnywhere list stands in, and the distance test
    // below still narrows it.
    if (!drawing_.Grid().Candidates(near, candidates)) candidates = drawing_.Grid().DrawnAnywhere();
    struct Candidate {
      double BoxDistance;
      uint32_t Index;
    };
    std::vector<Candidate> ordered;
    const std::vector<DxfEntity>& entities = drawing_.Model().Entities;
    for (const uint32_t i : candidates) {
      if (i >= entities.size() || entities[i].PaperSpace || State(drawing_.Facts(i).Layer) != LayerShown::Shown)
        continue;
      // An entity that reaches everywhere is given distance 0, so it passes the reach test and is
      // not cut off by the early break.
      const double distance =
          drawing_.EntityReachesEverywhere(i) ? 0 : BoxDistance(drawing_.Facts(i).Bounds, at_);
      if (distance <= reach_) ordered.push_back({distance, i});
    }
    // Nearest box first; of boxes as near, the last drawn first, which lies on top.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Candidate& a, const Candidate& b) {
      return a.BoxDistance != b.BoxDistance ? a.BoxDistance < b.BoxDistance : a.Index > b.Index;
    });
    for (const Candidate& candidate : ordered) {
      // The boxes come in rising distance, so once one is farther than the best pick, the rest are
      // too.
      if (visitsLeft_ <= 0 || (best_ && candidate.BoxDistance > best_->Distance)) break;
      const EntityFacts& facts = drawing_.Facts(candidate.Index);
      Visit(entities, candidate.Index, facts, facts.Layer, Mapping(), 0);
    }
    return best_;
  }

 private:
  // Without a list, or for a layer outside it, the layer counts as Shown.
  LayerShown State(int layer) const {
    const ShownLayers* shown = view_.Shown;
    return shown && layer >= 0 && size_t(layer) < shown->size() ? (*shown)[size_t(layer)] : LayerShown::Shown;
  }

  void Visit(const std::vector<DxfEntity>& list, size_t index, const EntityFacts& facts, int layer,
             const Mapping& mapping, int depth) {
    // Visit and Block draw on the same budget, so insertions that multiply through nesting end the
    // walk instead of running on.
    if (visitsLeft_-- <= 0) return;
    const DxfEntity& entity = list[index];
    const KindRendering& rendering = RenderingOf(entity.KindId);
    // Only kinds that copy a block and are not pictured by it are walked into; others are measured
    // as one entity, so the pick names them and not a part of their block.
    if (rendering.SnappedBlockCopies && !rendering.BlockIsItsPicture && facts.Block >= 0) {
      if (depth + 1 >= kDeepestNesting) return;
      const std::optional<Mapping> object = ObjectSystemMapping(entity);
      // Pushed for the length of the copies and popped after, so path_ lists the open insertions
      // from outermost to innermost when Measure copies it.
      path_.push_back(&entity);
      rendering.SnappedBlockCopies(entity, object ? mapping.After(*object) : mapping, [&](const Mapping& copy) {
        Block(facts.Block, copy, layer, depth + 1);
        return visitsLeft_ > 0;
      });
      path_.pop_back();
      return;
    }
    Measure(list, index, layer, mapping, depth, mapping.Apply(facts.Bounds));
  }

  void Block(int k, const Mapping& placed, int insertionLayer, int depth) {
    if (visitsLeft_-- <= 0 || !drawing_.InModelSpace(size_t(k))) return;
    const DxfBlock& block = drawing_.Model().Blocks[size_t(k)];
    const Mapping mapping = placed.After(FromBlockBase(block));
    // Skips a whole block by its placed box before its entities are looked at.
    if (!drawing_.ReachesEverywhere(size_t(k)) && BoxDistance(mapping.Apply(drawing_.BlockBox(size_t(k))), at_) > reach_)
      return;
    for (size_t j = 0; j < block.Entities.size() && visitsLeft_ > 0; ++j) {
      const EntityFacts& facts = drawing_.BlockFacts(size_t(k), j);
      // An entity on layer zero takes the insertion's layer, and passes it on if it is itself an
      // insertion, so the layer carries down through nested blocks.
      const int layer = facts.Layer == drawing_.LayerZero() ? insertionLayer : facts.Layer;
      // Only Hidden is dropped here, whereas Pick demands Shown of a top-level entity.
      if (State(layer) == LayerShown::Hidden) continue;
      if (!drawing_.ReachesEverywhere(block.Entities[j], facts) &&
          BoxDistance(mapping.Apply(facts.Bounds), at_) > reach_)
        continue;
      Visit(block.Entities, j, facts, layer, mapping, depth);
    }
  }

  // `box` is the entity's box in the drawing: where a text printed in the
  // surface's own face (which no call tells the size of) lies.
  void Measure(const std::vector<DxfEntity>& list, size_t index, int layer, const Mapping& mapping, int depth,
               const Box& box) {
    // The surface is reused, and calls left from the last entity would be measured as part of this
    // one.
    surface_.Calls.clear();
    surface_.CallCount = 0;
    DrawEntity(surface_, drawing_, list, index, mapping, "", depth);
    // The surface's user units are drawing units with y negated.
    std::optional<double> distance = DistanceToDrawn(surface_, at_.X, -at_.Y);
    const bool printed = std::any_of(surface_.Calls.begin(), surface_.Calls.end(),
                                     [](const SurfaceCall& call) { return call.Name == "Print"; });
    // An entity with nothing but printed text has no distance yet; value_or lets its box distance
    // stand.
    if (printed && !box.Empty()) distance = std::min(distance.value_or(INFINITY), BoxDistance(box, at_));
    if (!distance || *distance > reach_ || (best_ && *distance > best_->Distance)) return;
    // Of two as near, the one met first counts: the candidates come last drawn first.
    if (best_ && *distance == best_->Distance) return;
    PickedEntity picked;
    picked.List = &list;
    picked.Index = index;
    picked.Path = path_;
    picked.Placed = mapping;
    picked.Layer = layer;
    picked.Distance = *distance;
    const Box drawn = DrawnBox(surface_);
    // Negating y swaps the sides: a surface box from -8 to -3 becomes 3 to 8 in the drawing.
    if (!drawn.Empty()) picked.Bounds.Extend(drawn.MinX, -drawn.MaxY), picked.Bounds.Extend(drawn.MaxX, -drawn.MinY);
    if (printed) picked.Bounds.Extend(box);
    best_ = std::move(picked);
  }

  // The drawing and the view are held by reference and must outlive the walk; a pick's List points
  // into the drawing as well.
  const PreparedDrawing& drawing_;
  const Point at_;
  const double reach_;
  const PickView& view_;
  RecordingSurface surface_;
  std::vector<const DxfEntity*> path_;
  std::optional<PickedEntity> best_;
  int64_t visitsLeft_ = kMostPickVisits;
};

}  // namespace

std::optional<double> DistanceToDrawn(RecordingSurface& surface, double x, double y) {
  Nearest nearest{{x, y}};
  ForEachShape(surface, nearest);
  if (!nearest.Any) return std::nullopt;
  return nearest.Best;
}

Box DrawnBox(RecordingSurface& surface) {
  Bounding bounding;
  ForEachShape(surface, bounding);
  return bounding.Drawn;
}

std::optional<PickedEntity> PickEntity(const PreparedDrawing& drawing, Point at, double reach, const PickView& view) {
  // Written as !(reach >= 0) so that NaN is refused along with negative values; a reach of 0 is
  // accepted.
  if (!std::isfinite(at.X) || !std::isfinite(at.Y) || !(reach >= 0) || !std::isfinite(reach)) return std::nullopt;
  return PickWalk(drawing, at, reach, view).Pick();
}

}  // namespace DXF
