// What the import asks of the library, and how it words the library's
// failures.
#include "LibrarySettings.h"

#include <assimp/postprocess.h>

#include "ShownText.h"

namespace sceneimport {

std::string OneLine(const char* message) {
  std::string line = message != nullptr ? message : "";
  while (!line.empty() && (line.back() == ' ' || line.back() == '\n' || line.back() == '\r' ||
                           line.back() == '\t')) {
    line.pop_back();
  }
  // Its control characters shown as escapes: the message quotes the file.
  return line.empty() ? "the file could not be read" : common::ShownText(line);
}

// What the library does to a scene once the parts the export never reads
// are gone (see DropUnusedParts). Joining the corners the host holds alike
// and cutting meshes into pieces it can number are the import's own steps
// (PrepareMesh), in one pass over each mesh.
const unsigned kPostProcessing =
    // The scene is checked for broken indices and counts before anything
    // here reads it. The library runs this check first, before the steps
    // below.
    aiProcess_ValidateDataStructure |
    // The host holds triangles only: polygons become triangles.
    aiProcess_Triangulate |
    // Points and lines go into meshes of their own, which the conversion
    // drops and counts.
    // A mesh without normals keeps none here: its smoothing groups, and
    // then its normals, come from the angles between its faces
    // (AssignSmoothingGroups).
    aiProcess_SortByPType;

std::string LibraryError(const Assimp::Importer& importer) {
  const std::string error = OneLine(importer.GetErrorString());
  // The library catches its own allocation failures and reports them so.
  return error == "std::bad_alloc" ? "out of memory" : error;
}

}  // namespace sceneimport
