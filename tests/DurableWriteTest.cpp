// What a written target survives: the system calls of an export, seen
// through the linker's --wrap. The file's bytes reach the disk before it
// takes the target's place, the directory's entry after; the process's
// umask is never touched (it is shared with every other thread).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AseExport.h"
#include "support/TestSupport.h"

namespace {

std::vector<std::string>* systemCalls = nullptr;

void NoteCall(const std::string& call) {
  if (systemCalls != nullptr) systemCalls->push_back(call);
}

}  // namespace

extern "C" {

int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);
mode_t __real_umask(mode_t mask);

int __wrap_fsync(int fd) {
  struct stat status;
  const bool directory = fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
  NoteCall(directory ? "fsync directory" : "fsync file");
  return __real_fsync(fd);
}

int __wrap_rename(const char* from, const char* to) {
  NoteCall("rename");
  return __real_rename(from, to);
}

mode_t __wrap_umask(mode_t mask) {
  NoteCall("umask");
  return __real_umask(mask);
}

}  // extern "C"

namespace {

using testing_support::NewModelWithMeshes;
using testing_support::ScriptedUi;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(DurableWrite, FileSyncedBeforeTheRenameAndItsDirectoryAfterWithoutUmask) {
  for (const bool targetExists : {false, true}) {
    SCOPED_TRACE(targetExists ? "target exists" : "new target");
    TempDir dir;
    const std::string path = dir.File("out.ase");
    if (targetExists) WriteFile(path, "old\n");
    ScriptedUi ui(path);
    std::vector<std::string> calls;
    systemCalls = &calls;
    const int result = ase::RunExport(NewModelWithMeshes(2), ui);
    systemCalls = nullptr;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"fsync file", "rename", "fsync directory"}));
  }
}

TEST(DurableWrite, NewFileModeIsWhatTheUmaskLeavesOf0666) {
  struct Case {
    mode_t umask;
    mode_t mode;
  };
  for (const Case c : {Case{022, 0644}, Case{077, 0600}, Case{002, 0664}, Case{0, 0666}}) {
    SCOPED_TRACE(c.umask);
    TempDir dir;
    const std::string path = dir.File("new.ase");
    const mode_t old = umask(c.umask);
    ScriptedUi ui(path);
    const int result = ase::RunExport(NewModelWithMeshes(1), ui);
    umask(old);
    ASSERT_EQ(result, 0);
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.mode);
  }
}

}  // namespace
