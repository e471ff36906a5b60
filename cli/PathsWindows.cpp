// The keys of inputs and written files on Windows: a file that exists is
// known by its volume and file index, however it is spelled or linked, and
// a target is always a file (common/Files.h).
#include "Files.h"
#include "Paths.h"

namespace cli {

std::string InputKey(const std::string& path) { return common::FileKey(path); }

std::string WrittenKey(const std::string& path, std::string& through) {
  through.clear();
  return common::FileKey(path);
}

}  // namespace cli
