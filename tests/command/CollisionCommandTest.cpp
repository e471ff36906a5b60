// ase-export --collision: the written file, the warnings, the refusals and
// the usage errors.
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <nlohmann/json.hpp>
#include <set>

#include "AseStructure.h"
#include "RunCommand.h"
#include "Shapes.h"
#include "support/TestSupport.h"

namespace {

using command_test::Outcome;
using command_test::RunCommand;
using testing_support::FileExists;
using testing_support::TempDir;
using testing_support::WriteFile;

// A model description holding `meshes`.
std::string ModelJson(const std::vector<msMesh>& meshes) {
  // Only names, positions and corner indices are written; normals, texture coordinates, materials
  // and smoothing groups stay out, so the tests here run on bare geometry.
  nlohmann::json model;
  // Set as an array up front, as are the vertices and triangles below: a json value that is never
  // pushed to stays null, and the mesh "Nothing" with its empty lists has to come out as [] for
  // both.
  model["meshes"] = nlohmann::json::array();
  for (const msMesh& mesh : meshes) {
    nlohmann::json m;
    m["name"] = mesh.name;
    m["vertices"] = nlohmann::json::array();
    for (const msVertex& v : mesh.vertices) {
      m["vertices"].push_back({{"position", {v.position[0], v.position[1], v.position[2]}}});
    }
    m["triangles"] = nlohmann::json::array();
    for (const msTriangle& t : mesh.triangles) {
      m["triangles"].push_back({{"corners", {t.corners[0], t.corners[1], t.corners[2]}}});
    }
    model["meshes"].push_back(m);
  }
  return model.dump();
}

// Two boxes that meet at z = 1: the foot spans x 0 to 4, the upright stands on its end at x 3 to 4
// and rises to z = 5. The L they form is not convex, so one hull around both would differ from a
// hull for each.
std::vector<msMesh> LMeshes() {
  return {shapes::BoxMesh("Foot", {0, 0, 0}, {4, 1, 1}),
          shapes::BoxMesh("Upright", {3, 0, 1}, {4, 1, 5})};
}

TEST(CollisionCommand, WrittenHullsAreWellFormedAndReadBack) {
  TempDir dir;
  WriteFile(dir.File("l.json"), ModelJson(LMeshes()));
  const Outcome outcome = RunCommand({dir.File("l.json"), "--collision", "convex-each"}, dir);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const std::string text = command_test::ReadAse(dir.File("l.ase"));
  EXPECT_EQ(hardening::CheckAseStructure(text), "");

  // The importer owns the scene it returns, so it has to outlive every use of the node pointers
  // below.
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(dir.File("l.ase"), 0);
  ASSERT_NE(scene, nullptr) << importer.GetErrorString();
  // A multiset, so that an object written twice shows up as a difference; a plain set would hide
  // it.
  std::multiset<std::string> objects;
  std::vector<const aiNode*> pending{scene->mRootNode};
  while (!pending.empty()) {
    const aiNode* node = pending.back();
    pending.pop_back();
    // Nodes without a mesh, such as a bare root, are passed over. The visiting order of this stack
    // walk doesn't matter, as the multiset sorts the names.
    if (node->mNumMeshes > 0) objects.insert(node->mName.C_Str());
    for (unsigned i = 0; i < node->mNumChildren; ++i) pending.push_back(node->mChildren[i]);
  }
  // Each input mesh gets a hull under its own name, while the render geometry is one object named
  // after the first mesh: no plain "Upright" is expected.
  EXPECT_EQ(objects, (std::multiset<std::string>{"Foot", "MCDCX_Foot", "MCDCX_Upright"}));
}

TEST(CollisionCommand, EachOfSeveralInputsGetsItsCollision) {
  TempDir dir;
  WriteFile(dir.File("l.json"), ModelJson(LMeshes()));
  WriteFile(dir.File("crate.json"), ModelJson({shapes::BoxMesh("Crate", {0, 0, 0}, {1, 2, 3})}));
  const Outcome outcome =
      RunCommand({dir.File("l.json"), dir.File("crate.json"), "--collision", "box"}, dir);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // The leading tab, closing quote and newline pin the whole line, so a longer name such as
  // MCDBX_Foot_2 would not match.
  EXPECT_NE(command_test::ReadAse(dir.File("l.ase")).find("\t*NODE_NAME \"MCDBX_Foot\"\n"),
            std::string::npos);
  EXPECT_NE(command_test::ReadAse(dir.File("crate.ase")).find("\t*NODE_NAME \"MCDBX_Crate\"\n"),
            std::string::npos);
}

struct CommandCase {
  // Also the suffix of the generated test's name, so it must be unique and hold only letters,
  // digits and underscores.
  const char* what;
  std::vector<msMesh> meshes;
  std::vector<std::string> options;
  int status;
  std::string err;  // after "ase-export: INPUT: "
  bool written;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CommandCase; without it a failing case would be printed as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.what; }

class CommandCases : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandCases, SayWhatTheyFound) {
  const CommandCase& c = GetParam();
  TempDir dir;
  const std::string input = dir.File("m.json");
  WriteFile(input, ModelJson(c.meshes));
  std::vector<std::string> args{input};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const Outcome outcome = RunCommand(args, dir);
  EXPECT_EQ(outcome.status, c.status);
  // Compares all of the error output, final newline included, so an additional warning fails the
  // case as much as a missing one. An empty `err` demands silence.
  EXPECT_EQ(outcome.err, c.err.empty() ? "" : "ase-export: " + input + ": " + c.err);
  EXPECT_EQ(FileExists(dir.File("m.ase")), c.written);
  if (c.written) {
    const std::string text = command_test::ReadAse(dir.File("m.ase"));
    EXPECT_EQ(hardening::CheckAseStructure(text), "");
  }
}

// Two triangles sharing the diagonal 0-2, all at z = 0, so any hull around them has no volume.
msMesh FlatFloor() {
  return shapes::MeshOf("Floor", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
                        {{0, 1, 2}, {0, 2, 3}});
}

// In a closed box each edge belongs to two triangles. Taking one triangle away leaves its three
// edges with one each, which is the count of 3 in the expected warning.
msMesh OpenBox() {
  msMesh mesh = shapes::BoxMesh("MCDBX_Lid", {0, 0, 0}, {1, 1, 1});
  mesh.triangles.pop_back();
  return mesh;
}

// A warning leaves the status at 0 and the file written; of these cases only the model without a
// vertex ends with 1 and no file.
INSTANTIATE_TEST_SUITE_P(
    Models, CommandCases,
    testing::Values(
        CommandCase{"flat_model",
                    {FlatFloor()},
                    {"--collision", "convex"},
                    0,
                    "warning: the render vertices lie in one plane: no collision added, as it "
                    "would enclose no volume\n",
                    true},
        CommandCase{"own_collision",
                    {shapes::BoxMesh("Crate", {0, 0, 0}, {1, 1, 1}),
                     shapes::BoxMesh("MCDBX_Crate", {0, 0, 0}, {1, 1, 1})},
                    {"--collision", "box"},
                    0,
                    "warning: the model has collision meshes of its own (MCDBX_Crate): no "
                    "collision added\n",
                    true},
        CommandCase{"no_render_vertex",
                    {shapes::MeshOf("Nothing", {}, {})},
                    {"--collision", "convex", "--hull-vertices", "8"},
                    1,
                    "the model is empty: it has no vertex\n",
                    false},
        // Checked without --collision too, and written as it is.
        CommandCase{"faulty_own_collision",
                    {shapes::BoxMesh("Crate", {0, 0, 0}, {1, 1, 1}), OpenBox()},
                    {},
                    0,
                    "warning: MCDBX_Lid is open: 3 edges belong to only one triangle\n",
                    true}),
    [](const testing::TestParamInfo<CommandCase>& test) { return std::string(test.param.what); });

// The counts 3 and 256 lie just outside the range of 4 to 255, while '+8' is refused for its sign
// although 8 itself would fit.
TEST(CollisionCommand, BadOptionsAreUsageErrors) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--collision", "sphere"}, "--collision takes box, convex or convex-each, not 'sphere'"},
      {{"--collision", "box", "--collision", "convex"}, "more than one --collision"},
      {{"--collision", "convex", "--hull-vertices", "3"},
       "--hull-vertices takes a whole number from 4 to 255, not '3'"},
      {{"--collision", "convex", "--hull-vertices", "256"},
       "--hull-vertices takes a whole number from 4 to 255, not '256'"},
      {{"--collision", "convex", "--hull-vertices", "+8"},
       "--hull-vertices takes a whole number from 4 to 255, not '+8'"},
      {{"--hull-vertices", "8"}, "--hull-vertices needs --collision convex or convex-each"},
      {{"--collision", "box", "--hull-vertices", "8"},
       "--hull-vertices needs --collision convex or convex-each"},
      {{"--collision"}, "--collision needs a value"},
  };
  // One directory serves all cases, which works because no run may write l.ase; a file left by one
  // case would fail the later ones too.
  TempDir dir;
  WriteFile(dir.File("l.json"), ModelJson(LMeshes()));
  for (const auto& [options, message] : cases) {
    SCOPED_TRACE(message);
    std::vector<std::string> args{dir.File("l.json")};
    args.insert(args.end(), options.begin(), options.end());
    const Outcome outcome = RunCommand(args, dir);
    EXPECT_EQ(outcome.status, 2);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix: the
    // message must be the complete first line, and more text may follow it.
    EXPECT_EQ(outcome.err.rfind("ase-export: " + message + "\n", 0), 0u) << outcome.err;
    EXPECT_FALSE(FileExists(dir.File("l.ase")));
  }
}

}  // namespace
