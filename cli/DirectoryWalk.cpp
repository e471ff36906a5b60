#include "DirectoryWalk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "PathNames.h"

namespace cli {
namespace {

std::string Joined(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

bool HasExtension(const std::string& name, const std::vector<std::string>& extensions) {
  std::string extension = common::Extension(name);
  if (extension.size() < 2) return false;
  extension.erase(0, 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

// The entries of the folder at `path`, sorted, without "." and "..";
// false with errno set when it cannot be read.
bool Entries(const std::string& path, std::vector<std::string>& names) {
  DIR* directory = opendir(path.c_str());
  if (directory == nullptr) return false;
  errno = 0;
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
    errno = 0;
  }
  const int readError = errno;
  closedir(directory);
  errno = readError;
  if (readError != 0) return false;
  std::sort(names.begin(), names.end());
  return true;
}

}  // namespace

std::string FindReadableFiles(const std::string& root, const std::vector<std::string>& extensions,
                              std::vector<FoundFile>& found, std::vector<std::string>& problems) {
  // Folders still to read, by their path below the root; read depth first,
  // in name order, with a stack of its own so that a deep tree cannot
  // exhaust the call stack.
  std::vector<std::string> pending{""};
  bool atRoot = true;
  while (!pending.empty()) {
    const std::string relativeDirectory = pending.back();
    pending.pop_back();
    const std::string directory = Joined(root, relativeDirectory);
    std::vector<std::string> names;
    if (!Entries(relativeDirectory.empty() ? root : directory, names)) {
      if (atRoot) return std::strerror(errno);
      problems.push_back(directory + ": " + std::strerror(errno));
      continue;
    }
    atRoot = false;
    std::vector<std::string> subfolders;
    for (const std::string& name : names) {
      if (name[0] == '.') continue;
      const std::string relative = Joined(relativeDirectory, name);
      const std::string path = Joined(root, relative);
      struct stat status;
      if (lstat(path.c_str(), &status) != 0) continue;
      if (S_ISDIR(status.st_mode)) {
        subfolders.push_back(relative);
        continue;
      }
      // A link counts by what it names; one to a folder is not followed.
      if (S_ISLNK(status.st_mode) && stat(path.c_str(), &status) != 0) continue;
      if (S_ISREG(status.st_mode) && HasExtension(name, extensions)) {
        found.push_back(FoundFile{path, relative});
      }
    }
    pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
  }
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.relative < b.relative; });
  return "";
}

}  // namespace cli
