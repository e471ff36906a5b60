/*
 * Copies the in-memory model into a scene tree that the library's exporters can read, and runs one
 * of them on it. The scene shares nothing with the model, so either may be deleted first.
 * Collision meshes are copied like the rest, and every mesh hangs from the single root node.
 */
#include "AssimpScene.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <assimp/Exporter.hpp>

namespace bench {

aiScene* BuildAssimpScene(const msModel& model) {
  // The scene's destructor frees what hangs from it, with delete[] for the arrays, so each array
  // here must come from new[] and match its count.
  aiScene* scene = new aiScene;
  scene->mNumMaterials = static_cast<unsigned>(model.materials.size());
  scene->mMaterials = new aiMaterial*[scene->mNumMaterials];
  for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
    const msMaterial& source = model.materials[i];
    aiMaterial* material = new aiMaterial;
    const aiString name(source.name);
    material->AddProperty(&name, AI_MATKEY_NAME);
    const aiColor3D diffuse(source.diffuse[0], source.diffuse[1], source.diffuse[2]);
    material->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
    scene->mMaterials[i] = material;
  }

  scene->mNumMeshes = static_cast<unsigned>(model.meshes.size());
  scene->mMeshes = new aiMesh*[scene->mNumMeshes];
  scene->mRootNode = new aiNode("root");
  scene->mRootNode->mNumMeshes = scene->mNumMeshes;
  scene->mRootNode->mMeshes = new unsigned[scene->mNumMeshes];
  for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
    const msMesh& source = model.meshes[i];
    aiMesh* mesh = new aiMesh;
    mesh->mName = aiString(source.name);
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    // The library's index is unsigned, so a negative index, which would turn into a huge one,
    // falls back to material 0.
    mesh->mMaterialIndex =
        source.materialIndex >= 0 ? static_cast<unsigned>(source.materialIndex) : 0;
    const unsigned vertexCount = static_cast<unsigned>(source.vertices.size());
    mesh->mNumVertices = vertexCount;
    mesh->mVertices = new aiVector3D[vertexCount];
    mesh->mNormals = new aiVector3D[vertexCount];
    mesh->mTextureCoords[0] = new aiVector3D[vertexCount];
    // Only u and v are meaningful; the third coordinate is filler.
    mesh->mNumUVComponents[0] = 2;
    mesh->mColors[0] = new aiColor4D[vertexCount];
    for (unsigned j = 0; j < vertexCount; ++j) {
      const msVertex& v = source.vertices[j];
      mesh->mVertices[j] = aiVector3D(v.position[0], v.position[1], v.position[2]);
      mesh->mNormals[j] = aiVector3D(v.normal[0], v.normal[1], v.normal[2]);
      mesh->mTextureCoords[0][j] = aiVector3D(v.texCoords[0], v.texCoords[1], 0.0f);
      // The same rule as the ASE colour channel: white with a bone, black for a negative index.
      const float shade = v.boneIndex >= 0 ? 1.0f : 0.0f;
      mesh->mColors[0][j] = aiColor4D(shade, shade, shade, 1.0f);
    }
    const unsigned faceCount = static_cast<unsigned>(source.triangles.size());
    mesh->mNumFaces = faceCount;
    mesh->mFaces = new aiFace[faceCount];
    for (unsigned t = 0; t < faceCount; ++t) {
      aiFace& face = mesh->mFaces[t];
      face.mNumIndices = 3;
      face.mIndices = new unsigned[3];
      // Corners stay relative to their own mesh, as each aiMesh has its own vertex array.
      for (int c = 0; c < 3; ++c) face.mIndices[c] = source.triangles[t].corners[c];
    }
    scene->mMeshes[i] = mesh;
    scene->mRootNode->mMeshes[i] = i;
  }
  return scene;
}

bool ExportWithAssimp(const aiScene& scene, const char* formatId, const char* path,
                      std::string& error) {
  Assimp::Exporter exporter;
  // On success error keeps whatever the caller had in it.
  if (exporter.Export(&scene, formatId, path) == aiReturn_SUCCESS) return true;
  error = exporter.GetErrorString();
  return false;
}

}  // namespace bench
