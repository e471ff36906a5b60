#include "RunReport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ConsoleText.h"
#include "Files.h"
#include "Messages.h"
#include "OutputFile.h"
#include "Paths.h"
#include "Report.h"
#include "ShownText.h"

namespace cli {

int WriteRunReport(const std::string& path, const std::vector<Job>& jobList,
                   const std::vector<JobEnd>& ends) {
  std::vector<FileReport> files;
  for (size_t j = 0; j < jobList.size(); ++j) {
    const Job& job = jobList[j];
    const JobEnd end = j < ends.size() ? ends[j] : JobEnd();
    FileReport file;
    if (!job.kept.empty()) {
      file.input = job.input;
      file.ase = job.output;
      file.preview = job.png;
      file.kept = true;
      file.reason = job.kept;
      files.push_back(std::move(file));
      continue;
    }
    // The entry holds the input as the report writes it, a name that is not
    // UTF-8 with escapes.
    if (!ParseFileReport(end.report, file) || file.input != common::Utf8Shown(job.input)) {
      // The child left nothing: it was stopped, or never started.
      file = FileReport();
      file.input = job.input;
      file.ase = job.output;
      file.reason = end.reason.empty() ? "the conversion left no report" : end.reason;
    }
    // A child stopped after its report was left still failed.
    if (!end.written && file.written) {
      file.written = false;
      file.reason = end.reason.empty() ? "the conversion ended in error" : end.reason;
    }
    if (!end.reason.empty()) file.reason = end.reason;
    file.seconds = end.seconds;
    files.push_back(std::move(file));
  }
  const std::string text = RunReportJson(files);
  if (path == "-") {
    if (!WriteStandardOutput(text)) {
      return Failure("standard output",
                     std::string("the report could not be written (") + std::strerror(errno) + ")");
    }
    return 0;
  }
  ase::OutputFile file;
  if (file.Open(path.c_str()) && file.Write(text.data(), text.size()) && file.Commit()) return 0;
  const std::string reason = file.Reason();
  return Failure(path, reason.empty() ? "the report could not be written"
                                      : "the report could not be written (" + reason + ")");
}

}  // namespace cli
