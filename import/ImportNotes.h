// The notes of an import: what the conversion left out or changed, and the
// warning lines that say so (ImportNotes::Summary, declared with the public
// interface in SceneImport.h).
#ifndef IMPORT_IMPORT_NOTES_H
#define IMPORT_IMPORT_NOTES_H

#include <cstddef>
#include <string>

namespace sceneimport {

// Cuts `text`, on a character boundary, to fit a host buffer of `capacity`
// bytes, counting it in `cutCount` when it was cut. The collision prefixes
// are five bytes long, so a cut never changes whether a mesh is a collision
// mesh.
void CutToFit(std::string& text, size_t capacity, int& cutCount);

}  // namespace sceneimport

#endif  // IMPORT_IMPORT_NOTES_H
