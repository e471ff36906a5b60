/*
 * Answers the C-linkage queries on a model held in memory, reading straight from its vectors and
 * fields. A caller starts from a model handle, asks for a count, fetches mesh, material, vertex or
 * triangle handles by index, and passes those to the getters. These handles are plain pointers
 * into the model's vectors, so they hold only until the vector is resized or the model destroyed.
 * A null handle or an index outside the items gives a fallback value (null, zeros, an empty string
 * or -1), so calls can be chained without a check between them.
 */
#include "MemModel.h"

#include <cstring>

namespace {

// The item at `index`, or null outside the items. The bound is tested in
// bytes: the exporter asks for every vertex several times, and a count of
// items would divide by their size each time.
template <typename T>
T* At(std::vector<T>& items, int index) {
  // Must come before the cast: a negative index would turn into a huge unsigned number.
  if (index < 0) return nullptr;
  const size_t offset = static_cast<size_t>(index) * sizeof(T);
  // An empty vector has equal ends, so its length is 0 bytes and every index fails the test below.
  const size_t bytes =
      static_cast<size_t>(reinterpret_cast<const char*>(items.data() + items.size()) -
                          reinterpret_cast<const char*>(items.data()));
  // Both sides are whole multiples of the item size, so this agrees with comparing index and
  // count. With three items of 40 bytes, index 2 gives 80 < 120 and passes; index 3 gives 120 and
  // yields null.
  return offset < bytes ? items.data() + index : nullptr;
}

template <typename T>
int Count(const std::vector<T>& items) {
  return static_cast<int>(items.size());
}

// Copies `text` into `buffer` of `capacity` chars, truncated and terminated.
void CopyText(const std::string& text, char* buffer, int capacity) {
  // With a capacity of 0, `room - 1` below would wrap around to the largest size.
  if (buffer == nullptr || capacity <= 0) return;
  const size_t room = static_cast<size_t>(capacity);
  // Keeps one char for the terminator: "abcd" into 4 chars copies 3, while "abc" fits whole.
  const size_t n = text.size() < room ? text.size() : room - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// Lets the getters pass null for a missing object: the buffer then becomes an empty string instead
// of keeping its old contents.
void CopyText(const std::string* text, char* buffer, int capacity) {
  static const std::string empty;
  CopyText(text != nullptr ? *text : empty, buffer, capacity);
}

// Copies `count` floats, or zeros where there is nothing to copy from.
void CopyFloats(const float* from, float* to, int count) {
  if (to == nullptr) return;
  // Zeros are written so that the caller never reads an array left unset.
  if (from == nullptr) {
    for (int i = 0; i < count; ++i) to[i] = 0.0f;
    return;
  }
  std::memcpy(to, from, sizeof(float) * static_cast<size_t>(count));
}

}  // namespace

extern "C" {

int msModel_GetMeshCount(ModelHandle model) { return model != nullptr ? Count(model->meshes) : 0; }

MeshHandle msModel_GetMeshAt(ModelHandle model, int index) {
  return model != nullptr ? At(model->meshes, index) : nullptr;
}

int msModel_GetMaterialCount(ModelHandle model) {
  return model != nullptr ? Count(model->materials) : 0;
}

MaterialHandle msModel_GetMaterialAt(ModelHandle model, int index) {
  return model != nullptr ? At(model->materials, index) : nullptr;
}

int msModel_GetBoneCount(ModelHandle model) { return model != nullptr ? model->boneCount : 0; }

int msModel_GetTotalFrames(ModelHandle model) { return model != nullptr ? model->totalFrames : 0; }

void msModel_GetComment(ModelHandle model, char* comment, int capacity) {
  CopyText(model != nullptr ? &model->comment : nullptr, comment, capacity);
}

void msModel_GetFileName(ModelHandle model, char* fileName, int capacity) {
  CopyText(model != nullptr ? &model->fileName : nullptr, fileName, capacity);
}

// Frees the meshes and materials along with the model, so every handle taken from it dies here.
// The model must have come from `new`; null is ignored.
void msModel_Destroy(ModelHandle model) { delete model; }

void msMesh_GetName(MeshHandle mesh, char* name, int capacity) {
  CopyText(mesh != nullptr ? &mesh->name : nullptr, name, capacity);
}

int msMesh_GetVertexCount(MeshHandle mesh) { return mesh != nullptr ? Count(mesh->vertices) : 0; }

int msMesh_GetTriangleCount(MeshHandle mesh) {
  return mesh != nullptr ? Count(mesh->triangles) : 0;
}

// -1 for a null mesh, since 0 is a valid index.
int msMesh_GetMaterialIndex(MeshHandle mesh) { return mesh != nullptr ? mesh->materialIndex : -1; }

VertexHandle msMesh_GetVertexAt(MeshHandle mesh, int index) {
  return mesh != nullptr ? At(mesh->vertices, index) : nullptr;
}

TriangleHandle msMesh_GetTriangleAt(MeshHandle mesh, int index) {
  return mesh != nullptr ? At(mesh->triangles, index) : nullptr;
}

// Normals are stored in the vertices, so the index is a vertex index, bounded by the vertex count.
void msMesh_GetVertexNormalAt(MeshHandle mesh, int vertexIndex, float normal[3]) {
  const msVertex* vertex = mesh != nullptr ? At(mesh->vertices, vertexIndex) : nullptr;
  CopyFloats(vertex != nullptr ? vertex->normal : nullptr, normal, 3);
}

void msVertex_GetVertex(VertexHandle vertex, float position[3]) {
  CopyFloats(vertex != nullptr ? vertex->position : nullptr, position, 3);
}

void msVertex_GetTexCoords(VertexHandle vertex, float texCoords[2]) {
  CopyFloats(vertex != nullptr ? vertex->texCoords : nullptr, texCoords, 2);
}

int msVertex_GetBoneIndex(VertexHandle vertex) {
  return vertex != nullptr ? vertex->boneIndex : -1;
}

void msTriangle_GetVertexIndices(TriangleHandle triangle, unsigned short indices[3]) {
  if (indices == nullptr) return;
  if (triangle == nullptr) {
    indices[0] = indices[1] = indices[2] = 0;
    return;
  }
  indices[0] = triangle->corners[0];
  indices[1] = triangle->corners[1];
  indices[2] = triangle->corners[2];
}

// 0 for a null triangle lies outside the groups 1 to 32 that AssignSmoothingGroups hands out.
unsigned char msTriangle_GetSmoothingGroup(TriangleHandle triangle) {
  return triangle != nullptr ? triangle->smoothingGroup : 0;
}

void msMaterial_GetName(MaterialHandle material, char* name, int capacity) {
  CopyText(material != nullptr ? &material->name : nullptr, name, capacity);
}

void msMaterial_GetAmbient(MaterialHandle material, float colour[4]) {
  CopyFloats(material != nullptr ? material->ambient : nullptr, colour, 4);
}

void msMaterial_GetDiffuse(MaterialHandle material, float colour[4]) {
  CopyFloats(material != nullptr ? material->diffuse : nullptr, colour, 4);
}

void msMaterial_GetSpecular(MaterialHandle material, float colour[4]) {
  CopyFloats(material != nullptr ? material->specular : nullptr, colour, 4);
}

float msMaterial_GetShininess(MaterialHandle material) {
  return material != nullptr ? material->shininess : 0.0f;
}

float msMaterial_GetTransparency(MaterialHandle material) {
  return material != nullptr ? material->transparency : 0.0f;
}

void msMaterial_GetDiffuseTexture(MaterialHandle material, char* texture, int capacity) {
  CopyText(material != nullptr ? &material->diffuseTexture : nullptr, texture, capacity);
}

}  // extern "C"
