// Texts cut to fit the host's buffers and a terminal's width, on character
// boundaries.
#include <gtest/gtest.h>

#include <string>

#include "TextFit.h"

namespace {

// Checks that common::CutToFit and common::FitToColumns shorten text without splitting a UTF-8
// character, and that common::CutTextLines words the notice about cut names. The two- and
// three-byte characters here are placed across the limits.
const std::string kE = "\xC3\xA9";         // é, two bytes
const std::string kEuro = "\xE2\x82\xAC";  // €, three bytes

// The capacity includes one byte for the terminator: ab and a two-byte character need 5 bytes, so
// a capacity of 4 drops the whole character and leaves ab.
TEST(TextFit, CutsToTheBufferWithoutSplittingACharacter) {
  struct Case {
    std::string text;
    size_t capacity;
    std::string fitted;
  };
  const Case cases[] = {
      {"abc", 4, "abc"},
      {"abcd", 4, "abc"},
      {"ab" + kE, 4, "ab"},
      {"a" + kE, 4, "a" + kE},
      {"a" + kEuro, 5, "a" + kEuro},
      {"a" + kEuro, 4, "a"},
      {"ab" + kEuro, 4, "ab"},
      {"abc" + kEuro, 4, "abc"},
      {"", 1, ""},
      {"a", 1, ""},
      // Stray continuation bytes are no character: cut at the byte.
      {"\x80\x80\x80\x80\x80", 4, "\x80\x80\x80"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // The result must be true exactly when the text was shortened.
    EXPECT_EQ(common::CutToFit(text, c.capacity), c.fitted != c.text) << c.text;
    EXPECT_EQ(text, c.fitted) << c.text;
  }
}

TEST(TextFit, CutTextsAreToldOneLineForEachKind) {
  common::CutTexts cut;
  EXPECT_TRUE(common::CutTextLines(cut).empty());
  cut.meshNames = 2;
  cut.fileNames = 1;
  EXPECT_EQ(common::CutTextLines(cut),
            (std::vector<std::string>{
                "2 mesh names are longer than an ASE file allows (31 bytes): cut on a "
                "character boundary (collision prefixes stay)",
                "1 file name is longer than an ASE file allows (255 bytes): cut on a "
                "character boundary"}));
}

// A line stays one column short of the width. The first text is 25 columns, so it fits in 26 but
// not in 25, where the path is cut from its front to give 24. A two-byte character counts as one
// column.
TEST(TextFit, LinesFitTheTerminalByShorteningThePathFirst) {
  struct Case {
    std::string middle, tail;
    size_t columns;
    std::string line;
  };
  const Case cases[] = {
      {"/m/a.obj", ": reading 5%", 80, "ase: /m/a.obj: reading 5%"},
      {"/m/a.obj", ": reading 5%", 26, "ase: /m/a.obj: reading 5%"},
      {"/m/a.obj", ": reading 5%", 25, "ase: ....obj: reading 5%"},
      {"/long/dir/" + kE + kE + "/z.obj", ": reading", 25, "ase: ..." + kE + "/z.obj: reading"},
      // No room for the path: the line loses its end.
      {"/m/a.obj", ": reading 5%", 12, "ase: ...: r"},
      {"/m/a.obj", ": reading", 1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::FitToColumns("ase: ", c.middle, c.tail, c.columns), c.line) << c.columns;
  }
}

}  // namespace
