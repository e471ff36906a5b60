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
// Returns "" on success, or one line saying why the model cannot be placed
// (a position that would be too large for single precision); the model is
// then left unchanged.
std::string PlaceModel(msModel& model, double scale, Origin origin);

}  // namespace memhost

#endif  // MEMHOST_PLACEMENT_H
