#include "dxf/hatch_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>

#include "dxf/entity_kind.h"

namespace DXF {

namespace {

// Where in the hatch the groups read are.
enum class Section : uint8_t {
  Start,    // before the boundary: 10/20 are the elevation point
  Paths,    // from 91 or the first 92
  Pattern,  // from 78 or the first 53
  Seeds,    // from 98: 10/20 are seed points, not drawn
};

// A count the file announced (91, 93, 78, 79) against what its groups held.
struct Announced {
  std::optional<double> Count;
  size_t Found = 0;
};

constexpr double kDegree = 3.14159265358979 / 180;

class HatchDecoder {
 public:
  explicit HatchDecoder(std::string* report) : report_(report) {}

  void Read(int code, double number) {
    switch (code) {
      case 91:
        CloseSection();
        section_ = Section::Paths;
        paths_ = {number, 0};
        return;
      case 92:
        if (section_ == Section::Start) section_ = Section::Paths;
        if (section_ == Section::Paths) StartPath(number);
        return;
      case 78:
        CloseSection();
        section_ = Section::Pattern;
        patternLines_ = {number, 0};
        return;
      case 53:
        if (section_ != Section::Pattern) {
          CloseSection();
          section_ = Section::Pattern;
        }
        StartPatternLine(number);
        return;
      case 98:
        CloseSection();
        section_ = Section::Seeds;
        return;
      case 63:
        if (shape_.GradientColors.size() < 2) shape_.GradientColors.push_back({WholeNumber(number), -1});
        return;
      case 421:
        if (shape_.GradientColors.empty() || shape_.GradientColors.back().TrueColor >= 0) {
          if (shape_.GradientColors.size() >= 2) return;
          shape_.GradientColors.push_back({});
        }
        shape_.GradientColors.back().TrueColor = WholeNumber(number);
        return;
      default:
        break;
    }
    if (section_ == Section::Paths && !shape_.Paths.empty())
      shape_.Paths.back().IsPolyline() ? ReadPolylineGroup(code, number) : ReadEdgeGroup(code, number);
    else if (section_ == Section::Pattern && !shape_.PatternLines.empty())
      ReadPatternGroup(code, number);
  }

  HatchShape Finish() {
    CloseSection();
    return std::move(shape_);
  }

 private:
  static int32_t WholeNumber(double number) {
    return std::fabs(number) < 2e9 ? static_cast<int32_t>(std::lround(number)) : -1;
  }

  void Note(const std::string& phrase) {
    if (!report_) return;
    if (!report_->empty()) *report_ += "; ";
    *report_ += phrase;
  }

  void CheckCount(const Announced& announced, const char* what, const std::string& where) {
    if (!report_ || !announced.Count) return;
    if (*announced.Count == static_cast<double>(announced.Found)) return;
    char count[32];
    std::snprintf(count, sizeof count, "%.15g", *announced.Count);
    Note(where + " announces " + count + " " + what + ", holds " + std::to_string(announced.Found));
  }

  std::string PathName() const { return "path " + std::to_string(shape_.Paths.size()); }

  void CloseSection() {
    ClosePath();
    ClosePatternLine();
    if (section_ == Section::Paths) CheckCount(paths_, "paths (91)", "the boundary");
    if (section_ == Section::Pattern) CheckCount(patternLines_, "pattern lines (78)", "the pattern");
    if (section_ == Section::Paths) paths_ = {};
    if (section_ == Section::Pattern) patternLines_ = {};
  }

  // ---- Paths ----

  void StartPath(double flags) {
    ClosePath();
    HatchPath path;
    path.Flags = std::fabs(flags) < 4e9 ? static_cast<uint32_t>(static_cast<int64_t>(flags)) : 0;
    path.FirstVertex = shape_.Vertices.size();
    path.FirstEdge = shape_.Edges.size();
    shape_.Paths.push_back(path);
    ++paths_.Found;
    items_ = {};
    pathOpen_ = true;
    edgeUsable_ = false;
  }

  void ReadPolylineGroup(int code, double number) {
    HatchPath& path = shape_.Paths.back();
    switch (code) {
      case 93:
        items_.Count = number;
        break;
      case 10:
        shape_.Vertices.push_back({{number, 0}, 0});
        ++path.VertexCount;
        ++items_.Found;
        break;
      case 20:
        if (path.VertexCount > 0) shape_.Vertices.back().At.Y = number;
        break;
      case 42:
        if (path.VertexCount > 0) shape_.Vertices.back().Bulge = number;
        break;
      default:  // 72 (has bulges) and 73 (closed): a hatch's boundary is closed whatever they say
        break;
    }
  }

  void ReadEdgeGroup(int code, double number) {
    if (code == 93) {
      items_.Count = number;
      return;
    }
    if (code == 72) return StartEdge(number);
    if (!edgeUsable_) return;
    HatchEdge& edge = shape_.Edges.back();
    if (edge.Type == HatchEdgeType::Spline) return ReadSplineGroup(shape_.Splines[edge.Spline], code, number);
    switch (code) {
      case 10: edge.First.X = number; break;
      case 20: edge.First.Y = number; break;
      case 11: edge.Second.X = number; break;
      case 21: edge.Second.Y = number; break;
      case 40: edge.Radius = number; break;
      case 50: edge.Start = number; break;
      case 51: edge.End = number; break;
      case 73: edge.CounterClockwise = number != 0; break;
      default: break;  // 97 and the source objects that follow
    }
  }

  void StartEdge(double type) {
    ++items_.Found;
    edgeUsable_ = false;
    if (!(type >= 1 && type <= 4) || type != std::floor(type)) {
      Note(PathName() + " has an edge of unknown type (72) " + std::to_string(WholeNumber(type)));
      return;
    }
    HatchEdge edge;
    edge.Type = static_cast<HatchEdgeType>(static_cast<int>(type));
    if (edge.Type == HatchEdgeType::Spline) {
      edge.Spline = shape_.Splines.size();
      shape_.Splines.emplace_back();
      splineFitCountRead_ = false;
    }
    shape_.Edges.push_back(edge);
    ++shape_.Paths.back().EdgeCount;
    edgeUsable_ = true;
  }

  void ReadSplineGroup(HatchSpline& spline, int code, double number) {
    switch (code) {
      case 94:
        spline.Degree = std::fabs(number) < 1e6 ? static_cast<int>(number) : 0;
        break;
      case 40:
        spline.Knots.push_back(number);
        break;
      case 10:
        spline.Controls.push_back({number, 0});
        break;
      case 20:
        if (!spline.Controls.empty()) spline.Controls.back().Y = number;
        break;
      case 42:
        spline.Weights.push_back(number);
        break;
      case 97:
        // A spline edge's fit-point count comes first; a second 97 is the
        // path's count of source objects.
        if (splineFitCountRead_) edgeUsable_ = false;
        splineFitCountRead_ = true;
        break;
      case 11:
        spline.FitPoints.push_back({number, 0});
        break;
      case 21:
        if (!spline.FitPoints.empty()) spline.FitPoints.back().Y = number;
        break;
      default:  // 73 rational, 74 periodic, 95 and 96 counts, 12/22 and 13/23 tangents
        break;
    }
  }

  void ClosePath() {
    if (!pathOpen_) return;
    pathOpen_ = false;
    edgeUsable_ = false;
    if (!report_) return;
    const HatchPath& path = shape_.Paths.back();
    if (path.IsPolyline()) {
      CheckCount(items_, "vertices (93)", PathName());
      if (path.VertexCount < 2) Note(PathName() + " has " + std::to_string(path.VertexCount) + " vertices");
      return;
    }
    CheckCount(items_, "edges (93)", PathName());
    if (path.EdgeCount == 0) return Note(PathName() + " has no edges");
    ReportSplines(path);
    if (!EdgesJoin(path)) Note(PathName() + " is open");
  }

  void ReportSplines(const HatchPath& path) {
    for (size_t e = path.FirstEdge; e < path.FirstEdge + path.EdgeCount; ++e) {
      if (shape_.Edges[e].Type != HatchEdgeType::Spline) continue;
      const HatchSpline& spline = shape_.Splines[shape_.Edges[e].Spline];
      if (spline.Controls.empty() && spline.FitPoints.size() < 2)
        Note(PathName() + " has a spline edge without points");
      else if (!spline.Controls.empty() && spline.Knots.empty())
        Note(PathName() + " has a spline edge without knots");
    }
  }

  // The ends of an edge, where they are known without flattening it.
  struct EdgeEnds {
    HatchPoint From, To;
  };
  std::optional<EdgeEnds> EndsOf(const HatchEdge& edge) const {
    const auto at = [&edge](double degrees) -> HatchPoint {
      const double t = (edge.CounterClockwise ? degrees : -degrees) * kDegree;
      if (edge.Type == HatchEdgeType::CircularArc)
        return {edge.First.X + edge.Radius * std::cos(t), edge.First.Y + edge.Radius * std::sin(t)};
      const HatchPoint major = edge.Second;
      const HatchPoint minor = {-major.Y * edge.Radius, major.X * edge.Radius};
      return {edge.First.X + major.X * std::cos(t) + minor.X * std::sin(t),
              edge.First.Y + major.Y * std::cos(t) + minor.Y * std::sin(t)};
    };
    switch (edge.Type) {
      case HatchEdgeType::Line:
        return EdgeEnds{edge.First, edge.Second};
      case HatchEdgeType::CircularArc:
      case HatchEdgeType::EllipticalArc:
        return EdgeEnds{at(edge.Start), at(edge.End)};
      case HatchEdgeType::Spline: {
        // Clamped knots, as boundaries have them, end on the end control points.
        const HatchSpline& spline = shape_.Splines[edge.Spline];
        const std::vector<HatchPoint>& points = spline.Controls.empty() ? spline.FitPoints : spline.Controls;
        if (points.size() < 2) return std::nullopt;
        return EdgeEnds{points.front(), points.back()};
      }
    }
    return std::nullopt;
  }

  // Whether each edge starts where the one before it ends, the last closing
  // onto the first, within a ten-thousandth of the path's size.
  bool EdgesJoin(const HatchPath& path) const {
    std::vector<EdgeEnds> ends;
    double size = 0;
    for (size_t e = path.FirstEdge; e < path.FirstEdge + path.EdgeCount; ++e) {
      const auto edgeEnds = EndsOf(shape_.Edges[e]);
      if (!edgeEnds) return true;  // not known: not reported
      ends.push_back(*edgeEnds);
      size = std::max({size, std::fabs(edgeEnds->From.X - ends[0].From.X), std::fabs(edgeEnds->From.Y - ends[0].From.Y),
                       std::fabs(edgeEnds->To.X - ends[0].From.X), std::fabs(edgeEnds->To.Y - ends[0].From.Y)});
    }
    const double tolerance = std::max(size * 1e-4, 1e-9);
    for (size_t k = 0; k < ends.size(); ++k) {
      const HatchPoint to = ends[k].To, next = ends[(k + 1) % ends.size()].From;
      // Not finite is not open: the renderer drops such an edge and says nothing more of it.
      if (std::fabs(to.X - next.X) > tolerance || std::fabs(to.Y - next.Y) > tolerance) return false;
    }
    return true;
  }

  // ---- Pattern lines ----

  void StartPatternLine(double angle) {
    ClosePatternLine();
    HatchPatternLine line;
    line.Angle = angle;
    line.FirstDash = shape_.Dashes.size();
    shape_.PatternLines.push_back(line);
    ++patternLines_.Found;
    items_ = {};
    lineOpen_ = true;
  }

  void ReadPatternGroup(int code, double number) {
    HatchPatternLine& line = shape_.PatternLines.back();
    switch (code) {
      case 43: line.Base.X = number; break;
      case 44: line.Base.Y = number; break;
      case 45: line.Offset.X = number; break;
      case 46: line.Offset.Y = number; break;
      case 79: items_.Count = number; break;
      case 49:
        shape_.Dashes.push_back(number);
        ++line.DashCount;
        ++items_.Found;
        break;
      default: break;
    }
  }

  void ClosePatternLine() {
    if (!lineOpen_) return;
    lineOpen_ = false;
    if (!report_) return;
    const HatchPatternLine& line = shape_.PatternLines.back();
    const std::string name = "pattern line " + std::to_string(shape_.PatternLines.size());
    CheckCount(items_, "dashes (79)", name);
    if (line.Offset.X == 0 && line.Offset.Y == 0) Note(name + " has no offset between its lines");
    const std::span<const double> dashes(shape_.Dashes.data() + line.FirstDash, line.DashCount);
    if (!dashes.empty() && std::all_of(dashes.begin(), dashes.end(), [](double d) { return d == 0; }))
      Note(name + " has dashes of no length");
  }

  std::string* report_;
  HatchShape shape_;
  Section section_ = Section::Start;
  Announced paths_, patternLines_;
  Announced items_;  // the vertices or edges of the open path, or the dashes of the open pattern line
  bool pathOpen_ = false, lineOpen_ = false;
  bool edgeUsable_ = false;  // the groups that follow belong to the last edge
  bool splineFitCountRead_ = false;
};

}  // namespace

HatchShape DecodeHatch(const DxfEntity& hatch, std::string* report) {
  HatchDecoder decoder(report);
  for (const DxfGroup& group : RepeatedGroupsOf(hatch)) decoder.Read(group.Code, group.Value.AsNumber().value_or(0));
  return decoder.Finish();
}

}  // namespace DXF
