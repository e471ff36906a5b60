// The notes of an import: what the conversion left out or changed, and the
// warning lines that say so (ImportNotes::Summary, declared with the public
// interface in SceneImport.h).
#ifndef IMPORT_IMPORT_NOTES_H
#define IMPORT_IMPORT_NOTES_H

#include <cstddef>
#include <string>

namespace sceneimport {

// The host keeps a name of up to 31 characters and cuts longer ones when the
// export reads them. The collision prefixes are five characters long, so a
// cut never changes whether a mesh is a collision mesh. Counts `text` in
// `longCount` when it does not fit a host buffer of `capacity` bytes.
void NoteLength(const std::string& text, size_t capacity, int& longCount);

}  // namespace sceneimport

#endif  // IMPORT_IMPORT_NOTES_H
