// Bytes read as a 3D file through the import library's in-memory reader: the
// first byte picks the format, the rest is the file. Any bytes give a model
// or an error message, and a model exports into a well-formed file. The
// import's stages mark their phase as in the command's child
// (cli/ChildPhase.h), in the file run-fuzzer.sh reads after a crash
// (harness/PhaseFile.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ChildPhase.h"
#include "FuzzExport.h"
#include "PhaseFile.h"
#include "SceneImport.h"

namespace {

// Marks each stage's phase, as the command does.
class PhaseMarks final : public sceneimport::ImportProgress {
 public:
  void Report(const char* stage, float) override { cli::NoteImportStage(stage); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kFormats[] = {"obj", "ply", "stl", "off", "gltf",
                                         "glb", "dae", "3ds", "fbx", ""};
  constexpr size_t kFormatCount = sizeof kFormats / sizeof kFormats[0];
  if (size < 2) return 0;
  const char* format = kFormats[data[0] % kFormatCount];
  sceneimport::ImportNotes notes;
  std::string error;
  fuzzing::MarkPhasesInNamedFile();
  PhaseMarks marks;
  cli::MarkPhase(cli::kImportLibrary);
  ModelHandle model = sceneimport::ImportSceneBuffer(data + 1, size - 1, format, notes, error,
                                                     sceneimport::UpAxis::ByFormat, &marks);
  cli::MarkPhase(cli::kOwnCode);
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
