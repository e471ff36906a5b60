#include "ExportText.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "AseExport.h"
#include "ModelDescription.h"

namespace geometry_tests {
namespace {

// Answers the save dialog with one path and keeps what it was told.
class PathUi final : public ase::ExportUi {
 public:
  explicit PathUi(std::string path) : path_(std::move(path)) {}

  bool AskTargetPath(char* path, int capacity) override {
    if (path_.size() >= static_cast<size_t>(capacity)) return false;
    std::snprintf(path, static_cast<size_t>(capacity), "%s", path_.c_str());
    return true;
  }
  void ShowMessage(const ase::UiMessage& message) override {
    messages_ += message.text;
    if (message.reason != nullptr) messages_ += std::string(" (") + message.reason + ")";
    messages_ += "\n";
  }
  const std::string& Messages() const { return messages_; }

 private:
  std::string path_;
  std::string messages_;
};

bool ReadWholeFile(const std::string& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  contents = bytes.str();
  return true;
}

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
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/ase-golden-XXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr) {
    msModel_Destroy(model);
    text = "mkdtemp failed";
    return false;
  }
  const std::string path = pattern + "/out.ase";
  PathUi ui(path);
  const int result = ase::RunExport(model, ui);
  const bool read = result == 0 && ReadWholeFile(path, text);
  std::remove(path.c_str());
  rmdir(pattern.c_str());
  if (result != 0 || !ui.Messages().empty()) {
    if (result != 0) msModel_Destroy(model);
    text = "RunExport gave " + std::to_string(result) + ": " + ui.Messages();
    return false;
  }
  if (!read) text = "the export wrote no file";
  return read;
}

ModelHandle LoadGoldenModel(const std::string& name) {
  std::string error;
  ModelHandle model = memhost::LoadModelDescription(std::string(GOLDEN_DIR) + "/" + name, error);
  EXPECT_NE(model, nullptr) << name << ": " << error;
  return model;
}

std::string ReadGoldenFile(const std::string& name) {
  std::string contents;
  ReadWholeFile(std::string(GOLDEN_DIR) + "/" + name, contents);
  return contents;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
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
    if (seen++ != occurrence) continue;
    for (size_t j = i + 1; j < lines.size() && lines[j] != "\t\t}\n"; ++j) {
      block.push_back(lines[j].substr(0, lines[j].size() - 1));
    }
    break;
  }
  return block;
}

}  // namespace geometry_tests
