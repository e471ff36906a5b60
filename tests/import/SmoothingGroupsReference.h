// The first, sort-based smoothing groups, kept to compare the fast ones with.
#ifndef TESTS_IMPORT_SMOOTHING_GROUPS_REFERENCE_H
#define TESTS_IMPORT_SMOOTHING_GROUPS_REFERENCE_H

#include <vector>

#include "MemModel.h"

namespace reference {

// What sceneimport::AssignSmoothingGroups does, by sorting.
int AssignSmoothingGroups(const std::vector<msMesh*>& meshes);

}  // namespace reference

#endif  // TESTS_IMPORT_SMOOTHING_GROUPS_REFERENCE_H
