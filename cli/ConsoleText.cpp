#include "ConsoleText.h"

#include "Messages.h"

namespace cli {

std::string WithoutEscapes(const std::string& text, size_t columns) {
  const std::string clearLine = kClearLine;
  // Put together piece by piece: GCC 12's mingw-w64 build warns falsely
  // (restrict) on "\r" + ....
  std::string blanks(columns > 1 ? columns + 1 : 2, ' ');
  blanks.front() = '\r';
  blanks.back() = '\r';
  std::string plain;
  size_t start = 0;
  for (size_t at; (at = text.find(clearLine, start)) != std::string::npos;
       start = at + clearLine.size()) {
    plain.append(text, start, at - start);
    plain += blanks;
  }
  plain.append(text, start, std::string::npos);
  return plain;
}

}  // namespace cli
