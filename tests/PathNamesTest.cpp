/*
 * Pins down how paths are split, joined, compared and identified on POSIX, and how a count is
 * worded. Most tests work on strings alone and touch no disk. The file test builds a small tree in
 * the temporary folder, reaches one file by several routes, and deletes the tree at the end. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "Counted.h"
#include "Files.h"
#include "PathNames.h"

namespace {

// In each row withoutExtension followed by extension gives path again, so the dot belongs to the
// extension.
struct PathCase {
  const char* path;
  const char* baseName;
  const char* extension;
  const char* withoutExtension;
};

TEST(PathNames, NameAndExtensionOfEachPath) {
  // Only the last dot of the base name starts an extension, and not when it is the name's first
  // character: dir.v2/model and .hidden have none, while "trailing." has a lone dot.
  const PathCase cases[] = {
      {"a.json", "a.json", ".json", "a"},
      {"dir/a.b.json", "a.b.json", ".json", "dir/a.b"},
      {"dir.v2/model", "model", "", "dir.v2/model"},
      {"dir/.hidden", ".hidden", "", "dir/.hidden"},
      {".hidden", ".hidden", "", ".hidden"},
      {"dir/", "", "", "dir/"},
      {"noext", "noext", "", "noext"},
      {"/abs/path/x.OBJ", "x.OBJ", ".OBJ", "/abs/path/x"},
      {"trailing.", "trailing.", ".", "trailing"},
      // '\\' and a drive letter are only Windows' separators.
      {"dir\\a.json", "dir\\a.json", ".json", "dir\\a"},
      {"C:a.obj", "C:a.obj", ".obj", "C:a"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(common::BaseName(c.path), c.baseName);
    EXPECT_EQ(common::Extension(c.path), c.extension);
    EXPECT_EQ(common::WithoutExtension(c.path), c.withoutExtension);
  }
}

TEST(PathNames, OnlySlashSeparatesOnPosix) {
  EXPECT_TRUE(common::IsSeparator('/'));
  EXPECT_FALSE(common::IsSeparator('\\'));
  EXPECT_EQ(common::BaseName("dir\\x.obj"), "dir\\x.obj");
}

// On POSIX a join is '/' whatever the folder's spelling, and a path is shown
// as it is.
TEST(PathNames, JoinsWithSlashAndShowsPathsAsGiven) {
  // A slash is added only when the folder is not empty and does not already end in one. An empty
  // folder leaves the relative path relative.
  const struct {
    const char* directory;
    const char* relative;
    const char* joined;
  } cases[] = {
      {"dir", "a/b.obj", "dir/a/b.obj"}, {"dir/", "x.ase", "dir/x.ase"},
      {"/", "x.ase", "/x.ase"},          {"C:\\Models", "box.ase", "C:\\Models/box.ase"},
      {"", "a/b.obj", "a/b.obj"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + " + " + c.relative);
    EXPECT_EQ(common::JoinSeparator(c.directory), '/');
    EXPECT_EQ(common::JoinedPath(c.directory, c.relative), c.joined);
  }
  EXPECT_EQ(common::ShownSpelling("C:\\Out/bad/x.ase"), "C:\\Out/bad/x.ase");
}

TEST(PathNames, SuffixIgnoresTheCaseOfLetters) {
  EXPECT_TRUE(common::EndsWithIgnoringCase("Tank.JSON", ".json"));
  EXPECT_TRUE(common::EndsWithIgnoringCase("tank.json", ".json"));
  EXPECT_FALSE(common::EndsWithIgnoringCase("tank.jsonx", ".json"));
  // The text is one character shorter than the suffix, which must give false.
  EXPECT_FALSE(common::EndsWithIgnoringCase("json", ".json"));
  EXPECT_TRUE(common::EndsWithIgnoringCase(".json", ".json"));
}

// The file layer on POSIX: one file by device and inode, one key for every
// spelling of a path, existing or not.
TEST(Files, OneFileHoweverSpelled) {
  // The process id keeps test programs running at the same time out of each other's folder; the
  // removal below clears leftovers of an earlier run with the same id.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ase-files-test-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "sub");
  const std::string base = dir.string();
  std::FILE* file = common::OpenFile(base + "/sub/a.obj", "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("o\n", file);
  // Closing flushes the two buffered bytes, which the size check below depends on.
  std::fclose(file);
  std::filesystem::create_hard_link(dir / "sub/a.obj", dir / "hard.obj");
  std::filesystem::create_symlink(dir / "sub", dir / "link");

  EXPECT_TRUE(common::SameFile(base + "/sub/a.obj", base + "/hard.obj"));
  EXPECT_TRUE(common::SameFile(base + "/sub/a.obj", base + "/link/a.obj"));
  EXPECT_FALSE(common::SameFile(base + "/sub/a.obj", base + "/sub/A.obj"));
  EXPECT_FALSE(common::SameFile(base + "/sub/a.obj", base + "/sub/missing.obj"));
  EXPECT_EQ(common::FileKey(base + "/sub/a.obj"), common::FileKey(base + "/link/../sub/./a.obj"));
  // Neither path exists, so the key has to resolve the folder through the link and keep the last
  // name.
  EXPECT_EQ(common::FileKey(base + "/sub/new.ase"), common::FileKey(base + "/link/new.ase"));
  // Names differ by case on POSIX.
  EXPECT_NE(common::FileKey(base + "/sub/new.ase"), common::FileKey(base + "/sub/NEW.ase"));

  // Starts at a wrong value, so a call that left it untouched would be noticed.
  unsigned long long size = 9;
  EXPECT_EQ(common::KindOf(base + "/sub/a.obj", size), common::FileKind::kRegular);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(common::KindOf(base + "/sub", size), common::FileKind::kDirectory);
  EXPECT_EQ(common::KindOf(base + "/missing", size), common::FileKind::kMissing);
  EXPECT_EQ(common::KindOf("/dev/null", size), common::FileKind::kOther);
  // The link is followed to the folder it points at.
  EXPECT_TRUE(common::IsDirectory(base + "/link"));
  EXPECT_FALSE(common::IsDirectory(base + "/hard.obj"));
  std::filesystem::remove_all(dir);
}

TEST(Counted, NounFollowsTheCount) {
  // Zero takes the plural; only one takes the singular.
  EXPECT_EQ(common::Counted(0, "vertex", "vertices"), "0 vertices");
  EXPECT_EQ(common::Counted(1, "vertex", "vertices"), "1 vertex");
  EXPECT_EQ(common::Counted(size_t{2}, "vertex", "vertices"), "2 vertices");
}

}  // namespace
