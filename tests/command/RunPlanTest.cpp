// The run's plan as a user meets it: the same command run again replaces
// what it wrote, a clash fails the files it concerns and no others, a file
// of a shared extension that is no model is passed over, standard output
// takes one document, and a name that is not UTF-8 is reported as it went.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RunCommand.h"
#include "support/TestSupport.h"

namespace {

using testing_support::DirectoryEntries;
using testing_support::FileExists;
using testing_support::ReadFileOrEmpty;
using testing_support::TempDir;
using testing_support::WriteFile;

using command_test::Outcome;
using command_test::RunCommand;

std::string Model() { return ReadFileOrEmpty(std::string(SOURCE_DIR) + "/tests/golden/road.json"); }

// A triangle in AC3D, a format whose models often sit beside an XML file
// of the same name that wraps them. Its material gives the colours the
// reader needs, the specular one left to its default.
const char kTriangleAc[] =
    "AC3Db\n"
    "MATERIAL \"grey\" rgb 0.5 0.5 0.5  amb 0.2 0.2 0.2  emis 0 0 0  shi 10  trans 0\n"
    "OBJECT world\nkids 1\nOBJECT poly\nname \"drop\"\nnumvert 3\n0 0 0\n1 0 0\n0 1 0\n"
    "numsurf 1\nSURF 0x10\nmat 0\nrefs 3\n0 0 0\n1 1 0\n2 0 1\nkids 0\n";

// `arg` with "@" replaced by the folder `dir` and a slash.
std::string InDir(const std::string& arg, const std::string& dir) {
  std::string path = arg;
  for (size_t at; (at = path.find('@')) != std::string::npos;) path.replace(at, 1, dir + "/");
  return path;
}

// The arguments of `args` in `dir`, as a shell would give them: "@flat/*"
// is every entry of dir/flat, sorted. The Windows program expands a wildcard
// itself, so there it is passed on as it is.
std::vector<std::string> Arguments(const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> given;
  for (const std::string& arg : args) {
    const std::string path = InDir(arg, dir);
    if (path.size() < 2 || path.compare(path.size() - 2, 2, "/*") != 0 ||
        command_test::UnderWindows()) {
      given.push_back(path);
      continue;
    }
    const std::string folder = path.substr(0, path.size() - 2);
    for (const std::string& name : DirectoryEntries(folder)) given.push_back(folder + "/" + name);
  }
  return given;
}

// The lines of `text`, sorted: the files of a batch end in any order.
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Every file below `dir` with its bytes, by its path below it.
std::vector<std::pair<std::string, std::string>> Tree(const std::string& dir,
                                                      const std::string& below = "") {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : DirectoryEntries(dir + below)) {
    const std::string relative = below + "/" + name;
    struct stat status;
    if (stat((dir + relative).c_str(), &status) != 0) continue;
    if (S_ISDIR(status.st_mode)) {
      const auto inner = Tree(dir, relative);
      files.insert(files.end(), inner.begin(), inner.end());
    } else if (name != "run.json") {  // the report, whose times differ
      files.emplace_back(relative, ReadFileOrEmpty(dir + relative));
    }
  }
  return files;
}

TEST(RunPlan, TheSameCommandAgainReplacesItsOutputs) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    size_t written;  // files each run writes
  };
  const Case cases[] = {
      {"a walk in place", {"-r", "@lib"}, 3},
      {"a walk into a folder inside it", {"-r", "@lib", "-o", "@lib/out"}, 3},
      {"a walk with its report inside it", {"-r", "@lib", "--report", "@lib/run.json"}, 3},
      {"the files named", {"@lib/a.json", "@lib/b.json"}, 2},
      {"every file of a folder", {"@flat/*"}, 2},
      {"every file of a folder into another", {"@flat/*", "-o", "@out"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    TempDir scratch;
    for (const char* folder : {"lib", "lib/sub", "lib/out", "flat", "out"}) {
      ASSERT_EQ(mkdir(dir.File(folder).c_str(), 0755), 0);
    }
    for (const char* file :
         {"lib/a.json", "lib/b.json", "lib/sub/c.json", "flat/a.json", "flat/b.json"}) {
      WriteFile(dir.File(file), Model());
    }
    const std::string summary =
        "ase-export: " + std::to_string(c.written) + " files written, 0 failed";
    const Outcome first = RunCommand(Arguments(c.args, dir.path()), scratch);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find(summary), std::string::npos) << first.err;
    const auto once = Tree(dir.path());
    EXPECT_EQ(once.size(), 5 + c.written);
    const Outcome again = RunCommand(Arguments(c.args, dir.path()), scratch);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(SortedLines(again.err), SortedLines(first.err));
    EXPECT_EQ(Tree(dir.path()), once);
  }
}

TEST(RunPlan, AClashFailsTheFilesItConcernsAndTheOthersAreWritten) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> lines;  // the files' own lines, "@" the folder
    std::vector<std::string> written;
    std::vector<std::string> notWritten;
    const char* summary;
  };
  const Case cases[] = {
      {"two folders of one walk into one",
       {"-r", "@two", "@three", "-o", "@out", "-j", "1"},
       {"@two/x.json: not converted: @three/x.json would write @out/x.ase too",
        "@three/x.json: not converted: @two/x.json would write @out/x.ase too"},
       {"out/w.ase", "out/z.ase"},
       {"out/x.ase"},
       "2 files written, 2 failed"},
      {"two formats of one model",
       {"@one/x.json", "@one/x.obj", "@one/y.json", "-j", "1"},
       {"@one/x.json: not converted: @one/x.obj would write @one/x.ase too",
        "@one/x.obj: not converted: @one/x.json would write @one/x.ase too"},
       {"one/y.ase"},
       {"one/x.ase"},
       "1 file written, 2 failed"},
      {"an input given twice",
       {"@one/x.json", "@one/y.json", "@two/../one/x.json", "-j", "1"},
       {"@two/../one/x.json: given twice; converted once"},
       {"one/x.ase", "one/y.ase"},
       {},
       "2 files written, 1 failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    TempDir scratch;
    for (const char* folder : {"one", "two", "three", "out"}) {
      ASSERT_EQ(mkdir(dir.File(folder).c_str(), 0755), 0);
    }
    for (const char* file :
         {"one/x.json", "one/y.json", "two/x.json", "two/z.json", "three/x.json", "three/w.json"}) {
      WriteFile(dir.File(file), Model());
    }
    WriteFile(dir.File("one/x.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const Outcome outcome = RunCommand(Arguments(c.args, dir.path()), scratch);
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    for (const std::string& line : c.lines) {
      EXPECT_NE(outcome.err.find("ase-export: " + InDir(line, dir.path()) + "\n"),
                std::string::npos)
          << line << "\n"
          << outcome.err;
    }
    EXPECT_NE(outcome.err.find("ase-export: " + std::string(c.summary) + "\n"), std::string::npos)
        << outcome.err;
    for (const std::string& file : c.written) EXPECT_TRUE(FileExists(dir.File(file))) << file;
    for (const std::string& file : c.notWritten) EXPECT_FALSE(FileExists(dir.File(file))) << file;
  }
}

TEST(RunPlan, AWalkPassesOverAnXmlFileThatNoReaderTakes) {
  if (!testing_support::kCommandReads3DFiles) {
    GTEST_SKIP() << "ase-export is built without the import library";
  }
  TempDir dir;
  TempDir scratch;
  ASSERT_EQ(mkdir(dir.File("models").c_str(), 0755), 0);
  WriteFile(dir.File("models/rain.ac"), kTriangleAc);
  // The model's wrapper, of the same name: it would write rain.ase too.
  WriteFile(dir.File("models/rain.xml"),
            "<?xml version=\"1.0\"?>\n<PropertyList>\n <path>rain.ac</path>\n</PropertyList>\n");
  WriteFile(dir.File("models/settings.xml"), "<?xml version=\"1.0\"?>\n<settings/>\n");
  WriteFile(dir.File("models/crate.json"), Model());
  const Outcome outcome =
      RunCommand({"-r", dir.File("models"), "--report", dir.File("run.json")}, scratch);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  for (const char* name : {"rain.xml", "settings.xml"}) {
    EXPECT_NE(outcome.err.find("ase-export: " + dir.File("models/") + name +
                               ": passed over: no reader of its format takes it\n"),
              std::string::npos)
        << outcome.err;
  }
  EXPECT_NE(outcome.err.find("ase-export: 2 files written, 0 failed\n"), std::string::npos)
      << outcome.err;
  EXPECT_TRUE(FileExists(dir.File("models/rain.ase")));
  EXPECT_FALSE(FileExists(dir.File("models/settings.ase")));
  const nlohmann::json report = nlohmann::json::parse(ReadFileOrEmpty(dir.File("run.json")));
  EXPECT_EQ(report["written"], 2);
  EXPECT_EQ(report["failed"], 0);

  // A scene of a reader that lists .xml is taken, and fails as a model.
  WriteFile(dir.File("models/scene.xml"), "<?xml version=\"1.0\"?>\n<irr_scene>\n</irr_scene>\n");
  const Outcome scene = RunCommand({"-r", dir.File("models")}, scratch);
  EXPECT_EQ(scene.status, 1) << scene.err;
  EXPECT_EQ(scene.err.find("scene.xml: passed over"), std::string::npos) << scene.err;
  EXPECT_NE(scene.err.find("ase-export: 2 files written, 1 failed\n"), std::string::npos)
      << scene.err;
}

// A report written into the folder that a walk converts is read again by
// the next walk, which has no --report: it is passed over with its line,
// and the run succeeds; given by name, it is still no model description.
TEST(RunPlan, AWalkPassesOverTheReportOfAnEarlierRun) {
  TempDir dir;
  TempDir scratch;
  ASSERT_EQ(mkdir(dir.File("models").c_str(), 0755), 0);
  WriteFile(dir.File("models/crate.json"), Model());
  const std::string report = dir.File("models/run.json");
  const Outcome first = RunCommand({"-r", dir.File("models"), "--report", report}, scratch);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_TRUE(FileExists(report));
  for (int run = 0; run < 2; ++run) {
    const Outcome again = RunCommand({"-r", dir.File("models")}, scratch);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(
        again.err.rfind("ase-export: " + report + ": passed over: a report of ase-export\n", 0), 0u)
        << again.err;
    EXPECT_NE(again.err.find("crate.json: warning: "), std::string::npos) << again.err;
    EXPECT_FALSE(FileExists(dir.File("models/run.ase")));
  }
  const Outcome named = RunCommand({report}, scratch);
  EXPECT_EQ(named.status, 1);
  EXPECT_NE(named.err.find("not a model description"), std::string::npos) << named.err;
}

TEST(RunPlan, StandardOutputTakesOneDocumentHoweverItIsSpelled) {
  TempDir dir;
  TempDir scratch;
  WriteFile(dir.File("crate.json"), Model());
  ASSERT_EQ(symlink("/dev/stdout", dir.File("out").c_str()), 0);
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  std::vector<Case> cases = {
      {{"-o", "-", "--report", "-"}, "--report - and -o - would both write to standard output"},
  };
  // RunCommand sends standard output into scratch/.stdout. (Under Wine the
  // Windows program's standard handles name no file.)
  const std::string redirected = scratch.File(".stdout");
  if (!command_test::UnderWindows()) {
    const std::vector<Case> posix = {
        {{"-o", "-", "--report", redirected},
         "--report " + redirected + " and -o - would both write to standard output"},
        {{"-o", redirected, "--report", "-"},
         "--report - and -o " + redirected + " would both write to standard output"},
        {{"-o", "/dev/stdout", "--report", "-"},
         "--report - and -o /dev/stdout would both write to standard output"},
        {{"-o", "-", "--report", "/dev/stdout"},
         "--report /dev/stdout and -o - would both write to standard output"},
        {{"-o", "/dev/fd/1", "--report", "/dev/stdout"},
         "--report /dev/stdout and -o /dev/fd/1 would both write to standard output"},
        {{"-o", dir.File("out"), "--report", "-"},
         "--report - and -o " + dir.File("out") + " would both write to standard output"},
    };
    cases.insert(cases.end(), posix.begin(), posix.end());
  }
  for (const Case& c : cases) {
    std::vector<std::string> args = {dir.File("crate.json")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome outcome = RunCommand(args, scratch);
    EXPECT_EQ(outcome.status, 2) << c.line;
    EXPECT_EQ(outcome.err,
              "ase-export: " + c.line + "\nTry 'ase-export --help' for more information.\n");
    EXPECT_EQ(outcome.out, "") << c.line;
  }
  // Either alone is written there.
  Outcome outcome = RunCommand({dir.File("crate.json"), "-o", "-"}, scratch);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out.compare(0, 17, "*3DSMAX_ASCIIEXPO"), 0);
  outcome = RunCommand({dir.File("crate.json"), "--report", "-"}, scratch);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(nlohmann::json::parse(outcome.out)["written"], 1);
}

TEST(RunPlan, ANameThatIsNotUtf8IsReportedAsTheLinesShowIt) {
  if (command_test::UnderWindows()) {
    GTEST_SKIP() << "a Windows file name is UTF-16, and always UTF-8 to the program";
  }
  TempDir dir;
  TempDir scratch;
  WriteFile(dir.File("\xffgood.json"), Model());
  WriteFile(dir.File("\xfe"
                     "bad.json"),
            "{\"meshes\": []}");
  WriteFile(dir.File("plain.json"), Model());
  const Outcome outcome =
      RunCommand({dir.File("\xffgood.json"),
                  dir.File("\xfe"
                           "bad.json"),
                  dir.File("plain.json"), "--report", dir.File("run.json"), "-j", "1"},
                 scratch);
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  EXPECT_NE(outcome.err.find("ase-export: 2 files written, 1 failed\n"), std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find("ase-export: " + dir.File("\\xfebad.json: ")), std::string::npos)
      << outcome.err;
  EXPECT_EQ(outcome.err.find_first_of("\xfe\xff"), std::string::npos) << outcome.err;
  EXPECT_TRUE(FileExists(dir.File("\xffgood.ase")));

  const nlohmann::json report = nlohmann::json::parse(ReadFileOrEmpty(dir.File("run.json")));
  EXPECT_EQ(report["written"], 2);
  EXPECT_EQ(report["failed"], 1);
  const nlohmann::json& good = report["files"][0];
  EXPECT_EQ(good["input"], dir.File("\\xffgood.json"));
  EXPECT_EQ(good["status"], "written");
  EXPECT_EQ(good["outputs"]["ase"], dir.File("\\xffgood.ase"));
  EXPECT_EQ(good["counts"]["meshes"], 2);
  const nlohmann::json& bad = report["files"][1];
  EXPECT_EQ(bad["input"], dir.File("\\xfebad.json"));
  EXPECT_EQ(bad["status"], "failed");
  // The command's own reason, as its line gave it.
  const std::string reason = bad["reason"].get<std::string>();
  EXPECT_NE(outcome.err.find(dir.File("\\xfebad.json: ") + reason + "\n"), std::string::npos)
      << reason;
  EXPECT_EQ(report["files"][2]["status"], "written");
}

}  // namespace
