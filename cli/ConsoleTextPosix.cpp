// The command's standard output on POSIX: the bytes as they are.
#include <cstdio>

#include "ConsoleText.h"

namespace cli {

bool WriteStandardOutput(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}

}  // namespace cli
