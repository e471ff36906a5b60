// Where a child leaves its file's report (Report.h) for the command: a file
// without a name that a stop could leave behind, which the job runner makes
// before it starts the child, the child inherits and writes once, and the
// runner reads back once the child has ended. On POSIX a memory file
// (memfd); on Windows a file in the folder for temporary files that goes
// with its last handle (FILE_FLAG_DELETE_ON_CLOSE). ReportEntryLinux.cpp and
// ReportEntryWindows.cpp implement it; ReportEntry.cpp its text.
#ifndef CLI_REPORT_ENTRY_H
#define CLI_REPORT_ENTRY_H

#include <string>
#include <vector>

namespace cli {

// A new, empty entry: a descriptor, or a HANDLE's value on Windows; -1 with
// `reason` set when it cannot be made. The caller closes it.
long long MakeReportEntry(std::string& reason);

// Writes the whole of `text` into `entry`. False when it could not.
bool WriteReportEntry(long long entry, const std::string& text);

// What `entry` holds, from its start.
std::string ReadReportEntry(long long entry);

void CloseReportEntry(long long entry);

// What a child leaves in its entry: its file's report (one JSON line), then
// a newline, then each file its conversion read, each ended by a NUL, so
// that a path comes back byte for byte whatever its encoding.
std::string EntryText(const std::string& report, const std::vector<std::string>& filesRead);
// Takes EntryText's text apart again. A text without the newline is a report
// alone, with nothing read.
void SplitEntry(const std::string& text, std::string& report, std::vector<std::string>& filesRead);

}  // namespace cli

#endif  // CLI_REPORT_ENTRY_H
