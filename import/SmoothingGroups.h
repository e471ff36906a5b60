// Smoothing groups rebuilt from a mesh's own vertex normals, or from the
// angles between its faces where its normals say nothing more.
//
// The engine rebuilds vertex normals from smoothing groups: it averages the
// normals of faces that share a corner position and a group. So faces that
// the source model shades as one smooth surface must share a group, and the
// two sides of every hard edge must not.
#ifndef IMPORT_SMOOTHING_GROUPS_H
#define IMPORT_SMOOTHING_GROUPS_H

#include <vector>

#include "MemModel.h"
#include "SceneImport.h"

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

// As above, except for the meshes that `crease` takes by angle (those of
// only face normals, see HasOnlyFaceNormals, or every one): there
// triangles that share an edge (two corner positions) and whose faces meet
// at less than `crease.degrees` join one patch, whatever their normals, and
// a triangle without area joins none and touches none (it takes group 1). Those meshes' vertex
// normals then follow the groups: at each corner, the sum of the normals of the patch's faces at
// that position, each weighted by its triangle's angle there, made unit length; a vertex whose own
// normal is within a twentieth of a degree of that keeps its own (the file's flat sides keep their
// normals' bits). A triangle without area sets no normal. A vertex whose triangles lie in several
// patches is copied, one copy per further patch, while its mesh has room for another vertex
// (65,536); past that its triangles share the first patch's normal. Vertices of such a mesh that
// are then alike to the bit (position, texture coordinates, bone and normal) become one. The other
// meshes, and every smoothing-group choice between touching patches, are as above.
int AssignSmoothingGroups(const std::vector<msMesh*>& meshes, const CreaseRule& crease);

}  // namespace sceneimport

#endif  // IMPORT_SMOOTHING_GROUPS_H
