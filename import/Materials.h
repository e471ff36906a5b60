// The library's materials as host materials.
#ifndef IMPORT_MATERIALS_H
#define IMPORT_MATERIALS_H

#include <assimp/material.h>
#include <assimp/scene.h>

#include "MemModel.h"
#include "SceneImport.h"

namespace sceneimport {

// A host material from the library's: name, colours, shininess, opacity
// (the host's transparency runs from 0, invisible, to 1, opaque, as opacity
// does) and the first diffuse texture. A texture kept inside the file has no
// file name to give, so it gets none; it is gathered by `embedded` into
// `notes` as host material `hostIndex`'s. A colour or value that is not a finite
// number keeps the host's default. What was cut or left out is counted in
// `notes`.
msMaterial ConvertMaterial(const aiScene& scene, const aiMaterial& from, int hostIndex,
                           EmbeddedTextureCollector& embedded, ImportNotes& notes);

}  // namespace sceneimport

#endif  // IMPORT_MATERIALS_H
