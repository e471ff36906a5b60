// Texts shown in the command's messages stay on their one line.
#include <gtest/gtest.h>

#include <string>

#include "ShownText.h"

namespace {

TEST(ShownText, ControlBytesBecomeEscapesAndEveryOtherByteStays) {
  struct Case {
    std::string text;
    const char* shown;
  };
  const Case cases[] = {
      {"models/tank.obj", "models/tank.obj"},
      {"", ""},
      {"two\nlines.json", "two\\nlines.json"},
      {"cr\rand\ttab", "cr\\rand\\ttab"},
      {"a\x01"
       "b",
       "a\\x01b"},
      {std::string("nul\0here", 8), "nul\\x00here"},
      {"\x1b[2Jclear", "\\x1b[2Jclear"},
      {"del\x7f", "del\\x7f"},
      {"\x1f", "\\x1f"},
      // A name that imitates the summary line keeps to the line it is in.
      {"x.json: done\nase-export: 9 files written, 0 failed",
       "x.json: done\\nase-export: 9 files written, 0 failed"},
      // UTF-8, blanks and backslashes are shown as they are.
      {"caf\xc3\xa9 m\xc3\xb6"
       "bel.obj",
       "caf\xc3\xa9 m\xc3\xb6"
       "bel.obj"},
      {"a b\\n", "a b\\n"},
      // A byte that is not part of a UTF-8 character is an escape too.
      {"\xffgood.json", "\\xffgood.json"},
      {"caf\xe9.obj", "caf\\xe9.obj"},
      {"cut \xe2\x82", "cut \\xe2\\x82"},
      {"\xc0\xaf overlong", "\\xc0\\xaf overlong"},
      {"\xed\xa0\x80 surrogate", "\\xed\\xa0\\x80 surrogate"},
      {"\xf4\x90\x80\x80 beyond", "\\xf4\\x90\\x80\\x80 beyond"},
      {"\xf0\x9f\x9a\x80 \x80", "\xf0\x9f\x9a\x80 \\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::ShownText(c.text), c.shown);
    EXPECT_EQ(common::ShownText(c.text).find_first_of(std::string("\n\r\0", 3)), std::string::npos);
  }
}

TEST(ShownText, Utf8ShownEscapesOnlyWhatIsNotUtf8) {
  EXPECT_EQ(common::Utf8Shown("two\nlines\t\xc3\xa9"), "two\nlines\t\xc3\xa9");
  EXPECT_EQ(common::Utf8Shown("\xffgood\x01"), "\\xffgood\x01");
  // Once shown, a text is UTF-8, and stays as it is.
  EXPECT_EQ(common::Utf8Shown(common::Utf8Shown("caf\xe9")), "caf\\xe9");
}

}  // namespace
