// Size and pivot of an in-memory model: every position scaled, then the
// model moved so that a chosen point of its bounding box lies at 0.
//
// The model is in the host's axes, y up; the ASE file writes a position
// (x, y, z) as (-x, z, y), z up. "Bottom" is therefore the lowest y here.
#ifndef MEMHOST_PLACEMENT_H
#define MEMHOST_PLACEMENT_H

#include <string>

#include "MemModel.h"

namespace memhost {

enum class Origin {
  kKeep,    // positions stay where they are
  kCenter,  // the centre of the bounding box moves to 0
  kBottom,  // the centre of the box's bottom face (lowest y; lowest z in the file) moves to 0
};

// Multiplies every position of every mesh (render and collision alike) by
// `scale`, which must be finite and above 0, then moves the model as
// `origin` says, by the box around all of its vertices; a model without a
// vertex is not moved. A uniform scale and a move change no normal. Scale 1
// and kKeep leave every position exactly as it was.
//
// The file writes positions with six decimals. A scale other than 1 that
// would write every position of a model of several as the same one is
// refused; one that makes corners of a triangle that were apart in the
// file written as one, in some triangles, is taken, and `warning` (when
// given) receives one line that names the scale, the model's size and its
// smallest edge once scaled, and how many triangles that collapses (else
// it is emptied).
//
// Returns "" on success, or one line saying why the model cannot be placed
// (a position that would be too large for single precision, or a scale
// under which every position is written the same); the model is then left
// unchanged.
std::string PlaceModel(msModel& model, double scale, Origin origin, std::string* warning = nullptr);

}  // namespace memhost

#endif  // MEMHOST_PLACEMENT_H
