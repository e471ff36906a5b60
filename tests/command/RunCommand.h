// The one way the tests run the ase-export under test.
#ifndef TESTS_COMMAND_RUN_COMMAND_H
#define TESTS_COMMAND_RUN_COMMAND_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace command_test {

using Outcome = testing_support::ProgramOutcome;

// The smallest model description the tests convert: one triangle, "Tri".
inline constexpr char kOneTriangle[] =
    R"({"meshes": [{"name": "Tri", "vertices": [{}, {"position": [1, 0, 0]}, {"position": [0, 1, 0]}],
                     "triangles": [{"corners": [0, 1, 2]}]}]})";

// The path of the ase-export under test: the Linux build's, or, where
// ASE_EXPORT_UNDER_WINE names it, the script that runs the Windows build's
// ase-export.exe under Wine with the arguments it is given, so that the
// same tests hold for both programs.
const std::string& CommandPath();

// Whether the ase-export under test is the Windows program.
bool UnderWindows();

// Whether the ase-export under test draws previews: as built here (the
// Windows program draws them too).
bool DrawsPreviews();

// The ASE file that the command wrote at `path`, its line ends made "\n":
// the Windows program's must all be CR LF (the file is otherwise the Linux
// one's byte for byte), and where one is not the result is the text
// "<not every line ends in CR LF>". "" when the file cannot be read.
std::string ReadAse(const std::string& path);

// How StartCommand starts the command.
struct Start {
  std::string errPath;    // the file its standard error goes to; "" for /dev/null
  bool ownGroup = false;  // in a process group of its own, whose id is its pid
  std::string tmpdir;     // its TMPDIR; "" for this process's own
};

// Starts the ase-export under test with `args` in a child of this process,
// its standard input and output /dev/null, and returns the child's pid, or
// -1; the caller waits for it.
pid_t StartCommand(const std::vector<std::string>& args, const Start& start = Start());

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
