#include "RunReport.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files.h"
#include "Messages.h"
#include "OutputFile.h"
#include "Paths.h"
#include "Report.h"
#include "ShownText.h"

namespace cli {

ReportEntries::~ReportEntries() {
  if (folder_.empty() || owner_ != getpid()) return;
  for (const std::string& entry : entries_) unlink(entry.c_str());
  rmdir(folder_.c_str());
}

bool ReportEntries::Create(std::vector<Job>& jobList, std::string& reason) {
  const std::string folder = common::MakeTemporaryDirectory("ase-export-report-");
  if (folder.empty()) {
    reason = std::strerror(errno);
    return false;
  }
  folder_ = folder;
  owner_ = getpid();
  for (size_t j = 0; j < jobList.size(); ++j) {
    jobList[j].reportEntry = InDirectory(folder_, std::to_string(j) + ".json");
    entries_.push_back(jobList[j].reportEntry);
  }
  return true;
}

namespace {

std::string ReadAll(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

}  // namespace

int WriteRunReport(const std::string& path, const std::vector<Job>& jobList,
                   const std::vector<JobEnd>& ends) {
  std::vector<FileReport> files;
  for (size_t j = 0; j < jobList.size(); ++j) {
    const Job& job = jobList[j];
    const JobEnd end = j < ends.size() ? ends[j] : JobEnd();
    FileReport file;
    // The entry holds the input as the report writes it, a name that is not
    // UTF-8 with escapes.
    if (job.reportEntry.empty() || !ParseFileReport(ReadAll(job.reportEntry), file) ||
        file.input != common::Utf8Shown(job.input)) {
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
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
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
