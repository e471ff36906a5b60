/*
 * Turns the jobs of a run into Make rules and reads such rules back. DepFileText escapes each path
 * through RulePath, and ParseRules undoes those escapes, so a change to one side needs its match
 * in the other. The rules read from an earlier file come back in as `previous`, keyed by the plain
 * output path, and fill in for jobs that report no files read. WriteDepFile builds the whole text
 * before it opens its target.
 */
#include "DepFile.h"

#include <cstdio>

#include "Files.h"
#include "Messages.h"
#include "OutputFile.h"
#include "Paths.h"

namespace cli {

std::string RulePath(const std::string& path) {
  std::string rule;
  size_t backslashes = 0;  // right before the character at hand
  for (const char c : path) {
    if (c == '\t' || c == '\n' || c == '\r' || c == '\0') return "";
    if (c == ' ') {
      // The backslashes counted are already in `rule`, so adding as many again plus one doubles
      // them and escapes the space: two before a space become five, which ParseRules halves back
      // to two.
      rule.append(backslashes + 1, '\\');
    } else if (c == '#') {
      rule += '\\';
    } else if (c == '$') {
      rule += '$';
    }
    rule += c;
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  return rule;
}

// One pass over the characters: words gather as targets until the colon, then go to each target of
// the rule. A target without prerequisites gets no entry, and repeated prerequisites are kept.
std::map<std::string, std::vector<std::string>> ParseRules(const std::string& text) {
  std::map<std::string, std::vector<std::string>> rules;
  std::vector<std::string> targets;
  bool prerequisites = false;  // past the rule's colon
  std::string word;
  auto endWord = [&] {
    if (word.empty()) return;
    if (prerequisites) {
      for (const std::string& target : targets) rules[target].push_back(word);
    } else {
      targets.push_back(word);
    }
    word.clear();
  };
  const size_t size = text.size();
  for (size_t i = 0; i < size; ++i) {
    const char c = text[i];
    // The end of the text counts as a line end, so a last colon still ends the targets.
    const char next = i + 1 < size ? text[i + 1] : '\n';
    if (c == '\\' && (next == '\n' || (next == '\r' && i + 2 < size && text[i + 2] == '\n'))) {
      // A continued line.
      endWord();
      // Steps over the line end without clearing `targets` or `prerequisites`, so the next line
      // goes on with the same rule.
      i += next == '\n' ? 1 : 2;
    } else if (c == '\\') {
      size_t run = 0;
      while (i + run < size && text[i + run] == '\\') ++run;
      const char after = i + run < size ? text[i + run] : '\n';
      // An even run falls to the last branch: its backslashes stay as they are and the space ends
      // the word.
      if (after == ' ' && run % 2 == 1) {
        word.append(run / 2, '\\');
        word += ' ';
        i += run;
      } else if (after == '#') {
        word.append(run - 1, '\\');
        word += '#';
        i += run;
      } else {
        word.append(run, '\\');
        // Stops on the last backslash, so that the loop takes the character after the run by its
        // own rule.
        i += run - 1;
      }
    } else if (c == '$' && next == '$') {
      word += '$';
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      endWord();
    } else if (c == '\n') {
      endWord();
      targets.clear();
      prerequisites = false;
    } else if (c == '#' && word.empty()) {
      // A comment, to the end of its line.
      while (i + 1 < size && text[i + 1] != '\n') ++i;
    } else if (c == ':' && !prerequisites &&
               (next == ' ' || next == '\t' || next == '\n' || next == '\r')) {
      endWord();
      prerequisites = true;
    } else {
      word += c;
    }
  }
  endWord();
  return rules;
}

std::map<std::string, std::vector<std::string>> ReadDepFile(const std::string& path) {
  std::string text;
  // Binary, so line ends arrive unchanged; ParseRules takes a carriage return as a blank.
  std::FILE* file = common::OpenFile(path, "rb");
  if (file == nullptr) return {};
  // A rule list cut short by a failed read still holds the rules read.
  common::ReadRest(file, text);
  std::fclose(file);
  return ParseRules(text);
}

std::string DepFileText(const std::vector<Job>& jobList, const std::vector<JobEnd>& ends,
                        const std::map<std::string, std::vector<std::string>>& previous,
                        std::vector<std::string>& unwritable) {
  std::string text;
  auto shown = [&](const std::string& path) {
    const std::string rule = RulePath(path);
    if (rule.empty()) unwritable.push_back(path);
    return rule;
  };
  for (size_t j = 0; j < jobList.size(); ++j) {
    const Job& job = jobList[j];
    if (!job.refused.empty()) continue;
    std::vector<std::string> outputs;
    if (IsRegularTarget(job.output)) outputs.push_back(job.output);
    if (!job.png.empty()) outputs.push_back(job.png);
    for (const std::string& output : outputs) {
      const std::string target = shown(output);
      if (target.empty()) continue;
      // `ends` may be shorter than `jobList`; a job past its end counts as having read nothing.
      std::vector<std::string> read =
          j < ends.size() ? ends[j].filesRead : std::vector<std::string>();
      const auto before = previous.find(output);
      if (read.empty() && before != previous.end()) read = before->second;
      if (read.empty()) read.push_back(job.input);
      text += target + ":";
      for (const std::string& path : read) {
        const std::string prerequisite = shown(path);
        if (!prerequisite.empty()) text += " " + prerequisite;
      }
      text += "\n";
    }
  }
  return text;
}

int WriteDepFile(const std::string& path, const std::vector<Job>& jobList,
                 const std::vector<JobEnd>& ends,
                 const std::map<std::string, std::vector<std::string>>& previous) {
  std::vector<std::string> unwritable;
  const std::string text = DepFileText(jobList, ends, previous, unwritable);
  // A path left out costs only a warning: the status returned depends on the file alone.
  for (const std::string& left : unwritable) {
    Print(FileWarning(left, "left out of " + path + ": a rule cannot hold its tab or line end"));
  }
  ase::OutputFile file;
  // The order matters: a failed open or write stops before Commit, which would replace the earlier
  // file.
  if (file.Open(path.c_str()) && file.Write(text.data(), text.size()) && file.Commit()) return 0;
  const std::string reason = file.Reason();
  return Failure(path, reason.empty()
                           ? "the dependency file could not be written"
                           : "the dependency file could not be written (" + reason + ")");
}

}  // namespace cli
