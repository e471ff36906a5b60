// The command's one list of options: each option's names, the value it
// takes and its help. The parser (Options.cpp) takes its names from it, the
// help prints it, the manual page is made from the help, and the command's
// tests check the README's table against it.
#ifndef CLI_OPTION_LIST_H
#define CLI_OPTION_LIST_H

#include <string>
#include <vector>

namespace cli {

struct OptionRow {
  char shortName;        // '\0' for a long option only
  const char* longName;  // without its "--"
  const char* value;     // the value's name in the help, null for an option without one
  // What the usage error says after the option's name when its value is
  // missing ("needs a path"); null for an option without a value.
  const char* needs;
  const char* help;  // its lines, '\n' between them, without the indent
};

// Every option, in the help's order.
const std::vector<OptionRow>& OptionRows();

// The help's option lines: "  -o, --output OUTPUT  where ...", each row's
// later lines indented under its first.
std::string OptionHelp();

// The long option names (without "--") nearest to `name` by edit distance,
// when near enough to be a slip of the keyboard; empty when none is.
std::vector<std::string> NearestLongNames(const std::string& name);

// The long option names of which `prefix` is the start, or just `prefix`
// when it is a whole name.
std::vector<std::string> LongNamesStartingWith(const std::string& prefix);

}  // namespace cli

#endif  // CLI_OPTION_LIST_H
