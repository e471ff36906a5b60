// A quick run of the benchmark's scenario on small models: the export and
// the fprintf reference write the same bytes, and the export allocates
// nothing. No timing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "BenchModel.h"
#include "ExportToFile.h"
#include "Files.h"
#include "ModelDescription.h"
#include "ReferenceWriter.h"
#include "support/TestSupport.h"

namespace {

// Named after the process too: other builds on the machine run this test in
// the same temporary folder at the same time.
std::string OutputPath(const char* name) {
  return std::string(::testing::TempDir()) + "ase-bench-smoke-" + std::to_string(getpid()) + "-" +
         name;
}

TEST(AllocationCounter, CountsOperatorNewAndTheCLibrary) {
  if (!bench_AllocationsCounted()) GTEST_SKIP() << "the sanitizer's runtime owns malloc here";
  bench_StartCountingAllocations();
  std::unique_ptr<int> number(new int(7));
  EXPECT_EQ(bench_StopCountingAllocations(), 1);

  const std::string path = OutputPath("counter");
  bench_StartCountingAllocations();
  std::FILE* f = std::fopen(path.c_str(), "w");
  const long byFopen = bench_StopCountingAllocations();
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  std::remove(path.c_str());
  EXPECT_GE(byFopen, 1);

  bench_StartCountingAllocations();
  EXPECT_EQ(bench_StopCountingAllocations(), 0);
}

struct SmokeCase {
  const char* label;
  bench::BenchModelShape shape;
  bool bones;
  bool collisionMeshes;
};

// From a single tiny mesh up to two full-size benchmark meshes; with and
// without the bone colours and the collision objects.
const SmokeCase kSmokeCases[] = {
    {"tiny", {1, 4, 3}, true, true},
    {"small", {3, 12, 9}, true, true},
    {"no-bones-no-collision", {3, 12, 9}, false, false},
    {"two-full-meshes", {2, bench::kGridColumns, bench::kGridRows}, true, true},
};

TEST(BenchSmoke, ExportMatchesReferenceAndAllocatesNothing) {
  for (const SmokeCase& c : kSmokeCases) {
    SCOPED_TRACE(c.label);
    msModel* model = bench::BuildBenchModel(c.shape);
    if (!c.bones) model->boneCount = 0;
    if (!c.collisionMeshes) {
      std::vector<msMesh> render;
      for (msMesh& mesh : model->meshes) {
        if (mesh.name.compare(0, 3, "MCD") != 0) render.push_back(std::move(mesh));
      }
      model->meshes = std::move(render);
    }
    const std::string exported = OutputPath(std::string(c.label).append(".ase").c_str());
    const std::string reference = OutputPath(std::string(c.label).append("-ref.ase").c_str());
    ASSERT_TRUE(bench::WriteReferenceAse(model, reference.c_str()));
    const bench::ExportResult result = bench::ExportToFile(model, exported.c_str());
    delete model;
    ASSERT_TRUE(result.written);
    if (bench_AllocationsCounted()) {
      EXPECT_EQ(result.allocations, 0);
    }
    std::string difference;
    EXPECT_TRUE(bench::FilesIdentical(exported.c_str(), reference.c_str(), difference))
        << difference;
    EXPECT_GT(bench::FileSize(exported.c_str()), 1000);
    std::remove(exported.c_str());
    std::remove(reference.c_str());
  }
}

// The reference writer writes the whole layout a second time, apart from
// the export: on the sample and on models of every kind of section (no
// material, several, bones and edges, collision objects only, a road of
// textured pieces) its file is the export's, byte for byte.
TEST(BenchSmoke, ReferenceMatchesTheExportOnTheSampleAndFixtures) {
  const char* descriptions[] = {
      "samples/sample.json",
      "tests/golden/no_materials.json",
      "tests/golden/three_materials.json",
      "tests/golden/bones_and_edges.json",
      "tests/golden/all_collision.json",
      "tests/golden/road.json",
  };
  for (const char* description : descriptions) {
    SCOPED_TRACE(description);
    std::string error;
    ModelHandle model =
        memhost::LoadModelDescription(std::string(SOURCE_DIR) + "/" + description, error, nullptr);
    ASSERT_NE(model, nullptr) << error;
    const std::string exported = OutputPath("fixture.ase");
    const std::string reference = OutputPath("fixture-ref.ase");
    ASSERT_TRUE(bench::WriteReferenceAse(model, reference.c_str()));
    const bench::ExportResult result = bench::ExportToFile(model, exported.c_str());
    msModel_Destroy(model);
    ASSERT_TRUE(result.written);
    std::string difference;
    EXPECT_TRUE(bench::FilesIdentical(exported, reference, difference)) << difference;
    std::remove(exported.c_str());
    std::remove(reference.c_str());
  }
}

// The reference writer is only a yardstick if it really writes what the
// file must hold: a zero without a minus (printf writes "-0.000000" for a
// negative zero) while a small negative value keeps it, bone colours, the
// collision objects after the merged one.
TEST(BenchSmoke, ReferenceWritesTheFileConventions) {
  msModel* model = bench::BuildBenchModel({1, 4, 3});
  msVertex& first = model->meshes[0].vertices[0];
  first.position[0] = 0.0f;  // written as -x
  first.normal[0] = -0.0f;
  first.normal[1] = 1.0f;
  first.normal[2] = -0.0f;
  first.boneIndex = 3;
  msVertex& second = model->meshes[0].vertices[1];
  second.position[0] = 1.0f;
  second.position[1] = -4e-7f;
  second.position[2] = 2.0f;
  second.boneIndex = -1;
  const std::string path = OutputPath("conventions.ase");
  ASSERT_TRUE(bench::WriteReferenceAse(model, path.c_str()));
  delete model;
  std::string text;
  ASSERT_TRUE(testing_support::ReadFile(path, text));
  std::remove(path.c_str());
  EXPECT_NE(text.find("\t\t\t*MESH_VERTEX 0\t0.000000\t"), std::string::npos);
  EXPECT_NE(text.find("\t\t\t\t*MESH_VERTEXNORMAL 0\t0.000000\t1.000000\t0.000000\n"),
            std::string::npos);
  EXPECT_NE(text.find("\t\t\t*MESH_VERTEX 1\t-1.000000\t2.000000\t-0.000000\n"), std::string::npos);
  EXPECT_NE(text.find("\t\t\t*MESH_VERTCOL 0\t1.0000\t1.0000\t1.0000\n"), std::string::npos);
  EXPECT_NE(text.find("\t\t\t*MESH_VERTCOL 1\t0.0000\t0.0000\t0.0000\n"), std::string::npos);
  const size_t merged = text.find("\t*NODE_NAME \"Terrain0\"\n");
  const size_t box = text.find("\t*NODE_NAME \"MCDBX_crate\"\n");
  ASSERT_NE(merged, std::string::npos);
  ASSERT_NE(box, std::string::npos);
  EXPECT_LT(merged, box);
}

}  // namespace
