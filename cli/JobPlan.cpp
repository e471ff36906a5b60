#include "JobPlan.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "DirectoryWalk.h"
#include "Files.h"
#include "Messages.h"
#include "PathNames.h"
#include "Paths.h"
#include "Report.h"
#ifdef ASE_WITH_IMPORT
#include "SceneImport.h"
#endif

namespace cli {

unsigned long ImportSeconds(const std::string& input, unsigned long seconds) {
  if (seconds != 0) return seconds;
  unsigned long long size = 0;
  if (common::KindOf(input, size) == common::FileKind::kMissing) return 60;
  return 60 + 10 * static_cast<unsigned long>(size >> 20);
}

namespace {

// One file to convert: its path, and where it lies below the directory
// input it was found in ("" for a file given itself).
struct Found {
  std::string path;
  std::string relative;
};

// The file name extensions a walk takes, as --formats lists them but for
// "ase": an ASE file in a tree is most often one this command wrote, and a
// walk run again would otherwise take its own outputs as inputs.
std::vector<std::string> WalkedExtensions() {
#ifdef ASE_WITH_IMPORT
  std::vector<std::string> extensions = sceneimport::ReadableExtensions();
#else
  std::vector<std::string> extensions;
#endif
  extensions.push_back("json");
  extensions.erase(std::remove(extensions.begin(), extensions.end(), "ase"), extensions.end());
  return extensions;
}

// Whether the file at `path` begins as this command's report.
bool IsRunReport(const std::string& path) {
  std::FILE* file = common::OpenFile(path, "rb");
  if (file == nullptr) return false;
  char start[256];
  const size_t n = std::fread(start, 1, sizeof start, file);
  std::fclose(file);
  return BeginsAsRunReport(std::string(start, n));
}

#ifdef ASE_WITH_IMPORT
// Whether `path` has an extension that files of other programs use as well
// (settings, data, notes), so that a walk asks the library whether it reads
// the file before taking it.
bool HasSharedExtension(const std::string& path) {
  std::string extension = common::Extension(path);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".xml" || extension == ".bin" || extension == ".txt";
}
#endif

// Whether `path` is named as an ASE file.
bool IsAseName(const std::string& path) {
  std::string extension = common::Extension(path);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".ase";
}

// The directory part of `path` ("a/b/x.obj" gives "a/b"; "x.obj" ""), its
// last separator left out.
std::string FolderOf(const std::string& path) {
  const size_t start = common::NameStart(path);
  if (start == 0) return "";
  return path.substr(0, common::IsSeparator(path[start - 1]) ? start - 1 : start);
}

// Where a file's output of `extension` goes in the directory `directory`:
// at its path below its input directory, or named after it.
std::string InTree(const std::string& directory, const Found& found, const std::string& extension) {
  const std::string& name = found.relative.empty() ? common::BaseName(found.path) : found.relative;
  return InDirectory(directory, common::WithoutExtension(name) + extension);
}

// Makes `directory` and those above it that are missing. Returns "" or why not.
std::string MakeFolders(const std::string& directory) {
  // The missing folders, from `directory` up to the first that is there, so
  // that a root, a drive, a share or the volume of a "\\?\" path is never
  // made, nor a piece of its spelling ("\\?") taken for a folder.
  std::vector<std::string> missing;
  for (std::string part = directory; !part.empty() && !IsDirectory(part);) {
    missing.push_back(part);
    size_t end = part.size();
    while (end > 0 && common::IsSeparator(part[end - 1])) --end;
    part.resize(common::NameStart(part.substr(0, end)));
  }
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    const int error = common::MakeDirectory(*folder);
    if (error != 0 && error != EEXIST) return std::strerror(error);
  }
  return IsDirectory(directory) ? "" : std::strerror(ENOTDIR);
}

// Prints the plan's lines so far, then the usage error `message`; returns 2.
int PlanError(std::vector<std::string>& lines, const std::string& message) {
  for (const std::string& line : lines) Print(line);
  lines.clear();
  return UsageError(message);
}

// The inputs, each directory walked (with -r) into the files below it;
// `directoryGiven` when one was. -1, or the status of a usage error.
int FindInputs(const Options& options, std::vector<Found>& found, bool& directoryGiven,
               std::vector<std::string>& lines) {
#ifdef ASE_WITH_IMPORT
  const sceneimport::ReaderCheck readers;
#endif
  for (const std::string& input : options.inputs) {
    if (!IsDirectory(input)) {
      found.push_back(Found{input, ""});
      continue;
    }
    if (!options.recursive) {
      return PlanError(lines, input + " is a directory; add -r to convert the files in it");
    }
    directoryGiven = true;
    std::vector<FoundFile> files;
    std::vector<std::string> problems;
    const std::string reason = FindReadableFiles(input, WalkedExtensions(), files, problems);
    if (!reason.empty()) return PlanError(lines, input + ": " + reason);
    for (const std::string& problem : problems) lines.push_back(RunNote("warning: " + problem));
    if (files.empty()) lines.push_back(FileWarning(input, "no file of a readable format in it"));
    for (const FoundFile& file : files) {
#ifdef ASE_WITH_IMPORT
      // A settings file or a model's XML wrapper is no model: passed over,
      // not failed, once the readers of its extension have looked at its
      // first bytes.
      if (HasSharedExtension(file.path) && !readers.SomeReaderTakes(file.path)) {
        lines.push_back(FileNote(file.path, "passed over: no reader of its format takes it"));
        continue;
      }
#endif
      // The report of an earlier run, left in the folder, is no model either
      // (this run's own report is one of its outputs, seen below).
      const bool ownReport =
          !options.report.empty() && options.report != "-" && SameFile(file.path, options.report);
      if (common::EndsWithIgnoringCase(file.path, ".json") && !ownReport &&
          IsRunReport(file.path)) {
        lines.push_back(FileNote(file.path, "passed over: a report of ase-export"));
        continue;
      }
      found.push_back(Found{file.path, file.relative});
    }
  }
  if (found.empty()) return PlanError(lines, "no file of a readable format to convert");
  return -1;
}

// Where the outputs go: whether the run is a batch, and whether -o and
// --preview name directories.
struct Destinations {
  bool several = false;
  bool outputIsDirectory = false;
  bool pngIsDirectory = false;
};

// Reads and checks the destinations of the `found` inputs. -1, or the
// status of a usage error.
int ReadDestinations(const Options& options, const std::vector<Found>& found, bool directoryGiven,
                     Destinations& to, std::vector<std::string>& lines) {
  to.several = found.size() > 1 || directoryGiven;
  const std::string& png = options.preview.pngPath;
  // -o names a directory when it is one, ends in a separator, or is
  // missing with several inputs; one that is missing is made below, with
  // its parents, once the plan holds.
  const std::string& output = options.output;
  unsigned long long size = 0;
  to.outputIsDirectory =
      !output.empty() && output != kStandardOutput &&
      (IsDirectory(output) || common::IsSeparator(output.back()) ||
       (to.several && common::KindOf(output, size) == common::FileKind::kMissing));
  to.pngIsDirectory = !png.empty() && IsDirectory(png);
  if (to.several && !options.output.empty() && !to.outputIsDirectory) {
    return PlanError(lines,
                     "with several inputs, -o must name an existing directory: " + options.output);
  }
  if (to.several && !png.empty() && !to.pngIsDirectory) {
    return PlanError(lines,
                     "with several inputs, --preview must name an existing directory: " + png);
  }
  if (!options.textures.empty() && !IsDirectory(options.textures)) {
    return PlanError(lines, "--textures must name an existing directory: " + options.textures);
  }
  return -1;
}

// A job for each of the `found` inputs, in their order.
std::vector<Job> MakeJobs(const Options& options, const std::vector<Found>& found,
                          const Destinations& to) {
  const std::string& png = options.preview.pngPath;
  std::vector<Job> jobList;
  for (const Found& file : found) {
    Job job;
    job.input = file.path;
    job.output = to.outputIsDirectory ? InTree(options.output, file, ".ase")
                                      : OutputPathOf(file.path, options.output, false);
    job.png = to.pngIsDirectory ? InTree(png, file, ".png") : PreviewPathOf(file.path, png, false);
    job.importSeconds = ImportSeconds(file.path, options.importSeconds);
    static_cast<FileSettings&>(job) = options;
    if (!options.textures.empty()) {
      const std::string folder = FolderOf(file.relative);
      job.texturesDir = folder.empty() ? options.textures : InDirectory(options.textures, folder);
      job.texturesBeside = false;
    } else if (IsRegularTarget(job.output)) {
      const size_t start = common::NameStart(job.output);
      job.texturesDir = start == 0 ? "." : job.output.substr(0, start);
    }
    jobList.push_back(job);
  }
  return jobList;
}

// The report's key as WrittenKey gives it; "" for none, or for stdout.
std::string ReportKey(const Options& options) {
  std::string through;
  return options.report.empty() || NamesStandardOutput(options.report)
             ? ""
             : WrittenKey(options.report, through);
}

// The files this run writes are not its inputs: an ASE file that another
// input's conversion writes is the output of an earlier run, to be
// replaced, and so is the report that a walk finds. The inputs are told by
// these keys, so that a rerun plans the same jobs as the first run.
// `jobList` holds a job for each of `found`, in their order.
void DropWrittenInputs(const std::vector<Found>& found, const std::string& reportKey,
                       std::vector<Job>& jobList) {
  std::set<std::string> written;
  std::string through;
  for (const Job& job : jobList) {
    const std::string key = WrittenKey(job.output, through);
    if (!key.empty() && key != InputKey(job.input)) written.insert(key);
  }
  std::vector<Job> taken;
  for (size_t j = 0; j < jobList.size(); ++j) {
    const std::string key = InputKey(jobList[j].input);
    if (IsAseName(jobList[j].input) && written.count(key) != 0) continue;
    if (!found[j].relative.empty() && !reportKey.empty() && key == reportKey) continue;
    taken.push_back(std::move(jobList[j]));
  }
  jobList = std::move(taken);
}

// A file a job reads or writes, with the job that writes it (or reads it,
// for an input).
struct Use {
  size_t job;
  bool writes;
};

// In a batch, a file whose conversion would write where another's does, or
// over an input, is not converted, and says so in a line of its own; the
// others are. An input given again is converted once. A lone file's own
// clashes are told when it is converted. Every file the jobs read or write
// goes to `files`, by the file itself.
void RefuseClashes(bool several, std::vector<Job>& jobList, std::map<std::string, Use>& files) {
  std::set<std::string> given;  // each input by its spelling
  std::vector<bool> again(jobList.size(), false);
  for (size_t j = 0; j < jobList.size(); ++j) {
    if (given.insert(FileKey(jobList[j].input)).second) continue;
    jobList[j].refused = "given twice; converted once";
    again[j] = true;
  }
  for (size_t j = 0; j < jobList.size(); ++j) {
    files.emplace(InputKey(jobList[j].input), Use{j, false});
  }
  std::string through;
  for (size_t j = 0; j < jobList.size(); ++j) {
    for (const std::string* path : {&jobList[j].output, &jobList[j].png}) {
      if (path->empty() || again[j]) continue;
      const std::string key = WrittenKey(*path, through);
      if (key.empty()) continue;
      const auto claimed = files.emplace(key, Use{j, true});
      if (claimed.second || !several) continue;
      const std::string shown = *path + (through.empty() ? "" : " (a link to " + through + ")");
      Job& other = jobList[claimed.first->second.job];
      if (claimed.first->second.writes) {
        if (other.refused.empty()) {
          other.refused = "not converted: " + jobList[j].input + " would write " + shown + " too";
        }
        jobList[j].refused = "not converted: " + other.input + " would write " +
                             (through.empty() ? *path : through) + " too";
      } else if (claimed.first->second.job != j) {
        jobList[j].refused = "not converted: it would write " + shown + ", which is an input";
      }
    }
  }
}

// The report, checked against every file all the same, and the dependency
// file, written last, over nothing the run reads or writes: either over
// one of `files` is a usage error. -1, or its status.
int CheckRunFiles(const Options& options, const std::string& reportKey,
                  const std::map<std::string, Use>& files, const std::vector<Job>& jobList,
                  std::vector<std::string>& lines) {
  if (!options.report.empty() && !reportKey.empty()) {
    const auto reported = files.find(reportKey);
    if (reported != files.end()) {
      return PlanError(lines, "--report " + options.report + " would write " +
                                  (reported->second.writes ? "the output of " : "") +
                                  jobList[reported->second.job].input);
    }
  }
  std::string through;
  const std::string depKey = options.depFile.empty() ? "" : WrittenKey(options.depFile, through);
  const auto depended = depKey.empty() ? files.end() : files.find(depKey);
  if (depended != files.end()) {
    return PlanError(lines, "--depfile " + options.depFile + " would write " +
                                (depended->second.writes ? "the output of " : "") +
                                jobList[depended->second.job].input);
  }
  return -1;
}

// Makes the folders of the tree below -o, --preview and --textures. -1, or
// the status of a failure, printed after the plan's lines so far.
int MakeTreeFolders(const Options& options, const Destinations& to, const std::vector<Job>& jobList,
                    std::vector<std::string>& lines) {
  std::set<std::string> folders;
  for (const Job& job : jobList) {
    if (options.textures.empty() && !to.outputIsDirectory && !to.pngIsDirectory) break;
    if (!job.refused.empty()) continue;
    for (const std::string* path : {&job.output, &job.png}) {
      const std::string folder = FolderOf(*path);
      if (!folder.empty()) folders.insert(folder);
    }
    folders.insert(job.texturesDir);
  }
  for (const std::string& folder : folders) {
    if (IsDirectory(folder)) continue;
    const std::string reason = MakeFolders(folder);
    if (!reason.empty()) {
      for (const std::string& line : lines) Print(line);
      lines.clear();
      return Failure(folder, "the folder could not be made (" + reason + ")");
    }
  }
  return -1;
}

}  // namespace

int PlanJobs(const Options& options, std::vector<Job>& jobList, std::vector<std::string>& lines) {
  std::vector<Found> found;
  bool directoryGiven = false;
  if (const int status = FindInputs(options, found, directoryGiven, lines); status >= 0) {
    return status;
  }
  Destinations to;
  if (const int status = ReadDestinations(options, found, directoryGiven, to, lines); status >= 0) {
    return status;
  }
  jobList = MakeJobs(options, found, to);
  const std::string reportKey = ReportKey(options);
  DropWrittenInputs(found, reportKey, jobList);
  if (jobList.empty()) return PlanError(lines, "no file of a readable format to convert");
  std::map<std::string, Use> files;
  RefuseClashes(to.several, jobList, files);
  if (const int status = CheckRunFiles(options, reportKey, files, jobList, lines); status >= 0) {
    return status;
  }
  for (const Job& job : jobList) {
    if (!job.refused.empty()) lines.push_back(FileMessage(job.input, job.refused));
  }
  return MakeTreeFolders(options, to, jobList, lines);
}

}  // namespace cli
