// The tests' temporary directories leave nothing behind: a failed test's
// goes with it, and a test program killed by a signal leaves its own to the
// next program's first directory.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

using testing_support::FileExists;
using testing_support::TempDir;

// Checks both ways a TempDir is cleaned up: by its destructor when a test fails, and by
// RemoveTempDirsOfEndedProcesses when its process was killed. The path is a global because
// EXPECT_FATAL_FAILURE runs a statement that cannot use the test's local variables.
std::string g_failedTestsDir;

void FailWithADirectory() {
  TempDir dir;
  g_failedTestsDir = dir.path();
  testing_support::WriteFile(dir.File("left"), "x");
  ASSERT_TRUE(false) << "failed on purpose";
}

TEST(TempDir, AFailedTestsDirectoryGoesWithIt) {
  // Passes only if the function fails fatally with this text, so the failure on purpose does not
  // fail this test.
  EXPECT_FATAL_FAILURE(FailWithADirectory(), "failed on purpose");
  ASSERT_FALSE(g_failedTestsDir.empty());
  EXPECT_FALSE(FileExists(g_failedTestsDir));
}

TEST(TempDir, AKilledProgramsDirectoriesGoAndRunningOnesStay) {
  TempDir own;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    TempDir dir;
    testing_support::WriteFile(dir.File("left"), "x");
    const std::string line = dir.path() + "\n";
    if (write(ends[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(1);
    // SIGKILL cannot be caught, so the child's TempDir destructor never runs and its directory
    // stays behind.
    raise(SIGKILL);
    _exit(1);
  }
  ASSERT_GT(pid, 0);
  // The parent must drop its own write end; otherwise the read below would never see the end of
  // the pipe if the child died before writing its line.
  close(ends[1]);
  std::string path;
  char c = 0;
  while (read(ends[0], &c, 1) == 1 && c != '\n') path += c;
  close(ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(FileExists(path + "/left")) << path;

  const std::vector<std::string> removed = testing_support::RemoveTempDirsOfEndedProcesses();
  EXPECT_NE(std::find(removed.begin(), removed.end(), path), removed.end()) << path;
  EXPECT_FALSE(FileExists(path));
  EXPECT_TRUE(FileExists(own.path()));
  EXPECT_EQ(std::find(removed.begin(), removed.end(), own.path()), removed.end());
}

}  // namespace
