/*
 * Takes a file's write time from stat as one count of nanoseconds since 1970; on failure
 * `nanoseconds` stays untouched.
 */
#include <sys/stat.h>

#include "FileTimes.h"

namespace cli {

bool ModifiedTime(const std::string& path, long long& nanoseconds) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return false;
  nanoseconds = static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL +
                static_cast<long long>(status.st_mtim.tv_nsec);
  return true;
}

}  // namespace cli
