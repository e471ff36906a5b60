// What an ASE file written by the exporter holds, read back for the preview:
// the merged render object, the collision objects and the material count,
// in the file's own axes (z up).
#ifndef PREVIEW_ASE_SCENE_H
#define PREVIEW_ASE_SCENE_H

#include <istream>
#include <string>
#include <vector>

namespace preview {

struct ScenePoint {
  double x, y, z;
};

struct SceneFace {
  int corners[3];  // indices into the object's vertices, checked in range
  int smoothingGroup;
  int materialId;
};

struct SceneObject {
  std::string name;
  std::vector<ScenePoint> vertices;
  std::vector<SceneFace> faces;
};

struct AseScene {
  int materialCount = 0;                      // sub-materials of the material list
  SceneObject renderObject;                   // the file's first geometry object
  std::vector<SceneObject> collisionObjects;  // every later one, in file order
};

// Reads the vertex and face lists of every geometry object of `in`, and the
// material count. The first object is the merged render object, as the
// exporter always writes it first. On failure returns false and sets `error`
// to "line N: what is wrong", leaving `scene` partly filled.
// A vertex list must number its vertices 0, 1, 2, ... in order, every number
// must be finite, every face corner must name a vertex of its object, and the
// lists must hold as many entries as the object's count lines announce.
bool ReadAseScene(std::istream& in, AseScene& scene, std::string& error);

// Opens `path` and reads it as above; `error` also says why a file could not
// be opened.
bool LoadAseScene(const std::string& path, AseScene& scene, std::string& error);

}  // namespace preview

#endif  // PREVIEW_ASE_SCENE_H
