// 3D files of any format the Open Asset Import Library reads, turned into an
// in-memory host model that the export run takes like the host's own.
#ifndef IMPORT_SCENE_IMPORT_H
#define IMPORT_SCENE_IMPORT_H

#include <cstddef>
#include <string>
#include <vector>

#include "EmbeddedTextures.h"
#include "SourceUpAxis.h"
#include "TextFit.h"
#include "msModelLib.h"

namespace sceneimport {

// A file that the 3D file refers to, which the import library asked for and
// was refused (see RootedFiles.h).
struct RefusedReference {
  std::string path;         // as the library asked for it
  bool notRegular = false;  // inside the roots, but a device, FIFO, folder or /proc file
};

// What the conversion left out or had to change. Nothing here stops an
// export; the command prints Summary() as warnings.
struct ImportNotes {
  long long droppedPoints = 0;  // point primitives: the host holds triangles only
  long long droppedLines = 0;   // line primitives
  int emptyMeshes = 0;          // meshes without faces or without vertices
  // Diffuse textures stored inside the file: the host can only name a
  // texture file, so these materials get an empty texture name until the
  // caller writes each image out and names it.
  std::vector<EmbeddedTexture> embeddedTextures;
  // Stored textures that cannot be written (see ImageOfTexture).
  std::vector<RefusedTexture> refusedTextures;
  // Names and texture paths longer than the host's buffers, cut to fit on a
  // character boundary before they reach the model.
  common::CutTexts cutTexts;
  int sharedSmoothingGroups = 0;  // patches that share a group with a neighbour
  // Vertex normals that were not finite numbers (in the file, or once
  // placed), replaced by the smoothed normals of the faces around them.
  long long nonFiniteNormals = 0;
  // Vertices whose texture coordinates were not finite; those became 0.
  long long nonFiniteTexCoords = 0;
  // Material colours, shininess or opacity that were not finite; those keep
  // the host's defaults.
  int nonFiniteMaterialValues = 0;

  // The files it refers to that were refused (see RootedFiles.h): each read
  // as missing. Kept when the import fails, too.
  std::vector<RefusedReference> refusedReferences;
  // The files the import opened, the 3D file among them, each once, as the
  // library spelled them (see RootedFiles.h). Kept when the import fails.
  std::vector<std::string> filesRead;

  // One line per kind of change, without a trailing newline; empty when
  // nothing was changed. The refused references come first.
  std::vector<std::string> Summary() const;
  // The lines of the refused references alone, for an import that failed.
  std::vector<std::string> RefusalLines() const;
};

// Told how far an import has got, from time to time. `stage` is "reading",
// "pruning" (this project's removal of what the export does not use, before
// the library checks the scene), "processing", "converting" or "releasing"
// (the library freeing its scene and importer); `fraction` runs from 0 to
// 1, or is negative where it cannot be told (always for "processing": the
// library counts every step it has, run or not, and one step may take
// nearly all the time).
class ImportProgress {
 public:
  virtual void Report(const char* stage, float fraction) = 0;

 protected:
  ~ImportProgress() = default;
};

// Which way up points in the source (common/SourceUpAxis.h).
using UpAxis = common::UpAxis;

// Where smoothing groups come from the angle between faces rather than
// from the file's normals: in meshes whose normals are only their faces'
// own (every STL, a mesh without normals), or in every mesh.
struct CreaseRule {
  // Faces that share an edge and meet at less than this many degrees, from
  // 0 to 180, are smooth across it.
  double degrees = 30.0;
  // Every mesh by angle, whatever its normals hold.
  bool everyMesh = false;
};

// Reads the file at `path`, a regular file. On success returns a new model
// (the caller releases it with msModel_Destroy) and fills `notes`. On
// failure returns null and sets `error` to one line saying why: the file
// cannot be read, its type is unknown, the library cannot make sense of it,
// or it holds no triangles, or a vertex position is not a finite number;
// `notes` then lists the refused references only. The files it refers to
// are read from `path`'s folder and below and from the folders of
// `readRoots` only (see RootedFiles.h). No number in the model is infinite
// or NaN. Smoothing groups follow `crease` (see CreaseRule). Never throws.
ModelHandle ImportSceneFile(const std::string& path, ImportNotes& notes, std::string& error,
                            ImportProgress* progress = nullptr, UpAxis up = UpAxis::ByFormat,
                            const std::vector<std::string>& readRoots = {},
                            const CreaseRule& crease = CreaseRule());

// The same for a file held in memory: `size` bytes at `data` (not kept
// after the call), `formatHint` the file name extension without its dot
// ("obj", "glb", ...), or "" to let the library guess from the contents. A
// file that refers to others (an OBJ's material library, a glTF's buffers
// outside it) reads without them. `progress` is told of the stages as
// ImportSceneFile tells it.
ModelHandle ImportSceneBuffer(const void* data, size_t size, const char* formatHint,
                              ImportNotes& notes, std::string& error, UpAxis up = UpAxis::ByFormat,
                              ImportProgress* progress = nullptr,
                              const CreaseRule& crease = CreaseRule());

// The file name extensions the library reads, lower case, without dots,
// sorted.
std::vector<std::string> ReadableExtensions();

// Whether the library has a reader for a file, asked without reading it: a
// reader that lists the file's extension and whose own test of the file's
// first bytes (a signature, an XML format's first tag) takes it. For files
// of extensions that other programs use too (.xml), read by few formats.
class ReaderCheck {
 public:
  ReaderCheck();
  ~ReaderCheck();
  ReaderCheck(const ReaderCheck&) = delete;
  ReaderCheck& operator=(const ReaderCheck&) = delete;

  // True when some reader takes the file at `path`, or when the test itself
  // fails (the conversion then says why); false when every reader of its
  // extension turns it down.
  bool SomeReaderTakes(const std::string& path) const;

 private:
  struct Library;
  Library* library_;
};

}  // namespace sceneimport

#endif  // IMPORT_SCENE_IMPORT_H
