// Arguments and inputs read from files: "@FILE" in the command line, as
// compilers read response files, and the input list of --files-from.
#ifndef CLI_ARGUMENT_FILES_H
#define CLI_ARGUMENT_FILES_H

#include <string>
#include <vector>

namespace cli {

// Replaces each argument "@FILE" before a "--" by the words of FILE, read
// in gcc's form: words are separated by blanks and line ends; '...' and
// "..." hold blanks and the other quotation mark; a backslash makes the
// blank or quotation mark after it a letter, and is itself a letter before
// anything else, so that a Windows path (C:\models, \\server\share) is
// written as it is.
// The words may be options, and "@FILE" again (up to 16 deep). An "@FILE"
// whose FILE does not exist stays an argument, as it is. Returns "" or the
// usage error to print: FILE could not be read, or is UTF-16 text.
std::string ExpandArgumentFiles(std::vector<std::string>& arguments);

// Appends to `paths` each line of the file `list` ("-": standard input) as
// it is, but for a CR before its line end; empty lines are skipped. Returns
// "" or the usage error to print.
std::string ReadFileList(const std::string& list, std::vector<std::string>& paths);

}  // namespace cli

#endif  // CLI_ARGUMENT_FILES_H
