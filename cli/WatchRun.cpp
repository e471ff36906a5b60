// The loop of --watch, the same on every platform (Watch.h).
#include <cstdio>
#include <string>
#include <vector>

#include "Counted.h"
#include "DepFile.h"
#include "Messages.h"
#include "Watch.h"

namespace cli {

namespace {

// How long the files watched stay unchanged before a conversion starts: a
// program saving a model writes it, and its buffers, in quick steps.
constexpr int kSettleMs = 300;

// The status of a run that a stop ended, where the run returns (on Windows;
// on POSIX the stop ends the process).
constexpr int kStoppedStatus = 130;

}  // namespace

int WatchJobs(const std::vector<Job>& jobList, std::vector<JobEnd>& ends,
              const PreviewOptions& previewOptions, const Options& options,
              const std::map<std::string, std::vector<std::string>>& previous) {
  size_t written = 0;
  for (const JobEnd& end : ends) written += end.written ? 1 : 0;
  FileWatch watch;
  for (;;) {
    // Each file watched, with the job that reads it.
    std::vector<std::string> files;
    std::vector<size_t> jobOf;
    for (size_t j = 0; j < jobList.size(); ++j) {
      const Job& job = jobList[j];
      if (!job.refused.empty() || (options.noClobber && !job.kept.empty())) continue;
      std::vector<std::string> read = ends[j].filesRead;
      const auto rule = previous.find(job.output);
      if (read.empty() && rule != previous.end()) read = rule->second;
      if (read.empty()) read.push_back(job.input);
      for (const std::string& path : read) {
        files.push_back(path);
        jobOf.push_back(j);
      }
    }
    std::string reason;
    if (files.empty()) return Failure("--watch", "no file to watch");
    if (!watch.Watch(files, reason)) {
      return Failure("--watch", "the files could not be watched (" + reason + ")");
    }
    Print(RunNote("watching " + common::Counted(files.size(), "file", "files") +
                  " for changes (Ctrl-C ends)"));
    // Seen now, however standard error is buffered: the watch waits.
    std::fflush(stderr);
    std::vector<size_t> changed;
    const int stop = watch.Wait(kSettleMs, changed, reason);
    if (stop > 0) EndWatchByStop(stop, written);
    if (stop < 0) return Failure("--watch", "the files could not be watched (" + reason + ")");
    // Each job once, in plan order, with the files of it that changed.
    std::vector<std::string> changes(jobList.size());
    for (const size_t file : changed) {
      std::string& words = changes[jobOf[file]];
      words += (words.empty() ? "" : ", ") + files[file];
    }
    for (size_t j = 0; j < jobList.size(); ++j) {
      if (changes[j].empty()) continue;
      std::vector<JobEnd> end;
      if (RunJobs({jobList[j]}, previewOptions, 1, &end, true) == kStoppedStatus) {
        return kStoppedStatus;
      }
      // A conversion that could not say what it read keeps the last list.
      if (end[0].filesRead.empty()) end[0].filesRead = ends[j].filesRead;
      ends[j] = end[0];
      if (ends[j].written) ++written;
      Print(FileNote(jobList[j].input, changes[j] + " changed: " + jobList[j].output +
                                           (ends[j].written ? " written" : " not written")));
      std::fflush(stderr);
    }
    if (!options.depFile.empty()) WriteDepFile(options.depFile, jobList, ends, previous);
  }
}

}  // namespace cli
