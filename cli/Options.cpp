#include "Options.h"

#include <cstdio>

#include "CollisionArguments.h"
#include "Messages.h"
#include "Paths.h"
#include "WholeNumber.h"
#ifdef ASE_WITH_IMPORT
#include "CommandImport.h"
#endif

namespace cli {

namespace {

const char kUsage[] =
    "usage: ase-export INPUT [-o OUTPUT|-] [--up AXIS] [--time-limit SECONDS] [--read-root "
    "DIR]...\n"
    "       ase-export INPUT... [-o DIR] [-j N] [--up AXIS] [--time-limit SECONDS] [--read-root "
    "DIR]...\n"
    "       ase-export INPUT [-o OUTPUT] --preview PNG [--preview-by KEY] [--preview-size WxH]\n"
    "       ase-export INPUT... [-o DIR] --preview DIR [--preview-by KEY] [--preview-size WxH]\n"
    "       ase-export INPUT... [-o OUTPUT|DIR] --collision KIND [--hull-vertices N]\n"
    "       ase-export INPUT... [-o OUTPUT|DIR] [--scale F] [--origin keep|center|bottom]\n"
    "       ase-export INPUT... [-o OUTPUT|DIR] --max-triangles N [--simplify-error E]\n"
    "       ase-export DIR... -r [-o DIR] [--textures DIR] [--report FILE.json|-]\n"
    "       ase-export INPUT... [-n] [--newer] [--depfile FILE] [--watch] [-v]\n"
    "       ase-export --formats | --version | --help\n"
    "\n"
    "Exports INPUT, a model description (.json) or a 3D file of any format the\n"
    "Open Asset Import Library reads (OBJ, glTF, FBX, COLLADA, 3DS, ...), as an\n"
    "ASE file for the engine's static-mesh importer. OUTPUT defaults to INPUT\n"
    "with its extension replaced by .ase; an existing OUTPUT is replaced only\n"
    "once the new file is completely written. Several inputs are converted N\n"
    "at a time, each in a process of its own; each ASE file goes beside its\n"
    "input, or into DIR, named after the input. The model is turned upright,\n"
    "scaled, moved to its origin and simplified, in this order, before its\n"
    "collision is built. The options of the forms above go together in one\n"
    "call.\n"
    "\n"
    "  -o, --output OUTPUT   where to write the ASE file; - for standard output;\n"
    "                        a directory (which must exist) with several inputs\n"
    "  -j, --jobs N          convert N files at a time, 1 to 256 (default: the\n"
    "                        number of processors)\n"
    "  --up AXIS             the way up points in the 3D files: x, y, z, -x, -y\n"
    "                        or -z (default: each format's own); the file is\n"
    "                        turned so that it stands upright\n"
    "  --time-limit SECONDS  processor time allowed for reading each 3D file, 1\n"
    "                        to 1000000 (default: 60, plus 10 per MiB of the file)\n"
    "  --read-root DIR       a 3D file may also read the files it refers to from\n"
    "                        DIR and below (default: its own directory and below)\n"
    "  --preview PNG         also draw the written file into PNG: front, side,\n"
    "                        top and perspective, in the file's axes (z up); a\n"
    "                        directory for one picture per input with several\n"
    "  --preview-by KEY      tint faces by smoothing (the default) or material\n"
    "  --preview-size WxH    the picture's size in pixels, each side 200 to 8192\n"
    "                        (default 1200x900)\n"
    "  --collision KIND      add collision built from the render meshes: box\n"
    "                        (MCDBX), convex (one MCDCX hull) or convex-each\n"
    "                        (one MCDCX hull per render mesh)\n"
    "  --hull-vertices N     the most vertices a hull keeps, 4 to 255 (default 32)\n"
    "  --scale F             multiply every position by F, a number above 0\n"
    "  --origin keep|center|bottom  keep the positions (the default), or move\n"
    "                        the bounding box's center, or the center of its\n"
    "                        bottom face (lowest z), to 0\n"
    "  --max-triangles N     simplify the render meshes to at most N triangles\n"
    "                        in all, 1 to 2147483647, keeping material borders,\n"
    "                        texture seams and hard edges\n"
    "  --simplify-error E    simplify no further than a change of E times the\n"
    "                        model's size, E above 0 and at most 1 (default\n"
    "                        0.01 with --max-triangles; alone, simplify as far\n"
    "                        as that allows)\n"
    "  --textures DIR        write the textures stored inside 3D files into DIR,\n"
    "                        an existing directory (default: beside each ASE\n"
    "                        file; needed when -o is - or another output that\n"
    "                        is not a file)\n"
    "  -r, --recursive       convert every file of a readable format (see\n"
    "                        --formats) in the directories given and below;\n"
    "                        hidden files and folders are skipped, links to\n"
    "                        folders not followed, ASE files skipped, and\n"
    "                        .xml, .bin and .txt files that no reader takes\n"
    "                        passed over; -o DIR, --preview DIR and\n"
    "                        --textures DIR get the same tree of folders\n"
    "  --report FILE         write a JSON report of the run into FILE (- for\n"
    "                        standard output): each input's outputs, status,\n"
    "                        warnings, counts and time\n"
    "  --depfile FILE        write FILE, a Make rule for each output naming the\n"
    "                        input and every file its conversion read (buffers,\n"
    "                        material libraries, sibling parts), as compilers\n"
    "                        write them for Make, Ninja and CMake's DEPFILE;\n"
    "                        replaced only once completely written\n"
    "  -n, --no-clobber      keep every output that exists; its input is not\n"
    "                        converted\n"
    "  --newer               convert only inputs whose output is missing or older\n"
    "                        than the input or any file its last conversion read,\n"
    "                        as listed in the --depfile FILE of the last run (read\n"
    "                        before it is replaced); without one, the input alone\n"
    "  --watch               after converting, wait, and convert a file again a\n"
    "                        moment after it or a file its conversion read\n"
    "                        changes, until stopped (Ctrl-C)\n"
    "  -v, --verbose         say for each file what it read and wrote, the counts\n"
    "                        before and after each step, and each stage's time\n"
    "  --formats             list the readable file name extensions\n"
    "  --version             print the version\n"
    "  -h, --help            show this help\n"
    "\n"
    "In a batch, files that would write one file, or over an input, are not\n"
    "converted, each with its line, and the others are; an ASE file that\n"
    "another input writes is that input's output, not an input, so the same\n"
    "command run again replaces its files.\n"
    "\n"
    "Exit status: 0 when every file was written, 1 when any was not (bad input,\n"
    "an empty model, a failed write, a clash; also when a preview, a stored\n"
    "texture or the report could not be written, though the ASE file was), 2\n"
    "for a usage error.\n";

}  // namespace

int ParseArguments(int argc, char** argv, Options& options) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      options.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("ase-export %s\n", ASE_EXPORT_VERSION);
      return 0;
    } else if (arg == "--formats") {
#ifdef ASE_WITH_IMPORT
      PrintReadableFormats(stdout);
#else
      std::puts("json");
#endif
      return 0;
    } else if (arg == "-o" || arg == "--output") {
      if (i + 1 >= argc) return UsageError("-o needs an output path");
      if (!options.output.empty()) return UsageError("more than one output path");
      options.output = argv[++i];
      if (options.output.empty()) return UsageError("the output path is empty");
    } else if (arg == "-j" || arg == "--jobs" || arg.compare(0, 2, "-j") == 0) {
      std::string value = arg.size() > 2 && arg[1] == 'j' ? arg.substr(2) : "";
      if (value.empty()) {
        if (i + 1 >= argc) return UsageError(arg + " needs a number of files");
        value = argv[++i];
      }
      unsigned long jobs = 0;
      if (!ParseWholeNumber<unsigned long>(value, 1, kMaxJobs, jobs)) {
        return UsageError("-j takes a number of files at a time from 1 to " +
                          std::to_string(kMaxJobs) + ", not '" + value + "'");
      }
      options.jobs = static_cast<unsigned>(jobs);
    } else if (arg == "--time-limit") {
      if (i + 1 >= argc) return UsageError("--time-limit needs a number of seconds");
      const std::string value = argv[++i];
      if (!ParseWholeNumber<unsigned long>(value, 1, 1000000, options.importSeconds)) {
        return UsageError("--time-limit takes a whole number of seconds from 1 to 1000000, not '" +
                          value + "'");
      }
    } else if (arg == "--read-root") {
      if (i + 1 >= argc) return UsageError("--read-root needs a directory");
      const std::string root = argv[++i];
      if (!IsDirectory(root)) {
        return UsageError("--read-root must name an existing directory: " + root);
      }
      options.readRoots.push_back(root);
    } else if (arg == "--up") {
      if (i + 1 >= argc) return UsageError("--up needs an axis");
      const std::string value = argv[++i];
      const struct {
        const char* name;
        UpAxis axis;
      } axes[] = {{"x", UpAxis::X},       {"y", UpAxis::Y},       {"z", UpAxis::Z},
                  {"-x", UpAxis::MinusX}, {"-y", UpAxis::MinusY}, {"-z", UpAxis::MinusZ}};
      options.up = UpAxis::ByFormat;
      for (const auto& axis : axes) {
        if (value == axis.name) options.up = axis.axis;
      }
      if (options.up == UpAxis::ByFormat) {
        return UsageError("--up takes x, y, z, -x, -y or -z, not '" + value + "'");
      }
#ifdef ASE_WITH_PREVIEW
    } else if (IsPreviewOption(arg)) {
      if (i + 1 >= argc) return UsageError(arg + " needs a value");
      const std::string problem = TakePreviewOption(arg, argv[++i], options.preview);
      if (!problem.empty()) return UsageError(problem);
#else
    } else if (arg == "--preview" || arg == "--preview-by" || arg == "--preview-size") {
      return UsageError(arg + ": this ase-export is built without the preview");
#endif
    } else if (arg == "-r" || arg == "--recursive") {
      options.recursive = true;
    } else if (arg == "-n" || arg == "--no-clobber") {
      options.noClobber = true;
    } else if (arg == "--newer") {
      options.newer = true;
    } else if (arg == "--watch") {
      options.watch = true;
    } else if (arg == "-v" || arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--textures" || arg == "--report" || arg == "--depfile") {
      std::string& value = arg == "--textures" ? options.textures
                           : arg == "--report" ? options.report
                                               : options.depFile;
      if (i + 1 >= argc) return UsageError(arg + " needs a path");
      if (!value.empty()) return UsageError("more than one " + arg);
      value = argv[++i];
      if (value.empty()) return UsageError("the path after " + arg + " is empty");
    } else if (IsShapeOption(arg)) {
      if (i + 1 >= argc) return UsageError(arg + " needs a value");
      const std::string problem = TakeShapeOption(arg, argv[++i], options.shape);
      if (!problem.empty()) return UsageError(problem);
    } else if (IsCollisionOption(arg)) {
      if (i + 1 >= argc) return UsageError(arg + " needs a value");
      const std::string problem = TakeCollisionOption(arg, argv[++i], options.collision);
      if (!problem.empty()) return UsageError(problem);
    } else {
      return UsageError("unknown option " + arg);
    }
  }
  if (options.inputs.empty()) return UsageError("no input file");
  if (options.output == kStandardOutput && options.inputs.size() > 1) {
    return UsageError(
        "-o - writes one input's file to standard output; several inputs need a "
        "directory");
  }
  if (!options.output.empty() && !IsRegularTarget(options.output) &&
      !options.preview.pngPath.empty()) {
    return UsageError("--preview draws the ASE file read back from a file, not from -o " +
                      options.output);
  }
  // Standard output takes one document: compared by the file it is, so that
  // no spelling of it (/dev/stdout, /dev/fd/1, a link) gets both.
  if (!options.report.empty() && NamesStandardOutput(options.report) &&
      options.inputs.size() == 1) {
    const std::string output = OutputPathOf(options.inputs[0], options.output, false);
    if (NamesStandardOutput(output)) {
      return UsageError("--report " + options.report + " and " +
                        (options.output.empty() ? "the ASE file " : "-o ") + output +
                        " would both write to standard output");
    }
  }
  if (options.watch && options.output == kStandardOutput) {
    return UsageError("--watch writes its files again and again, not to -o -");
  }
  if (options.preview.optionSeen && options.preview.pngPath.empty()) {
    return UsageError("--preview-by and --preview-size need --preview");
  }
  const std::string collisionProblem = CollisionRequestProblem(options.collision);
  if (!collisionProblem.empty()) return UsageError(collisionProblem);
  return -1;
}
}  // namespace cli
