// The Windows command's arguments: the wide command line in UTF-8, with
// Windows' way of asking for the help read as --help.
#include <string>
#include <vector>

#include "Files.h"
#include "JobRunner.h"

namespace cli {

std::vector<std::string> CommandArguments(int argc, char** argv) {
  std::vector<std::string> arguments = common::ProgramArguments(argc, argv);
  // "/?" asks a Windows program for its help; no file is named so ('?' is
  // no character of a Windows file name).
  for (std::string& argument : arguments) {
    if (argument == "/?") argument = "--help";
  }
  return arguments;
}

}  // namespace cli
