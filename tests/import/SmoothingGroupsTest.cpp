// Smoothing groups rebuilt from normals, on small hand-made meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "SmoothingGroups.h"
#include "SmoothingGroupsReference.h"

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
      // Rounding moves a normal by far less than half a degree, a real edge
      // by far more.
      {"rounded to four decimals is equal",
       {0, 0, 0, 0.0001f, -0.0001f, 1},
       {1, 0, 0, 0, 0.0001f, 1},
       {0, -1, 0, 0, 0, 1},
       true},
      {"0.4 degrees apart is equal",
       {0, 0, 0, 0, 0.0069813f, 0.9999756f},
       {1, 0, 0, 0, 0.0069813f, 0.9999756f},
       {0, -1, 0, 0, 0, 1},
       true},
      {"0.6 degrees apart is not equal",
       {0, 0, 0, 0, 0.0104718f, 0.9999452f},
       {1, 0, 0, 0, 0.0104718f, 0.9999452f},
       {0, -1, 0, 0, 0, 1},
       false},
      {"the length does not matter",
       {0, 0, 0, 0, 0, 3},
       {1, 0, 0, 0, 0, 0.5f},
       {0, -1, 0, 0, 0, 2},
       true},
      {"a zero normal equals only a zero normal",
       {0, 0, 0, 0, 0, 0},
       {1, 0, 0, 0, 0, 0},
       {0, -1, 0, 0, 0, 0},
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
}

TEST(SmoothingGroups, PatchesTouchingOnlyAtACornerGetGroupsOfTheirOwn) {
  // The engine averages the normals of a group's faces at every corner they
  // share, so a shared group would round a corner that the model keeps
  // sharp. Here a flat triangle and one standing up meet at (0,0,0) only,
  // in one mesh and in two.
  msMesh flat = MeshOf({{{0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 1}}});
  msMesh standing = MeshOf({{{0, 0, 0, 0, -1, 0}, {-1, 0, -1, 0, -1, 0}, {-1, 0, 0, 0, -1, 0}}});
  AssignSmoothingGroups({&flat, &standing});
  EXPECT_EQ(Groups({&flat, &standing}), (std::vector<int>{1, 2}));
  msMesh both = MeshOf({{{0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 1}},
                        {{0, 0, 0, 0, -1, 0}, {-1, 0, -1, 0, -1, 0}, {-1, 0, 0, 0, -1, 0}}});
  EXPECT_EQ(AssignSmoothingGroups({&both}), 0);
  EXPECT_EQ(Groups({&both}), (std::vector<int>{1, 2}));

  // A star of five hard-shaded blades around one point: all five touch
  // each other there, so all five groups differ.
  std::vector<std::vector<Corner>> blades;
  const double pi = std::acos(-1.0);
  for (int i = 0; i < 5; ++i) {
    const float a = static_cast<float>(2 * pi * i / 5),
                b = static_cast<float>(2 * pi * (i + 0.3) / 5);
    const float nz = 1, nx = static_cast<float>(i);  // each blade its own tilt
    blades.push_back({{0, 0, 0, nx, 0, nz},
                      {std::cos(a), std::sin(a), 0, nx, 0, nz},
                      {std::cos(b), std::sin(b), 0, nx, 0, nz}});
  }
  msMesh star = MeshOf(blades);
  EXPECT_EQ(AssignSmoothingGroups({&star}), 0);
  const std::vector<int> groups = Groups({&star});
  EXPECT_EQ(std::set<int>(groups.begin(), groups.end()).size(), 5u);
}

TEST(SmoothingGroups, RoundedNormalsOfASmoothSurfaceMakeNoSeam) {
  // A band around a cylinder, each triangle with vertices of its own whose
  // normals were rounded to four decimals after a slightly different
  // transform each (as for every copy of a seam vertex): one smooth patch.
  std::vector<std::vector<Corner>> triangles;
  const double pi = std::acos(-1.0);
  const int segments = 12;
  auto corner = [&](int c, float y, int copy) {
    const double phi = 2 * pi * c / segments;
    const double wobble = (copy % 2 == 0 ? 1 : -1) * 4e-5;
    auto round4 = [](double v) { return static_cast<float>(std::round(v * 1e4) / 1e4); };
    return Corner{static_cast<float>(std::cos(phi)),
                  y,
                  static_cast<float>(std::sin(phi)),
                  round4(std::cos(phi) + wobble),
                  round4(wobble),
                  round4(std::sin(phi) - wobble)};
  };
  for (int c = 0; c < segments; ++c) {
    const int t = static_cast<int>(triangles.size());
    triangles.push_back({corner(c, 0, t), corner(c + 1, 0, t), corner(c + 1, 1, t)});
    triangles.push_back({corner(c, 0, t + 1), corner(c + 1, 1, t + 1), corner(c, 1, t + 1)});
  }
  msMesh band = MeshOf(triangles);
  EXPECT_EQ(AssignSmoothingGroups({&band}), 0);
  EXPECT_EQ(Groups({&band}), std::vector<int>(2 * segments, 1));
}

TEST(SmoothingGroups, ThirtyFourPatchesOnOneEdgeShareWhatTheyMust) {
  // A fan of 34 blades around the edge (0,0,0)-(0,0,1), each blade with its
  // own normal: no two may share a group, but there are only 32.
  std::vector<std::vector<Corner>> blades;
  const double pi = std::acos(-1.0);
  for (int i = 0; i < 34; ++i) {
    // Normals ten degrees apart, far from equal.
    const float nx = static_cast<float>(std::cos(pi * i / 18)),
                ny = static_cast<float>(std::sin(pi * i / 18));
    blades.push_back(
        {{0, 0, 0, nx, ny, 0}, {0, 0, 1, nx, ny, 0}, {1, static_cast<float>(i), 0, nx, ny, 0}});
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

TEST(SmoothingGroups, SameGroupsAsTheSortingReference) {
  // Random meshes on a small grid of positions, so that corners crowd
  // (past the 16 compared pair by pair and past the 33 patches of a
  // corner), with normals from a palette of equal, near (0.3 degrees),
  // barely apart (0.7 degrees), far, zero, signed-zero, scaled and
  // not-a-number ones, or one normal per triangle; split into up to three
  // meshes, vertices shared within a mesh or not.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float c3 = static_cast<float>(std::cos(0.3 * std::acos(-1.0) / 180));
  const float s3 = static_cast<float>(std::sin(0.3 * std::acos(-1.0) / 180));
  const float c7 = static_cast<float>(std::cos(0.7 * std::acos(-1.0) / 180));
  const float s7 = static_cast<float>(std::sin(0.7 * std::acos(-1.0) / 180));
  const float palette[][3] = {{0, 0, 1},   {-0.0f, 0, 1}, {s3, 0, c3},     {s7, 0, c7}, {0, s3, c3},
                              {0, 0, 2},   {1, 0, 0},     {0.6f, 0.8f, 0}, {0, -1, 0},  {0, 0, 0},
                              {nan, 0, 1}, {-s3, 0, c3},  {0, 0, -1},      {s3, s3, c3}};
  std::mt19937 random(21);
  for (int round = 0; round < 300; ++round) {
    const int grid = 2 + static_cast<int>(random() % 8);
    const int triangleCount = 1 + static_cast<int>(random() % (round < 200 ? 60 : 2000));
    const int paletteSize =
        2 + static_cast<int>(random() % (sizeof palette / sizeof palette[0] - 1));
    const bool shareVertices = random() % 2 == 0;
    const bool ownNormals = round % 10 == 9;
    std::vector<msMesh> meshes(1 + random() % 3);
    for (int t = 0; t < triangleCount; ++t) {
      msMesh& mesh = meshes[random() % meshes.size()];
      msTriangle triangle;
      for (int k = 0; k < 3; ++k) {
        msVertex vertex;
        for (float& coordinate : vertex.position) {
          coordinate = static_cast<float>(random() % static_cast<unsigned>(grid));
        }
        const float* normal = palette[random() % static_cast<unsigned>(paletteSize)];
        for (int i = 0; i < 3; ++i) vertex.normal[i] = normal[i];
        if (ownNormals) {
          // Mostly each triangle a patch of its own: crowded corners run out
          // of groups.
          for (float& n : vertex.normal) n = static_cast<float>(random() % 2001) - 1000.0f;
        }
        size_t index = mesh.vertices.size();
        if (shareVertices) {
          for (size_t v = 0; v < mesh.vertices.size(); ++v) {
            const msVertex& other = mesh.vertices[v];
            if (std::memcmp(other.position, vertex.position, sizeof vertex.position) == 0 &&
                std::memcmp(other.normal, vertex.normal, sizeof vertex.normal) == 0) {
              index = v;
            }
          }
        }
        if (index == mesh.vertices.size()) mesh.vertices.push_back(vertex);
        triangle.corners[k] = static_cast<unsigned short>(index);
      }
      mesh.triangles.push_back(triangle);
    }
    std::vector<msMesh*> pointers;
    for (msMesh& mesh : meshes) pointers.push_back(&mesh);
    const int shared = AssignSmoothingGroups(pointers);
    const std::vector<int> groups = Groups(pointers);
    const int expectedShared = reference::AssignSmoothingGroups(pointers);
    ASSERT_EQ(shared, expectedShared) << "round " << round;
    ASSERT_EQ(groups, Groups(pointers)) << "round " << round;
  }
}

}  // namespace
