// The folder walk of -r: readable files by extension, hidden names and links
// to folders passed over, in a stable order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "DirectoryWalk.h"
#include "Privileges.h"
#include "support/TestSupport.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// Keeps the order of the walk, so that a comparison with a list checks the order as well as the
// names.
std::vector<std::string> Relatives(const std::vector<cli::FoundFile>& found) {
  std::vector<std::string> relatives;
  for (const cli::FoundFile& file : found) relatives.push_back(file.relative);
  return relatives;
}

TEST(DirectoryWalk, FindsReadableFilesAndPassesOverHiddenOnesAndFolderLinks) {
  TempDir dir;
  const std::string root = dir.File("library");
  // Parents come before their children, as mkdir makes one level at a time; the empty name makes
  // the root itself.
  for (const char* folder : {"", "/props", "/props/small", "/.git", "/walls", "/walls/.cache"}) {
    ASSERT_EQ(mkdir((root + folder).c_str(), 0755), 0) << folder;
  }
  // Barrel.GLB must match the lower-case "glb", z.obj.bak must not count as an obj, and cup.obj is
  // left out for its leading dot alone.
  for (const char* file :
       {"/crate.obj", "/props/Barrel.GLB", "/props/small/cup.fbx", "/props/small/cup.txt",
        "/props/small/.cup.obj", "/.git/config.obj", "/walls/brick.json", "/walls/.cache/old.obj",
        "/walls/readme", "/walls/z.obj.bak"}) {
    WriteFile(root + file, "x");
  }
  // A link to a file counts; one to a folder (here back up the tree) is not followed.
  ASSERT_EQ(symlink("../crate.obj", (root + "/walls/linked.obj").c_str()), 0);
  // The target is resolved from walls, so the link leads to library: following it would list
  // crate.obj again under walls/up.
  ASSERT_EQ(symlink("..", (root + "/walls/up").c_str()), 0);
  // A link whose target does not exist is passed over silently: it is neither in the list nor
  // among the problems.
  ASSERT_EQ(symlink("missing.obj", (root + "/walls/dangling.obj").c_str()), 0);
  ASSERT_EQ(mkdir((root + "/walls/folder.obj").c_str(), 0755), 0);

  std::vector<cli::FoundFile> found;
  std::vector<std::string> problems;
  ASSERT_EQ(cli::FindReadableFiles(root, {"fbx", "glb", "json", "obj"}, found, problems), "");
  EXPECT_EQ(Relatives(found),
            (std::vector<std::string>{"crate.obj", "props/Barrel.GLB", "props/small/cup.fbx",
                                      "walls/brick.json", "walls/linked.obj"}));
  EXPECT_TRUE(problems.empty());
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[1].path, root + "/props/Barrel.GLB");

  // The root as given, with its slash.
  found.clear();
  // The slash is not doubled in the path, and the relative name starts below props, not below
  // library.
  ASSERT_EQ(cli::FindReadableFiles(root + "/props/", {"fbx"}, found, problems), "");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].path, root + "/props/small/cup.fbx");
  EXPECT_EQ(found[0].relative, "small/cup.fbx");
}

TEST(DirectoryWalk, SaysWhyARootOrAFolderBelowItCannotBeRead) {
  TempDir dir;
  std::vector<cli::FoundFile> found;
  std::vector<std::string> problems;
  EXPECT_EQ(cli::FindReadableFiles(dir.File("none"), {"obj"}, found, problems),
            "No such file or directory");

  // Mode 0 denies reading to ordinary users but not to root, hence the unprivileged run below.
  ASSERT_EQ(mkdir(dir.File("locked").c_str(), 0), 0);
  WriteFile(dir.File("a.obj"), "x");
  hardening::OpenToEveryone(dir.path());
  std::string skipReason;
  // One string carries the whole result: the returned error, then each file and each problem after
  // a "|". The expected text starts with "|" because an unreadable subfolder leaves the returned
  // error empty.
  const std::string report = hardening::RunUnprivileged(
      [&](std::string& out) {
        std::vector<cli::FoundFile> files;
        std::vector<std::string> lines;
        out = cli::FindReadableFiles(dir.path(), {"obj"}, files, lines);
        for (const cli::FoundFile& file : files) out += "|" + file.relative;
        for (const std::string& line : lines) out += "|" + line;
      },
      skipReason);
  // Done before the skip, which leaves the test at once.
  chmod(dir.File("locked").c_str(), 0755);
  if (!skipReason.empty()) GTEST_SKIP() << skipReason;
  EXPECT_EQ(report, "|a.obj|" + dir.File("locked") + ": Permission denied");
}

}  // namespace
