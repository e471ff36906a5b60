// The command's lines on Windows: to where stderr's descriptor goes, as
// wide characters to a console (ConsoleText.h).
#include <io.h>

#include <cstdio>

#include "ConsoleText.h"
#include "Messages.h"

namespace cli {

void Print(const std::string& line) {
  std::fflush(stderr);
  WriteText(reinterpret_cast<void*>(_get_osfhandle(_fileno(stderr))), line);
}

}  // namespace cli
