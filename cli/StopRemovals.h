// The files a conversion has made that go again should its process be
// stopped before the ASE file naming them takes its place: the textures it
// wrote. The stop handlers of both platforms walk the list. Nothing in it is
// freed while the process lives, since a handler may be walking it: the
// files kept are passed over, not unlinked from it (a child converts one
// file, so the list stays short).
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

// The first file of the list, or null; the list ends at a null `next` or
// at LastStopRemoval(). Async-signal-safe.
const StopRemoval* FirstStopRemoval();
const StopRemoval* LastStopRemoval();

}  // namespace cli

#endif  // CLI_STOP_REMOVALS_H
