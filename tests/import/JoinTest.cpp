// The import's own join of corners into vertices and its cut into pieces the
// host can number: on small library meshes made here, and through the whole
// import on files.
#include <assimp/mesh.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "MemModel.h"
#include "MeshPieces.h"
#include "SceneImport.h"
#include "VertexJoin.h"
#include "support/TestSupport.h"

namespace {

using sceneimport::CutIntoPieces;
using sceneimport::ImportNotes;
using sceneimport::JoinedMesh;
using sceneimport::JoinVertices;
using sceneimport::MeshPiece;
using testing_support::TempDir;
using testing_support::WriteFile;

struct Corner {
  aiVector3D position;
  aiVector3D normal;
  aiVector3D texCoords;
};

// A library mesh of one vertex per corner given, three to a triangle, with
// normals and texture coordinates.
std::unique_ptr<aiMesh> LooseMesh(const std::vector<Corner>& corners) {
  auto mesh = std::make_unique<aiMesh>();
  const unsigned count = static_cast<unsigned>(corners.size());
  mesh->mNumVertices = count;
  mesh->mVertices = new aiVector3D[count];
  mesh->mNormals = new aiVector3D[count];
  mesh->mTextureCoords[0] = new aiVector3D[count];
  mesh->mNumUVComponents[0] = 2;
  for (unsigned v = 0; v < count; ++v) {
    mesh->mVertices[v] = corners[v].position;
    mesh->mNormals[v] = corners[v].normal;
    mesh->mTextureCoords[0][v] = corners[v].texCoords;
  }
  mesh->mNumFaces = count / 3;
  mesh->mFaces = new aiFace[count / 3];
  for (unsigned f = 0; f < count / 3; ++f) {
    mesh->mFaces[f].mNumIndices = 3;
    mesh->mFaces[f].mIndices = new unsigned[3]{3 * f, 3 * f + 1, 3 * f + 2};
  }
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  return mesh;
}

const aiVector3D kUp(0, 0, 1);

// Two triangles of a square, (0,0,0) (1,0,0) (1,1,0) and (0,0,0) (1,1,0)
// (0,1,0): corners 0 and 3, 2 and 4 stand at the same place. The second
// triangle's corners at (0,0,0) and (1,1,0) get `normal` and `texCoords`.
std::vector<Corner> Square(aiVector3D normal, aiVector3D texCoords) {
  return {{aiVector3D(0, 0, 0), kUp, aiVector3D(0, 0, 0)},
          {aiVector3D(1, 0, 0), kUp, aiVector3D(1, 0, 0)},
          {aiVector3D(1, 1, 0), kUp, aiVector3D(1, 1, 0)},
          {aiVector3D(0, 0, 0), normal, texCoords},
          {aiVector3D(1, 1, 0), normal, texCoords + aiVector3D(1, 1, 0)},
          {aiVector3D(0, 1, 0), kUp, aiVector3D(0, 1, 0)}};
}

TEST(VertexJoin, CornersJoinWithinTheLibrarysTolerance) {
  struct Case {
    const char* what;
    aiVector3D normal;
    aiVector3D texCoords;
    std::vector<uint32_t> corners;
  };
  const std::vector<uint32_t> joined = {0, 1, 2, 0, 2, 3};
  const std::vector<uint32_t> apart = {0, 1, 2, 3, 4, 5};
  const Case cases[] = {
      {"the same", kUp, aiVector3D(0, 0, 0), joined},
      {"normals 8e-6 apart", aiVector3D(0, 8e-6f, 1), aiVector3D(0, 0, 0), joined},
      {"normals 2e-5 apart", aiVector3D(0, 2e-5f, 1), aiVector3D(0, 0, 0), apart},
      {"normals 8e-6 apart on two axes", aiVector3D(8e-6f, 8e-6f, 1), aiVector3D(0, 0, 0), apart},
      {"texture coordinates 8e-6 apart", kUp, aiVector3D(8e-6f, 0, 0), joined},
      {"texture coordinates 2e-5 apart", kUp, aiVector3D(0, 2e-5f, 0), apart},
      {"a third texture coordinate 2e-5 apart", kUp, aiVector3D(0, 0, 2e-5f), apart},
  };
  for (const Case& c : cases) {
    const auto mesh = LooseMesh(Square(c.normal, c.texCoords));
    const JoinedMesh result = JoinVertices(*mesh, {});
    EXPECT_EQ(result.corners, c.corners) << c.what;
    const std::vector<uint32_t> sources =
        c.corners == joined ? std::vector<uint32_t>{0, 1, 2, 5} : apart;
    EXPECT_EQ(result.sources, sources) << c.what;
  }
}

TEST(VertexJoin, PositionsJoinOnlyWhenTheyAreTheSameNumbers) {
  std::vector<Corner> corners = Square(kUp, aiVector3D(0, 0, 0));
  corners[3].position = aiVector3D(-0.0f, 0, -0.0f);   // the same place as corner 0
  corners[4].position = aiVector3D(1, 1.0000001f, 0);  // another number, however near
  const auto mesh = LooseMesh(corners);
  const JoinedMesh result = JoinVertices(*mesh, {});
  EXPECT_EQ(result.corners, (std::vector<uint32_t>{0, 1, 2, 0, 3, 4}));
  EXPECT_EQ(result.sources, (std::vector<uint32_t>{0, 1, 2, 4, 5}));
}

// The host holds one bone per vertex: corners alike in all else but their
// bone stay apart.
TEST(VertexJoin, CornersOfDifferentBonesStayApart) {
  const auto mesh = LooseMesh(Square(kUp, aiVector3D(0, 0, 0)));
  const JoinedMesh result = JoinVertices(*mesh, {0, 0, 0, 1, 0, 0});
  EXPECT_EQ(result.corners, (std::vector<uint32_t>{0, 1, 2, 3, 2, 4}));
  EXPECT_EQ(result.sources, (std::vector<uint32_t>{0, 1, 2, 3, 5}));
}

// Vertices no triangle uses are dropped; faces of one or two corners are
// counted and left out; a vertex alike to two that differ from each other
// joins the later.
TEST(VertexJoin, UnusedVerticesPointsAndLinesAndTheLaterOfTwoMatches) {
  std::vector<Corner> corners = {
      {aiVector3D(5, 5, 5), kUp, aiVector3D()},  // used by no face
      {aiVector3D(0, 0, 0), aiVector3D(0, 0, 1), aiVector3D()},
      {aiVector3D(0, 0, 0), aiVector3D(0, 1.6e-5f, 1), aiVector3D()},  // apart from 1
      {aiVector3D(0, 0, 0), aiVector3D(0, 0.8e-5f, 1), aiVector3D()},  // near 1 and 2
      {aiVector3D(1, 0, 0), kUp, aiVector3D()},
      {aiVector3D(0, 1, 0), kUp, aiVector3D()},
  };
  auto mesh = LooseMesh(corners);
  delete[] mesh->mFaces;
  const std::vector<std::vector<unsigned>> faces = {{1, 4, 5}, {2}, {2, 4, 5}, {3, 4, 5}, {2, 4}};
  mesh->mNumFaces = static_cast<unsigned>(faces.size());
  mesh->mFaces = new aiFace[faces.size()];
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    mesh->mFaces[f].mNumIndices = static_cast<unsigned>(faces[f].size());
    mesh->mFaces[f].mIndices = new unsigned[faces[f].size()];
    for (size_t k = 0; k < faces[f].size(); ++k) mesh->mFaces[f].mIndices[k] = faces[f][k];
  }
  const JoinedMesh result = JoinVertices(*mesh, {});
  EXPECT_EQ(result.sources, (std::vector<uint32_t>{1, 2, 4, 5}));
  EXPECT_EQ(result.corners, (std::vector<uint32_t>{0, 2, 3, 1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(result.points, 1);
  EXPECT_EQ(result.lines, 1);
}

JoinedMesh Joined(size_t vertexCount, std::vector<uint32_t> corners) {
  JoinedMesh mesh;
  for (uint32_t v = 0; v < vertexCount; ++v) mesh.sources.push_back(v);
  mesh.corners = std::move(corners);
  return mesh;
}

TEST(MeshPieces, AMeshThatFitsStaysWhole) {
  JoinedMesh mesh = Joined(4, {0, 1, 2, 0, 2, 3});
  const std::vector<MeshPiece> pieces = CutIntoPieces(mesh, 4);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_TRUE(pieces[0].vertices.empty());
  EXPECT_EQ(pieces[0].firstTriangle, 0u);
  EXPECT_EQ(pieces[0].triangleCount, 2u);
  EXPECT_EQ(mesh.corners, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  JoinedMesh empty = Joined(3, {});
  EXPECT_TRUE(CutIntoPieces(empty, 4).empty());
}

// A strip of triangles over vertices 0..7, cut at five vertices a piece: a
// piece takes triangles while their new corners fit, ends when full, and
// numbers its vertices as its triangles first use them.
TEST(MeshPieces, PiecesTakeTrianglesWhileTheirNewCornersFit) {
  JoinedMesh mesh = Joined(8, {
                                  2, 0, 1,  // piece 1: 2 0 1
                                  1, 3, 2,  // 3
                                  3, 4, 2,  // 4: the piece holds five, full
                                  4, 3, 5,  // piece 2: 4 3 5
                                  5, 6, 4,  // 6
                                  7, 6, 7,  // 7 counted twice: 4 + 2 > 5, piece 3
                              });
  const std::vector<MeshPiece> pieces = CutIntoPieces(mesh, 5);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].vertices, (std::vector<uint32_t>{2, 0, 1, 3, 4}));
  EXPECT_EQ(pieces[1].vertices, (std::vector<uint32_t>{4, 3, 5, 6}));
  EXPECT_EQ(pieces[2].vertices, (std::vector<uint32_t>{7, 6}));
  const size_t first[] = {0, 3, 5};
  const size_t count[] = {3, 2, 1};
  for (size_t p = 0; p < 3; ++p) {
    EXPECT_EQ(pieces[p].firstTriangle, first[p]) << p;
    EXPECT_EQ(pieces[p].triangleCount, count[p]) << p;
  }
  EXPECT_EQ(mesh.corners, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0, 3, 4, 0,  //
                                                 0, 1, 2, 2, 3, 0,           //
                                                 0, 1, 0}));
}

struct ModelDeleter {
  void operator()(msModel* model) const { msModel_Destroy(model); }
};
using Model = std::unique_ptr<msModel, ModelDeleter>;

Model Import(const std::string& path) {
  ImportNotes notes;
  std::string error;
  Model model(sceneimport::ImportSceneFile(path, notes, error));
  EXPECT_NE(model, nullptr) << path << ": " << error;
  return model;
}

// Files whose corners join as the library's join had them: an STL's
// corners (each triangle's own) where two triangles' normals differ by less
// than the tolerance, and an OBJ's whose normals do.
TEST(VertexJoin, FilesJoinAsTheyDid) {
  struct Case {
    const char* file;
    const char* text;
    size_t vertices;
  };
  const Case cases[] = {
      {"square.stl",
       "solid s\n"
       "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n"
       "endloop\nendfacet\n"
       "facet normal 0 0.000008 1\nouter loop\nvertex 0 0 0\nvertex 1 1 0\nvertex 0 1 0\n"
       "endloop\nendfacet\nendsolid s\n",
       4},
      {"folded.stl",
       "solid s\n"
       "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n"
       "endloop\nendfacet\n"
       "facet normal 0 0.00002 1\nouter loop\nvertex 0 0 0\nvertex 1 1 0\nvertex 0 1 0\n"
       "endloop\nendfacet\nendsolid s\n",
       6},
      {"square.obj",
       "o Square\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nvn 0.000008 0 1\n"
       "f 1//1 2//1 3//1\nf 1//2 3//2 4//1\n",
       4},
      {"folded.obj",
       "o Square\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nvn 0.00002 0 1\n"
       "f 1//1 2//1 3//1\nf 1//2 3//2 4//1\n",
       6},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir.File(c.file), c.text);
    const Model model = Import(dir.File(c.file));
    ASSERT_NE(model, nullptr) << c.file;
    ASSERT_EQ(model->meshes.size(), 1u) << c.file;
    EXPECT_EQ(model->meshes[0].vertices.size(), c.vertices) << c.file;
    EXPECT_EQ(model->meshes[0].triangles.size(), 2u) << c.file;
  }
}

// A mesh of more than a million triangles is cut only where its vertices
// fill a host mesh: every piece but the last is full (a triangle's three new
// corners may leave up to two places), and no piece ends where the library
// once cut such a mesh, at its millionth triangle.
TEST(MeshPieces, AMeshOfOverAMillionTrianglesIsCutOnlyByItsVertices) {
  TempDir dir;
  const int side = 710;  // 1,008,200 triangles over 505,521 vertices
  WriteFile(dir.File("grid.gltf"), import_fixtures::GltfGridPlacedManyTimes(side, 1));
  const Model model = Import(dir.File("grid.gltf"));
  ASSERT_NE(model, nullptr);
  size_t triangles = 0;
  for (size_t m = 0; m < model->meshes.size(); ++m) {
    const msMesh& mesh = model->meshes[m];
    EXPECT_LE(mesh.vertices.size(), 65536u) << m;
    if (m + 1 < model->meshes.size()) {
      EXPECT_GE(mesh.vertices.size(), 65534u) << m;
    }
    triangles += mesh.triangles.size();
  }
  EXPECT_EQ(triangles, 2u * side * side);
}

}  // namespace
