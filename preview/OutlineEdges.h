// The edges that show a collision object's shape, found from its faces.
#ifndef PREVIEW_OUTLINE_EDGES_H
#define PREVIEW_OUTLINE_EDGES_H

#include <utility>
#include <vector>

#include "AseScene.h"
#include "SceneGeometry.h"

namespace preview {

// Edges of a collision object worth drawing: open edges, edges shared by more
// than two faces, and edges between faces that do not lie in one plane. The
// diagonals that split a flat side into triangles are left out, so a box
// shows as a box. Vertices at the same position count as one, as a mesh
// need not share its corners between faces. Each edge once, with the
// positions of the first vertex seen at each end, in the order the faces
// first use them.
std::vector<std::pair<Vec3, Vec3>> OutlineEdges(const SceneObject& object);

}  // namespace preview

#endif  // PREVIEW_OUTLINE_EDGES_H
