// Size and pivot: a box scaled, then moved by each origin rule.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "MemModel.h"
#include "Placement.h"

namespace {

using Box = std::array<float, 6>;  // low x, y, z, high x, y, z (host axes, y up)

// A model of two meshes: a render box's two opposite corners and a
// collision mesh's point at the box's centre.
msModel BoxModel(const Box& box) {
  msModel model;
  model.meshes.resize(2);
  model.meshes[0].name = "Crate";
  for (int corner = 0; corner < 2; ++corner) {
    msVertex v;
    for (int a = 0; a < 3; ++a) v.position[a] = box[static_cast<size_t>(3 * corner + a)];
    v.normal[1] = 1.0f;
    model.meshes[0].vertices.push_back(v);
  }
  model.meshes[1].name = "MCDBX_Crate";
  msVertex centre;
  for (int a = 0; a < 3; ++a) {
    centre.position[a] = (box[static_cast<size_t>(a)] + box[static_cast<size_t>(a + 3)]) / 2;
  }
  model.meshes[1].vertices.push_back(centre);
  return model;
}

struct PlacementCase {
  const char* name;
  double scale;
  memhost::Origin origin;
  Box expected;
  std::array<float, 3> centreExpected;
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, ScalesThenMovesEveryMesh) {
  const PlacementCase& c = GetParam();
  // x from 1 to 3, y (the file's z) from 2 to 6, z from 3 to 11.
  msModel model = BoxModel({1, 2, 3, 3, 6, 11});
  ASSERT_EQ(memhost::PlaceModel(model, c.scale, c.origin), "");
  for (int corner = 0; corner < 2; ++corner) {
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(model.meshes[0].vertices[static_cast<size_t>(corner)].position[a],
                c.expected[static_cast<size_t>(3 * corner + a)])
          << "corner " << corner << " axis " << a;
    }
  }
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(model.meshes[1].vertices[0].position[a], c.centreExpected[static_cast<size_t>(a)]);
  }
  EXPECT_EQ(model.meshes[0].vertices[0].normal[1], 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Box, Placement,
    ::testing::Values(
        PlacementCase{"Unchanged", 1.0, memhost::Origin::kKeep, {1, 2, 3, 3, 6, 11}, {2, 4, 7}},
        PlacementCase{"Doubled", 2.0, memhost::Origin::kKeep, {2, 4, 6, 6, 12, 22}, {4, 8, 14}},
        PlacementCase{"Centred", 1.0, memhost::Origin::kCenter, {-1, -2, -4, 1, 2, 4}, {0, 0, 0}},
        // The lowest y (the file's z) at 0, the footprint centred on 0.
        PlacementCase{
            "OnItsBottom", 1.0, memhost::Origin::kBottom, {-1, 0, -4, 1, 4, 4}, {0, 2, 0}},
        // Scaled first: the box is (2, 4, 6)-(6, 12, 22) when it is moved.
        PlacementCase{
            "HalvedCentred", 0.5, memhost::Origin::kCenter, {-0.5f, -1, -2, 0.5f, 1, 2}, {0, 0, 0}},
        PlacementCase{
            "DoubledOnItsBottom", 2.0, memhost::Origin::kBottom, {-2, 0, -8, 2, 8, 8}, {0, 4, 0}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(Placement, RefusesWhatSinglePrecisionCannotHoldAndLeavesTheModel) {
  const float big = std::numeric_limits<float>::max() / 2;
  struct {
    double scale;
    memhost::Origin origin;
    Box box;
  } cases[] = {
      {1e38, memhost::Origin::kKeep, {1, 2, 3, 3, 6, 11}},
      {4.0, memhost::Origin::kCenter, {-big, 0, 0, big, 1, 1}},
      // Moving alone can overflow: a box from -max to max stood on its
      // bottom reaches twice max.
      {1.0,
       memhost::Origin::kBottom,
       {0, -std::numeric_limits<float>::max(), 0, 1, std::numeric_limits<float>::max(), 1}},
  };
  for (const auto& c : cases) {
    msModel model = BoxModel(c.box);
    const msModel before = model;
    EXPECT_NE(memhost::PlaceModel(model, c.scale, c.origin), "") << c.scale;
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(model.meshes[0].vertices[1].position[a], before.meshes[0].vertices[1].position[a]);
    }
  }
}

TEST(Placement, RefusesAScaleThatIsNotAFiniteNumberAboveZero) {
  for (const double scale : {0.0, -1.0, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()}) {
    msModel model = BoxModel({1, 2, 3, 3, 6, 11});
    EXPECT_NE(memhost::PlaceModel(model, scale, memhost::Origin::kKeep), "") << scale;
    EXPECT_EQ(model.meshes[0].vertices[1].position[2], 11.0f);
  }
}

// One mesh of triangles, each given by its three corners.
msModel TrianglesModel(const std::vector<std::array<float, 9>>& triangles) {
  msModel model;
  msMesh& mesh = model.meshes.emplace_back();
  mesh.name = "Part";
  for (const std::array<float, 9>& corners : triangles) {
    msTriangle triangle;
    for (int k = 0; k < 3; ++k) {
      msVertex v;
      for (int a = 0; a < 3; ++a) v.position[a] = corners[static_cast<size_t>(3 * k + a)];
      triangle.corners[k] = static_cast<unsigned short>(mesh.vertices.size());
      mesh.vertices.push_back(v);
    }
    mesh.triangles.push_back(triangle);
  }
  return model;
}

TEST(Placement, AScaleBelowWhatSixDecimalsHoldIsNamedOrRefused) {
  // A right triangle of sides 1 beside one of sides 0.01 (at x 2).
  const std::array<float, 9> large = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const std::array<float, 9> small = {2, 0, 0, 2.01f, 0, 0, 2, 0.01f, 0};
  // Corners 0.0000001 apart already at scale 1.
  const std::array<float, 9> sliver = {0, 0, 0, 1e-7f, 0, 0, 0, 1, 0};
  struct Case {
    const char* what;
    std::vector<std::array<float, 9>> triangles;
    double scale;
    memhost::Origin origin;
    const char* refusal;
    const char* warning;
  } cases[] = {
      {"every position at 0",
       {large},
       1e-7,
       memhost::Origin::kKeep,
       "--scale 1e-07 makes the model 1e-07 across: six decimals write every position of it as "
       "the same one",
       ""},
      {"every position at 0 once centred",
       {large},
       1e-6,
       memhost::Origin::kCenter,
       "--scale 1e-06 makes the model 1e-06 across: six decimals write every position of it as "
       "the same one",
       ""},
      // The small triangle's sides become 0.0000001 long; the large one's
      // 0.00001.
      {"the small triangle collapses",
       {large, small},
       1e-5,
       memhost::Origin::kKeep,
       "",
       "--scale 1e-05 makes the model 2.01e-05 across, its smallest edge 1e-07: six decimals "
       "write corners of 1 of its 2 triangles as one"},
      {"nothing collapses", {large, small}, 1e-3, memhost::Origin::kKeep, "", ""},
      {"what was collapsed stays so", {large, sliver}, 2.0, memhost::Origin::kKeep, "", ""},
  };
  for (const Case& c : cases) {
    msModel model = TrianglesModel(c.triangles);
    const msModel before = model;
    std::string warning = "left over";
    EXPECT_EQ(memhost::PlaceModel(model, c.scale, c.origin, &warning), c.refusal) << c.what;
    EXPECT_EQ(warning, c.warning) << c.what;
    if (c.refusal[0] != '\0') {
      EXPECT_EQ(model.meshes[0].vertices[1].position[0], before.meshes[0].vertices[1].position[0])
          << c.what;
    }
  }
}

TEST(Placement, MovesNothingInAModelWithoutVertices) {
  msModel model;
  model.meshes.resize(1);
  EXPECT_EQ(memhost::PlaceModel(model, 3.0, memhost::Origin::kCenter), "");
}

}  // namespace
