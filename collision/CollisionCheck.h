// Checks of a model's own collision meshes for what the engine gets wrong:
// open or flat shapes, shapes turned inside out, "convex" hulls with dents
// and "boxes" that are not boxes.
#ifndef COLLISION_COLLISION_CHECK_H
#define COLLISION_COLLISION_CHECK_H

#include <string>
#include <vector>

#include "MemModel.h"

namespace collision {

// One line per fault of each collision mesh of `model`, in model order,
// each naming the mesh and the fault, without a trailing newline; empty
// when every collision mesh is sound. Vertices at the same position, within
// a millionth of the mesh's size, count as one corner (exporters split them
// to carry per-face normals or texture coordinates). The faults, tested in
// this order:
//  - every mesh: no triangles, open (an edge of only one triangle), or
//    closed around no volume; else a negative volume by the face-normal
//    rule, (P1 - P0) x (P2 - P1), which means its faces point inwards;
//  - an MCDCX mesh: vertices inside its own convex hull, deeper than a
//    thousandth of the mesh's size;
//  - an MCDBX mesh: not 8 corners, or 8 corners that are not a box's (edges
//    at right angles, within a thousandth).
std::vector<std::string> CheckCollisionMeshes(const msModel& model);

}  // namespace collision

#endif  // COLLISION_COLLISION_CHECK_H
