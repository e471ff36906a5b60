/*
 * Prints the command's help as one text put together from four pieces in a fixed order: the usage
 * forms, the description, the option list that OptionHelp() builds at the time of the call, and
 * the closing notes with the exit statuses. The fixed pieces carry the blank lines between the
 * sections themselves, so a piece can't be moved or dropped without changing the spacing around
 * it.
 */
#include "Usage.h"

#include "OptionList.h"

namespace cli {

namespace {

// Adjacent literals join into one string, so a line of help ends only at \n: the first form spans
// two literals here and prints as one line. The last "\n" leaves a blank line before the
// description.
const char kUsageLines[] =
    "usage: ase-export INPUT [-o OUTPUT|-] [--up AXIS] [--time-limit SECONDS] [--read-root "
    "DIR]...\n"
    "       ase-export INPUT... [-o DIR] [-j N] [--up AXIS] [--time-limit SECONDS] [--read-root "
    "DIR]...\n"
    "       ase-export INPUT [-o OUTPUT] --preview PNG [--preview-by KEY] [--preview-size WxH]\n"
    "       ase-export INPUT... [-o DIR] --preview DIR [--preview-by KEY] [--preview-size WxH]\n"
    "       ase-export INPUT... [-o OUTPUT|DIR] --collision KIND [--hull-vertices N]\n"
    "       ase-export INPUT... [-o OUTPUT|DIR] [--scale F] [--origin keep|center|bottom]\n"
    "       ase-export INPUT... [-o OUTPUT|DIR] --max-triangles N [--simplify-error E]\n"
    "       ase-export INPUT... [-o OUTPUT|DIR] [--smoothing-angle DEG]\n"
    "       ase-export DIR... -r [-o DIR] [--textures DIR] [--report FILE.json|-]\n"
    "       ase-export [@ARGS]... [--files-from LIST|-] [-q] [-o DIR] [INPUT]...\n"
    "       ase-export INPUT... [-n] [--newer] [--depfile FILE] [--watch] [-v]\n"
    "       ase-export --formats | --version | --help\n"
    "\n";

// Backslashes and quotation marks are escaped for the compiler: "\\\n" prints one backslash and
// then ends the line.
const char kUsageText[] =
    "Exports INPUT, a model description (.json) or a 3D file of any format the\n"
    "Open Asset Import Library reads (OBJ, glTF, FBX, COLLADA, 3DS, ...), as an\n"
    "ASE file for the engine's static-mesh importer. OUTPUT defaults to INPUT\n"
    "with its extension replaced by .ase; an existing OUTPUT is replaced only\n"
    "once the new file is completely written. Several inputs are converted N\n"
    "at a time, each in a process of its own; each ASE file goes beside its\n"
    "input, or into DIR, named after the input. The model is turned upright,\n"
    "scaled, simplified and moved to its origin, in this order, before its\n"
    "collision is built. The options of the forms above go together in one\n"
    "call.\n"
    "\n"
    "Long options take their value as the next argument or after =\n"
    "(--scale=2), and may be shortened to any start that names one option\n"
    "(--max-tri); short ones may be written together (-rqj4). An argument\n"
    "@ARGS is replaced by the words in the file ARGS, as compilers read them:\n"
    "separated by blanks and line ends, '...' or \"...\" holding blanks, \\\n"
    "before a blank or a quotation mark making it a letter (any other \\ is\n"
    "itself, so Windows paths are written as they are); they may be options\n"
    "too. --files-from LIST reads inputs only, one a line.\n"
    "\n";

// Starts with a line end, since it follows the option list and not a fixed piece with a blank line
// of its own.
const char kUsageEnd[] =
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

// Uses fputs, not fprintf, so a % in a text would print as it stands.
void PrintHelp(std::FILE* to) {
  std::fputs(kUsageLines, to);
  std::fputs(kUsageText, to);
  // The string returned lives until the end of this statement, long enough for fputs to read it.
  std::fputs(OptionHelp().c_str(), to);
  std::fputs(kUsageEnd, to);
}

}  // namespace cli
