/*
 * Splits a joined mesh greedily in one pass, rewriting its corner array in place from joined
 * vertex numbers to numbers within each piece. With at most 4 vertices, triangles (0, 1, 2), (2,
 * 1, 3), (3, 4, 5) give a piece of vertices 0 to 3 and one of 3, 4, 5, whose corners become 0, 1,
 * 2; vertex 3 is in both.
 */
#include "MeshPieces.h"

namespace sceneimport {

std::vector<MeshPiece> CutIntoPieces(JoinedMesh& mesh, uint32_t maxVertices) {
  std::vector<MeshPiece> pieces;
  const size_t triangleCount = mesh.TriangleCount();
  if (triangleCount == 0) return pieces;
  if (mesh.sources.size() <= maxVertices) {
    pieces.emplace_back();
    pieces.back().triangleCount = triangleCount;
    return pieces;
  }

  // A joined vertex's number in the current piece, valid where its stamp is
  // the piece's: no clearing between pieces.
  std::vector<uint32_t> local(mesh.sources.size());
  // Stamps of pieces start at 1, so 0 means not used yet.
  std::vector<uint32_t> stamp(mesh.sources.size(), 0);
  uint32_t* corners = mesh.corners.data();
  size_t t = 0;
  for (uint32_t pieceStamp = 1; t < triangleCount; ++pieceStamp) {
    MeshPiece& piece = pieces.emplace_back();
    piece.firstTriangle = t;
    piece.vertices.reserve(maxVertices);
    while (t < triangleCount) {
      uint32_t* triangle = corners + 3 * t;
      uint32_t needed = 0;
      for (int k = 0; k < 3; ++k) needed += stamp[triangle[k]] != pieceStamp;
      // Tested before any corner is rewritten, so the next piece finds this triangle's joined
      // numbers intact. An empty piece must have room for three, or t would never advance.
      if (piece.vertices.size() + needed > maxVertices) break;
      for (int k = 0; k < 3; ++k) {
        const uint32_t v = triangle[k];
        if (stamp[v] != pieceStamp) {
          stamp[v] = pieceStamp;
          local[v] = static_cast<uint32_t>(piece.vertices.size());
          piece.vertices.push_back(v);
        }
        triangle[k] = local[v];
      }
      ++t;
      if (piece.vertices.size() == maxVertices) break;
    }
    piece.triangleCount = t - piece.firstTriangle;
    piece.vertices.shrink_to_fit();
  }
  return pieces;
}

}  // namespace sceneimport
