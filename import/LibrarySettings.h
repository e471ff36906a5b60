// What the import asks of the Open Asset Import Library: the steps it has
// the library run on a scene it reads, and the wording of the library's
// failures. Public beside SceneImport.h for one more user, the benchmark,
// which times the library's read alone with the import's own settings.
#ifndef IMPORT_LIBRARY_SETTINGS_H
#define IMPORT_LIBRARY_SETTINGS_H

#include <assimp/Importer.hpp>
#include <string>

namespace sceneimport {

// The library's post-processing steps (aiProcess_...) for every read of the
// import.
extern const unsigned kPostProcessing;

// A message of the library (or of an exception it threw) on one line,
// without trailing blanks, its control characters escaped: the message
// quotes the file. A stock wording when nothing is left.
std::string OneLine(const char* message);

// The library's last failure as one line, its control characters escaped
// ("out of memory" for its own allocation failures).
std::string LibraryError(const Assimp::Importer& importer);

}  // namespace sceneimport

#endif  // IMPORT_LIBRARY_SETTINGS_H
