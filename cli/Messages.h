// The one wording of the command's lines on stderr: "ase-export: " before
// each, the path a line is about after it, and the terminal's line clearing
// with which a progress line is rewritten or taken away. Every path and text
// put into a line shows its control characters as escapes
// (common/ShownText.h), so that a line is one line, whatever a file name or
// a library's message holds, and none can imitate another.
#ifndef CLI_MESSAGES_H
#define CLI_MESSAGES_H

#include <string>
#include <vector>

namespace cli {

// Moves a terminal's cursor to the start of its line and clears the line.
inline constexpr char kClearLine[] = "\r\033[K";

// The one line, on every path, for a model with nothing in it to export (no
// mesh or, with collision asked for, no render vertex).
inline constexpr char kEmptyModelLine[] = "the model is empty: it has no vertex";

// "ase-export: TEXT\n".
std::string Message(const std::string& text);

// "ase-export: PATH: TEXT\n", for a line about one file (`path` as given,
// in the platform's spelling: common::ShownSpelling).
std::string FileMessage(const std::string& path, const std::string& text);

// "ase-export: PATH: warning: TEXT\n"; "" under PrintOnlyErrors.
std::string FileWarning(const std::string& path, const std::string& text);

// A line left unfinished on a terminal, to be rewritten: the line cleared,
// then "ase-export: TEXT" without a line end; "" under PrintOnlyErrors.
std::string StatusLine(const std::string& text);

// "ase-export: PATH: TEXT\n", a note that is no error (what a step did);
// "" under PrintOnlyErrors.
std::string FileNote(const std::string& path, const std::string& text);

// "ase-export: TEXT\n", a note about the run (its closing count); "" under
// PrintOnlyErrors.
std::string RunNote(const std::string& text);

// From now on (`only` true: -q), the warnings, notes and status lines are
// "", so that only errors are printed; what FileWarning records for the
// report stays.
void PrintOnlyErrors(bool only);

// Writes `line` to stderr: as it is on POSIX, through WriteText
// (ConsoleText.h) on Windows (MessagesPosix.cpp, MessagesWindows.cpp).
void Print(const std::string& line);

// Prints FileMessage(path, reason); returns 1, the status of a file not
// written.
int Failure(const std::string& path, const std::string& reason);

// What a file's lines said, for the run's report.
struct LineRecord {
  std::string input;                  // the file converted
  std::vector<std::string> warnings;  // each FileWarning's text
  // The last Failure's words: its reason, after the path when that is not
  // the input ("out.ase: the file could not be written (...)").
  std::string failure;
};

// From now on, FileWarning and Failure also note what they say in
// `record` (null: no longer). A child sets it for the file it converts.
void RecordLines(LineRecord* record);

// Prints Message(message) and where to look for help; returns 2, the status
// of a usage error.
int UsageError(const std::string& message);

}  // namespace cli

#endif  // CLI_MESSAGES_H
