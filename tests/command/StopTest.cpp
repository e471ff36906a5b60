// A run stopped from outside while it writes large files: no temporary file
// stays, every old target stays as it was, the files written before the stop
// are whole, and the command says so and ends by the signal.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RunCommand.h"

namespace {

using testing_support::ReadFileOrEmpty;
using testing_support::TempDir;
using testing_support::WriteFile;

// A model description of one mesh whose ASE file is about 60 MB.
std::string LargeModel() {
  const int vertices = 60000;
  std::string text = "{\"meshes\": [{\"name\": \"Big\", \"vertices\": [";
  for (int i = 0; i < vertices; ++i) {
    text += (i > 0 ? ",{\"position\":[" : "{\"position\":[") + std::to_string(i % 300) + "," +
            std::to_string(i / 300) + ",0]}";
  }
  text += "], \"triangles\": [";
  for (int i = 0; i < 150000; ++i) {
    text += (i > 0 ? ",{\"corners\":[" : "{\"corners\":[") + std::to_string(i % vertices) + "," +
            std::to_string((i + 1) % vertices) + "," + std::to_string((i + 300) % vertices) +
            "],\"smoothingGroup\":1}";
  }
  return text + "]}]}";
}

bool HoldsTemporaryFile(const std::string& directory) {
  for (const std::string& name : testing_support::DirectoryEntries(directory)) {
    if (name.rfind(".ase-export-", 0) == 0) return true;
  }
  return false;
}

// Whether a child of `parent` has a file in `directory` open: a temporary
// file, which has no name until it is written where the file system allows.
bool WritesIn(pid_t parent, const std::string& directory);

// Waits until `holds` is true while the command `pid` runs (polled every
// half millisecond); false when the command ended first. The command is
// left to its caller to reap.
bool WhileRunning(pid_t pid, const std::function<bool()>& holds) {
  for (;;) {
    if (holds()) return true;
    siginfo_t ended{};
    if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        ended.si_pid != 0) {
      return false;
    }
    usleep(500);
  }
}

// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return children;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    const std::string stat = ReadFileOrEmpty("/proc/" + std::string(entry->d_name) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent) {
      children.push_back(pid);
    }
  }
  closedir(proc);
  return children;
}

bool WritesIn(pid_t parent, const std::string& directory) {
  for (const pid_t child : ChildrenOf(parent)) {
    const std::string fds = "/proc/" + std::to_string(child) + "/fd";
    for (const std::string& fd : testing_support::DirectoryEntries(fds)) {
      char target[4096];
      const ssize_t n = readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
      if (n <= 0) continue;
      if (std::string(target, static_cast<size_t>(n)).rfind(directory + "/", 0) == 0) return true;
    }
  }
  return false;
}

enum class Target { kCommand, kGroup, kChildren };

TEST(Stop, ASignalDuringABatchOfLargeFilesLeavesNoTemporaryFileAndEveryOldTarget) {
  TempDir dir;
  const std::string in = dir.File("in");
  const std::string out = dir.File("out");
  mkdir(in.c_str(), 0755);
  mkdir(out.c_str(), 0755);
  const std::string model = LargeModel();
  std::vector<std::string> inputs;
  for (int i = 0; i < 6; ++i) {
    inputs.push_back(in + "/m" + std::to_string(i) + ".json");
    WriteFile(inputs.back(), model);
  }
  {
    const command_test::Outcome alone =
        command_test::RunCommand({inputs[0], "-o", dir.File("whole.ase")}, dir);
    ASSERT_EQ(alone.status, 0) << alone.err;
  }
  const std::string whole = ReadFileOrEmpty(dir.File("whole.ase"));
  ASSERT_GT(whole.size(), 10000000u);

  struct Case {
    const char* what;
    Target target;
    int signal;
    // The line the command ends with, before the count; null when it cannot
    // say one (killed) or goes on.
    const char* stopLine;
  };
  const Case cases[] = {
      {"SIGTERM to the command", Target::kCommand, SIGTERM, "stopped by a signal (Terminated)"},
      {"SIGINT to the process group", Target::kGroup, SIGINT, "stopped by a signal (Interrupt)"},
      {"SIGHUP to the process group", Target::kGroup, SIGHUP, "stopped by a signal (Hangup)"},
      {"SIGKILL to the command", Target::kCommand, SIGKILL, nullptr},
      // No process is left to clean up: the file being written has no name.
      {"SIGKILL to the process group", Target::kGroup, SIGKILL, nullptr},
      {"SIGKILL to the children", Target::kChildren, SIGKILL, nullptr},
  };
  // Children the command leaves behind when it is killed come to this
  // process, which waits for them.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t i = 0; i < inputs.size(); ++i) {
      WriteFile(out + "/m" + std::to_string(i) + ".ase", "old\n");
    }
    const std::string errPath = dir.File("stderr");
    std::vector<std::string> args{"-o", out, "-j", "2"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    command_test::Start start;
    start.errPath = errPath;
    start.ownGroup = true;
    const pid_t pid = command_test::StartCommand(args, start);
    ASSERT_GT(pid, 0);
    // Signals once a child is writing its file (after its model is read).
    const bool writing =
        WhileRunning(pid, [&] { return HoldsTemporaryFile(out) || WritesIn(pid, out); });
    ASSERT_TRUE(writing) << ReadFileOrEmpty(errPath);
    size_t killedChildren = 0;
    if (c.target == Target::kCommand) kill(pid, c.signal);
    if (c.target == Target::kGroup) kill(-pid, c.signal);
    if (c.target == Target::kChildren) {
      for (const pid_t child : ChildrenOf(pid)) killedChildren += kill(child, c.signal) == 0;
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // And whatever it left running.
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }

    EXPECT_FALSE(HoldsTemporaryFile(out)) << testing_support::DirectoryEntries(out).size();
    size_t complete = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
      const std::string written = ReadFileOrEmpty(out + "/m" + std::to_string(i) + ".ase");
      if (written == whole) {
        ++complete;
      } else {
        EXPECT_EQ(written, "old\n") << i;
      }
    }
    EXPECT_EQ(testing_support::DirectoryEntries(out).size(), inputs.size());
    const std::string err = ReadFileOrEmpty(errPath);
    if (c.target == Target::kChildren) {
      // The others go on; each killed one fails alone, named as stopped.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      EXPECT_GE(killedChildren, 1u);
      EXPECT_EQ(complete, inputs.size() - killedChildren);
      EXPECT_NE(err.find(": stopped by a signal (Killed)\n"), std::string::npos) << err;
      EXPECT_NE(err.find("ase-export: " + std::to_string(complete) + " files written, " +
                         std::to_string(killedChildren) + " failed\n"),
                std::string::npos)
          << err;
      EXPECT_EQ(err.find("fault"), std::string::npos) << err;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
      EXPECT_LT(complete, inputs.size());
      if (c.stopLine != nullptr) {
        EXPECT_EQ(err, "ase-export: " + std::string(c.stopLine) + "; " + std::to_string(complete) +
                           (complete == 1 ? " file" : " files") + " written before the stop\n");
      }
    }
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// The size of the file at `path`, or -1.
long long SizeOf(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

// A stop while a child draws the picture of the file it has just put in
// place: that file is written, and the stop's count says so, though the
// child had not ended.
TEST(Stop, TheCountHoldsEveryTargetReplacedThoughItsChildHadNotEnded) {
  TempDir dir;
  const std::string in = dir.File("in");
  const std::string out = dir.File("out");
  const std::string pictures = dir.File("pictures");
  for (const std::string& folder : {in, out, pictures}) mkdir(folder.c_str(), 0755);
  const std::string model = LargeModel();
  std::vector<std::string> inputs;
  for (int i = 0; i < 3; ++i) {
    inputs.push_back(in + "/m" + std::to_string(i) + ".json");
    WriteFile(inputs.back(), model);
    WriteFile(out + "/m" + std::to_string(i) + ".ase", "old\n");
  }
  const std::string errPath = dir.File("stderr");
  std::vector<std::string> args{"-o", out, "--preview", pictures, "-j", "1"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  command_test::Start start;
  start.errPath = errPath;
  start.ownGroup = true;
  const pid_t pid = command_test::StartCommand(args, start);
  ASSERT_GT(pid, 0);
  // The first target replaced: its child draws its picture next.
  const bool replaced = WhileRunning(pid, [&] { return SizeOf(out + "/m0.ase") > 4; });
  ASSERT_TRUE(replaced) << ReadFileOrEmpty(errPath);
  kill(-pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;

  size_t complete = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string written = ReadFileOrEmpty(out + "/m" + std::to_string(i) + ".ase");
    if (written != "old\n") {
      ++complete;
      EXPECT_GT(written.size(), 10000000u) << i;
    }
  }
  ASSERT_GE(complete, 1u);
  EXPECT_EQ(ReadFileOrEmpty(errPath),
            "ase-export: stopped by a signal (Interrupt); " + std::to_string(complete) +
                (complete == 1 ? " file" : " files") + " written before the stop\n");
}

// Whatever stops a run with a report, the command's own files for it (the
// run's claims, each file's report entry) leave nothing in the folder for
// temporary files: the command's TMPDIR, a folder of the test's own, is
// empty afterwards.
TEST(Stop, AStoppedRunWithAReportLeavesNothingInTheTemporaryFolder) {
  TempDir dir;
  const std::string in = dir.File("in");
  const std::string out = dir.File("out");
  const std::string tmp = dir.File("tmp");
  for (const std::string& folder : {in, out, tmp}) mkdir(folder.c_str(), 0755);
  const std::string model = LargeModel();
  std::vector<std::string> inputs;
  for (int i = 0; i < 3; ++i) {
    inputs.push_back(in + "/m" + std::to_string(i) + ".json");
    WriteFile(inputs.back(), model);
  }
  struct Case {
    const char* what;
    int signal;
  };
  const Case cases[] = {
      {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGKILL", SIGKILL}};
  // Children the command leaves behind when it is killed come to this
  // process, which waits for them.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{"-o", out, "-j", "2", "--report", dir.File("r.json")};
    args.insert(args.end(), inputs.begin(), inputs.end());
    command_test::Start start;
    start.tmpdir = tmp;
    const pid_t pid = command_test::StartCommand(args, start);
    ASSERT_GT(pid, 0);
    // Signals once a child is writing its file.
    const bool writing =
        WhileRunning(pid, [&] { return HoldsTemporaryFile(out) || WritesIn(pid, out); });
    ASSERT_TRUE(writing);
    kill(pid, c.signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    EXPECT_EQ(testing_support::DirectoryEntries(tmp), std::vector<std::string>());
    for (const std::string& name : testing_support::DirectoryEntries(tmp)) {
      std::filesystem::remove_all(tmp + "/" + name);
    }
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
