// Whose fault it is when the import library stops ase-export's child, told
// end to end: the library is made to misbehave by a stand-in loaded in front
// of it (LibraryStandIn.cpp), since no small file makes it do each of these
// for certain. A heap the library corrupted is its crash, as its reads
// outside its memory are, and not a check of its own; its memory bound
// refusing it is out of memory; and a child killed from outside is named so,
// whatever the rest of the machine runs out of meanwhile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Fixtures.h"
#include "RunCommand.h"
#include "StandIn.h"
#include "support/TestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#define ASE_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ASE_TEST_UNDER_ASAN 1
#endif
#endif

namespace {

using command_test::Outcome;
using command_test::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

using command_test::StandIn;
using command_test::WhyNoStandIn;

void WriteShop(const TempDir& dir, const std::string& name) {
  WriteFile(dir.File(name + ".obj"), import_fixtures::kShopObj);
  WriteFile(dir.File("shop.mtl"), import_fixtures::kShopMtl);
}

TEST(LibraryStop, EachStopInTheLibraryIsNamedForItsOwner) {
  const std::string why = WhyNoStandIn();
  if (!why.empty()) GTEST_SKIP() << why;
#ifdef ASE_TEST_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer keeps the C library's heap checks and the memory bound away";
#endif
  const std::string crash = "the import library crashed on this file";
  const std::string check = "the import library stopped on a failed check of its own";
  struct Case {
    const char* mode;
    std::string reason;
  } const cases[] = {
      {"heap-check", crash}, {"assert", check},           {"abort", check},
      {"terminate", check},  {"memory", "out of memory"},
  };
  TempDir dir;
  TempDir scratch;
  WriteShop(dir, "a");
  WriteShop(dir, "b");
  const std::vector<std::string> before = dir.Entries();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const StandIn standIn(c.mode);
    // Alone, where the child writes to the command's stderr, and in a batch,
    // where the command gathers what it writes.
    const Outcome alone = RunCommand({dir.File("a.obj")}, scratch);
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(alone.err, "ase-export: " + dir.File("a.obj") + ": " + c.reason + "\n");
    const Outcome batch = RunCommand({dir.File("a.obj"), dir.File("b.obj"), "-j", "1"}, scratch);
    EXPECT_EQ(batch.status, 1);
    EXPECT_EQ(batch.err, "ase-export: " + dir.File("a.obj") + ": " + c.reason + "\n" +
                             "ase-export: " + dir.File("b.obj") + ": " + c.reason + "\n" +
                             "ase-export: 0 files written, 2 failed\n");
    EXPECT_EQ(dir.Entries(), before);
  }
}

// The kernel's count of the processes its out-of-memory killer ended, or
// -1 where it does not say.
long OomKills() {
  std::ifstream vmstat("/proc/vmstat");
  std::string name;
  long value = 0;
  while (vmstat >> name >> value) {
    if (name == "oom_kill") return value;
  }
  return -1;
}

// Writes `text` into the control file at `path`; whether it took.
bool Control(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

// Makes the kernel's out-of-memory killer end a process of its own
// elsewhere: one that touches more memory than the memory group made for it
// (cgroup v1 or v2, which takes root) allows. Whether the kernel's count
// rose.
bool OomKillElsewhere() {
  const long before = OomKills();
  std::string group;
  std::string limitFile;
  std::ifstream own("/proc/self/cgroup");
  for (std::string line; std::getline(own, line);) {
    const size_t colon = line.find(':'), second = line.find(':', colon + 1);
    if (colon == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(colon + 1, second - colon - 1);
    const std::string path = line.substr(second + 1);
    if (controllers == "memory") {
      group = "/sys/fs/cgroup/memory" + path;
      limitFile = "memory.limit_in_bytes";
    } else if (controllers.empty() && group.empty() &&
               testing_support::ReadFileOrEmpty("/sys/fs/cgroup" + path + "/cgroup.controllers")
                       .find("memory") != std::string::npos) {
      group = "/sys/fs/cgroup" + path;
      limitFile = "memory.max";
    }
  }
  if (group.empty()) return false;
  group += "/ase-test-oom-" + std::to_string(getpid());
  if (mkdir(group.c_str(), 0755) != 0) return false;
  if (Control(group + "/" + limitFile, "33554432")) {
    Control(group + "/memory.memsw.limit_in_bytes", "33554432");
    Control(group + "/memory.swap.max", "0");
    const pid_t pid = fork();
    if (pid == 0) {
      if (!Control(group + "/cgroup.procs", std::to_string(getpid()))) _exit(1);
      for (int i = 0; i < 256; ++i) {
        void* block = std::malloc(size_t{1} << 20);
        if (block == nullptr) _exit(1);
        std::memset(block, 1, size_t{1} << 20);
      }
      _exit(0);
    }
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
  rmdir(group.c_str());
  return before >= 0 && OomKills() > before;
}

TEST(LibraryStop, AChildKilledFromOutsideIsNotOutOfMemory) {
  const std::string why = WhyNoStandIn();
  if (!why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  TempDir scratch;
  WriteShop(dir, "a");
  const std::string pidFile = scratch.File("pid");
  const StandIn standIn("wait");
  setenv("ASE_TEST_STAND_IN_PID_FILE", pidFile.c_str(), 1);
  bool oomElsewhere = false;
  bool killed = false;
  // Once the child waits in the library's reading, the machine runs out of
  // memory elsewhere, where it can be made to, and then the child is killed.
  std::thread killer([&] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!testing_support::FileExists(pidFile) && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const pid_t child =
        static_cast<pid_t>(std::atol(testing_support::ReadFileOrEmpty(pidFile).c_str()));
    if (child <= 0) return;
    oomElsewhere = OomKillElsewhere();
    killed = kill(child, SIGKILL) == 0;
  });
  const Outcome outcome = RunCommand({dir.File("a.obj")}, scratch);
  killer.join();
  ASSERT_TRUE(killed) << outcome.err;
  if (!oomElsewhere) std::printf("(the machine's out-of-memory killer could not be made to run)\n");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "ase-export: " + dir.File("a.obj") + ": stopped by a signal (Killed)\n");
}

}  // namespace
