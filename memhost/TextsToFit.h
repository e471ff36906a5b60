// A model's texts cut to fit the host's buffers before it is exported, so
// that no text reaches the file cut inside a character.
#ifndef MEMHOST_TEXTS_TO_FIT_H
#define MEMHOST_TEXTS_TO_FIT_H

#include "MemModel.h"
#include "TextFit.h"

namespace memhost {

// Cuts, on a character boundary, each mesh and material name, texture path,
// the comment and the file name of `model` that would not fit the buffer the
// host reads it into (MS_MAX_NAME, MS_MAX_PATH, MS_MAX_COMMENT with their
// terminators). Returns how many of each kind were cut.
common::CutTexts CutTextsToFit(msModel& model);

}  // namespace memhost

#endif  // MEMHOST_TEXTS_TO_FIT_H
