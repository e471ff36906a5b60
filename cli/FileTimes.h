// When files were last written, for --newer and --watch.
// FileTimesPosix.cpp and FileTimesWindows.cpp implement it.
#ifndef CLI_FILE_TIMES_H
#define CLI_FILE_TIMES_H

#include <string>

namespace cli {

// The time the file at `path` (its links followed) was last written, in
// nanoseconds on the system's clock; false when it names nothing.
bool ModifiedTime(const std::string& path, long long& nanoseconds);

}  // namespace cli

#endif  // CLI_FILE_TIMES_H
