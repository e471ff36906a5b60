// Bytes read as a 3D file through the import library's in-memory reader: the
// first byte picks the format, the rest is the file. Any bytes give a model
// or an error message, and a model exports into a well-formed file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzExport.h"
#include "SceneImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kFormats[] = {"obj", "ply", "stl", "off", "gltf", "glb",
                                         "dae", "3ds", "fbx", ""};
  constexpr size_t kFormatCount = sizeof kFormats / sizeof kFormats[0];
  if (size < 2) return 0;
  const char* format = kFormats[data[0] % kFormatCount];
  sceneimport::ImportNotes notes;
  std::string error;
  ModelHandle model = sceneimport::ImportSceneBuffer(data + 1, size - 1, format, notes, error);
  if (model == nullptr) {
    if (error.empty() || error.find('\n') != std::string::npos) {
      std::fprintf(stderr, "no model, and the error is not one line: \"%s\"\n", error.c_str());
      std::abort();
    }
    return 0;
  }
  // The import keeps corners below each mesh's vertex count and replaces
  // line breaks and quotes in names, so every check applies.
  fuzzing::RequireWellFormedExport(model, hardening::AseCheckOptions{});
  msModel_Destroy(model);
  return 0;
}
