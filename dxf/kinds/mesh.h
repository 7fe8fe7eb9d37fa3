#pragma once

// MESH, in world coordinates, at its base level (subdivision level 0): its
// vertices (10, 20 after the count 92), its faces (after the list size 93,
// each a count of 90 followed by that many vertex indices in 90) and its
// optional edges (after 94, pairs of indices in 90), all repeated groups in
// file order. The level of subdivision (91) is kept but not drawn.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dxf/kinds/kind_positions.h"

namespace DXF {

struct DxfEntity;
struct KindLayout;

#define PELLORIN_MESH_POSITIONS(P) \
  P(BlendCrease, 72)               \
  P(SubdivisionLevel, 91)
PELLORIN_DECLARE_POSITIONS(MeshPositions, PELLORIN_MESH_POSITIONS)
namespace MeshPositions {
inline constexpr int VertexCount = 92, VertexX = 10, VertexY = 20, FaceListSize = 93, Index = 90, EdgeCount = 94;
}

// A mesh's base level as drawn: its vertices and each edge of its faces
// once, as indices into them (the lower first). Without faces, the edges of
// its edge list.
struct MeshShape {
  struct Vertex {
    double X = 0, Y = 0;
  };
  std::vector<Vertex> Vertices;
  std::vector<std::pair<uint32_t, uint32_t>> Edges;
};

// The shape of a MESH. Counts the file gives (92, 93, 94) are not trusted:
// the groups are counted, a face is cut where its list ends, and an index
// outside the vertices leaves out the edges that meet it. What was wrong is
// appended to `report`, when given, as one phrase of the load report.
MeshShape DecodeMesh(const DxfEntity& mesh, std::string* report = nullptr);

KindLayout MeshKindLayout();

}  // namespace DXF
