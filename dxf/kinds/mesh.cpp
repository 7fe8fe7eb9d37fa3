/*
 * Turns the repeated groups of a MESH into vertices and distinct edges, and reports where its
 * counts disagree with them. ReadMeshGroups walks the groups once in file order, as a 90 is a
 * face's count, a face's index or an edge's index by the list then open. DecodeMesh drops
 * duplicate edges and those beyond the vertices, then writes the report. NoteMesh, attached to the
 * layout, runs the same decoding for its report alone.
 */
#include "dxf/kinds/mesh.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "dxf/drawing_model.h"
#include "dxf/entity_kind.h"

namespace DXF {

namespace {

// Which list of a mesh the groups read belong to. A list opens once: the
// property overrides after the creases (95) repeat 92 and 90 with other meanings.
enum class MeshList : uint8_t { None, Vertices, Faces, Edges, Other };

// A count the file gives as a number of items, 0 for one that is no such number.
uint64_t CountOf(const DxfGroup& group) {
  // The range is tested before the cast, which is undefined for a double that does not fit; a NaN
  // fails the test too and gives 0.
  const double number = group.Value.AsNumber().value_or(0);
  return number >= 1 && number < 1e15 ? static_cast<uint64_t>(number) : 0;
}

// A mesh's groups read: its vertices, the edges of its faces as index pairs
// (any index, within the vertices or not), and what the counts said.
struct MeshReading {
  MeshShape Shape;
  std::optional<uint64_t> DeclaredVertices, DeclaredFaceValues, DeclaredEdges;
  uint64_t FaceValues = 0, EdgeValues = 0, FacesCutShort = 0;
  std::vector<std::pair<uint64_t, uint64_t>> Edges;
};

// Puts the lower index first, so that an edge shared by two faces, read as 3-7 and 7-3, becomes
// (3, 7) twice and DecodeMesh can drop one. An edge from a vertex to itself is skipped.
void AddEdge(std::vector<std::pair<uint64_t, uint64_t>>& edges, uint64_t a, uint64_t b) {
  if (a != b) edges.emplace_back(std::min(a, b), std::max(a, b));
}

MeshReading ReadMeshGroups(const DxfEntity& mesh) {
  using namespace MeshPositions;
  MeshReading reading;
  MeshList list = MeshList::None;
  bool opened[5] = {};
  // The face being read: its first index, its last, and how many indices are still to come.
  uint64_t faceFirst = 0, facePrevious = 0, faceLeft = 0;
  bool faceOpen = false;
  // Adds the edge from the last index back to the first, which the file does not write. With no
  // face begun it changes nothing.
  const auto closeFace = [&] {
    if (faceLeft > 0) ++reading.FacesCutShort;
    if (faceOpen) AddEdge(reading.Edges, facePrevious, faceFirst);
    faceOpen = false;
    faceLeft = 0;
  };
  const auto open = [&](MeshList next) {
    closeFace();
    const bool first = !opened[static_cast<int>(next)];
    opened[static_cast<int>(next)] = true;
    list = first ? next : MeshList::Other;
    return first;
  };
  std::vector<uint64_t> edgeList;
  for (const DxfGroup& group : RepeatedGroupsOf(mesh)) {
    switch (group.Code) {
      case VertexCount:
        if (open(MeshList::Vertices)) reading.DeclaredVertices = CountOf(group);
        break;
      case FaceListSize:
        if (open(MeshList::Faces)) reading.DeclaredFaceValues = CountOf(group);
        break;
      case EdgeCount:
        if (open(MeshList::Edges)) reading.DeclaredEdges = CountOf(group);
        break;
      case VertexX:
        // Y is NaN until a 20 fills it; a vertex without one still takes its place, so later
        // indices do not shift.
        if (list == MeshList::Vertices)
          reading.Shape.Vertices.push_back({group.Value.AsNumber().value_or(NAN), NAN});
        break;
      case VertexY:
        if (list == MeshList::Vertices && !reading.Shape.Vertices.empty())
          reading.Shape.Vertices.back().Y = group.Value.AsNumber().value_or(NAN);
        break;
      case Index:
        if (list == MeshList::Faces) {
          ++reading.FaceValues;
          const double number = group.Value.AsNumber().value_or(-1);
          // UINT64_MAX marks an unreadable index: it lies beyond the vertices, so DecodeMesh
          // leaves out and counts the edges that meet it.
          const uint64_t value = number >= 0 && number < 1e15 ? static_cast<uint64_t>(number) : UINT64_MAX;
          // With no index outstanding, this 90 is the next face's count, and the face before it is
          // closed first. The values 3, 0, 1, 2 set faceLeft to 3, add 0-1 and 1-2, and get 2-0
          // once the next count or the list's end closes the face.
          if (faceLeft == 0) {
            closeFace();
            faceLeft = value == UINT64_MAX ? 0 : value;
          } else {
            if (faceOpen) AddEdge(reading.Edges, facePrevious, value);
            else faceFirst = value;
            faceOpen = true;
            facePrevious = value;
            --faceLeft;
          }
        } else if (list == MeshList::Edges) {
          ++reading.EdgeValues;
          const double number = group.Value.AsNumber().value_or(-1);
          edgeList.push_back(number >= 0 && number < 1e15 ? static_cast<uint64_t>(number) : UINT64_MAX);
        }
        break;
      default:  // a crease (95, 140) ends the lists that are drawn
        closeFace();
        list = MeshList::Other;
        break;
    }
  }
  closeFace();
  // The edge list serves only when the faces gave no edge; an odd last index has no partner and is
  // passed over.
  if (reading.Edges.empty())
    for (size_t k = 0; k + 1 < edgeList.size(); k += 2) AddEdge(reading.Edges, edgeList[k], edgeList[k + 1]);
  return reading;
}

void AddPhrase(std::string& report, const std::string& phrase) {
  if (!report.empty()) report += "; ";
  report += phrase;
}

void ReportCount(std::string& report, const char* what, std::optional<uint64_t> declared, uint64_t found) {
  if (declared && *declared != found)
    AddPhrase(report, std::string(what) + " says " + std::to_string(*declared) + ", it has " + std::to_string(found));
}

std::optional<std::string> NoteMesh(const DxfEntity& mesh) {
  std::string report;
  (void)DecodeMesh(mesh, &report);
  if (report.empty()) return std::nullopt;
  return report;
}

}  // namespace

MeshShape DecodeMesh(const DxfEntity& mesh, std::string* report) {
  MeshReading reading = ReadMeshGroups(mesh);
  // std::unique removes only equal neighbours, so the sort has to come first.
  std::sort(reading.Edges.begin(), reading.Edges.end());
  reading.Edges.erase(std::unique(reading.Edges.begin(), reading.Edges.end()), reading.Edges.end());
  const uint64_t vertices = reading.Shape.Vertices.size();
  uint64_t beyond = 0;
  for (const auto& [a, b] : reading.Edges) {
    // b is the higher index, so testing it alone covers both.
    if (b >= vertices) ++beyond;
    else reading.Shape.Edges.emplace_back(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
  }
  if (report) {
    ReportCount(*report, "its vertex count (92)", reading.DeclaredVertices, vertices);
    ReportCount(*report, "its face list size (93)", reading.DeclaredFaceValues, reading.FaceValues);
    ReportCount(*report, "its edge count (94)", reading.DeclaredEdges, reading.EdgeValues / 2);
    if (reading.FacesCutShort > 0)
      AddPhrase(*report, std::to_string(reading.FacesCutShort) + " of its faces end before their count of indices");
    if (beyond > 0)
      AddPhrase(*report, std::to_string(beyond) + " of its edges name a vertex beyond its " +
                             std::to_string(vertices) + " and are left out");
  }
  return std::move(reading.Shape);
}

KindLayout MeshKindLayout() {
  using namespace MeshPositions;
  // 95 and 140 are listed because ReadMeshGroups ends its lists on them.
  return NotedBy(InWorldCoordinates(MakeKindLayout(EntityKind::Mesh, "MESH", kFixed,
                                                   {VertexCount, VertexX, VertexY, FaceListSize, Index, EdgeCount,
                                                    95, 140})),
                 NoteMesh);
}

}  // namespace DXF
