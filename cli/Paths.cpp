/*
 * Works out where an input's ASE file and picture go, and passes questions about files on disk to
 * common.
 */
#include "Paths.h"

#include "Files.h"
#include "PathNames.h"

namespace cli {

std::string DefaultOutput(const std::string& input) {
  return common::WithoutExtension(input) + ".ase";
}

std::string InDirectory(const std::string& directory, const std::string& name) {
  return common::JoinedPath(directory, name);
}

std::string OutputPathOf(const std::string& input, const std::string& output,
                         bool outputIsDirectory) {
  if (output.empty()) return DefaultOutput(input);
  // The extension is replaced before the folder is dropped: models/a.3ds with output out gives
  // a.ase in out. Inputs a.3ds and a.obj therefore get one path here.
  if (outputIsDirectory) return InDirectory(output, common::BaseName(DefaultOutput(input)));
  return output;
}

std::string PreviewPathOf(const std::string& input, const std::string& png, bool pngIsDirectory) {
  // Tested first, so that pngIsDirectory cannot turn "no picture" into a path.
  if (png.empty()) return "";
  if (pngIsDirectory) {
    return InDirectory(png, common::BaseName(common::WithoutExtension(input)) + ".png");
  }
  return png;
}

bool SameFile(const std::string& a, const std::string& b) { return common::SameFile(a, b); }

bool IsDirectory(const std::string& path) { return common::IsDirectory(path); }

std::string FileKey(const std::string& path) { return common::FileKey(path); }

}  // namespace cli
