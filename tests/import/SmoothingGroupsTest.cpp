// Smoothing groups rebuilt from normals, on small hand-made meshes.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "SmoothingGroups.h"

namespace {

using sceneimport::AssignSmoothingGroups;

struct Corner {
  float x, y, z;     // position
  float nx, ny, nz;  // normal
};

// A mesh of separate triangles: every corner its own vertex.
msMesh MeshOf(const std::vector<std::vector<Corner>>& triangles) {
  msMesh mesh;
  for (const std::vector<Corner>& corners : triangles) {
    msTriangle triangle;
    for (int k = 0; k < 3; ++k) {
      const Corner& c = corners[static_cast<size_t>(k)];
      msVertex vertex;
      vertex.position[0] = c.x;
      vertex.position[1] = c.y;
      vertex.position[2] = c.z;
      vertex.normal[0] = c.nx;
      vertex.normal[1] = c.ny;
      vertex.normal[2] = c.nz;
      triangle.corners[k] = static_cast<unsigned short>(mesh.vertices.size());
      mesh.vertices.push_back(vertex);
    }
    mesh.triangles.push_back(triangle);
  }
  return mesh;
}

std::vector<int> Groups(const std::vector<msMesh*>& meshes) {
  std::vector<int> groups;
  for (const msMesh* mesh : meshes) {
    for (const msTriangle& triangle : mesh->triangles) groups.push_back(triangle.smoothingGroup);
  }
  return groups;
}

TEST(SmoothingGroups, PatchesFollowTheNormalsAtSharedCorners) {
  // Two triangles along the edge (0,0,0)-(1,0,0); the second lies flat or is
  // folded down, and its corners on the edge carry the normal given.
  struct Case {
    const char* what;
    Corner a0, a1;  // second triangle's corners on the shared edge
    Corner far;     // its third corner
    bool sameGroup;
  };
  const Case cases[] = {
      {"flat, equal normals", {0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}, {0, -1, 0, 0, 0, 1}, true},
      {"folded, own normals",
       {0, 0, 0, 0, -1, 0},
       {1, 0, 0, 0, -1, 0},
       {0, 0, -1, 0, -1, 0},
       false},
      {"one corner shared smoothly is enough",
       {0, 0, 0, 0, 0, 1},
       {1, 0, 0, 0, 1, 0},
       {0, -1, 0, 0, 0, 1},
       true},
      {"negative zero is zero",
       {0, 0, 0, -0.0f, -0.0f, 1},
       {1, 0, 0, 0, -0.0f, 1},
       {0, -1, 0, 0, 0, 1},
       true},
      {"nearly equal is not equal",
       {0, 0, 0, 0, 1e-6f, 1},
       {1, 0, 0, 0, 1e-6f, 1},
       {0, -1, 0, 0, 1e-6f, 1},
       false},
  };
  for (const Case& c : cases) {
    msMesh mesh =
        MeshOf({{{0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 1}}, {c.a0, c.far, c.a1}});
    EXPECT_EQ(AssignSmoothingGroups({&mesh}), 0) << c.what;
    const std::vector<int> groups = Groups({&mesh});
    EXPECT_GE(groups[0], 1) << c.what;
    EXPECT_GE(groups[1], 1) << c.what;
    EXPECT_EQ(groups[0] == groups[1], c.sameGroup) << c.what;
  }
}

TEST(SmoothingGroups, MeshesAreTakenTogether) {
  // A texture seam or a change of material splits a smooth surface into
  // vertices of their own, in one mesh or two; a hard edge between two
  // meshes needs two groups as much as one inside a mesh.
  msMesh left = MeshOf({{{0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 1}}});
  msMesh smooth = MeshOf({{{0, 0, 0, 0, 0, 1}, {0, -1, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}}});
  msMesh hard = MeshOf({{{0, 0, 0, 0, -1, 0}, {0, 0, -1, 0, -1, 0}, {1, 0, 0, 0, -1, 0}}});
  AssignSmoothingGroups({&left, &smooth});
  EXPECT_EQ(Groups({&left, &smooth}), (std::vector<int>{1, 1}));
  AssignSmoothingGroups({&left, &hard});
  EXPECT_EQ(Groups({&left, &hard}), (std::vector<int>{1, 2}));
  // Patches that touch only at a corner may share a group.
  msMesh apart = MeshOf({{{0, 0, 0, 0, -1, 0}, {-1, 0, -1, 0, -1, 0}, {-1, 0, 0, 0, -1, 0}}});
  AssignSmoothingGroups({&left, &apart});
  EXPECT_EQ(Groups({&left, &apart}), (std::vector<int>{1, 1}));
}

TEST(SmoothingGroups, ThirtyFourPatchesOnOneEdgeShareWhatTheyMust) {
  // A fan of 34 blades around the edge (0,0,0)-(0,0,1), each blade with its
  // own normal: no two may share a group, but there are only 32.
  std::vector<std::vector<Corner>> blades;
  for (int i = 0; i < 34; ++i) {
    const float n = static_cast<float>(i);
    blades.push_back({{0, 0, 0, n, 1, 0}, {0, 0, 1, n, 1, 0}, {1, n, 0, n, 1, 0}});
  }
  msMesh mesh = MeshOf(blades);
  EXPECT_EQ(AssignSmoothingGroups({&mesh}), 2);
  const std::vector<int> groups = Groups({&mesh});
  EXPECT_EQ(std::set<int>(groups.begin(), groups.begin() + 32).size(), 32u);
  for (int group : groups) {
    EXPECT_GE(group, 1);
    EXPECT_LE(group, 32);
  }
}

TEST(SmoothingGroups, DegenerateAndEmptyMeshes) {
  msMesh empty;
  EXPECT_EQ(AssignSmoothingGroups({}), 0);
  EXPECT_EQ(AssignSmoothingGroups({&empty}), 0);
  // All three corners in one place, with no normal.
  msMesh point = MeshOf({{{1, 1, 1, 0, 0, 0}, {1, 1, 1, 0, 0, 0}, {1, 1, 1, 0, 0, 0}}});
  EXPECT_EQ(AssignSmoothingGroups({&empty, &point}), 0);
  EXPECT_EQ(Groups({&point}), std::vector<int>{1});
}

}  // namespace
