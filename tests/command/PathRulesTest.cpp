// The command's path rules as a table: where each input's ASE file and
// picture go, for one input or several, with -o naming a file or a
// directory and --preview naming a file or a directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "JobPlan.h"
#include "Paths.h"
#include "support/TestSupport.h"

namespace {

using testing_support::TempDir;

// Plans jobs from a table of options and compares each planned input, ASE and picture path with
// the expected one, then checks how cli::FileKey and cli::SameFile treat different spellings of a
// path. A row holds relative paths and becomes one parameterised test, which puts a fresh
// temporary directory in front of them before calling cli::PlanJobs. Nothing is converted: the
// tests look at paths, and the input files in the table are not even created.
struct PathCase {
  const char* what;
  std::vector<std::string> inputs;  // relative to the test's directory
  std::string output;               // -o, "" for none
  std::string preview;              // --preview, "" for none
  // What each input writes, relative to the test's directory; "" for no
  // picture.
  std::vector<std::string> outputs;
  // Needs one entry for each input, as outputs does, even when no preview is asked for: the test
  // reads both by job index without checking their length.
  std::vector<std::string> pictures;
};

// GoogleTest finds this through the namespace of PathCase and prints the row's name in a failure;
// without it the row would be shown as raw bytes.
void PrintTo(const PathCase& c, std::ostream* out) { *out << c.what; }

class PathRules : public testing::TestWithParam<PathCase> {};

TEST_P(PathRules, NameEachInputsFiles) {
  const PathCase& c = GetParam();
  TempDir dir;
  // Both directories exist for every row, because that is what tells a directory from a file name:
  // "out" must give out/model.v2.ase, while "other.txt", which does not exist, is the output file
  // itself.
  ASSERT_EQ(mkdir(dir.File("out").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.File("pics").c_str(), 0755), 0);
  // An empty path stays empty, so that "" still means no option or no picture instead of becoming
  // a path in the temporary directory.
  auto in = [&dir](const std::string& path) { return path.empty() ? path : dir.File(path); };
  cli::Options options;
  for (const std::string& input : c.inputs) options.inputs.push_back(in(input));
  options.output = in(c.output);
  options.preview.pngPath = in(c.preview);
  std::vector<cli::Job> jobs;
  std::vector<std::string> lines;
  ASSERT_EQ(cli::PlanJobs(options, jobs, lines), -1);
  // The loop below indexes the row by job number, so a wrong count has to stop the test here.
  ASSERT_EQ(jobs.size(), c.inputs.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(c.inputs[i]);
    // Jobs are expected in the order in which the inputs were given.
    EXPECT_EQ(jobs[i].input, in(c.inputs[i]));
    EXPECT_EQ(jobs[i].output, in(c.outputs[i]));
    EXPECT_EQ(jobs[i].png, in(c.pictures[i]));
  }
}

// The last argument makes each row's name part of its test name, so names must be unique and hold
// only letters, digits and underscores. In the rows, an output directory replaces the input's own
// directory and only the last extension changes: in/model.v2.json with -o out gives
// out/model.v2.ase.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathRules,
    testing::Values(
        PathCase{"one_input_beside_itself", {"model.json"}, "", "", {"model.ase"}, {""}},
        PathCase{
            "only_the_last_extension_replaced", {"model.v2.json"}, "", "", {"model.v2.ase"}, {""}},
        PathCase{"no_extension", {"model"}, "", "", {"model.ase"}, {""}},
        PathCase{"a_hidden_file_has_no_extension", {".json"}, "", "", {".json.ase"}, {""}},
        PathCase{"a_dot_in_a_directory_is_no_extension",
                 {"in.d/model"},
                 "",
                 "",
                 {"in.d/model.ase"},
                 {""}},
        PathCase{
            "one_input_to_the_output_file", {"model.json"}, "other.txt", "", {"other.txt"}, {""}},
        PathCase{"one_input_into_the_output_directory",
                 {"in/model.v2.json"},
                 "out",
                 "",
                 {"out/model.v2.ase"},
                 {""}},
        PathCase{"the_directory_written_with_its_slash",
                 {"in/model.json"},
                 "out/",
                 "",
                 {"out/model.ase"},
                 {""}},
        PathCase{"several_inputs_each_beside_itself",
                 {"a.json", "sub/b.obj"},
                 "",
                 "",
                 {"a.ase", "sub/b.ase"},
                 {"", ""}},
        PathCase{"several_inputs_into_the_output_directory",
                 {"a.json", "sub/b.obj"},
                 "out",
                 "",
                 {"out/a.ase", "out/b.ase"},
                 {"", ""}},
        PathCase{"one_picture_at_its_path",
                 {"model.json"},
                 "",
                 "model.png",
                 {"model.ase"},
                 {"model.png"}},
        PathCase{"one_picture_into_the_preview_directory",
                 {"in/road.v2.json"},
                 "",
                 "pics",
                 {"in/road.v2.ase"},
                 {"pics/road.v2.png"}},
        PathCase{"several_pictures_into_the_preview_directory",
                 {"a.json", "sub/b", "c.d/e.obj"},
                 "out",
                 "pics/",
                 {"out/a.ase", "out/b.ase", "out/e.ase"},
                 {"pics/a.png", "pics/b.png", "pics/e.png"}}),
    [](const testing::TestParamInfo<PathCase>& param) { return std::string(param.param.what); });

// Two spellings of one file have one key, whether the file exists or not;
// a directory that does not exist leaves the path as it is.
TEST(PathRules, OneKeyForEachSpellingOfAFile) {
  TempDir dir;
  // The directory has to exist for sub/.. to be resolved; the missing/ check below shows the path
  // left alone when it does not.
  ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
  EXPECT_EQ(cli::FileKey(dir.File("sub/../a.json")), cli::FileKey(dir.File("a.json")));
  EXPECT_EQ(cli::FileKey(dir.File("./sub/a.json")), cli::FileKey(dir.File("sub//a.json")));
  // The same file name in two directories must not share a key.
  EXPECT_NE(cli::FileKey(dir.File("sub/a.json")), cli::FileKey(dir.File("a.json")));
  EXPECT_EQ(cli::FileKey(dir.File("missing/a.json")), dir.File("missing/a.json"));
  // Written only now, so the key checks above ran without the file and the SameFile checks run
  // with it.
  testing_support::WriteFile(dir.File("a.json"), "{}");
  EXPECT_TRUE(cli::SameFile(dir.File("sub/../a.json"), dir.File("a.json")));
  // b.json is never created, so this also covers comparing an existing file with a missing one.
  EXPECT_FALSE(cli::SameFile(dir.File("a.json"), dir.File("b.json")));
}

}  // namespace
