/*
 * Builds one host material from one library material, starting from the host's defaults and
 * overwriting only what the file supplies in usable form. Each property is asked for separately,
 * so a missing or broken one leaves the others untouched. The diffuse texture ends either as a
 * path in the material or, when the scene stores it, with the collector.
 */
#include "Materials.h"

#include <cmath>

#include "ImportNotes.h"

namespace sceneimport {
namespace {

// A colour that is not all finite numbers keeps the host's default.
void CopyColour(const aiMaterial& material, const char* key, unsigned type, unsigned index,
                float (&to)[4], ImportNotes& notes) {
  aiColor4D colour;
  if (aiGetMaterialColor(&material, key, type, index, &colour) == AI_SUCCESS) {
    // All or nothing: one bad channel keeps the whole default colour and counts as one value, even
    // if several channels are bad.
    if (!std::isfinite(colour.r) || !std::isfinite(colour.g) || !std::isfinite(colour.b) ||
        !std::isfinite(colour.a)) {
      ++notes.nonFiniteMaterialValues;
      return;
    }
    to[0] = colour.r;
    to[1] = colour.g;
    to[2] = colour.b;
    to[3] = colour.a;
  }
}

}  // namespace

msMaterial ConvertMaterial(const aiScene& scene, const aiMaterial& from, int hostIndex,
                           EmbeddedTextureCollector& embedded, ImportNotes& notes) {
  msMaterial to;
  aiString name;
  if (from.Get(AI_MATKEY_NAME, name) == AI_SUCCESS) to.name = name.C_Str();
  // Cut before the texture is handled below, so the collector gets the name as the host material
  // holds it.
  CutToFit(to.name, MS_MAX_NAME, notes.cutTexts.materialNames);
  CopyColour(from, AI_MATKEY_COLOR_AMBIENT, to.ambient, notes);
  CopyColour(from, AI_MATKEY_COLOR_DIFFUSE, to.diffuse, notes);
  CopyColour(from, AI_MATKEY_COLOR_SPECULAR, to.specular, notes);
  float value = 0.0f;
  if (from.Get(AI_MATKEY_SHININESS, value) == AI_SUCCESS) {
    if (std::isfinite(value))
      to.shininess = value;
    else
      ++notes.nonFiniteMaterialValues;
  }
  if (from.Get(AI_MATKEY_OPACITY, value) == AI_SUCCESS) {
    if (std::isfinite(value))
      to.transparency = value;
    else
      ++notes.nonFiniteMaterialValues;
  }
  aiString texture;
  // An empty path counts as no texture.
  if (from.GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS && texture.length > 0) {
    if (const aiTexture* stored = scene.GetEmbeddedTexture(texture.C_Str())) {
      embedded.Add(*stored, hostIndex, to.name, notes.embeddedTextures, notes.refusedTextures);
    } else {
      to.diffuseTexture = texture.C_Str();
      CutToFit(to.diffuseTexture, MS_MAX_PATH, notes.cutTexts.texturePaths);
    }
  }
  return to;
}

}  // namespace sceneimport
