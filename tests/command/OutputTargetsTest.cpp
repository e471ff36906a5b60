// Where the command writes: standard output, pipes, FIFOs and appending
// redirections get the file's bytes in place, never a temporary file renamed
// over them; and what it reads: files, a model description from a pipe, no
// 3D file from one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "RunCommand.h"

namespace {

using testing_support::ReadFileOrEmpty;
using testing_support::TempDir;
using testing_support::WriteFile;

// Runs `script` with bash in `dir`, the command as $E and the sample model
// as $M; returns what it says on stderr and its exit status.
command_test::Outcome RunScript(const TempDir& dir, const std::string& script) {
  TempDir scratch;
  const std::string line = "cd \"$1\" && E=\"$2\" M=\"$3\" && " + script;
  return command_test::RunCommand({"-c", line, "bash", dir.path(), command_test::CommandPath(),
                                   SOURCE_DIR "/samples/sample.json"},
                                  scratch.path(), "/bin/bash");
}

TEST(OutputTargets, PipesDevicesAndRedirectionsAreWrittenInPlace) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash";
  TempDir reference;
  ASSERT_EQ(RunScript(reference, "\"$E\" \"$M\" -o ref.ase").status, 0);
  const std::string file = ReadFileOrEmpty(reference.File("ref.ase"));
  ASSERT_FALSE(file.empty());
  struct Case {
    const char* script;
    std::string got;  // what got.ase holds afterwards
  };
  const Case cases[] = {
      {"\"$E\" \"$M\" -o - > got.ase", file},
      {"\"$E\" \"$M\" -o - | cat > got.ase", file},
      {"\"$E\" \"$M\" -o /dev/stdout | cat > got.ase", file},
      {"\"$E\" \"$M\" -o /dev/stdout > got.ase", file},
      {"echo earlier > got.ase && \"$E\" \"$M\" -o /dev/stdout >> got.ase", "earlier\n" + file},
      {"echo earlier > got.ase && \"$E\" \"$M\" -o - >> got.ase", "earlier\n" + file},
      {"\"$E\" \"$M\" -o >(cat > got.ase) && wait $!", file},
      {"\"$E\" \"$M\" -o /dev/fd/7 7>>got.ase", file},
      {"mkfifo fifo && { cat fifo > got.ase & } && \"$E\" \"$M\" -o fifo && wait && rm fifo", file},
      {"ln -s /dev/stdout out.ase && \"$E\" \"$M\" -o out.ase | cat > got.ase && rm out.ase", file},
      {"\"$E\" \"$M\" -o /dev/null && : > got.ase", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    const command_test::Outcome outcome = RunScript(dir, c.script);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(ReadFileOrEmpty(dir.File("got.ase")), c.got);
    // Nothing else in the folder: no temporary file, no file named "-".
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"got.ase"});
  }
}

TEST(OutputTargets, APreviewToStandardOutputIsThePicture) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash";
  if (!testing_support::kCommandDrawsPreviews) GTEST_SKIP() << "built without the preview";
  TempDir dir;
  const command_test::Outcome outcome =
      RunScript(dir,
                "\"$E\" \"$M\" -o a.ase --preview a.png && "
                "\"$E\" \"$M\" -o b.ase --preview /dev/stdout | cat > b.png");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  const std::string picture = ReadFileOrEmpty(dir.File("a.png"));
  EXPECT_EQ(picture.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(ReadFileOrEmpty(dir.File("b.png")), picture);
}

TEST(OutputTargets, UsageErrorsOfStandardOutput) {
  TempDir dir;
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"\"$E\" \"$M\" \"$M\" -o -",
       "-o - writes one input's file to standard output; several inputs need a directory"},
      {"\"$E\" \"$M\" -o - --preview a.png",
       "--preview draws the ASE file read back from a file, not from -o -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const command_test::Outcome outcome = RunScript(dir, c.script);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err, std::string("ase-export: ") + c.message +
                               "\nTry 'ase-export --help' for more information.\n");
    EXPECT_TRUE(dir.Entries().empty());
  }
}

// A model description reads from a pipe as from a file; a 3D file, which
// the import library opens several times and seeks in, is refused with one
// line.
TEST(OutputTargets, InputsAreReadFromFilesAndADescriptionFromAPipe) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash";
  TempDir dir;
  ASSERT_EQ(RunScript(dir, "\"$E\" \"$M\" -o ref.ase").status, 0);
  const command_test::Outcome description = RunScript(
      dir, "mkfifo pipe.json && { cat \"$M\" > pipe.json & } && \"$E\" pipe.json -o got.ase");
  EXPECT_EQ(description.status, 0);
  EXPECT_EQ(description.err, "");
  EXPECT_EQ(ReadFileOrEmpty(dir.File("got.ase")), ReadFileOrEmpty(dir.File("ref.ase")));
  if (!testing_support::kCommandReads3DFiles) return;
  WriteFile(dir.File("tri.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  const char* const scripts[] = {
      "mkfifo pipe.obj && { cat tri.obj > pipe.obj & } && \"$E\" pipe.obj -o x.ase; s=$?; "
      "exec 3<>pipe.obj; exit $s",
      "cat tri.obj | \"$E\" /dev/stdin -o x.ase",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    const command_test::Outcome outcome = RunScript(dir, script);
    EXPECT_EQ(outcome.status, 1);
    const std::string line =
        ": a 3D file is read from a regular file only, not from a pipe or a device\n";
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    ASSERT_GE(outcome.err.size(), line.size());
    EXPECT_EQ(outcome.err.substr(outcome.err.size() - line.size()), line);
    EXPECT_EQ(ReadFileOrEmpty(dir.File("x.ase")), "");
  }
}

}  // namespace
