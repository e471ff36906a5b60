/*
 * Turns the library's node tree and meshes into host meshes in three stages. CollectInstances
 * flattens the tree into placements, PrepareMesh does the work that depends on the mesh alone, and
 * ConvertInstance bakes one placement into host meshes using that prepared result. A PreparedMesh
 * is only read during conversion, so several placements can share it. The BoneNumbers map has to
 * be the same for all meshes of a scene, or equal bone names would get different numbers.
 */
#include "MeshConversion.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "ImportNotes.h"
#include "MeshNormals.h"
#include "TextRule.h"
#include "UpAxis.h"

namespace sceneimport {
namespace {

// Names the library gives nodes that the file leaves unnamed: "" or, from
// glTF, "nodes[7]". They say nothing about the object.
bool IsMadeUpNodeName(const aiString& name) {
  // At least one digit and nothing after the bracket are required: "nodes[7]" matches, while
  // "nodes[]" and "nodes[7]b" count as real names.
  const char* text = name.C_Str();
  if (text[0] == '\0') return true;
  if (std::strncmp(text, "nodes[", 6) != 0) return false;
  size_t i = 6;
  while (text[i] >= '0' && text[i] <= '9') ++i;
  return i > 6 && text[i] == ']' && text[i + 1] == '\0';
}

bool IsFinite(const aiVector3D& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

std::vector<MeshInstance> CollectInstances(const aiScene& scene) {
  std::vector<MeshInstance> instances;
  struct Pending {
    const aiNode* node;
    aiMatrix4x4 parentTransform;
  };
  std::vector<Pending> pending{{scene.mRootNode, aiMatrix4x4()}};
  while (!pending.empty()) {
    // Copied, not referenced: the pop below, and the pushes that may move the storage, would leave
    // a reference dangling.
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
    // Pushed last to first, because the stack hands back the latest entry first: children A, B are
    // pushed as B, A and visited as A, B. Testing before the decrement lets the unsigned counter
    // end at zero and copes with a node without children.
    for (unsigned c = next.node->mNumChildren; c-- > 0;) {
      pending.push_back(Pending{next.node->mChildren[c], transform});
    }
  }
  return instances;
}

bool HasTriangles(const aiMesh& mesh) {
  return (mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) != 0 && mesh.mNumFaces > 0;
}

PreparedMesh PrepareMesh(const aiMesh& mesh, BoneNumbers& boneNumbers) {
  PreparedMesh prepared;
  if (mesh.mNumBones > 0) {
    prepared.boneOf.assign(mesh.mNumVertices, -1);
    std::vector<float> heaviest(mesh.mNumVertices, 0.0f);
    for (unsigned b = 0; b < mesh.mNumBones; ++b) {
      const aiBone& bone = *mesh.mBones[b];
      // A name already known keeps its number; a new one gets the map's size before insertion, so
      // numbers run 0, 1, 2 without gaps. A bone is numbered even if none of its weights is used.
      const int number =
          boneNumbers.emplace(bone.mName.C_Str(), static_cast<int>(boneNumbers.size()))
              .first->second;
      for (unsigned w = 0; w < bone.mNumWeights; ++w) {
        const aiVertexWeight& weight = bone.mWeights[w];
        // Written as a negated comparison so that a weight that is not a number is skipped too.
        if (weight.mVertexId >= mesh.mNumVertices || !(weight.mWeight > 0.0f)) continue;
        int& chosen = prepared.boneOf[weight.mVertexId];
        float& best = heaviest[weight.mVertexId];
        // Bones need not come in ascending number, since an earlier mesh may have numbered some of
        // them. If bones 5 and 2 both weigh 0.5, the vertex gets 2 in either order.
        if (weight.mWeight > best || (weight.mWeight == best && number < chosen)) {
          best = weight.mWeight;
          chosen = number;
        }
      }
    }
  }
  // The bones must be chosen first, as the join takes them into account; the cut then works on the
  // joined result.
  prepared.joined = JoinVertices(mesh, prepared.boneOf);
  prepared.pieces = CutIntoPieces(prepared.joined);
  return prepared;
}

std::string ConvertInstance(const MeshInstance& instance, const PreparedMesh& prepared,
                            const std::vector<int>& hostMaterialOf, const UprightTurn& turn,
                            std::vector<msMesh>& meshes, ImportNotes& notes) {
  const aiMesh& from = *instance.mesh;
  // Counted per placement: a mesh with 4 points used by two nodes adds 8.
  notes.droppedPoints += prepared.joined.points;
  notes.droppedLines += prepared.joined.lines;

  // The node's name is what the user called the object, and what marks a
  // collision shape; the mesh's own name stands in where the node has none.
  const bool nodeNamed = !IsMadeUpNodeName(instance.node->mName) || from.mName.length == 0;
  // When the mesh has no name either, the node's made-up name is used after all.
  const aiString& name = nodeNamed ? instance.node->mName : from.mName;
  const int materialIndex =
      from.mMaterialIndex < hostMaterialOf.size() ? hostMaterialOf[from.mMaterialIndex] : -1;

  // Positions and normals are baked into the scene's space, and checked
  // there: a finite position under a large enough scale is not finite any
  // more. The host's texture v runs downwards, the library's upwards.
  float determinant = 1.0f;
  const aiMatrix3x3 normalTransform = NormalTransform(instance.transform, determinant);
  // A transform that mirrors the mesh turns its faces inside out; reversing
  // the corners turns them back.
  const bool mirrored = determinant < 0.0f;
  const uint32_t* sources = prepared.joined.sources.data();
  std::vector<bool> brokenNormals;
  for (const MeshPiece& piece : prepared.pieces) {
    // Appended before its vertices are checked, so after an error `meshes` ends with a partly
    // filled mesh.
    msMesh& to = meshes.emplace_back();
    to.name = name.C_Str();
    CutToFit(to.name, MS_MAX_NAME, notes.cutTexts.meshNames);
    to.materialIndex = materialIndex;
    // An empty vertex list means the piece uses all joined vertices in their own order.
    const bool whole = piece.vertices.empty();
    const size_t vertexCount = whole ? prepared.joined.sources.size() : piece.vertices.size();
    brokenNormals.clear();
    to.vertices.resize(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
      // Leads from the piece's vertex through the joined one to the library's, whose number
      // indexes the source arrays and `boneOf`.
      const uint32_t v = sources[whole ? i : piece.vertices[i]];
      msVertex& vertex = to.vertices[i];
      const aiVector3D position = instance.transform * from.mVertices[v];
      if (!IsFinite(position)) {
        return "mesh \"" + ase::QuotedText(to.name) + "\", vertex " + std::to_string(i) +
               (IsFinite(from.mVertices[v])
                    ? ": the position is beyond single precision once placed by its node"
                    : ": the position is not a finite number");
      }
      StoreUpright(position, turn, vertex.position);
      if (from.mNormals != nullptr) {
        aiVector3D normal = normalTransform * from.mNormals[v];
        const float length = normal.Length();
        // A zero normal stays zero, as dividing by its length would give values that are not
        // numbers.
        if (length > 0.0f && std::isfinite(length)) normal /= length;
        // The file's normal was fine and only the single precision arithmetic failed, so it is
        // tried again in double precision before it counts as broken.
        if (!IsFinite(normal) && IsFinite(from.mNormals[v])) {
          normal = NormalInDouble(instance.transform, from.mNormals[v]);
        }
        if (!IsFinite(normal)) {
          // Sized at the first broken normal; later calls change nothing and keep the marks
          // already set. An empty list thus means the piece has none.
          brokenNormals.resize(vertexCount);
          brokenNormals[i] = true;
          ++notes.nonFiniteNormals;
        }
        StoreUpright(normal, turn, vertex.normal);
      }
      if (from.mTextureCoords[0] != nullptr) {
        float u = from.mTextureCoords[0][v].x;
        float w = from.mTextureCoords[0][v].y;
        // Only the bad coordinate is replaced, and the vertex counts once. The zero is in the
        // file's sense, so a bad v is stored as 1 after the flip below.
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
      if (!prepared.boneOf.empty()) vertex.boneIndex = prepared.boneOf[v];
    }

    to.triangles.resize(piece.triangleCount);
    const uint32_t* corners = prepared.joined.corners.data() + 3 * piece.firstTriangle;
    for (msTriangle& triangle : to.triangles) {
      for (int k = 0; k < 3; ++k) {
        // Swaps the last two corners when mirrored: k = 0, 1, 2 reads 0, 2, 1, so (a, b, c)
        // becomes (a, c, b). The narrowing relies on corners being numbered within their piece.
        triangle.corners[k] = static_cast<unsigned short>(corners[mirrored && k > 0 ? 3 - k : k]);
      }
      corners += 3;
    }
    // Has to wait until the triangles are filled in, since the replacement normals come from the
    // surrounding faces.
    if (!brokenNormals.empty()) SmoothNormalsOf(to, brokenNormals);
  }
  return "";
}

}  // namespace sceneimport
