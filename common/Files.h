// The file system as the command, the import and the loader see it: paths
// are UTF-8 text on every platform. FilesPosix.cpp passes them to the system
// as they are; FilesWindows.cpp turns them into the wide-character paths of
// Windows' own file functions (WidePaths.h), so that a file of any name
// opens, '/' and '\' both separate, drive letters and UNC paths work and a
// path may be longer than 260 characters.
#ifndef COMMON_FILES_H
#define COMMON_FILES_H

#include <cstdio>
#include <string>
#include <vector>

namespace common {

// The program's arguments (`argc` and `argv` as main got them) in UTF-8. On
// Windows they are read from the wide command line instead (WidePaths.h),
// and the standard output and error are put in binary mode, so that the
// program's lines end in "\n" and its bytes are those of POSIX.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Opens `path` with the C library's `mode` ("rb", "wb", ...). Null with
// errno set when it cannot; the caller closes the stream with fclose.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Appends what is left of `file` to `text`. False, with errno set, when
// reading failed part of the way.
inline bool ReadRest(std::FILE* file, std::string& text) {
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return std::ferror(file) == 0;
}

// A stream for writing that discards what it is given (the null device);
// null when there is none. The caller closes it with fclose.
std::FILE* OpenNullStream();

// What a path names.
enum class FileKind { kMissing, kRegular, kDirectory, kOther };

// What `path` names, following symbolic links; `size` is set to a regular
// file's size in bytes, else to 0. kMissing with errno set when it cannot be
// looked at.
FileKind KindOf(const std::string& path, unsigned long long& size);

// What the open stream `file` reads, as KindOf says it: kRegular and its
// size for a file on a disk, kOther for a pipe, a terminal or a device,
// kMissing when it cannot be looked at. Looks at what was opened, so that
// nothing put in the path's place since is seen instead.
FileKind KindOfOpen(std::FILE* file, unsigned long long& size);

// What `path` itself names, a link not followed: kOther, with `isLink`
// set, for a symbolic link, and on Windows for a junction or any other
// reparse point too (the folder walk of -r follows none to a folder).
FileKind KindOfEntry(const std::string& path, bool& isLink);

// The names in the folder at `path`, unsorted, without "." and "..". False
// with errno set when it cannot be read.
bool DirectoryNames(const std::string& path, std::vector<std::string>& names);

// Makes the folder `path`. 0, or the error number (EEXIST when something is
// there already).
int MakeDirectory(const std::string& path);

// `path` as an absolute path of one spelling for the file it names: on
// POSIX its directory resolved (links followed) and its name, as FileKey;
// on Windows its full path, '\\' between the parts.
std::string AbsolutePath(const std::string& path);

// Removes the file `path` (a name, not a folder). False with errno set when
// it cannot be.
bool RemoveFile(const std::string& path);

// Whether `path` names an existing directory.
bool IsDirectory(const std::string& path);

// Whether both paths exist and name one file: the same device and inode, or
// on Windows the same volume and file index (so a hard link, a second
// spelling or another case of the name is recognised).
bool SameFile(const std::string& a, const std::string& b);

// One text for the file `path` names, whichever way it is written, for
// telling whether two paths, existing or not, name one file: equal keys name
// one file. On POSIX its directory resolved, when it exists, and its name.
// On Windows the file's volume and index when it exists, else its
// directory's and its name in upper case, since two names that differ only
// in case name one file there.
std::string FileKey(const std::string& path);

}  // namespace common

#endif  // COMMON_FILES_H
