// The command's arguments on POSIX: as main is given them, already UTF-8
// bytes.
#include <string>
#include <vector>

#include "Files.h"
#include "JobRunner.h"

namespace cli {

std::vector<std::string> CommandArguments(int argc, char** argv) {
  return common::ProgramArguments(argc, argv);
}

}  // namespace cli
