#include "SceneImport.h"

#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "CollisionName.h"
#include "Counted.h"
#include "MemModel.h"
#include "PathNames.h"
#include "SmoothingGroups.h"
#include "TextRule.h"

namespace sceneimport {
namespace {

// The host's corner indices are 16-bit: a mesh holds at most this many
// vertices.
const unsigned kMaxMeshVertices = 65536;

// What the library does to a scene once the parts the export never reads
// are gone (see DropUnusedParts).
const unsigned kPostProcessing =
    // The scene is checked for broken indices and counts before anything
    // here reads it. The library runs this check first, before the steps
    // below.
    aiProcess_ValidateDataStructure |
    // The host holds triangles only: polygons become triangles.
    aiProcess_Triangulate |
    // Corners that agree in everything become one vertex, as in the host.
    aiProcess_JoinIdenticalVertices |
    // Meshes over kMaxMeshVertices vertices are cut into several.
    aiProcess_SplitLargeMeshes |
    // Points and lines go into meshes of their own, which the conversion
    // drops and counts.
    aiProcess_SortByPType |
    // A mesh without normals gets smooth ones, up to an angle (below) at
    // which edges stay hard; a mesh with normals keeps its own.
    aiProcess_GenSmoothNormals;

// Faces meeting at a sharper angle than this keep a hard edge where normals
// are made up, so a box without normals stays a box.
const float kMaxSmoothingAngle = 80.0f;

// Passes the library's progress on; the library owns it once set.
class ProgressRelay final : public Assimp::ProgressHandler {
 public:
  explicit ProgressRelay(ImportProgress& to) : to_(to) {}
  bool Update(float) override { return true; }
  void UpdateFileRead(int step, int steps) override { Relay("reading", step, steps); }
  void UpdatePostProcess(int step, int steps) override { Relay("processing", step, steps); }

 private:
  void Relay(const char* stage, int step, int steps) {
    to_.Report(stage, steps > 0 ? static_cast<float>(step) / static_cast<float>(steps) : -1.0f);
  }
  ImportProgress& to_;
};

// Opens no file. A file read from memory has no directory of its own, so a
// file it names (an OBJ's material library, a glTF buffer) would otherwise be
// looked up from the working directory, or read from wherever its path points.
class NoFiles final : public Assimp::IOSystem {
 public:
  bool Exists(const char*) const override { return false; }
  char getOsSeparator() const override { return '/'; }
  Assimp::IOStream* Open(const char*, const char*) override { return nullptr; }
  void Close(Assimp::IOStream* stream) override { delete stream; }
};

// One placement of a mesh in the scene: the library's mesh, where its node
// puts it, and the node.
struct MeshInstance {
  const aiMesh* mesh;
  aiMatrix4x4 transform;
  const aiNode* node;
};

// Every mesh of every node, depth first in the file's order of nodes, with
// the transform from the mesh's own space into the scene's. A mesh that
// several nodes use appears once for each. Walks with a stack of its own,
// so a deep hierarchy cannot exhaust the call stack.
std::vector<MeshInstance> CollectInstances(const aiScene& scene) {
  std::vector<MeshInstance> instances;
  struct Pending {
    const aiNode* node;
    aiMatrix4x4 parentTransform;
  };
  std::vector<Pending> pending{{scene.mRootNode, aiMatrix4x4()}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    if (next.node == nullptr) continue;
    const aiMatrix4x4 transform = next.parentTransform * next.node->mTransformation;
    for (unsigned i = 0; i < next.node->mNumMeshes; ++i) {
      const unsigned meshIndex = next.node->mMeshes[i];
      if (meshIndex < scene.mNumMeshes) {
        instances.push_back(MeshInstance{scene.mMeshes[meshIndex], transform, next.node});
      }
    }
    for (unsigned c = next.node->mNumChildren; c-- > 0;) {
      pending.push_back(Pending{next.node->mChildren[c], transform});
    }
  }
  return instances;
}

// Names the library gives nodes that the file leaves unnamed: "" or, from
// glTF, "nodes[7]". They say nothing about the object.
bool IsMadeUpNodeName(const aiString& name) {
  const char* text = name.C_Str();
  if (text[0] == '\0') return true;
  if (std::strncmp(text, "nodes[", 6) != 0) return false;
  size_t i = 6;
  while (text[i] >= '0' && text[i] <= '9') ++i;
  return i > 6 && text[i] == ']' && text[i + 1] == '\0';
}

bool HasTriangles(const aiMesh& mesh) {
  return (mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) != 0 && mesh.mNumFaces > 0;
}

// `text` as the file writes it between quotes, by the export's text rule,
// so that a name quoted in a message keeps the message on its one line.
std::string Shown(std::string text) {
  ase::MakeQuotedText(text.data());
  return text;
}

// The host keeps a name of up to 31 characters and cuts longer ones when the
// export reads them. The collision prefixes are five characters long, so a
// cut never changes whether a mesh is a collision mesh.
// Cuts `text` to fit a host buffer of `capacity` bytes, counting it when it
// was cut.
void CutToFit(std::string& text, size_t capacity, int& cutCount) {
  if (common::CutToFit(text, capacity)) ++cutCount;
}

// A colour that is not all finite numbers keeps the host's default.
void CopyColour(const aiMaterial& material, const char* key, unsigned type, unsigned index,
                float (&to)[4], ImportNotes& notes) {
  aiColor4D colour;
  if (aiGetMaterialColor(&material, key, type, index, &colour) == AI_SUCCESS) {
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

// A host material from the library's: name, colours, shininess, opacity
// (the host's transparency runs from 0, invisible, to 1, opaque, as opacity
// does) and the first diffuse texture. A texture kept inside the file has no
// file name to give, so it gets none.
msMaterial ConvertMaterial(const aiScene& scene, const aiMaterial& from, ImportNotes& notes) {
  msMaterial to;
  aiString name;
  if (from.Get(AI_MATKEY_NAME, name) == AI_SUCCESS) to.name = name.C_Str();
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
  if (from.GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS && texture.length > 0) {
    if (scene.GetEmbeddedTexture(texture.C_Str()) != nullptr) {
      notes.embeddedTextureMaterials.push_back(to.name);
    } else {
      to.diffuseTexture = texture.C_Str();
      CutToFit(to.diffuseTexture, MS_MAX_PATH, notes.cutTexts.texturePaths);
    }
  }
  return to;
}

// Normals follow a transform through its inverse transpose. The cofactor
// matrix of the upper 3x3 is that times the determinant; with the
// determinant's sign it points the same way, and it stays finite for a
// transform that flattens the mesh.
aiMatrix3x3 NormalTransform(const aiMatrix4x4& m, float& determinant) {
  const aiVector3D r0(m.a1, m.a2, m.a3);
  const aiVector3D r1(m.b1, m.b2, m.b3);
  const aiVector3D r2(m.c1, m.c2, m.c3);
  const aiVector3D c0 = r1 ^ r2;
  const aiVector3D c1 = r2 ^ r0;
  const aiVector3D c2 = r0 ^ r1;
  determinant = r0 * c0;
  const float sign = determinant < 0.0f ? -1.0f : 1.0f;
  return aiMatrix3x3(sign * c0.x, sign * c0.y, sign * c0.z, sign * c1.x, sign * c1.y, sign * c1.z,
                     sign * c2.x, sign * c2.y, sign * c2.z);
}

bool IsFinite(const aiVector3D& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A signed axis of the scene's space: 0, 1, 2 for x, y, z.
struct SignedAxis {
  int axis;
  bool negative;
};

// The rotation that stands a scene upright in the host's space, which is
// y-up: host axis i takes the scene's axis `from[i]`, negated where
// `negate[i]`. Only moving and negating coordinates, it is exact, and as a
// rotation (never a mirror) it keeps the winding and the normals' sides.
struct UprightTurn {
  int from[3] = {0, 1, 2};
  bool negate[3] = {false, false, false};
};

// The turn that brings the scene's `up` to the host's +y and its `front`
// (an axis across `up`) to +z; the third axis follows as their cross
// product, so the turn is a rotation.
UprightTurn TurnFor(SignedAxis up, SignedAxis front) {
  const int third = 3 - up.axis - front.axis;
  // The sign of the permutation (up, front, third) of (x, y, z): up x front
  // is +third for an even one.
  const bool even = (front.axis - up.axis + 3) % 3 == 1;
  UprightTurn turn;
  turn.from[0] = third;
  turn.negate[0] = even == (up.negative != front.negative);
  turn.from[1] = up.axis;
  turn.negate[1] = up.negative;
  turn.from[2] = front.axis;
  turn.negate[2] = front.negative;
  return turn;
}

// The front that a source with only its up known is given: +z for y up (no
// turn), -y for z up (a quarter turn about x, so the scene's z becomes y),
// and so on about x for -y and -z; for x up and -x up a quarter turn about
// z, keeping z.
SignedAxis DefaultFront(SignedAxis up) {
  switch (up.axis) {
    case 1:
      return {2, up.negative};
    case 2:
      return {1, !up.negative};
    default:
      return {2, false};
  }
}

// Stores a vector of the scene's space in the host's, turned upright.
void Store(const aiVector3D& from, const UprightTurn& turn, float (&to)[3]) {
  const float in[3] = {from.x, from.y, from.z};
  for (int i = 0; i < 3; ++i) to[i] = turn.negate[i] ? -in[turn.from[i]] : in[turn.from[i]];
}

// The unit normal of `normal` under `m`, worked out in double precision:
// for a transform that scales so much that the single-precision cofactors
// overflow. Zero when there is no direction to give.
aiVector3D NormalInDouble(const aiMatrix4x4& m, const aiVector3D& normal) {
  const double a[3][3] = {{m.a1, m.a2, m.a3}, {m.b1, m.b2, m.b3}, {m.c1, m.c2, m.c3}};
  double out[3];
  for (int i = 0; i < 3; ++i) {
    // Row i of the cofactor matrix: the cross product of the other two rows.
    const double* r = a[(i + 1) % 3];
    const double* q = a[(i + 2) % 3];
    const double c[3] = {r[1] * q[2] - r[2] * q[1], r[2] * q[0] - r[0] * q[2],
                         r[0] * q[1] - r[1] * q[0]};
    out[i] = c[0] * normal.x + c[1] * normal.y + c[2] * normal.z;
  }
  const double determinant = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                             a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                             a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  const double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]) *
                        (determinant < 0.0 ? -1.0 : 1.0);
  if (!(std::fabs(length) > 0.0) || !std::isfinite(length)) return aiVector3D();
  return aiVector3D(static_cast<float>(out[0] / length), static_cast<float>(out[1] / length),
                    static_cast<float>(out[2] / length));
}

// The bits of a position, a negative zero taken as zero, as a map key.
std::array<uint32_t, 3> PositionKey(const float (&p)[3]) {
  std::array<uint32_t, 3> key;
  for (int k = 0; k < 3; ++k) {
    const float value = p[k] == 0.0f ? 0.0f : p[k];
    std::memcpy(&key[k], &value, sizeof value);
  }
  return key;
}

// Gives each vertex marked in `broken` the smoothed normal of the faces
// around it: the sum of the normals of the triangles with a corner at its
// position, each weighted by its area, made unit length. A vertex whose
// faces have no area gets a zero normal.
void SmoothNormalsOf(msMesh& mesh, const std::vector<bool>& broken) {
  std::map<std::array<uint32_t, 3>, std::array<double, 3>> sums;
  for (size_t v = 0; v < mesh.vertices.size(); ++v) {
    if (broken[v]) sums.emplace(PositionKey(mesh.vertices[v].position), std::array<double, 3>{});
  }
  for (const msTriangle& triangle : mesh.triangles) {
    const float* p[3];
    for (int k = 0; k < 3; ++k) p[k] = mesh.vertices[triangle.corners[k]].position;
    const double e1[3] = {double{p[1][0]} - p[0][0], double{p[1][1]} - p[0][1],
                          double{p[1][2]} - p[0][2]};
    const double e2[3] = {double{p[2][0]} - p[0][0], double{p[2][1]} - p[0][1],
                          double{p[2][2]} - p[0][2]};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    for (int k = 0; k < 3; ++k) {
      const auto found = sums.find(PositionKey(mesh.vertices[triangle.corners[k]].position));
      if (found == sums.end()) continue;
      for (int i = 0; i < 3; ++i) found->second[i] += n[i];
    }
  }
  for (size_t v = 0; v < mesh.vertices.size(); ++v) {
    if (!broken[v]) continue;
    const std::array<double, 3>& sum = sums[PositionKey(mesh.vertices[v].position)];
    const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
    for (int i = 0; i < 3; ++i) {
      const double unit = length > 0.0 && std::isfinite(length) ? sum[i] / length : 0.0;
      mesh.vertices[v].normal[i] = static_cast<float>(unit);
    }
  }
}

// Bone numbers across the whole scene: one per distinct bone name.
using BoneNumbers = std::unordered_map<std::string, int>;

// Converts one mesh instance into a host mesh, turned upright by `turn`.
// Returns "" or, when a vertex position is not a finite number once placed,
// the one line that says which.
std::string ConvertInstance(const MeshInstance& instance, const std::vector<int>& hostMaterialOf,
                            const UprightTurn& turn, BoneNumbers& boneNumbers, msMesh& to,
                            ImportNotes& notes) {
  const aiMesh& from = *instance.mesh;

  // The node's name is what the user called the object, and what marks a
  // collision shape; the mesh's own name stands in where the node has none.
  const bool nodeNamed = !IsMadeUpNodeName(instance.node->mName) || from.mName.length == 0;
  const aiString& name = nodeNamed ? instance.node->mName : from.mName;
  to.name = name.C_Str();
  CutToFit(to.name, MS_MAX_NAME, notes.cutTexts.meshNames);
  to.materialIndex =
      from.mMaterialIndex < hostMaterialOf.size() ? hostMaterialOf[from.mMaterialIndex] : -1;

  // Positions and normals are baked into the scene's space, and checked
  // there: a finite position under a large enough scale is not finite any
  // more. The host's texture v runs downwards, the library's upwards.
  float determinant = 1.0f;
  const aiMatrix3x3 normalTransform = NormalTransform(instance.transform, determinant);
  std::vector<bool> brokenNormals;
  to.vertices.resize(from.mNumVertices);
  for (unsigned v = 0; v < from.mNumVertices; ++v) {
    msVertex& vertex = to.vertices[v];
    const aiVector3D position = instance.transform * from.mVertices[v];
    if (!IsFinite(position)) {
      return "mesh \"" + Shown(to.name) + "\", vertex " + std::to_string(v) +
             (IsFinite(from.mVertices[v])
                  ? ": the position is beyond single precision once placed by its node"
                  : ": the position is not a finite number");
    }
    Store(position, turn, vertex.position);
    if (from.mNormals != nullptr) {
      aiVector3D normal = normalTransform * from.mNormals[v];
      const float length = normal.Length();
      if (length > 0.0f && std::isfinite(length)) normal /= length;
      if (!IsFinite(normal) && IsFinite(from.mNormals[v])) {
        normal = NormalInDouble(instance.transform, from.mNormals[v]);
      }
      if (!IsFinite(normal)) {
        brokenNormals.resize(from.mNumVertices);
        brokenNormals[v] = true;
        ++notes.nonFiniteNormals;
      }
      Store(normal, turn, vertex.normal);
    }
    if (from.mTextureCoords[0] != nullptr) {
      float u = from.mTextureCoords[0][v].x;
      float w = from.mTextureCoords[0][v].y;
      if (!std::isfinite(u) || !std::isfinite(w)) {
        ++notes.nonFiniteTexCoords;
        if (!std::isfinite(u)) u = 0.0f;
        if (!std::isfinite(w)) w = 0.0f;
      }
      vertex.texCoords[0] = u;
      vertex.texCoords[1] = 1.0f - w;
    } else {
      vertex.texCoords[1] = 1.0f;  // v 0 in the file
    }
  }

  // A vertex goes with the bone that weighs most on it (the lower bone
  // number where two weigh the same); -1 where no bone does.
  std::vector<float> heaviest(from.mNumVertices, 0.0f);
  for (unsigned b = 0; b < from.mNumBones; ++b) {
    const aiBone& bone = *from.mBones[b];
    const int number =
        boneNumbers.emplace(bone.mName.C_Str(), static_cast<int>(boneNumbers.size())).first->second;
    for (unsigned w = 0; w < bone.mNumWeights; ++w) {
      const aiVertexWeight& weight = bone.mWeights[w];
      if (weight.mVertexId >= from.mNumVertices || !(weight.mWeight > 0.0f)) continue;
      msVertex& vertex = to.vertices[weight.mVertexId];
      float& best = heaviest[weight.mVertexId];
      if (weight.mWeight > best || (weight.mWeight == best && number < vertex.boneIndex)) {
        best = weight.mWeight;
        vertex.boneIndex = number;
      }
    }
  }

  // A transform that mirrors the mesh turns its faces inside out; reversing
  // the corners turns them back.
  const bool mirrored = determinant < 0.0f;
  to.triangles.reserve(from.mNumFaces);
  for (unsigned f = 0; f < from.mNumFaces; ++f) {
    const aiFace& face = from.mFaces[f];
    if (face.mNumIndices == 1) ++notes.droppedPoints;
    if (face.mNumIndices == 2) ++notes.droppedLines;
    if (face.mNumIndices != 3) continue;  // triangulation leaves no polygons
    msTriangle triangle;
    for (int k = 0; k < 3; ++k) {
      triangle.corners[k] =
          static_cast<unsigned short>(face.mIndices[mirrored && k > 0 ? 3 - k : k]);
    }
    to.triangles.push_back(triangle);
  }
  if (!brokenNormals.empty()) SmoothNormalsOf(to, brokenNormals);
  return "";
}

void CountDroppedFaces(const aiMesh& mesh, ImportNotes& notes) {
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    if (mesh.mFaces[f].mNumIndices == 1) ++notes.droppedPoints;
    if (mesh.mFaces[f].mNumIndices == 2) ++notes.droppedLines;
  }
}

template <typename T>
void DeleteAll(T**& items, unsigned& count) {
  if (items != nullptr) {
    for (unsigned i = 0; i < count; ++i) delete items[i];
  }
  delete[] items;
  items = nullptr;
  count = 0;
}

// A mesh that can give no triangle: missing, without vertices, or whose
// faces are all points and lines.
bool HoldsNoTriangles(const aiMesh* mesh) {
  if (mesh == nullptr || mesh->mNumVertices == 0 || mesh->mVertices == nullptr) return true;
  if (mesh->mFaces == nullptr) return true;
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    if (mesh->mFaces[f].mNumIndices >= 3) return false;
  }
  return true;
}

// Removes what the export never reads, so that the library's structure
// check, which runs after this, refuses a file only for faults in what is
// exported: animations (keys past their animation's end), lights and cameras
// (ones that no node names), morph targets, and meshes that give no
// triangle (empty ones, or only points and lines, which are counted as the
// conversion counts them). The nodes' mesh numbers follow; a number that was
// out of range stays out of range, for the check to refuse. The library
// owns the scene; what is removed is freed as its own destructor would.
void DropUnusedParts(aiScene& scene, ImportNotes& notes) {
  DeleteAll(scene.mAnimations, scene.mNumAnimations);
  DeleteAll(scene.mLights, scene.mNumLights);
  DeleteAll(scene.mCameras, scene.mNumCameras);

  const unsigned meshCount = scene.mMeshes != nullptr ? scene.mNumMeshes : 0;
  std::vector<unsigned> newIndex(meshCount);
  unsigned kept = 0;
  for (unsigned m = 0; m < meshCount; ++m) {
    aiMesh* mesh = scene.mMeshes[m];
    if (mesh != nullptr) DeleteAll(mesh->mAnimMeshes, mesh->mNumAnimMeshes);
    if (!HoldsNoTriangles(mesh)) {
      newIndex[m] = kept;
      scene.mMeshes[kept++] = mesh;
      continue;
    }
    newIndex[m] = UINT_MAX;
    if (mesh != nullptr && mesh->mNumVertices > 0 && mesh->mFaces != nullptr) {
      CountDroppedFaces(*mesh, notes);
    }
    if (mesh == nullptr || mesh->mNumFaces == 0 || mesh->mNumVertices == 0) ++notes.emptyMeshes;
    delete mesh;
  }
  if (scene.mMeshes != nullptr) scene.mNumMeshes = kept;
  if (kept == meshCount) return;

  std::vector<aiNode*> pending{scene.mRootNode};
  std::unordered_set<const aiNode*> seen;
  while (!pending.empty()) {
    aiNode* node = pending.back();
    pending.pop_back();
    if (node == nullptr || !seen.insert(node).second) continue;
    unsigned keptHere = 0;
    for (unsigned i = 0; node->mMeshes != nullptr && i < node->mNumMeshes; ++i) {
      const unsigned old = node->mMeshes[i];
      if (old < meshCount && newIndex[old] == UINT_MAX) continue;
      node->mMeshes[keptHere++] = old < meshCount ? newIndex[old] : old;
    }
    if (node->mMeshes != nullptr) node->mNumMeshes = keptHere;
    for (unsigned c = 0; node->mChildren != nullptr && c < node->mNumChildren; ++c) {
      pending.push_back(node->mChildren[c]);
    }
  }
}

// The library's message on one line, without trailing blanks.
std::string OneLine(const char* message) {
  std::string line = message != nullptr ? message : "";
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::replace(line.begin(), line.end(), '\r', ' ');
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line.empty() ? "the file could not be read" : line;
}

std::string LibraryError(const Assimp::Importer& importer) {
  const std::string error = OneLine(importer.GetErrorString());
  // The library catches its own allocation failures and reports them so.
  return error == "std::bad_alloc" ? "out of memory" : error;
}

// Formats whose files are z-up and whose readers leave them so: Blender,
// trueSpace, 3D GameStudio terrain, Half-Life and Source models, OpenGEX
// (whose up metric the library does not apply; z is its default and what
// exporters write), and the 3D printing formats (STL, 3MF, AMF), whose z is
// the build direction. The readers of the other z-up formats (3DS, ASE,
// COLLADA, DXF, IFC, IQM, MD2, MD3, MD5, MDC, MDL, ...) turn their scenes
// y-up themselves.
const char* const kZUpFormats[] = {"3mf",  "amf", "blend", "cob", "hmp",
                                   "ogex", "scn", "smd",   "stl"};

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// An FBX file's axis setting `name` ("Up", "Front") with its sign, when the
// file gives a valid one.
bool FbxAxis(const aiScene& scene, const std::string& name, SignedAxis& axis) {
  int32_t index = -1;
  int32_t sign = 1;
  if (scene.mMetaData == nullptr || !scene.mMetaData->Get(name + "Axis", index)) return false;
  if (index < 0 || index > 2) return false;
  if (scene.mMetaData->Get(name + "AxisSign", sign) && sign != 1 && sign != -1) return false;
  axis = {index, sign == -1};
  return true;
}

// The turn that stands the scene read from a file of `format` (its
// extension, without the dot) upright. FBX files say which axis is up, with
// its sign, and which is their front; the library passes them on without
// turning the scene. The front, where the file's is valid (across the up
// axis), picks which of the rotations that stand the scene up is made.
UprightTurn UprightTurnFor(const aiScene& scene, const std::string& format, UpAxis up) {
  SignedAxis source{1, false};
  switch (up) {
    case UpAxis::X:
    case UpAxis::MinusX:
      source = {0, up == UpAxis::MinusX};
      break;
    case UpAxis::Y:
    case UpAxis::MinusY:
      source = {1, up == UpAxis::MinusY};
      break;
    case UpAxis::Z:
    case UpAxis::MinusZ:
      source = {2, up == UpAxis::MinusZ};
      break;
    case UpAxis::ByFormat: {
      const std::string lower = LowerCase(format);
      if (lower == "fbx") {
        if (!FbxAxis(scene, "Up", source)) source = {1, false};
        SignedAxis front;
        if (FbxAxis(scene, "Front", front) && front.axis != source.axis) {
          return TurnFor(source, front);
        }
      }
      for (const char* zUpFormat : kZUpFormats) {
        if (lower == zUpFormat) source = {2, false};
      }
      break;
    }
  }
  return TurnFor(source, DefaultFront(source));
}

// Converts the scene the importer has read without post-processing (null
// when it could not read the file): drops what the export does not use,
// post-processes and checks the rest, and converts it.
ModelHandle ConvertScene(Assimp::Importer& importer, const aiScene* scene,
                         const std::string& fileName, const std::string& format, UpAxis up,
                         ImportNotes& notes, std::string& error, ImportProgress* progress) {
  notes = ImportNotes();
  if (scene == nullptr) {
    error = LibraryError(importer);
    return nullptr;
  }
  // The importer owns the scene and hands it out read-only; until it is
  // post-processed nothing else holds on to it.
  DropUnusedParts(*const_cast<aiScene*>(scene), notes);
  if (scene->mNumMeshes == 0) {
    error = "the file holds no triangles";
    return nullptr;
  }
  scene = importer.ApplyPostProcessing(kPostProcessing);
  if (scene == nullptr) {
    error = LibraryError(importer);
    return nullptr;
  }
  if (progress != nullptr) progress->Report("converting", 0.0f);
  const std::vector<MeshInstance> instances = CollectInstances(*scene);
  const UprightTurn turn = UprightTurnFor(*scene, format, up);

  // One host material per material that a converted mesh uses, in the
  // scene's order.
  std::vector<int> hostMaterialOf(scene->mNumMaterials, -1);
  for (const MeshInstance& instance : instances) {
    if (HasTriangles(*instance.mesh) && instance.mesh->mMaterialIndex < scene->mNumMaterials) {
      hostMaterialOf[instance.mesh->mMaterialIndex] = 0;
    }
  }
  auto model = std::make_unique<msModel>();
  model->fileName = common::BaseName(fileName);
  CutToFit(model->fileName, MS_MAX_PATH, notes.cutTexts.fileNames);
  for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
    if (hostMaterialOf[m] < 0) continue;
    hostMaterialOf[m] = static_cast<int>(model->materials.size());
    model->materials.push_back(ConvertMaterial(*scene, *scene->mMaterials[m], notes));
  }

  BoneNumbers boneNumbers;
  for (size_t i = 0; i < instances.size(); ++i) {
    if (progress != nullptr) {
      progress->Report("converting", static_cast<float>(i) / static_cast<float>(instances.size()));
    }
    const aiMesh& mesh = *instances[i].mesh;
    if (!HasTriangles(mesh)) {
      CountDroppedFaces(mesh, notes);
      continue;
    }
    if (mesh.mNumVertices > kMaxMeshVertices) {
      error = "a mesh has more than " + std::to_string(kMaxMeshVertices) + " vertices";
      return nullptr;
    }
    model->meshes.emplace_back();
    error = ConvertInstance(instances[i], hostMaterialOf, turn, boneNumbers, model->meshes.back(),
                            notes);
    if (!error.empty()) return nullptr;
  }
  model->boneCount = static_cast<int>(boneNumbers.size());
  if (model->meshes.empty()) {
    error = "the file holds no triangles";
    return nullptr;
  }

  // The render meshes become one object in the file, so their smoothing
  // groups are made together: where two meshes meet at a hard edge, their
  // faces need different groups as much as within one mesh.
  std::vector<msMesh*> renderMeshes;
  for (msMesh& mesh : model->meshes) {
    // Collision meshes (the export's own test) are written without smoothing
    // groups and stand apart from the render meshes.
    if (!ase::IsCollisionMeshName(mesh.name.c_str())) renderMeshes.push_back(&mesh);
  }
  notes.sharedSmoothingGroups = AssignSmoothingGroups(renderMeshes);
  if (progress != nullptr) progress->Report("converting", 1.0f);
  return model.release();
}

void Configure(Assimp::Importer& importer) {
  importer.SetPropertyInteger(AI_CONFIG_PP_SLM_VERTEX_LIMIT, static_cast<int>(kMaxMeshVertices));
  importer.SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, kMaxSmoothingAngle);
}

// Why the file at `path` cannot be read, or "" when it can.
std::string UnreadableReason(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::strerror(errno);
  std::fclose(file);
  return "";
}

}  // namespace

ModelHandle ImportSceneFile(const std::string& path, ImportNotes& notes, std::string& error,
                            ImportProgress* progress, UpAxis up) {
  try {
    error = UnreadableReason(path);
    if (!error.empty()) return nullptr;
    Assimp::Importer importer;
    const std::string extension = common::Extension(path);
    if (extension.size() < 2 || !importer.IsExtensionSupported(extension)) {
      error = "unknown file type";
      return nullptr;
    }
    Configure(importer);
    if (progress != nullptr) importer.SetProgressHandler(new ProgressRelay(*progress));
    const aiScene* scene = importer.ReadFile(path, 0);
    return ConvertScene(importer, scene, path, extension.substr(1), up, notes, error, progress);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  } catch (const std::exception& e) {
    error = OneLine(e.what());
  }
  return nullptr;
}

ModelHandle ImportSceneBuffer(const void* data, size_t size, const char* formatHint,
                              ImportNotes& notes, std::string& error, UpAxis up) {
  try {
    if (data == nullptr || size == 0) {
      error = "the file is empty";
      return nullptr;
    }
    Assimp::Importer importer;
    Configure(importer);
    // The library reads the buffer itself through a reader of its own, and
    // asks this one for any other file.
    importer.SetIOHandler(new NoFiles);
    const aiScene* scene =
        importer.ReadFileFromMemory(data, size, 0, formatHint != nullptr ? formatHint : "");
    return ConvertScene(importer, scene, "", formatHint != nullptr ? formatHint : "", up, notes,
                        error, nullptr);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  } catch (const std::exception& e) {
    error = OneLine(e.what());
  }
  return nullptr;
}

std::vector<std::string> ReadableExtensions() {
  std::string list;
  Assimp::Importer().GetExtensionList(list);
  std::vector<std::string> extensions;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(start, end - start);
    item.erase(0, item.find_first_not_of("*."));
    item = LowerCase(item);
    if (!item.empty()) extensions.push_back(item);
    start = end + 1;
  }
  std::sort(extensions.begin(), extensions.end());
  extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
  return extensions;
}

std::vector<std::string> ImportNotes::Summary() const {
  std::vector<std::string> lines;
  if (droppedPoints > 0 || droppedLines > 0) {
    std::string what;
    if (droppedPoints > 0) what = common::Counted(droppedPoints, "point", "points");
    if (droppedPoints > 0 && droppedLines > 0) what += " and ";
    if (droppedLines > 0) what += common::Counted(droppedLines, "line", "lines");
    lines.push_back("dropped " + what + ": only triangles are exported");
  }
  for (const std::string& material : embeddedTextureMaterials) {
    lines.push_back("material \"" + Shown(material) +
                    "\": its diffuse texture is embedded in the file; no texture name written");
  }
  if (emptyMeshes > 0) {
    lines.push_back("dropped " + common::Counted(emptyMeshes, "empty mesh", "empty meshes") +
                    " (no faces or no vertices)");
  }
  for (const std::string& line : common::CutTextLines(cutTexts)) lines.push_back(line);
  if (nonFiniteNormals > 0) {
    lines.push_back(
        nonFiniteNormals == 1
            ? "1 vertex normal is not a finite number: replaced by the smoothed normal of the "
              "faces around it"
            : std::to_string(nonFiniteNormals) +
                  " vertex normals are not finite numbers: replaced by the smoothed normals of the "
                  "faces around them");
  }
  if (nonFiniteTexCoords > 0) {
    lines.push_back(common::Counted(nonFiniteTexCoords, "vertex has", "vertices have") +
                    " texture coordinates that are not finite numbers: written as 0");
  }
  if (nonFiniteMaterialValues > 0) {
    lines.push_back(common::Counted(nonFiniteMaterialValues,
                                    "material value is not a finite number",
                                    "material values are not finite numbers") +
                    ": the defaults written instead");
  }
  if (sharedSmoothingGroups > 0) {
    lines.push_back(
        common::Counted(sharedSmoothingGroups, "smooth patch shares", "smooth patches share") +
        " a smoothing group with a neighbour: 32 groups are not enough");
  }
  return lines;
}

}  // namespace sceneimport
