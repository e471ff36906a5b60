// Collision built into the model: what is added, named how, with what
// vertices and triangles; and what is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "CollisionBuild.h"
#include "CollisionCheck.h"
#include "Shapes.h"

namespace {

using collision::BuildCollision;
using collision::BuildOutcome;
using collision::CollisionKind;
using shapes::BoxMesh;
using shapes::Corner;

// An L: a long foot and an upright on its end, two render meshes.
msModel LModel() {
  msModel model;
  model.meshes.push_back(BoxMesh("Foot", {0, 0, 0}, {4, 1, 1}));
  model.meshes.push_back(BoxMesh("Upright", {3, 0, 1}, {4, 1, 5}));
  return model;
}

std::set<Corner> PositionsOf(const msMesh& mesh) {
  std::set<Corner> positions;
  for (const msVertex& v : mesh.vertices)
    positions.insert({v.position[0], v.position[1], v.position[2]});
  return positions;
}

std::set<Corner> BoxCorners(Corner low, Corner high) { return PositionsOf(BoxMesh("", low, high)); }

// What every generated mesh carries besides its shape.
void ExpectGeneratedMesh(const msMesh& mesh) {
  EXPECT_EQ(mesh.materialIndex, -1);
  EXPECT_EQ(shapes::ConvexSurfaceFault(mesh), "");
  for (const msTriangle& t : mesh.triangles) EXPECT_EQ(t.smoothingGroup, 1);
  double centre[3] = {0, 0, 0};
  for (const msVertex& v : mesh.vertices) {
    for (int k = 0; k < 3; ++k)
      centre[k] += v.position[k] / static_cast<float>(mesh.vertices.size());
  }
  for (const msVertex& v : mesh.vertices) {
    EXPECT_EQ(v.texCoords[0], 0.0f);
    EXPECT_EQ(v.texCoords[1], 0.0f);
    EXPECT_EQ(v.boneIndex, -1);
    // A unit normal, out of the shape.
    const double length = std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] +
                                    v.normal[2] * v.normal[2]);
    EXPECT_NEAR(length, 1.0, 1e-6);
    double outward = 0;
    for (int k = 0; k < 3; ++k) outward += v.normal[k] * (v.position[k] - centre[k]);
    EXPECT_GT(outward, 0);
  }
}

TEST(BuildCollision, ConvexEachGivesAHullPerRenderMeshNamedAfterIt) {
  msModel model = LModel();
  const BuildOutcome outcome = BuildCollision(model, CollisionKind::kConvexEach, 32);
  EXPECT_TRUE(outcome.warnings.empty());
  EXPECT_FALSE(outcome.noRenderVertex);
  ASSERT_EQ(outcome.meshesAdded, 2);
  ASSERT_EQ(model.meshes.size(), 4u);
  EXPECT_EQ(model.meshes[2].name, "MCDCX_Foot");
  EXPECT_EQ(model.meshes[3].name, "MCDCX_Upright");
  EXPECT_EQ(PositionsOf(model.meshes[2]), BoxCorners({0, 0, 0}, {4, 1, 1}));
  EXPECT_EQ(PositionsOf(model.meshes[3]), BoxCorners({3, 0, 1}, {4, 1, 5}));
  for (size_t i : {2u, 3u}) {
    EXPECT_EQ(model.meshes[i].vertices.size(), 8u);
    EXPECT_EQ(model.meshes[i].triangles.size(), 12u);
    ExpectGeneratedMesh(model.meshes[i]);
  }
}

TEST(BuildCollision, BoxHoldsEveryRenderVertexAndTouchesTheExtremes) {
  msModel model = LModel();
  const BuildOutcome outcome = BuildCollision(model, CollisionKind::kBox, 32);
  EXPECT_TRUE(outcome.warnings.empty());
  ASSERT_EQ(model.meshes.size(), 3u);
  const msMesh& box = model.meshes[2];
  EXPECT_EQ(box.name, "MCDBX_Foot");
  EXPECT_EQ(box.vertices.size(), 8u);
  EXPECT_EQ(box.triangles.size(), 12u);
  EXPECT_EQ(PositionsOf(box), BoxCorners({0, 0, 0}, {4, 1, 5}));
  ExpectGeneratedMesh(box);
}

TEST(BuildCollision, ConvexIsOneHullOverEveryRenderMesh) {
  msModel model = LModel();
  BuildCollision(model, CollisionKind::kConvex, 32);
  ASSERT_EQ(model.meshes.size(), 3u);
  const msMesh& hull = model.meshes[2];
  EXPECT_EQ(hull.name, "MCDCX_Foot");
  // The L's hull: the foot's bottom and its far end, the upright's top.
  // The foot's corners under the upright lie on the hull's side from the
  // foot's bottom to the upright's top, and are not corners of it.
  const std::set<Corner> expected = {{0, 0, 0}, {4, 0, 0}, {0, 1, 0}, {4, 1, 0}, {0, 0, 1},
                                     {0, 1, 1}, {3, 0, 5}, {4, 0, 5}, {3, 1, 5}, {4, 1, 5}};
  EXPECT_EQ(PositionsOf(hull), expected);
  ExpectGeneratedMesh(hull);
}

TEST(BuildCollision, NamesAreCutToTheHostsNameBuffer) {
  struct Case {
    std::string meshName, expected;
  } cases[] = {
      {"Crate", "MCDBX_Crate"},
      {std::string(25, 'a'), "MCDBX_" + std::string(25, 'a')},  // 31 bytes: fits
      {std::string(26, 'a'), "MCDBX_" + std::string(25, 'a')},
      // A two-byte character across the cut goes whole.
      {std::string(24, 'a') + "\xC3\xA9", "MCDBX_" + std::string(24, 'a')},
      {std::string(23, 'a') + "\xC3\xA9", "MCDBX_" + std::string(23, 'a') + "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meshName);
    msModel model;
    model.meshes.push_back(BoxMesh(c.meshName, {0, 0, 0}, {1, 1, 1}));
    BuildCollision(model, CollisionKind::kBox, 32);
    ASSERT_EQ(model.meshes.size(), 2u);
    EXPECT_EQ(model.meshes[1].name, c.expected);
  }
}

// Every generated mesh has a name of its own: a clash gets _2, _3, ... in
// render-mesh order, the name cut on a character boundary to make room.
TEST(BuildCollision, ConvexEachNamesEveryHullApart) {
  const std::string long30 = std::string(22, 'a') + "\xC3\xA9";  // MCDCX_ + 24 bytes: 30
  struct Case {
    std::vector<std::string> meshNames;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"default", "default", "default"}, {"MCDCX_default", "MCDCX_default_2", "MCDCX_default_3"}},
      {{"", ""}, {"MCDCX_", "MCDCX__2"}},
      // "a_2" is taken by the second "a" before its own turn comes.
      {{"a", "a", "a_2"}, {"MCDCX_a", "MCDCX_a_2", "MCDCX_a_2_2"}},
      {{"Wall", "Floor", "Wall"}, {"MCDCX_Wall", "MCDCX_Floor", "MCDCX_Wall_2"}},
      // 31 bytes each: the suffix takes the place of the name's last bytes,
      // and of the whole character that would be split.
      {{std::string(25, 'b'), std::string(25, 'b')},
       {"MCDCX_" + std::string(25, 'b'), "MCDCX_" + std::string(23, 'b') + "_2"}},
      {{long30, long30, long30},
       {"MCDCX_" + long30, "MCDCX_" + std::string(22, 'a') + "_2",
        "MCDCX_" + std::string(22, 'a') + "_3"}},
      {{std::string(21, 'a') + "\xC3\xA9zz", std::string(21, 'a') + "\xC3\xA9zz"},
       {"MCDCX_" + std::string(21, 'a') + "\xC3\xA9zz",
        "MCDCX_" + std::string(21, 'a') + "\xC3\xA9_2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meshNames[0]);
    msModel model;
    float x = 0;
    for (const std::string& name : c.meshNames) {
      model.meshes.push_back(BoxMesh(name, {x, 0, 0}, {x + 1, 1, 1}));
      x += 2;
    }
    const BuildOutcome outcome = BuildCollision(model, CollisionKind::kConvexEach, 32);
    EXPECT_TRUE(outcome.warnings.empty());
    std::vector<std::string> names;
    for (size_t i = c.meshNames.size(); i < model.meshes.size(); ++i) {
      names.push_back(model.meshes[i].name);
      EXPECT_LT(model.meshes[i].name.size(), 32u);
    }
    EXPECT_EQ(names, c.expected);
  }
}

// A slab whose hull a checked file would call flat gets none, with one
// warning naming the part; one a little thicker gets its hull, which the
// checks accept: the builder and the checks apply one rule.
TEST(BuildCollision, ConvexEachMakesNoHullThatTheChecksCallFlat) {
  msModel model;
  model.meshes.push_back(BoxMesh("Sheet", {0, 0, 0}, {10, 10, 0.0001f}));
  model.meshes.push_back(BoxMesh("Plate", {0, 0, 2}, {10, 10, 2.01f}));
  model.meshes.push_back(BoxMesh("Sheet", {0, 0, 4}, {10, 10, 4.0001f}));
  const BuildOutcome outcome = BuildCollision(model, CollisionKind::kConvexEach, 32);
  EXPECT_EQ(outcome.warnings,
            (std::vector<std::string>{
                "the hull of the vertices of Sheet (render mesh 1) would be too thin to enclose a "
                "volume (they lie so near one plane): no collision made for it",
                "the hull of the vertices of Sheet (render mesh 3) would be too thin to enclose a "
                "volume (they lie so near one plane): no collision made for it"}));
  ASSERT_EQ(model.meshes.size(), 4u);
  EXPECT_EQ(model.meshes[3].name, "MCDCX_Plate");
  EXPECT_EQ(collision::CheckCollisionMeshes(model), std::vector<std::string>{});
  // The sheets' own hulls, as the checks see them in a model.
  msModel sheets;
  sheets.meshes.push_back(BoxMesh("MCDCX_Sheet", {0, 0, 0}, {10, 10, 0.0001f}));
  EXPECT_EQ(collision::CheckCollisionMeshes(sheets),
            std::vector<std::string>{"MCDCX_Sheet encloses no volume"});

  msModel one;
  one.meshes.push_back(BoxMesh("Sheet", {0, 0, 0}, {10, 10, 0.0001f}));
  EXPECT_EQ(BuildCollision(one, CollisionKind::kConvex, 32).warnings,
            std::vector<std::string>{
                "the hull of the render vertices would be too thin to enclose a volume (they lie "
                "so near one plane): no collision added"});
  EXPECT_EQ(one.meshes.size(), 1u);
}

struct RefusalCase {
  const char* what;
  std::vector<msMesh> meshes;
  CollisionKind kind;
  std::vector<std::string> warnings;
  bool noRenderVertex;
  size_t meshesAfter;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.what; }

class Refusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, SayWhyNothingWasAdded) {
  const RefusalCase& c = GetParam();
  msModel model;
  model.meshes = c.meshes;
  const BuildOutcome outcome = BuildCollision(model, c.kind, 32);
  EXPECT_EQ(outcome.warnings, c.warnings);
  EXPECT_EQ(outcome.noRenderVertex, c.noRenderVertex);
  EXPECT_EQ(model.meshes.size(), c.meshesAfter);
}

// A floor tilted about x: flat, though its box is not.
msMesh TiltedFloor() {
  return shapes::MeshOf("Floor", {{0, 0, 0}, {2, 0, 0}, {2, 1, 1}, {0, 1, 1}},
                        {{0, 1, 2}, {0, 2, 3}});
}

msMesh Pole() { return shapes::MeshOf("Pole", {{0, 0, 0}, {0, 0, 1}, {0, 0, 3}}, {{0, 1, 2}}); }

msMesh Nothing() { return shapes::MeshOf("Nothing", {}, {}); }

INSTANTIATE_TEST_SUITE_P(
    Models, Refusals,
    testing::Values(
        RefusalCase{"flat_box",
                    {TiltedFloor()},
                    CollisionKind::kBox,
                    {"the render vertices lie in one plane: no collision added, as it would "
                     "enclose no volume"},
                    false,
                    1},
        RefusalCase{"line_convex",
                    {Pole()},
                    CollisionKind::kConvex,
                    {"the render vertices lie on one line: no collision added, as it would "
                     "enclose no volume"},
                    false,
                    1},
        RefusalCase{"point_convex",
                    {shapes::MeshOf("Dot", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 1, 2}})},
                    CollisionKind::kConvex,
                    {"the render vertices lie at one point: no collision added, as it would "
                     "enclose no volume"},
                    false,
                    1},
        // Each flat mesh is told, and the solid one gets its hull.
        RefusalCase{"each_skips_flat_meshes",
                    {TiltedFloor(), BoxMesh("Crate", {0, 0, 0}, {1, 1, 1}), Nothing()},
                    CollisionKind::kConvexEach,
                    {"the vertices of Floor lie in one plane: no collision made for it, as it "
                     "would enclose no volume",
                     "Nothing has no vertex: no collision made for it, as it would enclose no "
                     "volume"},
                    false,
                    4},
        RefusalCase{
            "own_collision",
            {BoxMesh("Crate", {0, 0, 0}, {1, 1, 1}), BoxMesh("MCDBX_Crate", {0, 0, 0}, {1, 1, 1})},
            CollisionKind::kConvex,
            {"the model has collision meshes of its own (MCDBX_Crate): no collision added"},
            false,
            2},
        RefusalCase{
            "own_collisions",
            {BoxMesh("MCDSP_Ball", {0, 0, 0}, {1, 1, 1}), BoxMesh("Crate", {0, 0, 0}, {1, 1, 1}),
             BoxMesh("MCDBX_Crate", {0, 0, 0}, {1, 1, 1})},
            CollisionKind::kBox,
            {"the model has collision meshes of its own (MCDSP_Ball and 1 more): no "
             "collision added"},
            false,
            3},
        RefusalCase{"no_render_vertex", {Nothing()}, CollisionKind::kBox, {}, true, 1}),
    [](const testing::TestParamInfo<RefusalCase>& test) { return std::string(test.param.what); });

}  // namespace
