// A 3D file read for the ase-export command: a progress line on stderr while
// a long import runs (only when stderr is a terminal), then one warning line
// per kind of change the conversion had to make.
#ifndef CLI_COMMAND_IMPORT_H
#define CLI_COMMAND_IMPORT_H

#include <cstdio>
#include <string>
#include <vector>

#include "SceneImport.h"
#include "msModelLib.h"

namespace cli {

// As sceneimport::ImportSceneFile; the warnings read "ase-export: PATH: warning: ...".
// `onStage`, when given, is called as each stage of the import begins, with
// the stage's name (see sceneimport::ImportProgress). `up`, `readRoots` and
// `crease` as for ImportSceneFile. A refused reference is a warning even when the
// import fails.
// The textures stored in the file that can be written out go to `textures`;
// the files the import opened, when asked, to `filesRead` (failed or not).
ModelHandle ImportForCommand(const std::string& path, std::string& error,
                             std::vector<sceneimport::EmbeddedTexture>& textures,
                             void (*onStage)(const char* stage) = nullptr,
                             sceneimport::UpAxis up = sceneimport::UpAxis::ByFormat,
                             const std::vector<std::string>& readRoots = {},
                             const sceneimport::CreaseRule& crease = {},
                             std::vector<std::string>* filesRead = nullptr);

// Writes the readable file name extensions to `out`, one a line, lower case
// and without dots, together with "json" for model descriptions.
void PrintReadableFormats(std::FILE* out);

}  // namespace cli

#endif  // CLI_COMMAND_IMPORT_H
