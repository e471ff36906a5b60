// Smoothing groups rebuilt from a mesh's own vertex normals.
//
// The engine rebuilds vertex normals from smoothing groups: it averages the
// normals of faces that share a corner position and a group. So faces that
// the source model shades as one smooth surface must share a group, and the
// two sides of every hard edge must not.
#ifndef IMPORT_SMOOTHING_GROUPS_H
#define IMPORT_SMOOTHING_GROUPS_H

#include <vector>

#include "MemModel.h"

namespace sceneimport {

enum { kSmoothingGroupCount = 32 };

// Sets the smoothing group of every triangle of `meshes` to a group from 1
// to 32. The meshes are taken together, as the one object the export merges
// them into. Triangles that meet at a corner position with equal normals
// there (within half a degree) form one smooth patch and get one group;
// patches that touch, along an edge or only at a corner, get different groups
// where 32 groups allow it. Corner indices must be below their mesh's vertex
// count. Returns how many patches had to take a group that a touching patch
// has too (0 whenever the greedy colouring used here finds 32 groups
// enough).
int AssignSmoothingGroups(const std::vector<msMesh*>& meshes);

}  // namespace sceneimport

#endif  // IMPORT_SMOOTHING_GROUPS_H
