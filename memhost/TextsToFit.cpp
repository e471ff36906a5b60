/*
 * Shortens a model's texts in place, each against the limit for its kind, and adds up what
 * CutToFit returns into one tally per kind, across all meshes and materials.
 */
#include "TextsToFit.h"

namespace memhost {

common::CutTexts CutTextsToFit(msModel& model) {
  common::CutTexts cut;
  for (msMesh& mesh : model.meshes) cut.meshNames += common::CutToFit(mesh.name, MS_MAX_NAME);
  for (msMaterial& material : model.materials) {
    cut.materialNames += common::CutToFit(material.name, MS_MAX_NAME);
    cut.texturePaths += common::CutToFit(material.diffuseTexture, MS_MAX_PATH);
  }
  cut.comments += common::CutToFit(model.comment, MS_MAX_COMMENT);
  cut.fileNames += common::CutToFit(model.fileName, MS_MAX_PATH);
  return cut;
}

}  // namespace memhost
