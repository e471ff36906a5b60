// The text rule, byte by byte: the few bytes that readers take for
// structure are replaced, every other byte (non-ASCII ones included) stays.
#include <gtest/gtest.h>

#include <string>

#include "TextRule.h"

namespace {

std::string Quoted(std::string text, bool* changed = nullptr) {
  const bool result = ase::MakeQuotedText(&text[0]);
  if (changed != nullptr) *changed = result;
  return text;
}

std::string Unquoted(std::string text, bool* changed = nullptr) {
  const bool result = ase::MakeUnquotedText(&text[0]);
  if (changed != nullptr) *changed = result;
  return text;
}

TEST(TextRule, ReplacesQuotesControlBytesAndInTheFileNameBraces) {
  struct Case {
    std::string text, quoted, unquoted;
  };
  const Case cases[] = {
      {"Part \"A\"", "Part 'A'", "Part 'A'"},
      {"Tank\r\nSecond\tline\x01\x1f\x7f", "Tank  Second line   ", "Tank  Second line   "},
      {"odd {1}.model", "odd {1}.model", "odd (1).model"},
      {"a{b}}", "a{b}}", "a(b))"},
  };
  for (const Case& c : cases) {
    bool changed = false;
    EXPECT_EQ(Quoted(c.text, &changed), c.quoted);
    EXPECT_EQ(changed, c.quoted != c.text) << c.text;
    EXPECT_EQ(Unquoted(c.text, &changed), c.unquoted);
    EXPECT_TRUE(changed) << c.text;
  }
}

// Some readers take a backslash before the closing quote for an escaped
// quote; the run of backslashes that ends a quoted text becomes slashes, and
// only that run. The unquoted file name has no closing quote to escape.
TEST(TextRule, WritesTheBackslashesThatEndAQuotedTextAsSlashes) {
  struct Case {
    std::string text, quoted, unquoted;
  };
  const Case cases[] = {
      {"Mat\\", "Mat/", "Mat\\"},
      {"textures\\dir\\", "textures\\dir/", "textures\\dir\\"},
      {"a\\\\\\", "a///", "a\\\\\\"},
      {"\\", "/", "\\"},
      {"\\x\\\\", "\\x//", "\\x\\\\"},
      // A replaced byte after the run ends it: the blank now ends the text.
      {"dir\\\n", "dir\\ ", "dir\\ "},
      {"dir\\\"", "dir\\'", "dir\\'"},
      // A control byte inside the run splits it.
      {"a\\\t\\", "a\\ /", "a\\ \\"},
  };
  for (const Case& c : cases) {
    bool changed = false;
    EXPECT_EQ(Quoted(c.text, &changed), c.quoted) << c.text;
    EXPECT_TRUE(changed) << c.text;
    EXPECT_EQ(Unquoted(c.text, &changed), c.unquoted) << c.text;
    EXPECT_EQ(changed, c.unquoted != c.text) << c.text;
  }
  bool changed = true;
  EXPECT_EQ(Quoted("a\\b \\ c", &changed), "a\\b \\ c");
  EXPECT_FALSE(changed);
}

TEST(TextRule, LeavesEveryOtherByteAsItIs) {
  std::string others;
  for (int byte = 0x20; byte <= 0xff; ++byte) {
    if (byte != '"' && byte != '{' && byte != '}' && byte != 0x7f) {
      others.push_back(static_cast<char>(byte));
    }
  }
  bool changed = true;
  EXPECT_EQ(Unquoted(others, &changed), others);
  EXPECT_FALSE(changed);
  EXPECT_EQ(Quoted(others + "{}", &changed), others + "{}");
  EXPECT_FALSE(changed);
  EXPECT_EQ(Quoted("", &changed), "");
  EXPECT_FALSE(changed);
}

}  // namespace
