#include "SceneImport.h"

#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <sys/stat.h>

#include <algorithm>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <unordered_map>

#include "CollisionName.h"
#include "MemModel.h"
#include "SmoothingGroups.h"

namespace sceneimport {
namespace {

// The host's corner indices are 16-bit: a mesh holds at most this many
// vertices.
const unsigned kMaxMeshVertices = 65536;

// What the library does to a scene before it is converted.
const unsigned kPostProcessing =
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
    aiProcess_GenSmoothNormals |
    // The scene is checked for broken indices and counts before anything
    // here reads it.
    aiProcess_ValidateDataStructure;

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

// The host keeps a name of up to 31 characters and cuts longer ones when the
// export reads them. The collision prefixes are five characters long, so a
// cut never changes whether a mesh is a collision mesh.
void NoteLength(const std::string& text, size_t capacity, int& longCount) {
  if (text.size() >= capacity) ++longCount;
}

void CopyColour(const aiMaterial& material, const char* key, unsigned type, unsigned index,
                float (&to)[4]) {
  aiColor4D colour;
  if (aiGetMaterialColor(&material, key, type, index, &colour) == AI_SUCCESS) {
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
  NoteLength(to.name, MS_MAX_NAME, notes.longMaterialNames);
  CopyColour(from, AI_MATKEY_COLOR_AMBIENT, to.ambient);
  CopyColour(from, AI_MATKEY_COLOR_DIFFUSE, to.diffuse);
  CopyColour(from, AI_MATKEY_COLOR_SPECULAR, to.specular);
  float value = 0.0f;
  if (from.Get(AI_MATKEY_SHININESS, value) == AI_SUCCESS) to.shininess = value;
  if (from.Get(AI_MATKEY_OPACITY, value) == AI_SUCCESS) to.transparency = value;
  aiString texture;
  if (from.GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS && texture.length > 0) {
    if (scene.GetEmbeddedTexture(texture.C_Str()) != nullptr) {
      notes.embeddedTextureMaterials.push_back(to.name);
    } else {
      to.diffuseTexture = texture.C_Str();
      NoteLength(to.diffuseTexture, MS_MAX_PATH, notes.longTexturePaths);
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

void Store(const aiVector3D& from, float (&to)[3]) {
  to[0] = from.x;
  to[1] = from.y;
  to[2] = from.z;
}

// Bone numbers across the whole scene: one per distinct bone name.
using BoneNumbers = std::unordered_map<std::string, int>;

// Converts one mesh instance into a host mesh.
void ConvertInstance(const MeshInstance& instance, const std::vector<int>& hostMaterialOf,
                     BoneNumbers& boneNumbers, msMesh& to, ImportNotes& notes) {
  const aiMesh& from = *instance.mesh;

  // The node's name is what the user called the object, and what marks a
  // collision shape; the mesh's own name stands in where the node has none.
  const bool nodeNamed = !IsMadeUpNodeName(instance.node->mName) || from.mName.length == 0;
  const aiString& name = nodeNamed ? instance.node->mName : from.mName;
  to.name = name.C_Str();
  NoteLength(to.name, MS_MAX_NAME, notes.longMeshNames);
  to.materialIndex =
      from.mMaterialIndex < hostMaterialOf.size() ? hostMaterialOf[from.mMaterialIndex] : -1;

  // Positions and normals are baked into the scene's space. Both the
  // library's scenes and the host are right-handed with y up, so no axis
  // changes. The host's texture v runs downwards, the library's upwards.
  float determinant = 1.0f;
  const aiMatrix3x3 normalTransform = NormalTransform(instance.transform, determinant);
  to.vertices.resize(from.mNumVertices);
  for (unsigned v = 0; v < from.mNumVertices; ++v) {
    msVertex& vertex = to.vertices[v];
    Store(instance.transform * from.mVertices[v], vertex.position);
    if (from.mNormals != nullptr) {
      aiVector3D normal = normalTransform * from.mNormals[v];
      const float length = normal.Length();
      if (length > 0.0f && std::isfinite(length)) normal /= length;
      Store(normal, vertex.normal);
    }
    if (from.mTextureCoords[0] != nullptr) {
      vertex.texCoords[0] = from.mTextureCoords[0][v].x;
      vertex.texCoords[1] = 1.0f - from.mTextureCoords[0][v].y;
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
}

void CountDroppedFaces(const aiMesh& mesh, ImportNotes& notes) {
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    if (mesh.mFaces[f].mNumIndices == 1) ++notes.droppedPoints;
    if (mesh.mFaces[f].mNumIndices == 2) ++notes.droppedLines;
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

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Converts the scene the importer has read (null when it could not).
ModelHandle ConvertScene(const Assimp::Importer& importer, const aiScene* scene,
                         const std::string& fileName, ImportNotes& notes, std::string& error,
                         ImportProgress* progress) {
  if (scene == nullptr) {
    error = OneLine(importer.GetErrorString());
    // The library catches its own allocation failures and reports them so.
    if (error == "std::bad_alloc") error = "out of memory";
    return nullptr;
  }
  notes = ImportNotes();
  if (progress != nullptr) progress->Report("converting", 0.0f);
  const std::vector<MeshInstance> instances = CollectInstances(*scene);

  // One host material per material that a converted mesh uses, in the
  // scene's order.
  std::vector<int> hostMaterialOf(scene->mNumMaterials, -1);
  for (const MeshInstance& instance : instances) {
    if (HasTriangles(*instance.mesh) && instance.mesh->mMaterialIndex < scene->mNumMaterials) {
      hostMaterialOf[instance.mesh->mMaterialIndex] = 0;
    }
  }
  auto model = std::make_unique<msModel>();
  model->fileName = BaseName(fileName);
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
    ConvertInstance(instances[i], hostMaterialOf, boneNumbers, model->meshes.back(), notes);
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

std::string Extension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot);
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
                            ImportProgress* progress) {
  try {
    error = UnreadableReason(path);
    if (!error.empty()) return nullptr;
    Assimp::Importer importer;
    const std::string extension = Extension(path);
    if (extension.size() < 2 || !importer.IsExtensionSupported(extension)) {
      error = "unknown file type";
      return nullptr;
    }
    Configure(importer);
    if (progress != nullptr) importer.SetProgressHandler(new ProgressRelay(*progress));
    const aiScene* scene = importer.ReadFile(path, kPostProcessing);
    return ConvertScene(importer, scene, path, notes, error, progress);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  } catch (const std::exception& e) {
    error = OneLine(e.what());
  }
  return nullptr;
}

ModelHandle ImportSceneBuffer(const void* data, size_t size, const char* formatHint,
                              ImportNotes& notes, std::string& error) {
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
    const aiScene* scene = importer.ReadFileFromMemory(data, size, kPostProcessing,
                                                       formatHint != nullptr ? formatHint : "");
    return ConvertScene(importer, scene, "", notes, error, nullptr);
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
    for (char& c : item) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!item.empty()) extensions.push_back(item);
    start = end + 1;
  }
  std::sort(extensions.begin(), extensions.end());
  extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
  return extensions;
}

namespace {

std::string Counted(long long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::vector<std::string> ImportNotes::Summary() const {
  std::vector<std::string> lines;
  if (droppedPoints > 0 || droppedLines > 0) {
    std::string what;
    if (droppedPoints > 0) what = Counted(droppedPoints, "point", "points");
    if (droppedPoints > 0 && droppedLines > 0) what += " and ";
    if (droppedLines > 0) what += Counted(droppedLines, "line", "lines");
    lines.push_back("dropped " + what + ": only triangles are exported");
  }
  for (const std::string& material : embeddedTextureMaterials) {
    lines.push_back("material \"" + material +
                    "\": its diffuse texture is embedded in the file; no texture name written");
  }
  if (longMeshNames > 0) {
    lines.push_back(Counted(longMeshNames, "mesh name is", "mesh names are") +
                    " longer than 31 characters and cut to 31 (collision prefixes stay)");
  }
  if (longMaterialNames > 0) {
    lines.push_back(Counted(longMaterialNames, "material name is", "material names are") +
                    " longer than 31 characters and cut to 31");
  }
  if (longTexturePaths > 0) {
    lines.push_back(Counted(longTexturePaths, "texture path is", "texture paths are") +
                    " longer than 255 characters and cut to 255");
  }
  if (sharedSmoothingGroups > 0) {
    lines.push_back(Counted(sharedSmoothingGroups, "smooth patch shares", "smooth patches share") +
                    " a smoothing group with a neighbour: 32 groups are not enough");
  }
  return lines;
}

}  // namespace sceneimport
