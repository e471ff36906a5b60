#include "SceneImport.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <unordered_map>

#include "CollisionName.h"
#include "Files.h"
#include "LibrarySettings.h"
#include "Materials.h"
#include "MemModel.h"
#include "MeshConversion.h"
#include "PathNames.h"
#include "RootedFiles.h"
#include "ScenePruning.h"
#include "ShownText.h"
#include "SmoothingGroups.h"
#include "TextFit.h"
#include "UpAxis.h"

namespace sceneimport {
namespace {

// Passes the library's progress on; the library owns it once set.
class ProgressRelay final : public Assimp::ProgressHandler {
 public:
  explicit ProgressRelay(ImportProgress& to) : to_(to) {}
  bool Update(float) override { return true; }
  void UpdateFileRead(int step, int steps) override { Relay("reading", step, steps); }
  // The steps' count is of every step the library has, run or not, and one
  // step may take nearly all the time: no fraction is told.
  void UpdatePostProcess(int, int) override { to_.Report("processing", -1.0f); }

 private:
  void Relay(const char* stage, int step, int steps) {
    to_.Report(stage, steps > 0 ? static_cast<float>(step) / static_cast<float>(steps) : -1.0f);
  }
  ImportProgress& to_;
};

// Tells `progress` that the library's stage of releasing its scene and
// importer begins, when it goes out of scope.
struct ReleaseStage {
  ImportProgress* progress;
  ~ReleaseStage() {
    if (progress != nullptr) progress->Report("releasing", -1.0f);
  }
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

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Converts the scene the importer has read without post-processing (null
// when it could not read the file): drops what the export does not use,
// post-processes and checks the rest, and converts it.
ModelHandle ConvertScene(Assimp::Importer& importer, const aiScene* scene,
                         const std::string& fileName, uint64_t fileSize, const std::string& format,
                         UpAxis up, const CreaseRule& crease, ImportNotes& notes,
                         std::string& error, ImportProgress* progress) {
  notes = ImportNotes();
  if (scene == nullptr) {
    error = LibraryError(importer);
    return nullptr;
  }
  // The importer owns the scene and hands it out read-only; until it is
  // post-processed nothing else holds on to it. The walk over the unchecked
  // scene is this project's code, the post-processing the library's.
  if (progress != nullptr) progress->Report("pruning", -1.0f);
  DropUnusedParts(*const_cast<aiScene*>(scene), notes);
  if (scene->mNumMeshes == 0) {
    error = "the file holds no triangles";
    return nullptr;
  }
  if (progress != nullptr) progress->Report("processing", -1.0f);
  scene = importer.ApplyPostProcessing(kPostProcessing);
  if (scene == nullptr) {
    error = LibraryError(importer);
    return nullptr;
  }
  if (progress != nullptr) progress->Report("converting", 0.0f);
  const std::vector<MeshInstance> instances = CollectInstances(*scene);
  const UprightTurn turn = UprightTurnFor(*scene, LowerCase(format), up);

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
  if (common::CutToFit(model->fileName, MS_MAX_PATH)) ++notes.cutTexts.fileNames;
  EmbeddedTextureCollector embedded(fileSize);
  for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
    if (hostMaterialOf[m] < 0) continue;
    hostMaterialOf[m] = static_cast<int>(model->materials.size());
    model->materials.push_back(
        ConvertMaterial(*scene, *scene->mMaterials[m], hostMaterialOf[m], embedded, notes));
  }

  // Each library mesh is prepared once, at its first instance, and its
  // arrays freed after its last: the host meshes grow as the scene shrinks.
  std::unordered_map<const aiMesh*, size_t> lastInstanceOf;
  for (size_t i = 0; i < instances.size(); ++i) lastInstanceOf[instances[i].mesh] = i;
  std::unordered_map<const aiMesh*, PreparedMesh> prepared;
  BoneNumbers boneNumbers;
  for (size_t i = 0; i < instances.size(); ++i) {
    if (progress != nullptr) {
      progress->Report("converting", static_cast<float>(i) / static_cast<float>(instances.size()));
    }
    const aiMesh& mesh = *instances[i].mesh;
    auto found = prepared.find(&mesh);
    if (found == prepared.end()) {
      if (!HasTriangles(mesh)) {
        CountDroppedFaces(mesh, notes);
        continue;
      }
      found = prepared.emplace(&mesh, PrepareMesh(mesh, boneNumbers)).first;
      // The joined corners stand for the faces from here on.
      ReleaseFaces(const_cast<aiMesh&>(mesh));
    }
    error =
        ConvertInstance(instances[i], found->second, hostMaterialOf, turn, model->meshes, notes);
    if (!error.empty()) return nullptr;
    if (lastInstanceOf[&mesh] == i) {
      prepared.erase(found);
      ReleaseVertices(const_cast<aiMesh&>(mesh));
    }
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
  // An STL file holds one normal per face, and nothing else is smooth in
  // it; some writers leave those normals zero or wrong.
  CreaseRule rule = crease;
  if (LowerCase(format) == "stl") rule.everyMesh = true;
  notes.sharedSmoothingGroups = AssignSmoothingGroups(renderMeshes, rule);
  if (progress != nullptr) progress->Report("converting", 1.0f);
  return model.release();
}

// Why the file at `path` cannot be read, or "" when it can. The library
// opens a file several times and seeks in it, so a pipe or a device (which
// could also block the open) is refused.
std::string UnreadableReason(const std::string& path) {
  unsigned long long size = 0;
  const common::FileKind kind = common::KindOf(path, size);
  if (kind == common::FileKind::kMissing) return std::strerror(errno);
  if (kind == common::FileKind::kDirectory) return std::strerror(EISDIR);
  if (kind != common::FileKind::kRegular) {
    return "a 3D file is read from a regular file only, not from a pipe or a device";
  }
  std::FILE* file = common::OpenFile(path, "rb");
  if (file == nullptr) return std::strerror(errno);
  std::fclose(file);
  return "";
}

}  // namespace

ModelHandle ImportSceneFile(const std::string& path, ImportNotes& notes, std::string& error,
                            ImportProgress* progress, UpAxis up,
                            const std::vector<std::string>& readRoots, const CreaseRule& crease) {
  notes = ImportNotes();
  std::vector<RefusedReference> refused;
  std::vector<std::string> filesRead;
  ModelHandle model = nullptr;
  try {
    error = UnreadableReason(path);
    if (!error.empty()) return nullptr;
    Assimp::Importer importer;
    // Destroyed before the importer, which then frees its scene: the
    // library's code, however this scope is left.
    const ReleaseStage releasing{progress};
    const std::string extension = common::Extension(path);
    if (extension.size() < 2 || !importer.IsExtensionSupported(extension)) {
      error = "unknown file type";
      return nullptr;
    }
    // The importer owns its I/O system, and keeps it until it is destroyed.
    auto* files = new RootedFiles(path, readRoots);
    importer.SetIOHandler(files);
    if (progress != nullptr) importer.SetProgressHandler(new ProgressRelay(*progress));
    const aiScene* scene = importer.ReadFile(path, 0);
    refused = files->Refused();
    filesRead = files->Read();
    // What a texture stored in the file may claim is bounded by its size.
    unsigned long long size = 0;
    const uint64_t fileSize =
        common::KindOf(path, size) == common::FileKind::kRegular ? uint64_t{size} : 0;
    model = ConvertScene(importer, scene, path, fileSize, extension.substr(1), up, crease, notes,
                         error, progress);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  } catch (const std::exception& e) {
    error = OneLine(e.what());
  }
  notes.refusedReferences = std::move(refused);
  notes.filesRead = std::move(filesRead);
  return model;
}

ModelHandle ImportSceneBuffer(const void* data, size_t size, const char* formatHint,
                              ImportNotes& notes, std::string& error, UpAxis up,
                              ImportProgress* progress, const CreaseRule& crease) {
  try {
    if (data == nullptr || size == 0) {
      error = "the file is empty";
      return nullptr;
    }
    Assimp::Importer importer;
    const ReleaseStage releasing{progress};
    if (progress != nullptr) importer.SetProgressHandler(new ProgressRelay(*progress));
    // The library reads the buffer itself through a reader of its own, and
    // asks this one for any other file.
    importer.SetIOHandler(new NoFiles);
    const aiScene* scene =
        importer.ReadFileFromMemory(data, size, 0, formatHint != nullptr ? formatHint : "");
    return ConvertScene(importer, scene, "", size, formatHint != nullptr ? formatHint : "", up,
                        crease, notes, error, progress);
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

}  // namespace sceneimport
