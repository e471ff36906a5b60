// --watch: after the run, the command waits and converts a file again a
// moment after it, or any file its conversion read, changes.
//
// FileWatch waits for the changes: WatchLinux.cpp with inotify,
// WatchWindows.cpp with ReadDirectoryChangesW, each watching the folders
// the files lie in (a program that saves by writing a new file and renaming
// it over the old one changes no file that is watched by itself).
// WatchRun.cpp is the loop that both share.
#ifndef CLI_WATCH_H
#define CLI_WATCH_H

#include <map>
#include <string>
#include <vector>

#include "JobRunner.h"

namespace cli {

class FileWatch {
 public:
  FileWatch();
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Watches the files `files` from now on, instead of those watched before.
  // False, with the system's words in `reason`, when a folder cannot be.
  bool Watch(const std::vector<std::string>& files, std::string& reason);

  // Waits until files watched change and then none has changed for
  // `settleMs` milliseconds, so that a save in progress is not read half
  // written. Their indices in Watch's `files` go to `changed`, in order.
  // Returns 0; or the stop (a signal, Ctrl-C) that ended the wait, then
  // with nothing in `changed`; or -1 with the system's words in `reason`.
  int Wait(int settleMs, std::vector<size_t>& changed, std::string& reason);

 private:
  struct State;
  State* state_;
};

// Ends the command after the stop `stop` that Wait returned, as a stop of a
// run does: one line counting the files `written`, then the end by the
// signal (on Windows, the exit status of a Ctrl-C).
[[noreturn]] void EndWatchByStop(int stop, size_t written);

// Watches the jobs of the run that ended as `ends` says, and converts each
// again on a change to its input or a file it read (`ends`, or the rule of
// the last run's --depfile in `previous`, or its input alone), one job at a
// time, each in a child as the run converted it, saying in one line what
// changed and that it was written. Jobs refused, and those kept by -n, are
// not watched. The --depfile file, when given, is written again after each
// conversion. Runs until stopped; returns 1 when the files cannot be
// watched, after its line.
int WatchJobs(const std::vector<Job>& jobList, std::vector<JobEnd>& ends,
              const PreviewOptions& previewOptions, const Options& options,
              const std::map<std::string, std::vector<std::string>>& previous);

}  // namespace cli

#endif  // CLI_WATCH_H
