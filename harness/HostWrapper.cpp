#include "HostWrapper.h"

#include <algorithm>
#include <cstring>

namespace testing_support {
namespace {
// Not owned. Null means no recorder lives, so every use checks it first.
HostCallRecorder* activeRecorder = nullptr;
HostFaults* activeFaults = nullptr;
}  // namespace

// The stored address stays right for the object's whole life because copying is deleted, which
// also rules out moving.
HostCallRecorder::HostCallRecorder() { activeRecorder = this; }
// Clears the pointer without comparing it to `this`, so the lifetimes of two recorders must not
// overlap.
HostCallRecorder::~HostCallRecorder() { activeRecorder = nullptr; }

// Compares whole names as the wrappers pass them to Note, such as "msMesh_GetName", without the
// `__wrap_` prefix. A misspelt name therefore counts 0 rather than failing.
int HostCallRecorder::Count(const std::string& function) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), function));
}

HostFaults::HostFaults() { activeFaults = this; }
// As with the recorder, one object must be gone before the next is made. From here on counts and
// texts are the library's own again.
HostFaults::~HostFaults() { activeFaults = nullptr; }

}  // namespace testing_support

namespace {

using testing_support::activeFaults;
using testing_support::activeRecorder;

// Appends before calling the hook, so Count already includes the current call when the hook runs.
// The hook gets a reference into `calls`, which lasts only until that vector grows: a hook that
// makes host calls itself comes back in here and must copy the name first.
void Note(const char* function) {
  if (activeRecorder == nullptr) return;
  activeRecorder->calls.emplace_back(function);
  if (activeRecorder->onCall != nullptr) {
    activeRecorder->onCall(activeRecorder->calls.back(), activeRecorder->context);
  }
}

// The count that the faults report for `handle` in place of `real`.
template <typename Handle>
int Reported(std::map<Handle, int> testing_support::HostFaults::*table, Handle handle, int real) {
  // `real` was worked out by the caller, so the library's count function runs even when its answer
  // is replaced.
  if (activeFaults == nullptr) return real;
  // The member pointer picks one of the four count maps, so one template serves them all.
  const auto& reported = activeFaults->*table;
  // A handle without an entry keeps its real count. With an entry of 5 for a mesh of 3 vertices
  // the caller sees 5, and an entry of -1 is passed on as -1.
  const auto found = reported.find(handle);
  return found != reported.end() ? found->second : real;
}

// Fills `buffer` with `text` unterminated and returns true, when the faults
// ask for that and the text does not fit with its NUL.
bool FilledUnterminated(const std::string* text, char* buffer, int capacity) {
  if (activeFaults == nullptr || !activeFaults->unterminatedTexts) return false;
  // Leaves null handles, null buffers and empty capacities to the library. Ruling out negative
  // capacities here also matters for the casts below, where -1 would become a huge size.
  if (text == nullptr || buffer == nullptr || capacity <= 0) return false;
  // With capacity 32, a text of 31 bytes fits with its NUL and goes to the library, while one of
  // 32 or more fills all 32 bytes and has none.
  if (text->size() < static_cast<size_t>(capacity)) return false;
  std::memcpy(buffer, text->data(), static_cast<size_t>(capacity));
  return true;
}

}  // namespace

// The names are fixed by the linker's --wrap option: a call of F reaches
// __wrap_F, which reaches the in-memory library's F as __real_F.
extern "C" {

// C linkage carries no parameter types, so the linker cannot notice a signature here that differs
// from the host header's. Keep the two in step by hand.
int __real_msModel_GetMeshCount(ModelHandle model);
MeshHandle __real_msModel_GetMeshAt(ModelHandle model, int index);
int __real_msModel_GetMaterialCount(ModelHandle model);
MaterialHandle __real_msModel_GetMaterialAt(ModelHandle model, int index);
int __real_msModel_GetBoneCount(ModelHandle model);
int __real_msModel_GetTotalFrames(ModelHandle model);
void __real_msModel_GetComment(ModelHandle model, char* comment, int capacity);
void __real_msModel_GetFileName(ModelHandle model, char* fileName, int capacity);
void __real_msModel_Destroy(ModelHandle model);
void __real_msMesh_GetName(MeshHandle mesh, char* name, int capacity);
int __real_msMesh_GetVertexCount(MeshHandle mesh);
int __real_msMesh_GetTriangleCount(MeshHandle mesh);
int __real_msMesh_GetMaterialIndex(MeshHandle mesh);
VertexHandle __real_msMesh_GetVertexAt(MeshHandle mesh, int index);
TriangleHandle __real_msMesh_GetTriangleAt(MeshHandle mesh, int index);
void __real_msMesh_GetVertexNormalAt(MeshHandle mesh, int vertexIndex, float normal[3]);
void __real_msVertex_GetVertex(VertexHandle vertex, float position[3]);
void __real_msVertex_GetTexCoords(VertexHandle vertex, float texCoords[2]);
int __real_msVertex_GetBoneIndex(VertexHandle vertex);
void __real_msTriangle_GetVertexIndices(TriangleHandle triangle, unsigned short indices[3]);
unsigned char __real_msTriangle_GetSmoothingGroup(TriangleHandle triangle);
void __real_msMaterial_GetName(MaterialHandle material, char* name, int capacity);
void __real_msMaterial_GetAmbient(MaterialHandle material, float colour[4]);
void __real_msMaterial_GetDiffuse(MaterialHandle material, float colour[4]);
void __real_msMaterial_GetSpecular(MaterialHandle material, float colour[4]);
float __real_msMaterial_GetShininess(MaterialHandle material);
float __real_msMaterial_GetTransparency(MaterialHandle material);
void __real_msMaterial_GetDiffuseTexture(MaterialHandle material, char* texture, int capacity);

int __wrap_msModel_GetMeshCount(ModelHandle model) {
  Note("msModel_GetMeshCount");
  // Only the reported number changes, not the model: msModel_GetMeshAt still looks up the index in
  // the real meshes.
  return Reported(&testing_support::HostFaults::meshCount, model,
                  __real_msModel_GetMeshCount(model));
}

MeshHandle __wrap_msModel_GetMeshAt(ModelHandle model, int index) {
  Note("msModel_GetMeshAt");
  return __real_msModel_GetMeshAt(model, index);
}

int __wrap_msModel_GetMaterialCount(ModelHandle model) {
  Note("msModel_GetMaterialCount");
  return Reported(&testing_support::HostFaults::materialCount, model,
                  __real_msModel_GetMaterialCount(model));
}

MaterialHandle __wrap_msModel_GetMaterialAt(ModelHandle model, int index) {
  Note("msModel_GetMaterialAt");
  return __real_msModel_GetMaterialAt(model, index);
}

int __wrap_msModel_GetBoneCount(ModelHandle model) {
  Note("msModel_GetBoneCount");
  return __real_msModel_GetBoneCount(model);
}

int __wrap_msModel_GetTotalFrames(ModelHandle model) {
  Note("msModel_GetTotalFrames");
  return __real_msModel_GetTotalFrames(model);
}

void __wrap_msModel_GetComment(ModelHandle model, char* comment, int capacity) {
  Note("msModel_GetComment");
  // The text is read straight from the model's own field, and the library is not called when the
  // buffer was filled here. A null model yields a null text, which sends the call on to the
  // library.
  if (FilledUnterminated(model != nullptr ? &model->comment : nullptr, comment, capacity)) return;
  __real_msModel_GetComment(model, comment, capacity);
}

void __wrap_msModel_GetFileName(ModelHandle model, char* fileName, int capacity) {
  Note("msModel_GetFileName");
  if (FilledUnterminated(model != nullptr ? &model->fileName : nullptr, fileName, capacity)) {
    return;
  }
  __real_msModel_GetFileName(model, fileName, capacity);
}

void __wrap_msModel_Destroy(ModelHandle model) {
  // Noted before the release, so a hook runs while the model still exists.
  Note("msModel_Destroy");
  __real_msModel_Destroy(model);
}

void __wrap_msMesh_GetName(MeshHandle mesh, char* name, int capacity) {
  Note("msMesh_GetName");
  if (FilledUnterminated(mesh != nullptr ? &mesh->name : nullptr, name, capacity)) return;
  __real_msMesh_GetName(mesh, name, capacity);
}

int __wrap_msMesh_GetVertexCount(MeshHandle mesh) {
  Note("msMesh_GetVertexCount");
  return Reported(&testing_support::HostFaults::vertexCount, mesh,
                  __real_msMesh_GetVertexCount(mesh));
}

int __wrap_msMesh_GetTriangleCount(MeshHandle mesh) {
  Note("msMesh_GetTriangleCount");
  return Reported(&testing_support::HostFaults::triangleCount, mesh,
                  __real_msMesh_GetTriangleCount(mesh));
}

int __wrap_msMesh_GetMaterialIndex(MeshHandle mesh) {
  Note("msMesh_GetMaterialIndex");
  return __real_msMesh_GetMaterialIndex(mesh);
}

VertexHandle __wrap_msMesh_GetVertexAt(MeshHandle mesh, int index) {
  Note("msMesh_GetVertexAt");
  // Pushed after Note, so a hook running for this call does not find its arguments in `vertexAt`
  // yet. The index is kept as the caller gave it, in range or not.
  if (activeRecorder != nullptr) activeRecorder->vertexAt.push_back({mesh, index});
  return __real_msMesh_GetVertexAt(mesh, index);
}

TriangleHandle __wrap_msMesh_GetTriangleAt(MeshHandle mesh, int index) {
  Note("msMesh_GetTriangleAt");
  return __real_msMesh_GetTriangleAt(mesh, index);
}

void __wrap_msMesh_GetVertexNormalAt(MeshHandle mesh, int vertexIndex, float normal[3]) {
  Note("msMesh_GetVertexNormalAt");
  // Kept apart from `vertexAt`, so a test can compare the two lists; how the two kinds of call
  // interleave shows only in `calls`.
  if (activeRecorder != nullptr) activeRecorder->vertexNormalAt.push_back({mesh, vertexIndex});
  __real_msMesh_GetVertexNormalAt(mesh, vertexIndex, normal);
}

void __wrap_msVertex_GetVertex(VertexHandle vertex, float position[3]) {
  Note("msVertex_GetVertex");
  __real_msVertex_GetVertex(vertex, position);
}

void __wrap_msVertex_GetTexCoords(VertexHandle vertex, float texCoords[2]) {
  Note("msVertex_GetTexCoords");
  __real_msVertex_GetTexCoords(vertex, texCoords);
}

int __wrap_msVertex_GetBoneIndex(VertexHandle vertex) {
  Note("msVertex_GetBoneIndex");
  return __real_msVertex_GetBoneIndex(vertex);
}

void __wrap_msTriangle_GetVertexIndices(TriangleHandle triangle, unsigned short indices[3]) {
  Note("msTriangle_GetVertexIndices");
  __real_msTriangle_GetVertexIndices(triangle, indices);
}

unsigned char __wrap_msTriangle_GetSmoothingGroup(TriangleHandle triangle) {
  Note("msTriangle_GetSmoothingGroup");
  return __real_msTriangle_GetSmoothingGroup(triangle);
}

void __wrap_msMaterial_GetName(MaterialHandle material, char* name, int capacity) {
  Note("msMaterial_GetName");
  if (FilledUnterminated(material != nullptr ? &material->name : nullptr, name, capacity)) return;
  __real_msMaterial_GetName(material, name, capacity);
}

void __wrap_msMaterial_GetAmbient(MaterialHandle material, float colour[4]) {
  Note("msMaterial_GetAmbient");
  __real_msMaterial_GetAmbient(material, colour);
}

void __wrap_msMaterial_GetDiffuse(MaterialHandle material, float colour[4]) {
  Note("msMaterial_GetDiffuse");
  __real_msMaterial_GetDiffuse(material, colour);
}

void __wrap_msMaterial_GetSpecular(MaterialHandle material, float colour[4]) {
  Note("msMaterial_GetSpecular");
  __real_msMaterial_GetSpecular(material, colour);
}

float __wrap_msMaterial_GetShininess(MaterialHandle material) {
  Note("msMaterial_GetShininess");
  return __real_msMaterial_GetShininess(material);
}

float __wrap_msMaterial_GetTransparency(MaterialHandle material) {
  Note("msMaterial_GetTransparency");
  return __real_msMaterial_GetTransparency(material);
}

void __wrap_msMaterial_GetDiffuseTexture(MaterialHandle material, char* texture, int capacity) {
  Note("msMaterial_GetDiffuseTexture");
  if (FilledUnterminated(material != nullptr ? &material->diffuseTexture : nullptr, texture,
                         capacity)) {
    return;
  }
  __real_msMaterial_GetDiffuseTexture(material, texture, capacity);
}

}  // extern "C"
