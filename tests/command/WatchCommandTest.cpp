// --watch: each change to an input, or to a file its conversion read, gives
// one conversion more; a change to any other file none; a stop ends it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "RunCommand.h"
#include "support/TestSupport.h"

namespace {

using testing_support::ReadFileOrEmpty;
using testing_support::TempDir;
using testing_support::WriteFile;

// The lines of the file `path` that begin with `prefix`.
std::vector<std::string> LinesOf(const std::string& path, const std::string& prefix) {
  const std::string text = ReadFileOrEmpty(path);
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', at)) {
    const std::string line = text.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// Waits until the file `path` holds `count` lines that begin with `prefix`,
// while the command `pid` runs. False when it ended first, or after two
// minutes: a cap on a test that would otherwise never end, not a measure of
// the machine.
bool WaitForLines(pid_t pid, const std::string& path, const std::string& prefix, size_t count) {
  const auto cap = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < cap) {
    if (LinesOf(path, prefix).size() >= count) return true;
    siginfo_t ended{};
    if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        ended.si_pid != 0) {
      return false;
    }
    usleep(2000);
  }
  return false;
}

// The process that runs the watch the test started as `pid`, for the
// files below `dir`: itself, or under Wine the Windows program that the
// loader started for it, which Wine gives a POSIX SIGINT as a Ctrl-C.
pid_t WatchingProcess(pid_t pid, const std::string& dir) {
  if (!command_test::UnderWindows()) return pid;
  for (const std::string& name : testing_support::DirectoryEntries("/proc")) {
    const pid_t other = static_cast<pid_t>(std::atoi(name.c_str()));
    if (other <= 0) continue;
    std::string line = ReadFileOrEmpty("/proc/" + name + "/cmdline");
    for (char& c : line) c = c == '\0' ? ' ' : c;
    if (line.find("ase-export.exe") != std::string::npos && line.find(dir) != std::string::npos &&
        line.find("start.exe") == std::string::npos && line.find("--watch") != std::string::npos) {
      return other;
    }
  }
  return -1;
}

TEST(WatchCommand, ConvertsAgainOnEachChangeToWhatItReadAndEndsOnAStop) {
  TempDir dir;
  const std::string models = dir.File("models");
  ASSERT_EQ(mkdir(models.c_str(), 0755), 0);
  const std::string gltf = models + "/ship.gltf";
  const std::string bin = models + "/ship.bin";
  const std::string out = dir.File("ship.ase");
  WriteFile(gltf, import_fixtures::GltfTriangleInBufferFile("ship.bin"));
  WriteFile(bin, import_fixtures::TriangleBufferFile());
  command_test::Start start;
  start.errPath = dir.File("watch.err");
  const pid_t pid = command_test::StartCommand({gltf, "-o", out, "--watch"}, start);
  ASSERT_GT(pid, 0);
  const std::string& err = start.errPath;
  const std::string watching = "ase-export: watching 2 files for changes (Ctrl-C ends)";
  const std::string converted = "ase-export: " + gltf + ": ";

  EXPECT_TRUE(WaitForLines(pid, err, watching, 1)) << ReadFileOrEmpty(err);
  EXPECT_TRUE(testing_support::FileExists(out));
  // The input written again, then its buffer, then a file it does not read
  // and the input again: one conversion each time, naming what changed.
  WriteFile(gltf, import_fixtures::GltfTriangleInBufferFile("ship.bin"));
  EXPECT_TRUE(WaitForLines(pid, err, converted, 1)) << ReadFileOrEmpty(err);
  EXPECT_TRUE(WaitForLines(pid, err, watching, 2)) << ReadFileOrEmpty(err);
  WriteFile(bin, import_fixtures::TriangleBufferFile());
  EXPECT_TRUE(WaitForLines(pid, err, converted, 2)) << ReadFileOrEmpty(err);
  EXPECT_TRUE(WaitForLines(pid, err, watching, 3)) << ReadFileOrEmpty(err);
  WriteFile(models + "/notes.txt", "not a part of the ship\n");
  WriteFile(gltf, import_fixtures::GltfTriangleInBufferFile("ship.bin"));
  EXPECT_TRUE(WaitForLines(pid, err, converted, 3)) << ReadFileOrEmpty(err);
  EXPECT_TRUE(WaitForLines(pid, err, watching, 4)) << ReadFileOrEmpty(err);

  const pid_t watcher = WatchingProcess(pid, dir.path());
  ASSERT_GT(watcher, 0);
  ASSERT_EQ(kill(watcher, SIGINT), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Ended by the signal, or on Windows by Ctrl-C's status, as a stopped run.
  const bool windows = command_test::UnderWindows();
  if (windows) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
  } else {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  }
  EXPECT_EQ(
      ReadFileOrEmpty(err),
      watching + "\n" + converted + gltf + " changed: " + out + " written\n" + watching + "\n" +
          converted + bin + " changed: " + out + " written\n" + watching + "\n" + converted + gltf +
          " changed: " + out + " written\n" + watching + "\n" +
          "ase-export: " + (windows ? "stopped by Ctrl-C" : "stopped by a signal (Interrupt)") +
          "; 4 files written before the stop\n");
}

// What is watched follows what the last conversion read: a glTF given
// another buffer is watched by that one, the old one no more, and the
// dependency file names it.
TEST(WatchCommand, FollowsTheFilesTheLastConversionRead) {
  TempDir dir;
  const std::string gltf = dir.File("ship.gltf");
  const std::string out = dir.File("ship.ase");
  const std::string depFile = dir.File("ship.d");
  WriteFile(gltf, import_fixtures::GltfTriangleInBufferFile("old.bin"));
  WriteFile(dir.File("old.bin"), import_fixtures::TriangleBufferFile());
  WriteFile(dir.File("new.bin"), import_fixtures::TriangleBufferFile());
  command_test::Start start;
  start.errPath = dir.File("watch.err");
  const pid_t pid = command_test::StartCommand({gltf, "--watch", "--depfile", depFile}, start);
  ASSERT_GT(pid, 0);
  const std::string& err = start.errPath;
  const std::string watching = "ase-export: watching 2 files for changes (Ctrl-C ends)";
  const std::string converted = "ase-export: " + gltf + ": ";
  EXPECT_TRUE(WaitForLines(pid, err, watching, 1)) << ReadFileOrEmpty(err);
  EXPECT_EQ(ReadFileOrEmpty(depFile), out + ": " + gltf + " " + dir.File("old.bin") + "\n");

  WriteFile(gltf, import_fixtures::GltfTriangleInBufferFile("new.bin"));
  EXPECT_TRUE(WaitForLines(pid, err, watching, 2)) << ReadFileOrEmpty(err);
  EXPECT_EQ(ReadFileOrEmpty(depFile), out + ": " + gltf + " " + dir.File("new.bin") + "\n");
  // The old buffer, then the new one: one conversion, for the new one.
  WriteFile(dir.File("old.bin"), import_fixtures::TriangleBufferFile());
  WriteFile(dir.File("new.bin"), import_fixtures::TriangleBufferFile());
  EXPECT_TRUE(WaitForLines(pid, err, watching, 3)) << ReadFileOrEmpty(err);
  const std::vector<std::string> lines = LinesOf(err, converted);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       converted + gltf + " changed: " + out + " written",
                       converted + dir.File("new.bin") + " changed: " + out + " written"}));

  const pid_t watcher = WatchingProcess(pid, dir.path());
  ASSERT_GT(watcher, 0);
  ASSERT_EQ(kill(watcher, SIGINT), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
}

}  // namespace
