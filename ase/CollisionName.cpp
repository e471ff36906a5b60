/*
 * Matches the name by chained character tests, so a short name fails at its NUL before anything
 * past it is read.
 */
#include "CollisionName.h"

namespace ase {

bool IsCollisionMeshName(const char* name) {
  if (name[0] != 'M' || name[1] != 'C' || name[2] != 'D') return false;
  switch (name[3]) {
    case 'B':
      return name[4] == 'X';
    case 'S':
      return name[4] == 'P';
    case 'C':
      return name[4] == 'Y' || name[4] == 'X';
    default:
      return false;
  }
}

}  // namespace ase
