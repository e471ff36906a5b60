// The one way the tests run the ase-export under test.
#ifndef TESTS_COMMAND_RUN_COMMAND_H
#define TESTS_COMMAND_RUN_COMMAND_H

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace command_test {

using Outcome = testing_support::ProgramOutcome;

// The path of the ase-export under test.
const std::string& CommandPath();

// Runs `program` (the ase-export under test unless given) with `args` and
// waits for it. Standard input is /dev/null; standard output and error go
// to the files ".stdout" and ".stderr" in the directory `scratch` (so
// neither is a terminal, and no progress line shows), which are read back
// and removed.
Outcome RunCommand(const std::vector<std::string>& args, const std::string& scratch,
                   const std::string& program = CommandPath());

// The same with the scratch directory `scratch`.
inline Outcome RunCommand(const std::vector<std::string>& args,
                          const testing_support::TempDir& scratch) {
  return RunCommand(args, scratch.path());
}

// What the command writes to its stderr when that is a terminal (a
// pseudo-terminal in raw mode, so that the bytes come as written) `columns`
// wide, standard input and output being /dev/null; "no terminal" when none
// can be had.
std::string RunCommandOnTerminal(const std::vector<std::string>& args, unsigned short columns = 80);

}  // namespace command_test

#endif  // TESTS_COMMAND_RUN_COMMAND_H
