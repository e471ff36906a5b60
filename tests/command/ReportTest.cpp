// The run's report: the document a JSON parser reads for one written and one
// failed file, and one file's report handed over and read back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Report.h"

namespace {

cli::FileReport WrittenFile() {
  cli::FileReport file;
  file.input = "props/crate.glb";
  file.ase = "out/props/crate.ase";
  file.preview = "pictures/crate.png";
  file.textures = {"out/props/Wood.png"};
  file.written = true;
  file.warnings = {
      "1 mesh name is longer than 31 characters and cut to 31 (collision prefixes stay)"};
  file.counted = true;
  file.counts = {2, 120, 80, 1, 1};
  file.simplified = true;
  file.trianglesBefore = 5000;
  file.trianglesAfter = 80;
  file.simplifyError = 0.0125;
  file.seconds = 0.5;
  return file;
}

cli::FileReport FailedFile() {
  cli::FileReport file;
  file.input = "props/broken.obj";
  file.ase = "out/props/broken.ase";
  file.reason = "the file holds no triangles";
  file.seconds = 0.25;
  return file;
}

TEST(Report, IsOneJsonDocumentWithEachFilesOutcome) {
  const std::string text = cli::RunReportJson({WrittenFile(), FailedFile()});
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const nlohmann::json expected = nlohmann::json::parse(R"json({
    "version": 1, "written": 1, "failed": 1,
    "files": [
      {"input": "props/crate.glb", "status": "written",
       "outputs": {"ase": "out/props/crate.ase", "preview": "pictures/crate.png",
                   "textures": ["out/props/Wood.png"]},
       "warnings": ["1 mesh name is longer than 31 characters and cut to 31 (collision prefixes stay)"],
       "counts": {"meshes": 2, "vertices": 120, "triangles": 80, "materials": 1,
                  "collisionObjects": 1},
       "simplification": {"trianglesBefore": 5000, "trianglesAfter": 80, "error": 0.0125},
       "seconds": 0.5},
      {"input": "props/broken.obj", "status": "failed", "reason": "the file holds no triangles",
       "outputs": {"ase": "out/props/broken.ase", "preview": null, "textures": []},
       "warnings": [], "counts": null, "simplification": null, "seconds": 0.25}
    ]})json");
  EXPECT_EQ(nlohmann::json::parse(text), expected) << text;
  EXPECT_EQ(text.find("\"version\""), text.find('"')) << "the version comes first";
}

TEST(Report, HandsOneFileOverAndReadsItBack) {
  for (const cli::FileReport& file : {WrittenFile(), FailedFile()}) {
    const std::string line = cli::FileReportJson(file);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    cli::FileReport back;
    ASSERT_TRUE(cli::ParseFileReport(line, back)) << line;
    EXPECT_EQ(cli::FileReportJson(back), line);
  }
  cli::FileReport back;
  EXPECT_FALSE(cli::ParseFileReport("", back));
  EXPECT_FALSE(cli::ParseFileReport("{\"input\": \"a\"}", back));
  EXPECT_FALSE(cli::ParseFileReport("[1, 2]", back));
}

// A name that is not UTF-8 is written as the lines show it, each byte that
// is not part of a character as "\xHH", in every text; and the child's
// report reads back as written, so that the command knows it for its file.
TEST(Report, KeepsAPathThatIsNotUtf8Readable) {
  cli::FileReport file = FailedFile();
  file.input = "caf\xe9.obj";  // Latin-1
  file.ase = "out/caf\xe9.ase";
  file.reason = "caf\xe9.mtl: cut \xe2\x82";  // a sequence cut short
  file.warnings = {"\xff\xfe\xc3\xa9"};
  const std::string text = cli::RunReportJson({file});
  const nlohmann::json document = nlohmann::json::parse(text);
  const nlohmann::json& entry = document["files"][0];
  EXPECT_EQ(entry["input"], "caf\\xe9.obj");
  EXPECT_EQ(entry["outputs"]["ase"], "out/caf\\xe9.ase");
  EXPECT_EQ(entry["reason"], "caf\\xe9.mtl: cut \\xe2\\x82");
  EXPECT_EQ(entry["warnings"], nlohmann::json::array({"\\xff\\xfe\xc3\xa9"}));

  const std::string line = cli::FileReportJson(file);
  cli::FileReport back;
  ASSERT_TRUE(cli::ParseFileReport(line, back)) << line;
  EXPECT_EQ(back.input, "caf\\xe9.obj");
  EXPECT_EQ(cli::FileReportJson(back), line);
}

TEST(Report, CountsWhatTheExportWrites) {
  msModel model;
  model.materials.resize(3);
  model.meshes.resize(3);
  model.meshes[0].name = "Hull";
  model.meshes[0].vertices.resize(4);
  model.meshes[0].triangles.resize(2);
  model.meshes[1].name = "MCDBX_Hull";
  model.meshes[1].vertices.resize(8);
  model.meshes[1].triangles.resize(12);
  model.meshes[2].name = "Turret";
  model.meshes[2].vertices.resize(3);
  model.meshes[2].triangles.resize(1);
  const cli::ModelCounts counts = cli::CountModel(model);
  EXPECT_EQ(counts.meshes, 2);
  EXPECT_EQ(counts.vertices, 7);
  EXPECT_EQ(counts.triangles, 3);
  EXPECT_EQ(counts.materials, 3);
  EXPECT_EQ(counts.collisionObjects, 1);
}

}  // namespace

namespace {

// A file that -n or --newer kept is neither written nor failed: its status
// says so, with its line's words, and the document counts it apart.
TEST(Report, CountsAKeptFileApart) {
  cli::FileReport kept;
  kept.input = "props/crate.glb";
  kept.ase = "out/props/crate.ase";
  kept.kept = true;
  kept.reason = "kept: out/props/crate.ase exists (--no-clobber)";
  const nlohmann::json document =
      nlohmann::json::parse(cli::RunReportJson({WrittenFile(), FailedFile(), kept}));
  EXPECT_EQ(document["written"], 1);
  EXPECT_EQ(document["failed"], 1);
  EXPECT_EQ(document["kept"], 1);
  const nlohmann::json expected = nlohmann::json::parse(R"json(
      {"input": "props/crate.glb", "status": "kept",
       "reason": "kept: out/props/crate.ase exists (--no-clobber)",
       "outputs": {"ase": "out/props/crate.ase", "preview": null, "textures": []},
       "warnings": [], "counts": null, "simplification": null, "seconds": 0.0})json");
  EXPECT_EQ(document["files"][2], expected);

  cli::FileReport back;
  ASSERT_TRUE(cli::ParseFileReport(cli::FileReportJson(kept), back));
  EXPECT_TRUE(back.kept);
  EXPECT_FALSE(back.written);
  EXPECT_EQ(back.reason, kept.reason);
  // Without a kept file, no count of them.
  EXPECT_FALSE(nlohmann::json::parse(cli::RunReportJson({WrittenFile()})).contains("kept"));
}

}  // namespace

// The first bytes of a report, however it is spaced, and of what is not one.
TEST(Report, ItsOwnBeginningIsKnown) {
  EXPECT_TRUE(cli::BeginsAsRunReport(cli::RunReportJson({WrittenFile()})));
  const struct {
    const char* start;
    bool report;
  } cases[] = {
      {"{\"version\":1,\"written\":0", true},
      {" \r\n{ \"version\" : 12 ,\n\t\"written\"", true},
      {"{\"version\": 1, \"written", false},
      {"{\"version\": \"1\", \"written\": 0}", false},
      {"{\"version\": 1, \"failed\": 0}", false},
      {"{\"meshes\": [], \"version\": 1, \"written\": 0}", false},
      {"[{\"version\": 1, \"written\": 0}]", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::BeginsAsRunReport(c.start), c.report) << c.start;
}
