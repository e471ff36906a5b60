// The in-memory host model: the same 28 functions as the host's model
// library, over a model held in plain containers. The command, the tests and
// the test build of msModelLib.dll link it in place of the host's library.
//
// Every function answers a null handle or an out-of-range index safely: a
// null handle, zero counts and zero-filled outputs. A model can be made to
// report counts other than its real ones (the `reported...` members). Texts are truncated to the
// caller's capacity and always NUL-terminated.
#ifndef MEMHOST_MEM_MODEL_H
#define MEMHOST_MEM_MODEL_H

#include <optional>
#include <string>
#include <vector>

#include "msModelLib.h"

struct msVertex {
  float position[3] = {0.0f, 0.0f, 0.0f};
  float texCoords[2] = {0.0f, 0.0f};
  int boneIndex = -1;
  // Read through msMesh_GetVertexNormalAt, by the vertex's index in its mesh.
  float normal[3] = {0.0f, 0.0f, 0.0f};
};

struct msTriangle {
  unsigned short corners[3] = {0, 0, 0};
  unsigned char smoothingGroup = 0;
};

struct msMesh {
  std::string name;
  int materialIndex = -1;
  std::vector<msVertex> vertices;
  std::vector<msTriangle> triangles;
  // When set, the counts the library reports instead of the real ones, as a
  // faulty host might: indices past the real items then give null handles.
  std::optional<int> reportedVertexCount;
  std::optional<int> reportedTriangleCount;
};

struct msMaterial {
  std::string name;
  float ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float diffuse[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float shininess = 0.0f;
  float transparency = 1.0f;
  std::string diffuseTexture;
};

struct msModel {
  std::string comment;
  std::string fileName;
  int totalFrames = 0;
  int boneCount = 0;
  std::vector<msMaterial> materials;
  std::vector<msMesh> meshes;
  // As for a mesh: counts reported instead of the real ones, when set.
  std::optional<int> reportedMaterialCount;
  std::optional<int> reportedMeshCount;
};

namespace memhost {

// Observes every host call, by function name; for tests that check which
// calls an export makes and in what order. `context` is passed back as given.
// Null turns observation off (the default).
using HostCallHook = void (*)(const char* function, void* context);
void SetHostCallHook(HostCallHook hook, void* context);

// When on, text functions fill the whole buffer up to its capacity and leave
// out the terminating NUL whenever the text is that long or longer, as a
// careless host library might. Off by default.
void SetUnterminatedTexts(bool on);

}  // namespace memhost

#endif  // MEMHOST_MEM_MODEL_H
