/*
 * Turns models and golden files into text and compares texts line by line, so that a failed test
 * shows one readable difference instead of two whole files. SplitLines is the base of both the
 * comparison and the block search. It keeps each line feed, so a text that lacks the last one
 * differs from a text that has it, and ShowTabs makes that visible in the message.
 */
#include "ExportText.h"

#include <gtest/gtest.h>

#include <sstream>

#include "AseExport.h"
#include "ModelDescription.h"
#include "support/TestSupport.h"

namespace geometry_tests {
namespace {

std::string ShowTabs(const std::string& line) {
  std::string shown;
  for (char c : line) {
    if (c == '\t') {
      shown += "\\t";
    } else if (c == '\n') {
      shown += "\\n";
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

bool ExportToText(ModelHandle model, std::string& text) {
  const ase::ExportOutcome outcome = testing_support::ExportToText(model, text).outcome;
  // Destroyed before the outcome is looked at, so a failed export gives the model back as well.
  msModel_Destroy(model);
  if (outcome == ase::ExportOutcome::kWritten) return true;
  text = "the export gave outcome " + std::to_string(static_cast<int>(outcome));
  return false;
}

ModelHandle LoadGoldenModel(const std::string& name) {
  std::string error;
  ModelHandle model = memhost::LoadModelDescription(std::string(GOLDEN_DIR) + "/" + name, error);
  EXPECT_NE(model, nullptr) << name << ": " << error;
  return model;
}

std::string ReadGoldenFile(const std::string& name) {
  return testing_support::ReadFileOrEmpty(std::string(GOLDEN_DIR) + "/" + name);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // Steps past the feed so that it stays with its line: "a\nb" gives "a\n" and "b", and an empty
    // text gives no lines.
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

std::string FirstDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  const std::vector<std::string> want = SplitLines(expected);
  const std::vector<std::string> got = SplitLines(actual);
  // Ends at the first unequal line or where the shorter text ends; the side that ran out is then
  // shown as <end of file>.
  size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  std::ostringstream message;
  message << "first difference at line " << i + 1 << " (expected " << want.size() << " lines, got "
          << got.size()
          << ")\n  expected: " << (i < want.size() ? ShowTabs(want[i]) : "<end of file>")
          << "\n  actual:   " << (i < got.size() ? ShowTabs(got[i]) : "<end of file>");
  return message.str();
}

std::vector<std::string> BlockAfter(const std::string& text, const std::string& opening,
                                    int occurrence) {
  const std::vector<std::string> lines = SplitLines(text);
  std::vector<std::string> block;
  int seen = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != opening + "\n") continue;
    // Counts every match, also the skipped ones: occurrence 1 passes over the first opening line
    // and takes the second.
    if (seen++ != occurrence) continue;
    for (size_t j = i + 1; j < lines.size() && lines[j] != "\t\t}\n"; ++j) {
      block.push_back(lines[j].substr(0, lines[j].size() - 1));
    }
    break;
  }
  return block;
}

}  // namespace geometry_tests
