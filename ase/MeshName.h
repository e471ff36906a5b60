// How the export reads a mesh's name, for the writers and for every other
// part that must name a mesh as the file will.
#ifndef ASE_MESH_NAME_H
#define ASE_MESH_NAME_H

#include "msModelLib.h"

namespace ase {

// Reads a mesh name into `name`, always terminated even if the host fills the
// buffer to its end. Inline, so that a caller links only its host library.
inline void ReadMeshName(MeshHandle mesh, char (&name)[MS_MAX_NAME]) {
  name[0] = '\0';
  msMesh_GetName(mesh, name, MS_MAX_NAME);
  name[MS_MAX_NAME - 1] = '\0';
}

}  // namespace ase

#endif  // ASE_MESH_NAME_H
