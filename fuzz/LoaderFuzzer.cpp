// Any bytes given to the model description loader give a model or an error
// message, never a crash; a model that loads has its collision meshes
// checked and collision built (of a kind and a hull size taken from the
// input's length), and exports into a well-formed file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CollisionBuild.h"
#include "CollisionCheck.h"
#include "FuzzExport.h"
#include "ModelDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  ModelHandle model = memhost::ParseModelDescription(text, error);
  if (model == nullptr) {
    if (error.empty()) {
      std::fprintf(stderr, "no model and no error message\n");
      std::abort();
    }
    return 0;
  }
  if (!error.empty()) {
    std::fprintf(stderr, "a model together with the error \"%s\"\n", error.c_str());
    std::abort();
  }
  collision::CheckCollisionMeshes(*model);
  const collision::CollisionKind kinds[] = {collision::CollisionKind::kBox,
                                            collision::CollisionKind::kConvex,
                                            collision::CollisionKind::kConvexEach};
  const int hullVertices =
      collision::kMinHullVertices +
      static_cast<int>(size % (collision::kMaxHullVertices - collision::kMinHullVertices + 1));
  collision::BuildCollision(*model, kinds[size % 3], hullVertices);
  // The loader refuses corners out of range, so every check applies.
  fuzzing::RequireWellFormedExport(model, hardening::AseCheckOptions{});
  msModel_Destroy(model);
  return 0;
}
