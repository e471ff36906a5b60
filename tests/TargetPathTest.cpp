// What an export's target path names, resolved as the output file opens it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "TargetPath.h"
#include "support/TestSupport.h"

namespace {

using ase::TargetKind;
using testing_support::TempDir;
using testing_support::WriteFile;

// Builds one directory holding a plain file, links, a link loop and a fifo, opens a pipe, and
// checks how ase::ResolveTarget sorts paths to them. A path ends as a file to be made or replaced,
// as something written in place, or as a descriptor this process already has open. Links are
// followed first, so a link to /dev/stdout gives descriptor 1 just as the direct path does.
TEST(TargetPath, EachKindOfTarget) {
  TempDir dir;
  WriteFile(dir.File("old.ase"), "old\n");
  ASSERT_EQ(symlink("old.ase", dir.File("link.ase").c_str()), 0);
  // The directory called missing does not exist, and the expected path keeps missing/../ as
  // written: the link text is joined to its directory without being shortened.
  ASSERT_EQ(symlink("missing/../new.ase", dir.File("dangling.ase").c_str()), 0);
  ASSERT_EQ(symlink("dangling.ase", dir.File("chain.ase").c_str()), 0);
  ASSERT_EQ(symlink("loop-b", dir.File("loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", dir.File("loop-b").c_str()), 0);
  mkfifo(dir.File("fifo").c_str(), 0644);
  ASSERT_EQ(symlink("/dev/stdout", dir.File("to-stdout").c_str()), 0);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // Names the pipe's write end by number, so the pipe must stay open until the cases have run.
  const std::string pipeName = "/dev/fd/" + std::to_string(pipeFds[1]);
  ASSERT_EQ(symlink(pipeName.c_str(), dir.File("to-pipe").c_str()), 0);

  struct Case {
    std::string path;
    TargetKind kind;
    std::string resolved;  // the file's path, for kFile
    int descriptor;        // for kDescriptor
  };
  const Case cases[] = {
      {dir.File("new.ase"), TargetKind::kFile, dir.File("new.ase"), -1},
      {dir.File("old.ase"), TargetKind::kFile, dir.File("old.ase"), -1},
      {dir.File("link.ase"), TargetKind::kFile, dir.File("old.ase"), -1},
      // A dangling link's file is made where the link points.
      {dir.File("dangling.ase"), TargetKind::kFile, dir.File("missing/../new.ase"), -1},
      {dir.File("chain.ase"), TargetKind::kFile, dir.File("missing/../new.ase"), -1},
      {dir.File("fifo"), TargetKind::kInPlace, "", -1},
      {"/dev/null", TargetKind::kInPlace, "", -1},
      {"/dev/stdout", TargetKind::kDescriptor, "", 1},
      {"/dev/stderr", TargetKind::kDescriptor, "", 2},
      {"/proc/self/fd/2", TargetKind::kDescriptor, "", 2},
      {"/proc/" + std::to_string(getpid()) + "/fd/1", TargetKind::kDescriptor, "", 1},
      {dir.File("to-stdout"), TargetKind::kDescriptor, "", 1},
      {pipeName, TargetKind::kDescriptor, "", pipeFds[1]},
      {dir.File("to-pipe"), TargetKind::kDescriptor, "", pipeFds[1]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ase::Target target;
    ASSERT_TRUE(ase::ResolveTarget(c.path.c_str(), target)) << std::strerror(errno);
    EXPECT_EQ(target.kind, c.kind);
    // The path is compared only for files and the descriptor only for descriptors; the other rows'
    // empty path and -1 are fillers.
    if (c.kind == TargetKind::kFile) {
      EXPECT_EQ(std::string(target.path), c.resolved);
    }
    if (c.kind == TargetKind::kDescriptor) {
      EXPECT_EQ(target.descriptor, c.descriptor);
    }
  }
  ase::Target target;
  // Cleared first so that ELOOP can only come from the call below.
  errno = 0;
  EXPECT_FALSE(ase::ResolveTarget(dir.File("loop-a").c_str(), target));
  EXPECT_EQ(errno, ELOOP);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

}  // namespace
