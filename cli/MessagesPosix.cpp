// The command's lines on POSIX: the bytes to stderr as they are.
#include <cstdio>

#include "Messages.h"

namespace cli {

void Print(const std::string& line) { std::fputs(line.c_str(), stderr); }

}  // namespace cli
