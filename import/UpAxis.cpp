#include "UpAxis.h"

#include <cstdint>

namespace sceneimport {
namespace {

// Formats whose files are z-up and whose readers leave them so: Blender,
// trueSpace, 3D GameStudio terrain, Inter-Quake models, Half-Life and Source
// models, OpenGEX (whose up metric the library does not apply; z is its
// default and what exporters write), and the 3D printing formats (STL, 3MF,
// AMF), whose z is the build direction. The readers of the other z-up
// formats (3DS, ASE, COLLADA, DXF, IFC, MD2, MD3, MD5, MDC, MDL, ...) turn
// their scenes y-up themselves.
const char* const kZUpFormats[] = {"3mf", "amf",  "blend", "cob", "hmp",
                                   "iqm", "ogex", "scn",   "smd", "stl"};

}  // namespace

bool SceneIsZUp(const aiScene& scene, const std::string& format, UpAxis up) {
  if (up != UpAxis::ByFormat) return up == UpAxis::Z;
  int32_t upAxis = 1;
  if (format == "fbx" && scene.mMetaData != nullptr && scene.mMetaData->Get("UpAxis", upAxis)) {
    return upAxis == 2;
  }
  for (const char* zUpFormat : kZUpFormats) {
    if (format == zUpFormat) return true;
  }
  return false;
}

void StoreUpright(const aiVector3D& from, bool zUp, float (&to)[3]) {
  to[0] = from.x;
  to[1] = zUp ? from.z : from.y;
  to[2] = zUp ? -from.y : from.z;
}

}  // namespace sceneimport
