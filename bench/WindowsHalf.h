// The Linux side of the benchmark's Windows half: ase-bench-win.exe run
// under Wine as a child process, which times one piece per request.
#ifndef BENCH_WINDOWS_HALF_H
#define BENCH_WINDOWS_HALF_H

#include <sys/types.h>

#include <cstdio>
#include <string>

#include "Measure.h"

namespace bench {

// `path` (absolute) as Wine's drive Z: names it.
std::string WinePath(const std::string& path);

class WindowsHalf {
 public:
  WindowsHalf() = default;
  WindowsHalf(const WindowsHalf&) = delete;
  WindowsHalf& operator=(const WindowsHalf&) = delete;
  // Tells the child to end and waits for it.
  ~WindowsHalf();

  // Starts `wine EXE --serve PLUGIN DIR TRIANGLES` (Wine's settings come from
  // the environment) and waits until the child has exported the model once,
  // into DIR/win-check.ase. False, with `error` set, when it cannot. From
  // here on SIGPIPE is ignored in this process: a child that has ended makes
  // the writes to it fail instead.
  bool Start(const std::string& exe, const std::string& plugIn, const std::string& dir,
             int triangles, std::string& error);

  // Asks the child for one repetition of "export", "printf" or "floor": its
  // times and, for the export, the plug-in's heap calls.
  bool Time(const std::string& piece, Sample& sample, long& allocations, std::string& error);

 private:
  bool ReadLine(std::string& line);

  pid_t child_ = -1;
  std::FILE* requests_ = nullptr;
  std::FILE* answers_ = nullptr;
};

}  // namespace bench

#endif  // BENCH_WINDOWS_HALF_H
