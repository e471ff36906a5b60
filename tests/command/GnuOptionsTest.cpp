// The command line as GNU tools read it: values after "=", long names cut
// short, bundled letters, the nearest name for a slip; -q; an -o directory
// made when missing; inputs listed in files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RunCommand.h"
#include "support/TestSupport.h"

namespace {

using command_test::kOneTriangle;
using command_test::Outcome;
using command_test::RunCommand;
using testing_support::FileExists;
using testing_support::TempDir;
using testing_support::WriteFile;

// A mesh whose name is too long for the ASE file: a warning, and the file
// is written.
const char kLongName[] =
    R"({"meshes": [{"name": "A_name_of_forty_bytes_for_the_engine_xx",
                     "vertices": [{}, {"position": [1, 0, 0]}, {"position": [0, 1, 0]}],
                     "triangles": [{"corners": [0, 1, 2]}]}]})";

std::string Usage(const std::string& line) {
  return "ase-export: " + line + "\nTry 'ase-export --help' for more information.\n";
}

TEST(GnuOptions, EveryFormOfAnOptionIsTaken) {
  TempDir dir;
  WriteFile(dir.File("a.json"), kOneTriangle);
  WriteFile(dir.File("b.json"), kOneTriangle);
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> written;  // besides the inputs
  };
  const std::string a = dir.File("a.json"), b = dir.File("b.json");
  const Case cases[] = {
      {{a, "--output=" + dir.File("x.ase")}, {"x.ase"}},
      {{a, "--out", dir.File("x.ase")}, {"x.ase"}},
      {{a, "--outp=" + dir.File("x.ase"), "--scale=2", "--origin=center"}, {"x.ase"}},
      {{a, "--max-tri", "1", "-o", dir.File("x.ase")}, {"x.ase"}},
      {{"-qo", dir.File("x.ase"), a}, {"x.ase"}},
      {{a, b, "-qj2"}, {"a.ase", "b.ase"}},
      {{"-j1", a, "--jobs=2", b, "--up=-z"}, {"a.ase", "b.ase"}},
      // "--" ends the options: what follows is an input.
      {{"-o", dir.File("x.ase"), "--", a}, {"x.ase"}},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunCommand(c.args, dir);
    EXPECT_EQ(outcome.status, 0) << c.args[1] << ": " << outcome.err;
    std::vector<std::string> expected = c.written;
    expected.push_back("a.json");
    expected.push_back("b.json");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.Entries(), expected) << c.args[1];
    for (const std::string& name : c.written) unlink(dir.File(name).c_str());
  }
  // The value after "=" is the option's: --scale=2 doubles the positions
  // (the description's x is the file's -x).
  const Outcome scaled = RunCommand({a, "--scale=2", "-o", dir.File("x.ase")}, dir);
  EXPECT_EQ(scaled.status, 0) << scaled.err;
  EXPECT_NE(command_test::ReadAse(dir.File("x.ase"))
                .find("\t\t\t*MESH_VERTEX 1\t-2.000000\t0.000000\t0.000000\n"),
            std::string::npos);
}

TEST(GnuOptions, ASlipNamesTheNearestOptionAndAShortStartItsChoices) {
  TempDir dir;
  WriteFile(dir.File("a.json"), kOneTriangle);
  const std::string a = dir.File("a.json");
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const Case cases[] = {
      {{a, "--colison", "box"}, "unknown option --colison; did you mean --collision?"},
      {{a, "--scael=2"}, "unknown option --scael; did you mean --scale?"},
      {{a, "--reprot", "r.json"}, "unknown option --reprot; did you mean --report?"},
      {{a, "--frobnicate"}, "unknown option --frobnicate"},
      {{a, "--pre", "p.png"}, "ambiguous option --pre: --preview, --preview-by or --preview-size"},
      {{a, "--help=yes"}, "--help takes no value"},
      {{a, "--rec=1"}, "--recursive takes no value"},
      {{a, "-x"}, "unknown option -x"},
      {{a, "-rx"}, "unknown option -x"},
      {{a, "--output"}, "--output needs an output path"},
      {{a, "-qo"}, "-o needs an output path"},
      {{a, "-rj"}, "-j needs a number of files"},
      {{a, "--jobs"}, "--jobs needs a number of files"},
      {{a, "--max-tri"}, "--max-triangles needs a value"},
      {{a, "--output="}, "the output path is empty"},
      {{a, "-j2x"}, "-j takes a number of files at a time from 1 to 256, not '2x'"},
  };
  const std::vector<std::string> before = dir.Entries();
  for (const Case& c : cases) {
    const Outcome outcome = RunCommand(c.args, dir);
    EXPECT_EQ(outcome.status, 2) << c.line;
    EXPECT_EQ(outcome.err, Usage(c.line));
    EXPECT_EQ(dir.Entries(), before) << c.line;
  }
}

// -q leaves the errors alone: no warning, no note of the simplification,
// no closing count; the exit status is the same.
TEST(GnuOptions, QuietPrintsTheErrorsOnly) {
  TempDir dir;
  WriteFile(dir.File("long.json"), kLongName);
  WriteFile(dir.File("good.json"), kOneTriangle);
  WriteFile(dir.File("empty.json"), R"({"meshes": []})");
  const std::string empty = dir.File("empty.json");
  const Outcome loud = RunCommand(
      {dir.File("long.json"), dir.File("good.json"), empty, "--max-triangles", "5"}, dir);
  EXPECT_EQ(loud.status, 1);
  EXPECT_NE(loud.err.find("warning: 1 mesh name is longer"), std::string::npos) << loud.err;
  EXPECT_NE(loud.err.find("within 5: not simplified\n"), std::string::npos) << loud.err;
  EXPECT_NE(loud.err.find("ase-export: 2 files written, 1 failed\n"), std::string::npos);

  const Outcome quiet = RunCommand(
      {dir.File("long.json"), "-q", dir.File("good.json"), empty, "--max-triangles", "5"}, dir);
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.err, "ase-export: " + empty + ": the model is empty: it has no vertex\n");
  EXPECT_TRUE(FileExists(dir.File("long.ase")));

  const Outcome allWritten =
      RunCommand({dir.File("long.json"), dir.File("good.json"), "--quiet"}, dir);
  EXPECT_EQ(allWritten.status, 0);
  EXPECT_EQ(allWritten.err, "");
  EXPECT_EQ(allWritten.out, "");
}

// An -o that ends in a separator, or that names no file with several
// inputs or -r, is a directory, made with the folders above it.
TEST(GnuOptions, AMissingOutputDirectoryIsMade) {
  TempDir dir;
  WriteFile(dir.File("a.json"), kOneTriangle);
  WriteFile(dir.File("b.json"), kOneTriangle);
  ASSERT_EQ(mkdir(dir.File("tree").c_str(), 0755), 0);
  WriteFile(dir.File("tree/c.json"), kOneTriangle);
  const std::string a = dir.File("a.json"), b = dir.File("b.json");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {{a, "-o", dir.File("one/two/")}, {"one/two/a.ase"}},
      {{a, b, "-o", dir.File("three/four")}, {"three/four/a.ase", "three/four/b.ase"}},
      {{"-r", dir.File("tree"), "-o", dir.File("five")}, {"five/c.ase"}},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunCommand(c.args, dir);
    EXPECT_EQ(outcome.status, 0) << c.args.back() << ": " << outcome.err;
    for (const std::string& name : c.written) {
      EXPECT_NE(command_test::ReadAse(dir.File(name)).find("\t*NODE_NAME \"Tri\"\n"),
                std::string::npos)
          << name;
    }
  }
  // A file where the directory would be stays, and the run fails.
  const Outcome onFile = RunCommand({b, "-o", a + "/"}, dir);
  EXPECT_EQ(onFile.status, 1);
  EXPECT_EQ(onFile.err, "ase-export: " + a + ": the folder could not be made (Not a directory)\n");
  EXPECT_EQ(testing_support::ReadFileOrEmpty(a), kOneTriangle);
  // One input and a missing -o without a separator is still a file.
  const Outcome oneFile = RunCommand({a, "-o", dir.File("six")}, dir);
  EXPECT_EQ(oneFile.status, 0) << oneFile.err;
  EXPECT_NE(command_test::ReadAse(dir.File("six")).find("*3DSMAX_ASCIIEXPORT"), std::string::npos);
}

// @ARGS files hold arguments in gcc's form; --files-from inputs one a line.
TEST(GnuOptions, ArgumentsAndInputsAreReadFromFiles) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("in").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.File("out").c_str(), 0755), 0);
  const char* names[] = {"plain.json", "with blank.json", "it's.json", "back slash.json"};
  for (const char* name : names) WriteFile(dir.File(std::string("in/") + name), kOneTriangle);
  const std::string in = dir.File("in/");
  WriteFile(dir.File("args.txt"), in + "plain.json\n'" + in + "with blank.json' \"" + in +
                                      "it's.json\"\r\n  " + in + "back\\ slash.json -o\n" +
                                      dir.File("out") + " @" + dir.File("more.txt") + "\n");
  // A backslash before a letter is kept: a Windows path's separator, and on
  // Linux a letter of the name.
  ASSERT_EQ(mkdir(dir.File("in/sub").c_str(), 0755), 0);
  WriteFile(
      command_test::UnderWindows() ? dir.File("in/sub/kept.json") : dir.File("in/sub\\kept.json"),
      kOneTriangle);
  WriteFile(dir.File("more.txt"), "-q " + in + "sub\\kept.json\n");
  const Outcome fromArgs = RunCommand({"@" + dir.File("args.txt")}, dir);
  EXPECT_EQ(fromArgs.status, 0) << fromArgs.err;
  EXPECT_EQ(fromArgs.err, "");  // -q came from more.txt
  std::vector<std::string> converted = {
      "back slash.ase", "it's.ase", "plain.ase", "with blank.ase",
      command_test::UnderWindows() ? "kept.ase" : "sub\\kept.ase"};
  std::sort(converted.begin(), converted.end());
  EXPECT_EQ(testing_support::DirectoryEntries(dir.File("out")), converted);

  // A list holds paths as they are: blanks, quotes and a CR before the line
  // end; empty lines are skipped; "-o.json" is a file's name there.
  WriteFile(dir.File("in/-o.json"), kOneTriangle);
  WriteFile(dir.File("list.txt"),
            "\xEF\xBB\xBF" + in + "with blank.json\r\n\n" + in + "it's.json\n" + in + "-o.json\n");
  ASSERT_EQ(mkdir(dir.File("listed").c_str(), 0755), 0);
  const Outcome listed = RunCommand(
      {"--files-from", dir.File("list.txt"), in + "plain.json", "-o", dir.File("listed")}, dir);
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(testing_support::DirectoryEntries(dir.File("listed")),
            (std::vector<std::string>{"-o.ase", "it's.ase", "plain.ase", "with blank.ase"}));

  // From standard input.
  ASSERT_EQ(mkdir(dir.File("piped").c_str(), 0755), 0);
  const Outcome piped =
      RunCommand({"-c", "exec \"$0\" --files-from=- -o \"$1\" <\"$2\"", command_test::CommandPath(),
                  dir.File("piped"), dir.File("list.txt")},
                 dir.path(), "/bin/sh");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(testing_support::DirectoryEntries(dir.File("piped")),
            (std::vector<std::string>{"-o.ase", "it's.ase", "with blank.ase"}));

  // An @ARGS that names no file is an input of that name; a list that
  // cannot be read is a usage error.
  const Outcome noFile = RunCommand({"@" + dir.File("none.txt")}, dir);
  EXPECT_EQ(noFile.status, 1);
  EXPECT_EQ(noFile.err, "ase-export: @" + dir.File("none.txt") + ": No such file or directory\n");
  const Outcome noList = RunCommand({"--files-from", dir.File("none.txt")}, dir);
  EXPECT_EQ(noList.status, 2);
  EXPECT_EQ(noList.err, Usage("--files-from " + dir.File("none.txt") +
                              " could not be read (No such file or directory)"));
  WriteFile(dir.File("wide.txt"), std::string("\xFF\xFEx\0", 4));
  const Outcome wide = RunCommand({"@" + dir.File("wide.txt")}, dir);
  EXPECT_EQ(wide.status, 2);
  EXPECT_EQ(wide.err, Usage("@" + dir.File("wide.txt") +
                            " could not be read (it is UTF-16 text; write it as UTF-8)"));
}

// More inputs than Windows' command line holds (32,767 characters), in a
// list, in one batch.
TEST(GnuOptions, NineHundredInputsComeThroughAList) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("many").c_str(), 0755), 0);
  std::string list;
  const std::string name(40, 'n');
  for (int i = 0; i < 900; ++i) {
    const std::string path = dir.File("many/" + name + std::to_string(i) + ".json");
    WriteFile(path, kOneTriangle);
    list += path + "\n";
  }
  ASSERT_GT(list.size(), 32767u);
  WriteFile(dir.File("list.txt"), list);
  const Outcome outcome = RunCommand({"@" + dir.File("list.txt"), "-o", dir.File("out")}, dir);
  EXPECT_EQ(outcome.status, 0) << outcome.err.substr(0, 2000);
  EXPECT_EQ(outcome.err, "ase-export: 900 files written, 0 failed\n");
  EXPECT_EQ(testing_support::DirectoryEntries(dir.File("out")).size(), 900u);
}

}  // namespace
