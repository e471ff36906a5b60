// The files of a folder tree that the command can read, for -r.
#ifndef CLI_DIRECTORY_WALK_H
#define CLI_DIRECTORY_WALK_H

#include <string>
#include <vector>

namespace cli {

struct FoundFile {
  // The root as given, then the path below it, joined by the platform's
  // separator (common::JoinedPath).
  std::string path;
  std::string relative;  // the path below the root ("a/b/x.obj"), '/' between its names
};

// Every file below the folder `root` whose extension (without the dot,
// compared without case) is one of `extensions` (given in lower case),
// sorted by relative path, byte by byte. Names starting with a dot (hidden
// files and folders) are passed over, and so are links to folders, which are
// not followed (a link to a file is taken); so a tree with a link back up
// cannot loop. A folder below the root that cannot be read adds a line to
// `problems` ("PATH: REASON") and the walk goes on. Returns "" or, when the
// root itself cannot be read, why.
std::string FindReadableFiles(const std::string& root, const std::vector<std::string>& extensions,
                              std::vector<FoundFile>& found, std::vector<std::string>& problems);

}  // namespace cli

#endif  // CLI_DIRECTORY_WALK_H
