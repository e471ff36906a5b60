// The text for a console without escape sequences: the line clearing
// becomes blanks between carriage returns, as wide as the console less one
// column, and nothing else changes.
#include <gtest/gtest.h>

#include <string>

#include "ConsoleText.h"

namespace {

TEST(ConsoleText, TheLineClearingBecomesBlanksAndNothingElseChanges) {
  const struct {
    const char* text;
    size_t columns;
    const char* plain;
  } cases[] = {
      {"ase-export: 1 file written, 0 failed\n", 10, "ase-export: 1 file written, 0 failed\n"},
      {"\r\033[Kase-export: 0 of 2 files done", 10, "\r         \rase-export: 0 of 2 files done"},
      {"\r\033[K\r\033[Kase-export: x.obj: bad\n", 4, "\r   \r\r   \rase-export: x.obj: bad\n"},
      {"a\r\033[K", 3, "a\r  \r"},
      // Only the whole clearing: a lone carriage return or escape stays.
      {"50%\rdone\033[K\n", 8, "50%\rdone\033[K\n"},
      {"\r\033[K", 1, "\r\r"},
      {"\r\033[K", 0, "\r\r"},
      {"", 80, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(cli::WithoutEscapes(c.text, c.columns), c.plain);
  }
}

}  // namespace
