#include "MemModel.h"

#include <cstring>

namespace {

memhost::HostCallHook callHook = nullptr;
void* callHookContext = nullptr;
bool unterminatedTexts = false;

// Without a hook, as in every timed run, one well-predicted branch.
inline void Note(const char* function) {
  if (callHook != nullptr) [[unlikely]] {
    callHook(function, callHookContext);
  }
}

template <typename T>
T* At(std::vector<T>& items, int index) {
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return nullptr;
  return &items[static_cast<size_t>(index)];
}

template <typename T>
int Reported(const std::optional<int>& reported, const std::vector<T>& items) {
  return reported.has_value() ? *reported : static_cast<int>(items.size());
}

// Copies `text` into `buffer` of `capacity` chars, truncated and terminated.
void CopyText(const std::string& text, char* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return;
  const size_t room = static_cast<size_t>(capacity);
  if (unterminatedTexts && text.size() >= room) {
    std::memcpy(buffer, text.data(), room);
    return;
  }
  const size_t n = text.size() < room ? text.size() : room - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

void CopyText(const std::string* text, char* buffer, int capacity) {
  static const std::string empty;
  CopyText(text != nullptr ? *text : empty, buffer, capacity);
}

void CopyFloats(const float* from, float* to, int count) {
  if (to == nullptr) return;
  for (int i = 0; i < count; ++i) to[i] = from != nullptr ? from[i] : 0.0f;
}

}  // namespace

namespace memhost {

void SetHostCallHook(HostCallHook hook, void* context) {
  callHook = hook;
  callHookContext = context;
}

void SetUnterminatedTexts(bool on) { unterminatedTexts = on; }

}  // namespace memhost

extern "C" {

int msModel_GetMeshCount(ModelHandle model) {
  Note("msModel_GetMeshCount");
  return model != nullptr ? Reported(model->reportedMeshCount, model->meshes) : 0;
}

MeshHandle msModel_GetMeshAt(ModelHandle model, int index) {
  Note("msModel_GetMeshAt");
  return model != nullptr ? At(model->meshes, index) : nullptr;
}

int msModel_GetMaterialCount(ModelHandle model) {
  Note("msModel_GetMaterialCount");
  return model != nullptr ? Reported(model->reportedMaterialCount, model->materials) : 0;
}

MaterialHandle msModel_GetMaterialAt(ModelHandle model, int index) {
  Note("msModel_GetMaterialAt");
  return model != nullptr ? At(model->materials, index) : nullptr;
}

int msModel_GetBoneCount(ModelHandle model) {
  Note("msModel_GetBoneCount");
  return model != nullptr ? model->boneCount : 0;
}

int msModel_GetTotalFrames(ModelHandle model) {
  Note("msModel_GetTotalFrames");
  return model != nullptr ? model->totalFrames : 0;
}

void msModel_GetComment(ModelHandle model, char* comment, int capacity) {
  Note("msModel_GetComment");
  CopyText(model != nullptr ? &model->comment : nullptr, comment, capacity);
}

void msModel_GetFileName(ModelHandle model, char* fileName, int capacity) {
  Note("msModel_GetFileName");
  CopyText(model != nullptr ? &model->fileName : nullptr, fileName, capacity);
}

void msModel_Destroy(ModelHandle model) {
  Note("msModel_Destroy");
  delete model;
}

void msMesh_GetName(MeshHandle mesh, char* name, int capacity) {
  Note("msMesh_GetName");
  CopyText(mesh != nullptr ? &mesh->name : nullptr, name, capacity);
}

int msMesh_GetVertexCount(MeshHandle mesh) {
  Note("msMesh_GetVertexCount");
  return mesh != nullptr ? Reported(mesh->reportedVertexCount, mesh->vertices) : 0;
}

int msMesh_GetTriangleCount(MeshHandle mesh) {
  Note("msMesh_GetTriangleCount");
  return mesh != nullptr ? Reported(mesh->reportedTriangleCount, mesh->triangles) : 0;
}

int msMesh_GetMaterialIndex(MeshHandle mesh) {
  Note("msMesh_GetMaterialIndex");
  return mesh != nullptr ? mesh->materialIndex : -1;
}

VertexHandle msMesh_GetVertexAt(MeshHandle mesh, int index) {
  Note("msMesh_GetVertexAt");
  return mesh != nullptr ? At(mesh->vertices, index) : nullptr;
}

TriangleHandle msMesh_GetTriangleAt(MeshHandle mesh, int index) {
  Note("msMesh_GetTriangleAt");
  return mesh != nullptr ? At(mesh->triangles, index) : nullptr;
}

void msMesh_GetVertexNormalAt(MeshHandle mesh, int vertexIndex, float normal[3]) {
  Note("msMesh_GetVertexNormalAt");
  const msVertex* vertex = mesh != nullptr ? At(mesh->vertices, vertexIndex) : nullptr;
  CopyFloats(vertex != nullptr ? vertex->normal : nullptr, normal, 3);
}

void msVertex_GetVertex(VertexHandle vertex, float position[3]) {
  Note("msVertex_GetVertex");
  CopyFloats(vertex != nullptr ? vertex->position : nullptr, position, 3);
}

void msVertex_GetTexCoords(VertexHandle vertex, float texCoords[2]) {
  Note("msVertex_GetTexCoords");
  CopyFloats(vertex != nullptr ? vertex->texCoords : nullptr, texCoords, 2);
}

int msVertex_GetBoneIndex(VertexHandle vertex) {
  Note("msVertex_GetBoneIndex");
  return vertex != nullptr ? vertex->boneIndex : -1;
}

void msTriangle_GetVertexIndices(TriangleHandle triangle, unsigned short indices[3]) {
  Note("msTriangle_GetVertexIndices");
  if (indices == nullptr) return;
  for (int c = 0; c < 3; ++c) indices[c] = triangle != nullptr ? triangle->corners[c] : 0;
}

unsigned char msTriangle_GetSmoothingGroup(TriangleHandle triangle) {
  Note("msTriangle_GetSmoothingGroup");
  return triangle != nullptr ? triangle->smoothingGroup : 0;
}

void msMaterial_GetName(MaterialHandle material, char* name, int capacity) {
  Note("msMaterial_GetName");
  CopyText(material != nullptr ? &material->name : nullptr, name, capacity);
}

void msMaterial_GetAmbient(MaterialHandle material, float colour[4]) {
  Note("msMaterial_GetAmbient");
  CopyFloats(material != nullptr ? material->ambient : nullptr, colour, 4);
}

void msMaterial_GetDiffuse(MaterialHandle material, float colour[4]) {
  Note("msMaterial_GetDiffuse");
  CopyFloats(material != nullptr ? material->diffuse : nullptr, colour, 4);
}

void msMaterial_GetSpecular(MaterialHandle material, float colour[4]) {
  Note("msMaterial_GetSpecular");
  CopyFloats(material != nullptr ? material->specular : nullptr, colour, 4);
}

float msMaterial_GetShininess(MaterialHandle material) {
  Note("msMaterial_GetShininess");
  return material != nullptr ? material->shininess : 0.0f;
}

float msMaterial_GetTransparency(MaterialHandle material) {
  Note("msMaterial_GetTransparency");
  return material != nullptr ? material->transparency : 0.0f;
}

void msMaterial_GetDiffuseTexture(MaterialHandle material, char* texture, int capacity) {
  Note("msMaterial_GetDiffuseTexture");
  CopyText(material != nullptr ? &material->diffuseTexture : nullptr, texture, capacity);
}

}  // extern "C"
