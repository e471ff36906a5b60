// The stand-in for the import library (LibraryStandIn.cpp) in the runs of
// ase-export that a test makes while a StandIn lives.
#ifndef TESTS_COMMAND_STAND_IN_H
#define TESTS_COMMAND_STAND_IN_H

#include <cstdlib>
#include <string>

#include "RunCommand.h"

namespace command_test {

// Loads the stand-in in front of the library, set to `modes` (the words of
// LibraryStandIn.cpp, parted by commas), for the runs while it lives.
class StandIn {
 public:
  explicit StandIn(const char* modes) {
    setenv("LD_PRELOAD", LIBRARY_STAND_IN, 1);
    setenv("ASE_TEST_LIBRARY_STAND_IN", modes, 1);
  }
  ~StandIn() {
    unsetenv("LD_PRELOAD");
    unsetenv("ASE_TEST_LIBRARY_STAND_IN");
    unsetenv("ASE_TEST_STAND_IN_PID_FILE");
  }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;
};

// Why the ase-export under test cannot have the stand-in; empty when it can.
inline std::string WhyNoStandIn() {
  if (!testing_support::kCommandReads3DFiles) return "ase-export is built without the import";
  if (UnderWindows()) return "the stand-in is loaded by the Linux dynamic linker";
  return "";
}

}  // namespace command_test

#endif  // TESTS_COMMAND_STAND_IN_H
