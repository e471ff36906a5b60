// The text of a report entry, the same on every platform.
#include "ReportEntry.h"

namespace cli {

// The first newline ends the report, so `report` must hold none; FileReportJson's single line
// meets this.
std::string EntryText(const std::string& report, const std::vector<std::string>& filesRead) {
  std::string text = report + "\n";
  for (const std::string& path : filesRead) {
    text += path;
    text += '\0';
  }
  return text;
}

void SplitEntry(const std::string& text, std::string& report, std::vector<std::string>& filesRead) {
  filesRead.clear();
  const size_t end = text.find('\n');
  report = text.substr(0, end);
  if (end == std::string::npos) return;
  size_t at = end + 1;
  // Newlines after the first belong to the paths. A last path without its NUL, as in a text cut
  // short, is dropped.
  for (size_t nul = text.find('\0', at); nul != std::string::npos; nul = text.find('\0', at)) {
    filesRead.push_back(text.substr(at, nul - at));
    at = nul + 1;
  }
}

}  // namespace cli
