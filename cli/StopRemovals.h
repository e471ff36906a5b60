// The files a conversion has made that go again should its process be
// stopped before the ASE file naming them takes its place: the textures it
// wrote. The stop handlers of both platforms walk the list; nothing in it is
// ever freed, since a handler may be walking it, and a child converts one
// file.
#ifndef CLI_STOP_REMOVALS_H
#define CLI_STOP_REMOVALS_H

#include <string>

namespace cli {

// One file to remove on a stop, by its UTF-8 path.
struct StopRemoval {
  const StopRemoval* next;
  const char* path;
};

// Adds the file at `path` (UTF-8) to the list. Not for a signal handler.
void RemoveOnStop(const std::string& path);

// Empties the list: the files in it stay whatever stops the process.
// Async-signal-safe.
void KeepOnStop();

// The first file of the list, or null. Async-signal-safe.
const StopRemoval* FirstStopRemoval();

}  // namespace cli

#endif  // CLI_STOP_REMOVALS_H
