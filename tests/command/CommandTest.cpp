// The ase-export command as a user runs it: exit status, its one line on
// stderr, and which files appear.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RunCommand.h"
#include "support/TestSupport.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFileOrEmpty;
using testing_support::TempDir;
using testing_support::WriteFile;

using command_test::Outcome;
using command_test::RunCommand;

const char kOneTriangle[] =
    R"({"meshes": [{"name": "Tri", "vertices": [{}, {"position": [1, 0, 0]}, {"position": [0, 1, 0]}],
                     "triangles": [{"corners": [0, 1, 2]}]}]})";

TEST(Command, WritesTheFileNextToTheInputByDefault) {
  TempDir dir;
  WriteFile(dir.File("model.v2.json"), kOneTriangle);
  const Outcome outcome = RunCommand({dir.File("model.v2.json")}, dir);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const std::string written = ReadFileOrEmpty(dir.File("model.v2.ase"));
  EXPECT_EQ(written.rfind("*3DSMAX_ASCIIEXPORT\t200\n", 0), 0u);
  EXPECT_NE(written.find("\t*NODE_NAME \"Tri\"\n"), std::string::npos);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"model.v2.ase", "model.v2.json"}));
}

TEST(Command, WritesWhereTheOutputOptionSays) {
  TempDir dir;
  WriteFile(dir.File("in.JSON"), kOneTriangle);
  const Outcome outcome = RunCommand({dir.File("in.JSON"), "-o", dir.File("out.txt")}, dir);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.JSON", "out.txt"}));
}

TEST(Command, UsageErrorsHelpAndVersion) {
  TempDir dir;
  const Outcome help = RunCommand({"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("usage: ase-export INPUT [-o OUTPUT]\n", 0), 0u);
  EXPECT_NE(help.out.find("\n  -j, --jobs N "), std::string::npos);

  const Outcome version = RunCommand({"a.json", "--version"}, dir);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "ase-export 1.0.0\n");
  EXPECT_EQ(version.err, "");

  // One line saying what was wrong, then where to look; nothing written.
  WriteFile(dir.File("a.json"), kOneTriangle);
  WriteFile(dir.File("b.json"), kOneTriangle);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{}, "no input file"},
      {{"a.json", "-o"}, "-o needs an output path"},
      {{"a.json", "--frobnicate"}, "unknown option --frobnicate"},
      {{"a.json", "-j"}, "-j needs a number of files"},
      {{"a.json", "-j", "0"}, "-j takes a number of files at a time from 1 to 256"},
      {{"a.json", "-jx"}, "-j takes a number of files at a time from 1 to 256"},
      {{dir.File("a.json"), dir.File("b.json"), "-o", dir.File("a.json")},
       "with several inputs, -o must name an existing directory: " + dir.File("a.json")},
      {{dir.File("a.json"), dir.File("b.json"), "--preview", dir.File("p.png")},
       "with several inputs, --preview must name an existing directory: " + dir.File("p.png")},
  };
  const std::vector<std::string> before = dir.Entries();
  for (const Case& c : cases) {
    const bool asksPreview = std::find(c.args.begin(), c.args.end(), "--preview") != c.args.end();
    if (asksPreview && !testing_support::kCommandDrawsPreviews) continue;
    const Outcome outcome = RunCommand(c.args, dir);
    EXPECT_EQ(outcome.status, 2) << c.message;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "ase-export: " + c.message + "\nTry 'ase-export --help' for more information.\n");
    EXPECT_EQ(dir.Entries(), before) << c.message;
  }
}

TEST(Command, FailuresPrintOneLineAndWriteNothing) {
  TempDir dir;
  WriteFile(dir.File("empty-model.json"), "{\"comment\": \"nothing here\"}");
  WriteFile(dir.File("bad.json"), R"({"meshes": [{"triangles": [{"corners": [0, 1, 2]}]}]})");
  WriteFile(dir.File("good.json"), kOneTriangle);
  const std::string missingDir = dir.File("no/such/dir/out.ase");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{dir.File("missing.json")}, dir.File("missing.json") + ": No such file or directory"},
      {{dir.File("bad.json")},
       dir.File("bad.json") +
           ": meshes[0].triangles[0].corners[0]: 0 is not below the mesh's 0 vertices"},
      {{dir.File("empty-model.json")}, dir.File("empty-model.json") + ": the model has no meshes"},
      {{dir.File("good.json"), "-o", missingDir},
       missingDir + ": the file could not be written (No such file or directory)"},
      {{dir.File("good.json"), "-o", dir.File("good.json")},
       dir.File("good.json") + ": the output path is the input file"},
      {{dir.File("good.json"), "-o", dir.File("./good.json")},
       dir.File("./good.json") + ": the output path is the input file"},
      {{dir.File("good.json"), "-o", dir.File(std::string(300, 'x'))},
       dir.File(std::string(300, 'x')) + ": path longer than 255 characters"},
  };
  const std::vector<std::string> before = dir.Entries();
  for (const Case& c : cases) {
    const Outcome outcome = RunCommand(c.args, dir);
    EXPECT_EQ(outcome.status, 1) << c.message;
    EXPECT_EQ(outcome.err, "ase-export: " + c.message + "\n");
    EXPECT_EQ(dir.Entries(), before) << c.message;
  }
  EXPECT_EQ(ReadFileOrEmpty(dir.File("good.json")), kOneTriangle);
}

TEST(Command, SaysInOneLineThatTextsWereChanged) {
  TempDir dir;
  WriteFile(dir.File("in.json"),
            R"({"comment": "Tank \"A\"\t2", "fileName": "odd {1}.model",
                "meshes": [{"name": "Hull", "vertices": [{}, {}, {}],
                            "triangles": [{"corners": [0, 1, 2]}]}]})");
  const Outcome outcome = RunCommand({dir.File("in.json")}, dir);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "ase-export: " + dir.File("in.json") +
                             ": warning: 2 texts hold quotation marks, control characters or (in "
                             "the file name) braces, written as ', blanks, ( and )\n");
  const std::string written = ReadFileOrEmpty(dir.File("in.ase"));
  EXPECT_NE(written.find("\n*COMMENT \"Tank 'A' 2\"\n"), std::string::npos);
  EXPECT_NE(written.find("\n\t*SCENE_FILENAME odd (1).model\n"), std::string::npos);
}

TEST(Command, OneInputGoesIntoTheDirectoryThatTheOutputOptionNames) {
  TempDir dir;
  WriteFile(dir.File("in.v2.json"), kOneTriangle);
  const std::string out = dir.File("out");
  ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
  const Outcome outcome = RunCommand({dir.File("in.v2.json"), "-o", out}, dir);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(testing_support::DirectoryEntries(out), std::vector<std::string>{"in.v2.ase"});
}

}  // namespace

namespace {

// Control characters in a file name or in a text quoted from the file show
// as escapes: every message is one line, and none can pass for another.
TEST(Command, EveryMessageIsOneLineWhateverTheNamesHold) {
  TempDir dir;
  const std::string forged = "x.json: done\nase-export: 9 files written, 0 failed\n";
  WriteFile(dir.File("two\nlines.json"), "{\"meshes\": [");
  WriteFile(dir.File("tab\there.json"), "{\"bad\\u0001key\": 1}");
  WriteFile(dir.File("good.json"), kOneTriangle);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string prefix = "ase-export: " + dir.path() + "/";
  const Case cases[] = {
      {{dir.File("two\nlines.json")},
       1,
       prefix + "two\\nlines.json: malformed JSON: parse error at line 1, column 13: syntax error "
                "while parsing value - unexpected end of input; expected '[', '{', or a literal\n"},
      {{dir.File("tab\there.json")}, 1, prefix + "tab\\there.json: bad\\x01key: unknown key\n"},
      {{dir.File(forged)},
       1,
       prefix + "x.json: done\\nase-export: 9 files written, 0 failed\\n: " +
           "No such file or directory\n"},
      {{dir.File("good.json"), "-o", dir.File("no\x1b[2Jdir/a.ase")},
       1,
       prefix + "no\\x1b[2Jdir/a.ase: the file could not be written (No such file or directory)\n"},
      {{dir.File("good.json"), dir.File("tab\there.json"), "-o", dir.File("missing\n")},
       2,
       "ase-export: with several inputs, -o must name an existing directory: " + dir.path() +
           "/missing\\n\nTry 'ase-export --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir scratch;
    const Outcome outcome = RunCommand(c.args, scratch);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.err, c.err);
  }
}

}  // namespace
