// Corners of a library mesh that the host would hold as the same vertex,
// made one vertex: the mesh as an indexed surface, before it is cut into
// pieces the host can number.
#ifndef IMPORT_VERTEX_JOIN_H
#define IMPORT_VERTEX_JOIN_H

#include <assimp/mesh.h>

#include <cstdint>
#include <vector>

namespace sceneimport {

// A mesh's triangles over its joined vertices.
struct JoinedMesh {
  // For each joined vertex, the library's vertex that stands for it, in the
  // order of the library's vertices.
  std::vector<uint32_t> sources;
  // Three joined vertex numbers per triangle, the mesh's triangles in order
  // (faces that are not triangles left out).
  std::vector<uint32_t> corners;
  // Faces of one and of two corners that were left out.
  long long points = 0;
  long long lines = 0;

  size_t TriangleCount() const { return corners.size() / 3; }
};

// Joins the vertices of `mesh` that its triangles use and that the host
// would hold alike: the same position (its bits, a negative zero taken as
// zero), normals and first texture coordinates each within 1e-5 (the
// difference's length, as the import library's join measures it), and the
// same bone in `boneOf` (one entry per library vertex, or empty when the
// mesh has no bones). A vertex that matches more than one earlier vertex
// joins the latest of them. Vertices no triangle uses are dropped.
// Works in one pass over the vertices with a table of its own over their
// distinct positions (sized from the counts of vertices and triangles, and
// doubled should it fill up); the table is freed before it returns.
JoinedMesh JoinVertices(const aiMesh& mesh, const std::vector<int>& boneOf);

}  // namespace sceneimport

#endif  // IMPORT_VERTEX_JOIN_H
