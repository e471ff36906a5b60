#include "DirectoryWalk.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "Files.h"
#include "PathNames.h"

namespace cli {
namespace {

// The path below the root, '/' between its names whatever the platform, so
// that the walk sorts alike everywhere.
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
  if (!common::DirectoryNames(path, names)) return false;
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
    const std::string directory = common::JoinedPath(root, relativeDirectory);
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
      const std::string path = common::JoinedPath(root, relative);
      bool isLink = false;
      common::FileKind kind = common::KindOfEntry(path, isLink);
      if (kind == common::FileKind::kMissing) continue;
      if (kind == common::FileKind::kDirectory) {
        subfolders.push_back(relative);
        continue;
      }
      // A link counts by what it names; one to a folder is not followed.
      unsigned long long size = 0;
      if (isLink) kind = common::KindOf(path, size);
      if (kind == common::FileKind::kRegular && HasExtension(name, extensions)) {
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
