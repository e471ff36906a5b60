// The in-memory host model: the same 28 functions as the host's model
// library, over a model held in plain containers. The command, the tests and
// the test build of msModelLib.dll link it in place of the host's library.
//
// Every function answers a null handle or an out-of-range index safely: a
// null handle, zero counts and zero-filled outputs. Texts are truncated to
// the caller's capacity and always NUL-terminated.
#ifndef MEMHOST_MEM_MODEL_H
#define MEMHOST_MEM_MODEL_H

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
};

#endif  // MEMHOST_MEM_MODEL_H
