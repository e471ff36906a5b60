// Which meshes are collision shapes. The one test, used by the export to
// keep them out of the merged object and by the import to leave their
// smoothing alone.
#ifndef ASE_COLLISION_NAME_H
#define ASE_COLLISION_NAME_H

namespace ase {

// True when `name` (NUL-terminated) begins with "MCDBX", "MCDSP", "MCDCY" or
// "MCDCX", compared byte for byte. Reads no further than the first mismatch,
// and at most five characters.
bool IsCollisionMeshName(const char* name);

}  // namespace ase

#endif  // ASE_COLLISION_NAME_H
