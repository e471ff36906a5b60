// The number texts of the test support, apart from the rest of it so that
// the Windows build of the number format's tests can have them too.
#include <string>

#include "NumberFormat.h"
#include "TestSupport.h"

namespace testing_support {

std::string FixedText(double value) {
  char buffer[ase::kMaxFixedLength];
  return std::string(buffer, ase::FormatFixed6(buffer, value));
}

std::string IntText(int value) {
  char buffer[ase::kMaxIntLength];
  return std::string(buffer, ase::FormatInt(buffer, value));
}

}  // namespace testing_support
