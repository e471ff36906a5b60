#include "JobPlan.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "DirectoryWalk.h"
#include "Files.h"
#include "Messages.h"
#include "PathNames.h"
#include "Paths.h"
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

// The file name extensions a directory is searched for, as --formats lists them.
std::vector<std::string> ReadableExtensions() {
#ifdef ASE_WITH_IMPORT
  std::vector<std::string> extensions = sceneimport::ReadableExtensions();
#else
  std::vector<std::string> extensions;
#endif
  extensions.push_back("json");
  return extensions;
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
  for (size_t at = 1; at <= directory.size(); ++at) {
    if (at != directory.size() && !common::IsSeparator(directory[at])) continue;
    const std::string part = directory.substr(0, at);
    // Roots, drives and shares are there already, or not to be made.
    if (IsDirectory(part)) continue;
    const int error = common::MakeDirectory(part);
    if (error != 0 && error != EEXIST) return std::strerror(error);
  }
  return IsDirectory(directory) ? "" : std::strerror(ENOTDIR);
}

}  // namespace

int PlanJobs(const Options& options, std::vector<Job>& jobList) {
  std::vector<Found> found;
  bool directoryGiven = false;
  for (const std::string& input : options.inputs) {
    if (!IsDirectory(input)) {
      found.push_back(Found{input, ""});
      continue;
    }
    if (!options.recursive) {
      return UsageError(input + " is a directory; add -r to convert the files in it");
    }
    directoryGiven = true;
    std::vector<FoundFile> files;
    std::vector<std::string> problems;
    const std::string reason = FindReadableFiles(input, ReadableExtensions(), files, problems);
    if (!reason.empty()) return UsageError(input + ": " + reason);
    for (const std::string& problem : problems) Print(Message("warning: " + problem));
    if (files.empty()) Print(FileWarning(input, "no file of a readable format in it"));
    for (const FoundFile& file : files) found.push_back(Found{file.path, file.relative});
  }
  if (found.empty()) return UsageError("no file of a readable format to convert");

  const bool several = found.size() > 1 || directoryGiven;
  const std::string& png = options.preview.pngPath;
  const bool outputIsDirectory = !options.output.empty() && IsDirectory(options.output);
  const bool pngIsDirectory = !png.empty() && IsDirectory(png);
  if (several && !options.output.empty() && !outputIsDirectory) {
    return UsageError("with several inputs, -o must name an existing directory: " + options.output);
  }
  if (several && !png.empty() && !pngIsDirectory) {
    return UsageError("with several inputs, --preview must name an existing directory: " + png);
  }
  if (!options.textures.empty() && !IsDirectory(options.textures)) {
    return UsageError("--textures must name an existing directory: " + options.textures);
  }
  for (const Found& file : found) {
    Job job;
    job.input = file.path;
    job.output = outputIsDirectory ? InTree(options.output, file, ".ase")
                                   : OutputPathOf(file.path, options.output, false);
    job.png = pngIsDirectory ? InTree(png, file, ".png") : PreviewPathOf(file.path, png, false);
    job.importSeconds = ImportSeconds(file.path, options.importSeconds);
    job.collision = options.collision;
    job.up = options.up;
    job.readRoots = options.readRoots;
    job.shape = options.shape;
    if (options.textures.empty()) {
      const size_t start = common::NameStart(job.output);
      job.texturesDir = start == 0 ? "." : job.output.substr(0, start);
    } else {
      const std::string folder = FolderOf(file.relative);
      job.texturesDir = folder.empty() ? options.textures : InDirectory(options.textures, folder);
      job.texturesBeside = false;
    }
    jobList.push_back(job);
  }

  // Every clash, each on a line of its own, before the one pointer to the
  // help. An input given again is one clash, not also one for each file its
  // second conversion would write. A lone file's own clashes are told when
  // it is converted; the report is checked against every file all the same.
  std::vector<std::string> clashes;
  std::map<std::string, size_t> given;  // each input by its spelling
  std::vector<bool> again(jobList.size(), false);
  for (size_t j = 0; j < jobList.size(); ++j) {
    if (!given.emplace(FileKey(jobList[j].input), j).second) {
      clashes.push_back(jobList[j].input + " is given twice");
      again[j] = true;
    }
  }
  // Every file a job reads or writes, by the file itself, with the job that
  // writes it (or reads it, for an input).
  struct Use {
    size_t job;
    bool writes;
  };
  std::map<std::string, Use> files;
  for (size_t j = 0; j < jobList.size(); ++j) {
    files.emplace(InputKey(jobList[j].input), Use{j, false});
  }
  for (size_t j = 0; j < jobList.size(); ++j) {
    for (const std::string* written : {&jobList[j].output, &jobList[j].png}) {
      if (written->empty() || again[j]) continue;
      std::string through;  // the file a link leads to, when it is one
      const std::string key = WrittenKey(*written, through);
      if (key.empty()) continue;
      const auto claimed = files.emplace(key, Use{j, true});
      if (claimed.second || !several) continue;
      const std::string shown = *written + (through.empty() ? "" : " (a link to " + through + ")");
      const Job& other = jobList[claimed.first->second.job];
      if (claimed.first->second.writes) {
        clashes.push_back(other.input + " and " + jobList[j].input + " would both write " + shown);
      } else if (claimed.first->second.job != j) {
        clashes.push_back(jobList[j].input + " would write " + shown + ", which is an input");
      }
    }
  }
  if (!options.report.empty() && options.report != kStandardOutput) {
    std::string through;
    const auto reported = files.find(WrittenKey(options.report, through));
    if (reported != files.end()) {
      clashes.push_back("--report " + options.report + " would write " +
                        (reported->second.writes ? "the output of " : "") +
                        jobList[reported->second.job].input);
    }
  }
  if (options.report == kStandardOutput && options.output == kStandardOutput) {
    clashes.push_back("--report - and -o - would both write to standard output");
  }
  if (!clashes.empty()) {
    for (size_t i = 0; i + 1 < clashes.size(); ++i) Print(Message(clashes[i]));
    return UsageError(clashes.back());
  }

  // The folders of the tree below -o, --preview and --textures.
  std::set<std::string> folders;
  for (const Job& job : jobList) {
    if (options.textures.empty() && !outputIsDirectory && !pngIsDirectory) break;
    for (const std::string* path : {&job.output, &job.png}) {
      const std::string folder = FolderOf(*path);
      if (!folder.empty()) folders.insert(folder);
    }
    folders.insert(job.texturesDir);
  }
  for (const std::string& folder : folders) {
    if (IsDirectory(folder)) continue;
    const std::string reason = MakeFolders(folder);
    if (!reason.empty()) return Failure(folder, "the folder could not be made (" + reason + ")");
  }
  return -1;
}

}  // namespace cli
