// The command's help: its forms, what it does, its options (from
// OptionList) and its exit status, as --help prints them.
#ifndef CLI_USAGE_H
#define CLI_USAGE_H

#include <cstdio>

namespace cli {

// Writes the help to `to`.
void PrintHelp(std::FILE* to);

}  // namespace cli

#endif  // CLI_USAGE_H
