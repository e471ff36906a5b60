#include <gtest/gtest.h>

#include "Counted.h"
#include "PathNames.h"

namespace {

struct PathCase {
  const char* path;
  const char* baseName;
  const char* extension;
  const char* withoutExtension;
};

TEST(PathNames, NameAndExtensionOfEachPath) {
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
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(common::BaseName(c.path), c.baseName);
    EXPECT_EQ(common::Extension(c.path), c.extension);
    EXPECT_EQ(common::WithoutExtension(c.path), c.withoutExtension);
  }
}

TEST(PathNames, SuffixIgnoresTheCaseOfLetters) {
  EXPECT_TRUE(common::EndsWithIgnoringCase("Tank.JSON", ".json"));
  EXPECT_TRUE(common::EndsWithIgnoringCase("tank.json", ".json"));
  EXPECT_FALSE(common::EndsWithIgnoringCase("tank.jsonx", ".json"));
  EXPECT_FALSE(common::EndsWithIgnoringCase("json", ".json"));
  EXPECT_TRUE(common::EndsWithIgnoringCase(".json", ".json"));
}

TEST(Counted, NounFollowsTheCount) {
  EXPECT_EQ(common::Counted(0, "vertex", "vertices"), "0 vertices");
  EXPECT_EQ(common::Counted(1, "vertex", "vertices"), "1 vertex");
  EXPECT_EQ(common::Counted(size_t{2}, "vertex", "vertices"), "2 vertices");
}

}  // namespace
