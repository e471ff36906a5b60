/*
 * Formats into a stack buffer; the formatter's return value bounds the text, so no terminating
 * null is needed.
 */
#include "NumberText.h"

#include "NumberFormat.h"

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
