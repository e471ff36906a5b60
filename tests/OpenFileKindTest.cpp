// What an open stream reads, as common::KindOfOpen tells it: looked at
// through the stream, never through its path again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Files.h"
#include "support/TestSupport.h"

using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

struct OpenCase {
  const char* what;
  common::FileKind kind;
  unsigned long long size;
};

// Opens what `what` names (a file of five bytes, an empty file, a folder,
// /dev/null or a pipe's reading end) and says what it is.
std::FILE* OpenCaseFile(const std::string& what, const TempDir& dir) {
  if (what == "file of five bytes") {
    WriteFile(dir.File("five"), "abcde");
    return common::OpenFile(dir.File("five"), "rb");
  }
  if (what == "empty file") {
    WriteFile(dir.File("empty"), "");
    return common::OpenFile(dir.File("empty"), "rb");
  }
  if (what == "folder") return common::OpenFile(dir.path(), "rb");
  if (what == "/dev/null") return common::OpenFile("/dev/null", "rb");
  int ends[2];
  if (pipe(ends) != 0) return nullptr;
  close(ends[1]);
  return fdopen(ends[0], "rb");
}

TEST(KindOfOpen, SaysWhatTheStreamReads) {
  const OpenCase cases[] = {
      {"file of five bytes", common::FileKind::kRegular, 5},
      {"empty file", common::FileKind::kRegular, 0},
      {"folder", common::FileKind::kDirectory, 0},
      {"/dev/null", common::FileKind::kOther, 0},
      {"pipe", common::FileKind::kOther, 0},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::FILE* file = OpenCaseFile(c.what, dir);
    ASSERT_NE(file, nullptr);
    unsigned long long size = 99;
    EXPECT_EQ(common::KindOfOpen(file, size), c.kind);
    EXPECT_EQ(size, c.size);
    std::fclose(file);
  }
}

// A file put in the opened one's place is not what the stream reads.
TEST(KindOfOpen, LooksAtWhatWasOpenedNotThePath) {
  TempDir dir;
  WriteFile(dir.File("model.json"), "abc");
  std::FILE* file = common::OpenFile(dir.File("model.json"), "rb");
  ASSERT_NE(file, nullptr);
  WriteFile(dir.File("larger"), std::string(4096, 'x'));
  ASSERT_EQ(std::rename(dir.File("larger").c_str(), dir.File("model.json").c_str()), 0);
  unsigned long long size = 0;
  EXPECT_EQ(common::KindOfOpen(file, size), common::FileKind::kRegular);
  EXPECT_EQ(size, 3u);
  std::fclose(file);
}

}  // namespace
