// A joined mesh cut into pieces whose vertices the host's 16-bit corner
// indices can number.
#ifndef IMPORT_MESH_PIECES_H
#define IMPORT_MESH_PIECES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "VertexJoin.h"

namespace sceneimport {

// The most vertices one host mesh holds: its corner indices are 16-bit.
const uint32_t kMaxPieceVertices = 65536;

// A run of a joined mesh's triangles that becomes one host mesh.
struct MeshPiece {
  // The piece's vertices, as joined vertex numbers, in the piece's order;
  // empty when the piece is the whole mesh and keeps the joined order.
  std::vector<uint32_t> vertices;
  size_t firstTriangle = 0;
  size_t triangleCount = 0;
};

// Cuts `mesh` into pieces of at most `maxVertices` vertices, each a run of
// its triangles in order, and renumbers the corners of `mesh` within their
// pieces. A mesh that fits stays one piece as it is. Otherwise a piece
// takes triangles while their new vertices fit (a corner not yet in the
// piece counts as new, each time it appears in the triangle) and ends once
// it is full; its vertices come in the order its triangles first use them.
// One pass over the triangles; a mesh without triangles gives no piece.
// `maxVertices` is at least 3.
std::vector<MeshPiece> CutIntoPieces(JoinedMesh& mesh, uint32_t maxVertices = kMaxPieceVertices);

}  // namespace sceneimport

#endif  // IMPORT_MESH_PIECES_H
