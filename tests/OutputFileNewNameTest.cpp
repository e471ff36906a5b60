// A file opened to take a new name: it gets the name only where nothing has
// it when it is committed, a file, a folder or a link that points at no
// file alike, and leaves nothing behind otherwise.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "OutputFile.h"
#include "support/TestSupport.h"

namespace {

using testing_support::ReadFileOrEmpty;
using testing_support::TempDir;
using testing_support::WriteFile;

int replacedCalls = 0;
void CountReplaced() { ++replacedCalls; }

TEST(OutputFileNewName, TakesTheNameOnlyWhereNothingHasItByTheCommit) {
  struct Case {
    const char* what;
    // Puts something at `path` while the file is written, or nothing.
    std::function<void(const std::string& path)> meanwhile;
    bool named;
  };
  const Case cases[] = {
      {"a free name", [](const std::string&) {}, true},
      {"a file made meanwhile", [](const std::string& path) { WriteFile(path, "theirs"); }, false},
      {"a folder made meanwhile",
       [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }, false},
      {"a dangling link made meanwhile",
       [](const std::string& path) { ASSERT_EQ(symlink("nowhere.png", path.c_str()), 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.File("Wood.png");
    replacedCalls = 0;
    ase::OutputFile file;
    file.CallWhenReplaced(&CountReplaced);
    ASSERT_TRUE(file.OpenNew(path.c_str())) << file.Reason();
    ASSERT_TRUE(file.Write("ours", 4));
    c.meanwhile(path);
    EXPECT_EQ(file.Commit(), c.named);
    EXPECT_EQ(file.NameTaken(), !c.named);
    EXPECT_EQ(replacedCalls, c.named ? 1 : 0);
    // Only the name: no temporary file is left.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Wood.png"});
    struct stat status;
    ASSERT_EQ(lstat(path.c_str(), &status), 0);
    if (c.named) {
      EXPECT_EQ(ReadFileOrEmpty(path), "ours");
    } else if (S_ISREG(status.st_mode)) {
      EXPECT_EQ(ReadFileOrEmpty(path), "theirs");
    }
  }
}

TEST(OutputFileNewName, ALinkAtTheNameIsNeverFollowed) {
  TempDir dir;
  const std::string path = dir.File("Wood.png");
  ASSERT_EQ(symlink(dir.File("elsewhere.png").c_str(), path.c_str()), 0);
  ase::OutputFile file;
  ASSERT_TRUE(file.OpenNew(path.c_str())) << file.Reason();
  ASSERT_TRUE(file.Write("ours", 4));
  EXPECT_FALSE(file.Commit());
  EXPECT_TRUE(file.NameTaken());
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Wood.png"});

  // Open replaces a target as before, and says it did.
  replacedCalls = 0;
  ase::OutputFile plain;
  plain.CallWhenReplaced(&CountReplaced);
  WriteFile(dir.File("model.ase"), "old");
  ASSERT_TRUE(plain.Open(dir.File("model.ase").c_str()));
  ASSERT_TRUE(plain.Write("new", 3));
  EXPECT_TRUE(plain.Commit());
  EXPECT_FALSE(plain.NameTaken());
  EXPECT_EQ(replacedCalls, 1);
  EXPECT_EQ(ReadFileOrEmpty(dir.File("model.ase")), "new");
}

}  // namespace
