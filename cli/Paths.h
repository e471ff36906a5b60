// The paths of the command: what each input's files are named, and when two
// spellings name one file.
#ifndef CLI_PATHS_H
#define CLI_PATHS_H

#include <string>

namespace cli {

// `input` with its extension replaced by ".ase".
std::string DefaultOutput(const std::string& input);

// `name` (a name, or a path below `directory` with '/' between its names) in
// `directory`, joined by the platform's separator (common::JoinedPath).
std::string InDirectory(const std::string& directory, const std::string& name);

// Where the ASE file of `input` goes: beside it when `output` is empty, in
// the directory `output` names when `outputIsDirectory` (named after the
// input), else at `output` itself.
std::string OutputPathOf(const std::string& input, const std::string& output,
                         bool outputIsDirectory);

// Where the picture of `input` goes when one is asked (`png` not empty): in
// the directory `png` names when `pngIsDirectory` (named after the input,
// with ".png"), else at `png` itself. "" for no picture.
std::string PreviewPathOf(const std::string& input, const std::string& png, bool pngIsDirectory);

// Whether both paths exist and name one file (one device and inode).
bool SameFile(const std::string& a, const std::string& b);

// Whether `path` names an existing directory.
bool IsDirectory(const std::string& path);

// One spelling of the file `path` names, whichever way it is written: its
// directory resolved, when it exists, and its name.
std::string FileKey(const std::string& path);

// One spelling of the input file `path`: the file itself, its links
// resolved, when it exists; else its FileKey.
std::string InputKey(const std::string& path);

// The file that writing `path` replaces or makes, by one spelling, as the
// output file resolves it (ase/TargetPath.h): through its links to the file
// at their end, where a dangling link points. "" for a target written in
// place (a device, a pipe, a descriptor). `through` is set to that file when
// `path` is a link, else emptied.
std::string WrittenKey(const std::string& path, std::string& through);

// Whether writing `path` writes this process's standard output: "-", or a
// path (/dev/stdout, /dev/fd/1, a link to one, the file standard output is
// redirected into) that names the file open as standard output, compared by
// the file itself, not by its spelling.
bool NamesStandardOutput(const std::string& path);

// Whether writing `path` makes or replaces a file, which has a folder:
// false for "-" and for a target written in place (a device, a pipe, a
// descriptor).
bool IsRegularTarget(const std::string& path);

}  // namespace cli

#endif  // CLI_PATHS_H
