// Several inputs in one call: each file converted in a process of its own,
// so the files the import library stops on fail alone, and the others come
// out exactly as when converted one at a time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Privileges.h"
#include "RunCommand.h"
#include "support/TestSupport.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFileOrEmpty;
using testing_support::TempDir;
using testing_support::WriteFile;

using command_test::Outcome;
using command_test::RunCommand;

// Copies the file at SOURCE_DIR/`from` into `directory`.
std::string CopyIn(const std::string& from, const std::string& directory) {
  std::string contents;
  EXPECT_TRUE(testing_support::ReadFile(std::string(SOURCE_DIR) + "/" + from, contents)) << from;
  const std::string to = directory + "/" + from.substr(from.find_last_of('/') + 1);
  WriteFile(to, contents);
  return to;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Directory(const TempDir& dir, const std::string& name) {
  const std::string path = dir.File(name);
  mkdir(path.c_str(), 0755);
  return path;
}

TEST(Batch, GoodFilesAsOneAtATimeAndEachBadFileFailsAlone) {
  if (!testing_support::kCommandReads3DFiles) {
    GTEST_SKIP() << "ase-export is built without the import library";
  }
  // With the pictures where the command draws them.
  const bool previews = command_test::DrawsPreviews();
  TempDir dir;
  TempDir scratch;
  const std::string in = Directory(dir, "in");
  const std::vector<std::string> good = {CopyIn("samples/sample.json", in),
                                         CopyIn("tests/golden/road.json", in),
                                         CopyIn("tests/golden/all_collision.json", in),
                                         CopyIn("tests/golden/no_materials.json", in),
                                         CopyIn("fuzz/corpus/import/cube.obj", in),
                                         in + "/tri.stl"};
  WriteFile(good.back(),
            "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
            "endloop\nendfacet\nendsolid t\n");
  struct Bad {
    std::string path;
    const char* reason;
  };
  // The time limit is well above the few seconds of processor time that the
  // library takes at worst on the crash file before its wild read faults (up
  // to 3 s in 300 runs), which would otherwise sometimes end as a time-out.
  const std::vector<Bad> bad = {
      {CopyIn("fuzz/findings/import-ply-endless-loop.ply", in),
       "the file could not be read within 10 seconds"},
      {CopyIn("fuzz/findings/import-ogex-failed-library-check.ogex", in),
       "the import library stopped on a failed check of its own"},
      // Its one face has no corners: nothing left to export.
      {CopyIn("fuzz/findings/import-ply-failed-library-check.ply", in),
       "the file holds no triangles"},
      {CopyIn("fuzz/findings/import-ply-library-crash.ply", in),
       "the import library crashed on this file"},
  };
  std::vector<std::string> args = good;
  for (const Bad& b : bad) args.push_back(b.path);
  const std::string batch = Directory(dir, "batch");
  const std::string pictures = Directory(dir, "pictures");
  for (const char* option : {"-o", batch.c_str(), "-j", "4", "--time-limit", "10"}) {
    args.push_back(option);
  }
  if (previews) {
    for (const char* option : {"--preview", pictures.c_str(), "--preview-size", "240x200"}) {
      args.push_back(option);
    }
  }
  const Outcome outcome = RunCommand(args, scratch);
  EXPECT_EQ(outcome.status, 1);

  // One line of ours per bad file (nothing of the library's own words), and
  // the summary at the end; besides them only the warnings that the good
  // files give when converted alone (their collision meshes are sketches).
  const std::vector<std::string> lines = Lines(outcome.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "ase-export: 6 files written, 4 failed");
  size_t ours = 0;
  std::multiset<std::string> warnings;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.rfind("ase-export: ", 0), 0u) << line;
    if (line.rfind("ase-export: ", 0) != 0) continue;
    if (line.find(": warning: ") != std::string::npos) {
      warnings.insert(line);
    } else {
      ++ours;
    }
  }
  EXPECT_EQ(ours, bad.size() + 1) << outcome.err;
  for (const Bad& b : bad) {
    const std::string line = "ase-export: " + b.path + ": " + b.reason;
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }

  const std::string single = Directory(dir, "single");
  std::vector<std::string> expected;
  std::multiset<std::string> warningsAlone;
  for (const std::string& input : good) {
    const std::string base = input.substr(in.size() + 1, input.find_last_of('.') - in.size() - 1);
    expected.push_back(base + ".ase");
    std::vector<std::string> aloneArgs = {input, "-o", single + "/" + base + ".ase"};
    if (previews) {
      for (const std::string& option : {std::string("--preview"), single + "/" + base + ".png",
                                        std::string("--preview-size"), std::string("240x200")}) {
        aloneArgs.push_back(option);
      }
    }
    const Outcome alone = RunCommand(aloneArgs, scratch);
    ASSERT_EQ(alone.status, 0) << alone.err;
    for (const std::string& line : Lines(alone.err)) warningsAlone.insert(line);
    const std::string written = command_test::ReadAse(batch + "/" + base + ".ase");
    EXPECT_FALSE(written.empty()) << base;
    EXPECT_EQ(written, command_test::ReadAse(single + "/" + base + ".ase")) << base;
    if (previews) {
      EXPECT_EQ(ReadFileOrEmpty(pictures + "/" + base + ".png"),
                ReadFileOrEmpty(single + "/" + base + ".png"))
          << base;
    }
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(testing_support::DirectoryEntries(batch), expected);
  EXPECT_EQ(warnings, warningsAlone);
}

// A clash fails the files it concerns, each with its line, and nothing is
// written over anything; the other files of the batch are written.
TEST(Batch, InputsThatWouldWriteOneFileFailAloneAndTheOthersAreWritten) {
  const std::string model = ReadFileOrEmpty(std::string(SOURCE_DIR) + "/tests/golden/road.json");
  const std::string ase = ReadFileOrEmpty(std::string(SOURCE_DIR) + "/tests/golden/road.ase");
  struct Case {
    std::vector<std::string> args;  // "@" the folder
    int status;
    std::vector<std::string> lines;    // the clashes' lines, in this order
    std::vector<std::string> written;  // made by the run
    std::vector<std::string> kept;     // left as they were
  };
  const Case cases[] = {
      {{"@b.json", "@a.json", "@sub/a.json", "-o", "@out"},
       1,
       {"@a.json: not converted: @sub/a.json would write @out/a.ase too",
        "@sub/a.json: not converted: @a.json would write @out/a.ase too"},
       {"out/b.ase"},
       {"out/a.ase"}},
      {{"@b.json", "@a.json", "@a.obj"},
       1,
       {"@a.json: not converted: @a.obj would write @a.ase too",
        "@a.obj: not converted: @a.json would write @a.ase too"},
       {"b.ase"},
       {"a.ase"}},
      {{"@b.json", "@a.json", "@sub/../a.json"},
       1,
       {"@sub/../a.json: given twice; converted once"},
       {"a.ase", "b.ase"},
       {}},
      {{"@a.json", "@sub/a.json", "@b.json", "--preview", "@out/"},
       1,
       {"@a.json: not converted: @sub/a.json would write @out/a.png too",
        "@sub/a.json: not converted: @a.json would write @out/a.png too"},
       {"b.ase", "out/b.png"},
       {"a.ase", "sub/a.ase", "out/a.png"}},
      // The ASE file another input writes is this run's output, not an input.
      {{"@a.json", "@sub/../a.ase"}, 0, {}, {"a.ase"}, {}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " " + arg;
    SCOPED_TRACE(shown);
    const bool asksPreview = std::find(c.args.begin(), c.args.end(), "--preview") != c.args.end();
    if (asksPreview && !command_test::DrawsPreviews()) continue;
    const bool reads3D = std::find(c.args.begin(), c.args.end(), "@a.obj") != c.args.end();
    if (reads3D && !testing_support::kCommandReads3DFiles) continue;
    TempDir dir;
    TempDir scratch;
    Directory(dir, "sub");
    Directory(dir, "out");
    for (const char* path : {"a.json", "sub/a.json", "b.json"}) WriteFile(dir.File(path), model);
    WriteFile(dir.File("a.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // An earlier run's files, with bytes no conversion here writes.
    WriteFile(dir.File("a.ase"), ase);
    for (const std::string& kept : c.kept) WriteFile(dir.File(kept), "an earlier " + kept);
    auto inDir = [&](const std::string& text) {
      std::string path = text;
      for (size_t at; (at = path.find('@')) != std::string::npos;) {
        path.replace(at, 1, dir.path() + "/");
      }
      return path;
    };
    std::vector<std::string> args = {"-j", "1"};
    for (const std::string& arg : c.args) args.push_back(inDir(arg));
    const Outcome outcome = RunCommand(args, scratch);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    std::string lines;
    for (const std::string& line : Lines(outcome.err)) {
      if (line.find("not converted") != std::string::npos ||
          line.find("given twice") != std::string::npos) {
        lines += line + "\n";
      }
    }
    std::string expected;
    for (const std::string& line : c.lines) expected += "ase-export: " + inDir(line) + "\n";
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(outcome.err.find("Try 'ase-export --help'"), std::string::npos) << outcome.err;
    for (const std::string& path : c.written) {
      EXPECT_EQ(command_test::ReadAse(dir.File(path)).compare(0, 19, "*3DSMAX_ASCIIEXPORT"), 0)
          << path;
    }
    for (const std::string& path : c.kept) {
      EXPECT_EQ(ReadFileOrEmpty(dir.File(path)), "an earlier " + path) << path;
    }
    for (const char* input : {"a.json", "sub/a.json", "b.json"}) {
      EXPECT_EQ(ReadFileOrEmpty(dir.File(input)), model) << input;
    }
  }
}

// Outputs are compared as the writer will open them: a link is followed to
// the file it leads to (where a dangling one points), pictures as well as
// ASE files, and every clash is named, not only the first. The files of a
// clash fail; the others are written.
TEST(Batch, OutputsThroughLinksAreComparedByTheFileTheyWrite) {
  const std::string model = ReadFileOrEmpty(std::string(SOURCE_DIR) + "/tests/golden/road.json");
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name in DIR, its text
    std::vector<std::string> args;                           // DIR/ prefixed where relative
    std::vector<std::string> messages;                       // DIR/ prefixed before "@"
    std::vector<std::string> written;                        // ASE files made
    const char* summary;
  };
  const Case cases[] = {
      {"an output link to another input",
       {{"out/a.ase", "../b.json"}},
       {"a.json", "b.json", "-o", "out"},
       {"@a.json: not converted: it would write @out/a.ase (a link to @b.json), which is an input"},
       {"out/b.ase"},
       "1 file written, 1 failed"},
      {"a preview link to another input",
       {{"pics/a.png", "../b.json"}},
       {"a.json", "b.json", "-o", "out", "--preview", "pics"},
       {"@a.json: not converted: it would write @pics/a.png (a link to @b.json), which is an "
        "input"},
       {"out/b.ase"},
       "1 file written, 1 failed"},
      {"two output links to one file",
       {{"out/a.ase", "../t.ase"}, {"out/b.ase", "../t.ase"}},
       {"a.json", "b.json", "-o", "out"},
       {"@a.json: not converted: @b.json would write @out/b.ase (a link to @t.ase) too",
        "@b.json: not converted: @a.json would write @t.ase too"},
       {},
       "0 files written, 2 failed"},
      {"two dangling links to one new file",
       {{"out/a.ase", "../new.ase"}, {"out/b.ase", "../sub/../new.ase"}},
       {"a.json", "b.json", "-o", "out"},
       {"@a.json: not converted: @b.json would write @out/b.ase (a link to @new.ase) too",
        "@b.json: not converted: @a.json would write @new.ase too"},
       {},
       "0 files written, 2 failed"},
      {"a link to an output of another input",
       {{"out/a.ase", "b.ase"}},
       {"a.json", "b.json", "-o", "out"},
       {"@a.json: not converted: @b.json would write @out/b.ase too",
        "@b.json: not converted: @a.json would write @out/b.ase too"},
       {},
       "0 files written, 2 failed"},
      {"every clash of one batch",
       {{"out/a.ase", "../c.json"}, {"out/b.ase", "../t.ase"}, {"out/c.ase", "../t.ase"}},
       {"a.json", "b.json", "c.json", "-o", "out"},
       {"@a.json: not converted: it would write @out/a.ase (a link to @c.json), which is an input",
        "@b.json: not converted: @c.json would write @out/c.ase (a link to @t.ase) too",
        "@c.json: not converted: @b.json would write @t.ase too"},
       {},
       "0 files written, 3 failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool asksPreview = std::find(c.args.begin(), c.args.end(), "--preview") != c.args.end();
    if (asksPreview && !command_test::DrawsPreviews()) continue;
    TempDir dir;
    TempDir scratch;
    for (const char* folder : {"out", "pics", "sub"}) Directory(dir, folder);
    for (const char* input : {"a.json", "b.json", "c.json"}) WriteFile(dir.File(input), model);
    for (const auto& link : c.links) {
      ASSERT_EQ(symlink(link.second.c_str(), dir.File(link.first).c_str()), 0);
    }
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(arg[0] == '-' ? arg : dir.File(arg));
    std::string expected;
    for (const std::string& message : c.messages) {
      std::string line = message;
      for (size_t at; (at = line.find('@')) != std::string::npos;) {
        line.replace(at, 1, dir.path() + "/");
      }
      expected += "ase-export: " + line + "\n";
    }
    std::vector<std::string> before = testing_support::DirectoryEntries(dir.path());
    const Outcome outcome = RunCommand(args, scratch);
    EXPECT_EQ(outcome.status, 1);
    std::string lines;
    for (const std::string& line : Lines(outcome.err)) {
      if (line.find(": not converted: ") != std::string::npos) lines += line + "\n";
    }
    EXPECT_EQ(lines, expected);
    EXPECT_NE(outcome.err.find("ase-export: " + std::string(c.summary) + "\n"), std::string::npos)
        << outcome.err;
    // Nothing is written over a file of a clash, nor through its links.
    EXPECT_EQ(testing_support::DirectoryEntries(dir.path()), before);
    for (const char* input : {"a.json", "b.json", "c.json"}) {
      EXPECT_EQ(ReadFileOrEmpty(dir.File(input)), model) << input;
    }
    for (const char* made : {"t.ase", "new.ase"}) EXPECT_FALSE(FileExists(dir.File(made)));
    for (const std::string& path : c.written) {
      EXPECT_EQ(command_test::ReadAse(dir.File(path)).compare(0, 19, "*3DSMAX_ASCIIEXPORT"), 0)
          << path;
    }
  }
}

// A conversion whose process cannot be started is the command's failure,
// not its file's: the line says so, with the system's reason, and so does
// the report. No process can be had by a user whose process limit is 1,
// which the command's own process fills (prlimit sets it, then runs the
// command), so fork() fails for real.
TEST(Batch, AConversionThatCannotBeStartedIsTheCommandsFailureNotTheFiles) {
  if (command_test::UnderWindows()) GTEST_SKIP() << "a POSIX process limit";
  if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/prlimit";
  TempDir dir, scratch;
  const std::string input = CopyIn("samples/sample.json", dir.path());
  // The user without rights writes the output and the report here, and
  // runs a copy of the program it can reach.
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  hardening::OpenToEveryone(scratch.path());
  for (const char* name : {".stdout", ".stderr"}) {
    WriteFile(scratch.File(name), "");
    ASSERT_EQ(chmod(scratch.File(name).c_str(), 0666), 0);
  }
  const std::string copy = scratch.File("ase-export");
  WriteFile(copy, ReadFileOrEmpty(command_test::CommandPath()));
  ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
  const std::string output = dir.File("sample.ase");
  const std::string reportPath = dir.File("report.json");
  std::string skipReason;
  const std::string ran = hardening::RunUnprivileged(
      [&](std::string& out) {
        // A sanitizer build's leak check needs a thread of its own, which
        // that limit refuses too.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        const Outcome o =
            RunCommand({"--nproc=1", copy, input, "-o", output, "--report", reportPath},
                       scratch.path(), "/usr/bin/prlimit");
        out = std::to_string(o.status) + "\n" + o.err;
      },
      skipReason);
  if (!skipReason.empty()) GTEST_SKIP() << skipReason;
  const size_t newline = ran.find('\n');
  ASSERT_NE(newline, std::string::npos) << ran;
  EXPECT_EQ(ran.substr(0, newline), "1");
  EXPECT_EQ(ran.substr(newline + 1), "ase-export: could not start the process to convert " + input +
                                         " (Resource temporarily unavailable)\n");
  EXPECT_EQ(access(output.c_str(), F_OK), -1);
  const nlohmann::json report = nlohmann::json::parse(ReadFileOrEmpty(reportPath), nullptr, false);
  ASSERT_FALSE(report.is_discarded()) << ReadFileOrEmpty(reportPath);
  EXPECT_EQ(report["failed"], 1);
  EXPECT_EQ(report["files"][0]["reason"],
            "ase-export could not start the process to convert it (Resource temporarily "
            "unavailable)");
}

}  // namespace
