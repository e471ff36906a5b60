// The triangle budget on a mesh that came in pieces (as the import cuts a
// mesh too large for one host mesh), its faces in scrambled order: the
// pieces are simplified as the one surface they are, reach what the whole
// mesh reaches, and are written back in pieces the host can number.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "MemModel.h"
#include "Simplify.h"
#include "Sphere.h"

namespace {

using namespace simplifytest;

// The one mesh of `model` with its triangles in scrambled order (the
// triangle at i goes to i * 7919 modulo the count), cut into meshes of at
// most `maxVertices` vertices each, of the same name and material, in that
// order.
msModel ScrambledPieces(const msModel& model, size_t maxVertices) {
  const msMesh& whole = model.meshes.at(0);
  const size_t count = whole.triangles.size();
  EXPECT_NE(count % 7919, 0u);
  msModel pieces = model;
  pieces.meshes.clear();
  msMesh* piece = nullptr;
  std::map<unsigned short, unsigned short> local;
  for (size_t i = 0; i < count; ++i) {
    const msTriangle& from = whole.triangles[i * 7919 % count];
    size_t needed = 0;
    for (const unsigned short corner : from.corners) needed += local.count(corner) == 0;
    if (piece == nullptr || piece->vertices.size() + needed > maxVertices) {
      piece = &pieces.meshes.emplace_back();
      piece->name = whole.name;
      piece->materialIndex = whole.materialIndex;
      local.clear();
    }
    msTriangle to = from;
    for (unsigned short& corner : to.corners) {
      const auto found = local.find(corner);
      if (found != local.end()) {
        corner = found->second;
        continue;
      }
      piece->vertices.push_back(whole.vertices[corner]);
      corner = local[corner] = static_cast<unsigned short>(piece->vertices.size() - 1);
    }
    piece->triangles.push_back(to);
  }
  return pieces;
}

simplify::Budget BudgetOf(long long triangles) {
  simplify::Budget budget;
  budget.maxTriangles = triangles;
  budget.maxError = 0.05;
  return budget;
}

TEST(SimplifyPieces, ScrambledPiecesReachWhatTheWholeMeshReaches) {
  msModel whole = Sphere(64, 128, Split::kSmoothingGroups);
  msModel pieces = ScrambledPieces(whole, 1000);
  ASSERT_GT(pieces.meshes.size(), 20u);
  ASSERT_TRUE(IsClosed(pieces));

  const simplify::Outcome ofWhole = simplify::SimplifyRenderMeshes(whole, BudgetOf(1000));
  const simplify::Outcome ofPieces = simplify::SimplifyRenderMeshes(pieces, BudgetOf(1000));
  ASSERT_FALSE(ofWhole.countMissed);
  EXPECT_EQ(ofPieces.trianglesBefore, 2 * 128 * 63);
  EXPECT_FALSE(ofPieces.countMissed) << ofPieces.trianglesAfter;
  EXPECT_LE(ofPieces.trianglesAfter, 1000);
  // Within a tenth of the whole mesh's count.
  EXPECT_GE(ofPieces.trianglesAfter, ofWhole.trianglesAfter * 9 / 10);
  EXPECT_EQ(ofPieces.trianglesAfter, TriangleCount(pieces));
  EXPECT_TRUE(IsClosed(pieces));
  // Few enough vertices for one mesh: one mesh again.
  ASSERT_EQ(pieces.meshes.size(), 1u);
  EXPECT_EQ(pieces.meshes[0].name, "North");
  EXPECT_EQ(pieces.meshes[0].materialIndex, 0);
}

TEST(SimplifyPieces, WritesBackInPiecesWhereOneMeshCannotHoldTheVertices) {
  msModel model = ScrambledPieces(Sphere(64, 128, Split::kSmoothingGroups), 1000);
  simplify::Budget budget = BudgetOf(2000);
  budget.maxMeshVertices = 300;
  const simplify::Outcome outcome = simplify::SimplifyRenderMeshes(model, budget);
  EXPECT_FALSE(outcome.countMissed) << outcome.trianglesAfter;
  EXPECT_EQ(outcome.trianglesAfter, TriangleCount(model));
  // About 1000 vertices for 2000 triangles: at least four pieces.
  EXPECT_GE(model.meshes.size(), 4u);
  for (const msMesh& mesh : model.meshes) {
    EXPECT_LE(mesh.vertices.size(), 300u);
    EXPECT_EQ(mesh.name, "North");
    for (const msTriangle& t : mesh.triangles) {
      for (const unsigned short corner : t.corners) ASSERT_LT(corner, mesh.vertices.size());
    }
  }
  EXPECT_TRUE(IsClosed(model));
}

TEST(SimplifyPieces, MeshesOfOtherMaterialsStayApart) {
  // The two halves of the sphere, in two materials, each cut into pieces:
  // the pieces of each half join, the halves stay two meshes, and their
  // border stays on the equator.
  msModel halves = Sphere(64, 128, Split::kMaterials);
  msModel model;
  model.materials = halves.materials;
  for (const msMesh& half : halves.meshes) {
    msModel one;
    one.meshes.push_back(half);
    for (msMesh& piece : ScrambledPieces(one, 800).meshes) model.meshes.push_back(piece);
  }
  ASSERT_GT(model.meshes.size(), 10u);
  const simplify::Outcome outcome = simplify::SimplifyRenderMeshes(model, BudgetOf(1500));
  EXPECT_FALSE(outcome.countMissed) << outcome.trianglesAfter;
  ASSERT_EQ(model.meshes.size(), 2u);
  EXPECT_EQ(model.meshes[0].materialIndex, 0);
  EXPECT_EQ(model.meshes[1].materialIndex, 1);
  EXPECT_TRUE(IsClosed(model));
  std::map<Position, std::set<int>> materialsAt;
  for (const msMesh& mesh : model.meshes) {
    for (const msTriangle& t : mesh.triangles) {
      for (const unsigned short corner : t.corners) {
        materialsAt[At(mesh, corner)].insert(mesh.materialIndex);
      }
    }
  }
  size_t border = 0;
  for (const auto& [position, materials] : materialsAt) {
    if (materials.size() < 2) continue;
    ++border;
    EXPECT_EQ(std::get<1>(position), 0.0f) << "the border between the materials moved";
  }
  EXPECT_GE(border, 8u);
}

}  // namespace
