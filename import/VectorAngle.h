// The angle between two vectors from their cross and dot products, worked
// out the same way, to the bit, on every platform.
//
// The C libraries' atan2 differ in their last bits (and the Windows one runs
// on the x87 unit, some five times slower), which would give the same file
// other normals on Windows than on Linux.
#ifndef IMPORT_VECTOR_ANGLE_H
#define IMPORT_VECTOR_ANGLE_H

namespace sceneimport {

// The angle from 0 to pi between two vectors, given the length of their
// cross product (`sine`, not negative) and their dot product (`cosine`):
// atan2(sine, cosine) to within a few units in the last place, and what
// atan2 gives at zeros, infinities and numbers that are not numbers.
double VectorAngle(double sine, double cosine);

}  // namespace sceneimport

#endif  // IMPORT_VECTOR_ANGLE_H
