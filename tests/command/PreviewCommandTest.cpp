// ase-export --preview as a user runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PictureSupport.h"
#include "Preview.h"
#include "PreviewArguments.h"
#include "RunCommand.h"
#include "support/TestSupport.h"

namespace {

using picture_support::BoxMesh;
using picture_support::LoadPng;
using picture_support::Model;
using picture_support::Picture;
using testing_support::ReadFileOrEmpty;
using testing_support::TempDir;
using testing_support::WriteFile;

using command_test::Outcome;
using command_test::RunCommand;

// Runs the built command with --preview and checks its exit status, error text, the files it
// leaves and the size of the picture. The tests go from success, through a picture that cannot be
// written and paths that clash, to options that are refused. Status 0 is success, 1 a file that
// failed and 2 a usage error. Each test has its own temporary directory, which also serves as
// RunCommand's scratch directory, and those that convert something first write this model there as
// cube.json.
const std::string kCube = Model(BoxMesh("Cube", {0, 0, 0}, {1, 1, 1}, 1, 0, true));

TEST(PreviewCommand, WritesThePictureBesideTheExport) {
  TempDir dir;
  WriteFile(dir.File("cube.json"), kCube);
  Outcome outcome = RunCommand({dir.File("cube.json"), "--preview", dir.File("cube.png")}, dir);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  // The whole listing is compared, so a missing output and an unexpected extra one both fail.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"cube.ase", "cube.json", "cube.png"}));
  const Picture standard = LoadPng(dir.File("cube.png"));
  ASSERT_TRUE(standard.Valid());
  // No --preview-size was given, so these are the default sides.
  EXPECT_EQ(standard.Width(), 1200);
  EXPECT_EQ(standard.Height(), 900);

  // The size and colouring options come before --preview here, so the rule that they need
  // --preview must not depend on the order of the arguments.
  outcome = RunCommand({dir.File("cube.json"), "-o", dir.File("other.ase"), "--preview-size",
                        "640x480", "--preview-by", "material", "--preview", dir.File("small.png")},
                       dir);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const Picture small = LoadPng(dir.File("small.png"));
  ASSERT_TRUE(small.Valid());
  EXPECT_EQ(small.Width(), 640);
  EXPECT_EQ(small.Height(), 480);
}

TEST(PreviewCommand, AnUnwritablePreviewFailsAfterTheExport) {
  TempDir dir;
  WriteFile(dir.File("cube.json"), kCube);
  // The reference export has to succeed: ReadFileOrEmpty gives "" for a file it cannot read, so
  // two missing exports would compare equal below.
  ASSERT_EQ(RunCommand({dir.File("cube.json"), "-o", dir.File("plain.ase")}, dir).status, 0);

  // None of these directories exists, which makes the write fail with the system's "No such file
  // or directory" that the message must carry.
  const std::string png = dir.File("no/such/dir/cube.png");
  const Outcome outcome = RunCommand({dir.File("cube.json"), "--preview", png}, dir);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "ase-export: " + png +
                             ": the preview could not be written (No such file or directory)\n");
  // The export itself is whole: the same bytes as without a preview.
  EXPECT_EQ(ReadFileOrEmpty(dir.File("cube.ase")), ReadFileOrEmpty(dir.File("plain.ase")));
  // The failed picture leaves nothing behind, and its missing directories are not created.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"cube.ase", "cube.json", "plain.ase"}));
}

TEST(PreviewCommand, APreviewPathThatIsTheInputOrTheOutputIsRefused) {
  TempDir dir;
  WriteFile(dir.File("cube.json"), kCube);
  // The added "./" makes the two strings differ, so comparing the arguments as text would not
  // notice that they name one file.
  Outcome outcome = RunCommand({dir.File("cube.json"), "--preview", dir.File("./cube.json")}, dir);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "ase-export: " + dir.File("./cube.json") + ": the preview path is the input file\n");
  // There is no cube.ase, so this clash is refused before anything is exported.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"cube.json"}));

  // Spelled differently from the output: found once the export is written,
  // which it then keeps.
  outcome = RunCommand({dir.File("cube.json"), "--preview", dir.File("./cube.ase")}, dir);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err,
            "ase-export: " + dir.File("./cube.ase") + ": the preview path is the output file\n");
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // ReadAse has already turned the Windows program's line ends into "\n".
  EXPECT_EQ(command_test::ReadAse(dir.File("cube.ase")).rfind("*3DSMAX_ASCIIEXPORT\t200\n", 0), 0u);
}

TEST(PreviewCommand, BadPreviewOptionsAreUsageErrors) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    const char* firstLine;
  };
  // No a.json is created in this test: bad options must end the run with status 2, whatever the
  // input is.
  const Case cases[] = {
      {{"a.json", "--preview"}, "ase-export: --preview needs a value"},
      {{"a.json", "--preview", ""}, "ase-export: the preview path is empty"},
      {{"a.json", "--preview", "a.png", "--preview", "b.png"},
       "ase-export: more than one preview path"},
      {{"a.json", "--preview", "a.png", "--preview-by", "colour"},
       "ase-export: --preview-by takes smoothing or material, not 'colour'"},
      {{"a.json", "--preview-by", "material"},
       "ase-export: --preview-by and --preview-size need --preview"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunCommand(c.args, dir);
    EXPECT_EQ(outcome.status, 2) << c.firstLine;
    // Only the first line is compared, so text after it does not matter here. If there is no line
    // end, find gives npos and substr returns the whole text.
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), c.firstLine);
  }
  // Sizes with a missing side, a sign, a space or a third number, and sides just outside the
  // limits: 199 is one below the least and 8193 one above the greatest. 99999999999 does not fit a
  // 32-bit int and must be refused, not wrapped into range.
  for (const char* size : {"800", "800x", "x600", "199x600", "800x8193", "+800x600", "800 x600",
                           "99999999999x600", "800x600x2"}) {
    const Outcome outcome =
        RunCommand({"a.json", "--preview", "a.png", "--preview-size", size}, dir);
    EXPECT_EQ(outcome.status, 2) << size;
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')),
              std::string("ase-export: --preview-size takes WxH with sides of 200 to 8192 pixels, "
                          "not '") +
                  size + "'");
  }
  // The parser is called directly, so the limits are tested without drawing a picture 8192 pixels
  // high. Both 200 and 8192 are themselves allowed, and a capital X separates the sides as well.
  int width = 0, height = 0;
  EXPECT_TRUE(cli::ParsePreviewSize("200X8192", width, height));
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 8192);
}

}  // namespace
