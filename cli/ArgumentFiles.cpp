/*
 * Turns text from files or standard input into arguments and paths. ReadWhole loads the text for
 * both entry points: ExpandArgumentFiles has Expand split it with Words and recurse into nested
 * files, while ReadFileList cuts it at line ends only. Errors travel back as text, and an empty
 * string means success.
 */
#include "ArgumentFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Files.h"

namespace cli {

namespace {

// The most "@FILE" within "@FILE": a file that names itself is an error, not
// a loop.
constexpr int kMostDepth = 16;

// Reads the whole of `path` ("-": standard input) into `text`. Returns "" or
// why not.
std::string ReadWhole(const std::string& path, std::string& text) {
  std::FILE* file = path == "-" ? stdin : common::OpenFile(path, "rb");
  if (file == nullptr) return std::strerror(errno);
  const bool failed = !common::ReadRest(file, text);
  // errno is saved at once because fclose may change it; if it is 0 after a failed read, EIO is
  // reported instead.
  const int error = errno;
  if (file != stdin) std::fclose(file);
  if (failed) return std::strerror(error != 0 ? error : EIO);
  // A UTF-8 byte order mark, which Windows' editors write, is no part of
  // the first word; UTF-16 (PowerShell's redirection) is refused.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0) {
    return "it is UTF-16 text; write it as UTF-8";
  }
  return "";
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The words of a response file's text.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at == text.size()) break;
    std::string word;
    char quote = '\0';
    // Quotes may open and close inside a word: a"b c"d is the single word ab cd, and "" alone
    // gives an empty word. A quote left open runs to the end of the text.
    for (; at < text.size() && (quote != '\0' || !IsBlank(text[at])); ++at) {
      const char c = text[at];
      // The backslash is dropped only before a blank or a quotation mark, inside quotes too. In
      // C:\models it falls through to the last branch and is kept.
      if (c == '\\' && at + 1 < text.size() &&
          (IsBlank(text[at + 1]) || text[at + 1] == '"' || text[at + 1] == '\'')) {
        word += text[++at];
      } else if (quote == '\0' && (c == '"' || c == '\'')) {
        quote = c;
      } else if (c == quote) {
        quote = '\0';
      } else {
        word += c;
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::string Expand(const std::vector<std::string>& in, std::vector<std::string>& out, int depth) {
  bool ended = false;
  for (const std::string& argument : in) {
    // The "--" is itself copied to `out`, as is each argument after it in `in`.
    if (argument == "--") ended = true;
    unsigned long long size = 0;
    if (ended || argument.size() < 2 || argument[0] != '@' ||
        common::KindOf(argument.substr(1), size) == common::FileKind::kMissing) {
      out.push_back(argument);
      continue;
    }
    const std::string path = argument.substr(1);
    // The command line is depth 0, so sixteen nested files can be read and a seventeenth is
    // refused.
    if (depth == kMostDepth)
      return argument + ": more than " + std::to_string(kMostDepth) + " @FILE within each other";
    std::string text;
    const std::string reason = ReadWhole(path, text);
    if (!reason.empty()) return argument + " could not be read (" + reason + ")";
    // The nested words go straight into `out`, so they take the place of their "@FILE" and the
    // order is kept.
    const std::string problem = Expand(Words(text), out, depth + 1);
    if (!problem.empty()) return problem;
  }
  return "";
}

}  // namespace

std::string ExpandArgumentFiles(std::vector<std::string>& arguments) {
  std::vector<std::string> expanded;
  const std::string problem = Expand(arguments, expanded, 0);
  // On an error `arguments` stays as it was, since the words were gathered in a separate list.
  if (problem.empty()) arguments = std::move(expanded);
  return problem;
}

std::string ReadFileList(const std::string& list, std::vector<std::string>& paths) {
  std::string text;
  const std::string reason = ReadWhole(list, text);
  if (!reason.empty()) {
    return "--files-from " + (list == "-" ? std::string("- (standard input)") : list) +
           " could not be read (" + reason + ")";
  }
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) paths.push_back(std::move(line));
    // Steps over the newline. After a last line without one, `at` ends one past the size, which
    // also stops the loop.
    at = end + 1;
  }
  return "";
}

}  // namespace cli
