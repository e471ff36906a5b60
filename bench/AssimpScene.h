// The benchmark model as a scene of the Open Asset Import Library, for its
// text exporters.
#ifndef BENCH_ASSIMP_SCENE_H
#define BENCH_ASSIMP_SCENE_H

#include <string>

#include "MemModel.h"

struct aiScene;

namespace bench {

// A scene with one mesh per mesh of `model`: positions, vertex normals,
// texture coordinates, the bone colours and triangles; one material per
// host material. The caller deletes it.
aiScene* BuildAssimpScene(const msModel& model);

// Writes `scene` to `path` with the exporter for `formatId` ("obj", "ply").
// False, with the library's message in `error`, when it fails.
bool ExportWithAssimp(const aiScene& scene, const char* formatId, const char* path,
                      std::string& error);

}  // namespace bench

#endif  // BENCH_ASSIMP_SCENE_H
