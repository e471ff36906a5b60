// The command's options and its usage: what the command line asks for.
#ifndef CLI_OPTIONS_H
#define CLI_OPTIONS_H

#include <string>
#include <vector>

#include "CommandCollision.h"
#include "ShapeArguments.h"
#include "SourceUpAxis.h"
#ifdef ASE_WITH_IMPORT
#include "SceneImport.h"
#endif
#ifdef ASE_WITH_PREVIEW
#include "PreviewArguments.h"
#endif

namespace cli {

#ifdef ASE_WITH_IMPORT
using UpAxis = sceneimport::UpAxis;
#else
// Built without the import library: --up is taken, and has no 3D file to turn.
using UpAxis = common::UpAxis;
#endif

#ifndef ASE_WITH_PREVIEW
// Built without the preview: --preview is refused, so no picture is asked.
struct PreviewOptions {};
struct PreviewRequest {
  std::string pngPath;
  PreviewOptions options;
  bool optionSeen = false;
};
#else
using PreviewOptions = preview::PreviewOptions;
#endif

// What every file of a run is converted with, as the command line asks: in
// the options, and copied into each job (JobPlan.h).
struct FileSettings {
  CollisionRequest collision;
  UpAxis up = UpAxis::ByFormat;
  ShapeRequest shape;                  // scale, origin and triangle budget
  bool quiet = false;                  // -q: only errors are printed
  std::vector<std::string> readRoots;  // further folders a 3D file may read from
  bool verbose = false;                // -v: each file's reads, writes, counts and times
};

// The command's options, and what each file is converted into.
struct Options : FileSettings {
  std::vector<std::string> inputs;
  std::string output;
  PreviewRequest preview;
  unsigned long importSeconds = 0;  // 0: by each file's size
  unsigned jobs = 0;                // 0: one per processor
  bool recursive = false;           // -r: directory inputs are searched
  std::string textures;             // where embedded textures go; "" beside each ASE file
  std::string report;               // the JSON report's path, "-" for stdout, "" for none
  std::string depFile;              // --depfile: the Make rules' path, "" for none
  bool noClobber = false;           // -n: an existing output is kept
  bool newer = false;               // --newer: only outputs older than what they were made of
  bool watch = false;               // --watch: converted again on each change
};

// The output path that names standard output.
inline constexpr char kStandardOutput[] = "-";

// The most files converted at a time (-j).
constexpr unsigned kMaxJobs = 256;

// Reads the arguments into `options`, with GNU's rules (getopt_long): a
// long option's value after "=" or as the next argument, a long option by
// any unique start of its name, short options bundled ("-rj4"), inputs and
// options in any order, and "--" before inputs only. "@FILE" arguments are
// replaced by the words in FILE first (ArgumentFiles.h), and --files-from
// adds its inputs where it stands. Returns -1 to go on, else the exit status
// (after --help, --version, --formats or a usage error, each printed).
int ParseArguments(int argc, char** argv, Options& options);

}  // namespace cli

#endif  // CLI_OPTIONS_H
