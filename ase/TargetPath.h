// What a path given as an export's target names, resolved the way the
// output file opens it (OutputFile.h): the command plans its outputs with
// the same resolution, so that no two of them, nor one and an input, turn
// out to be one file.
#ifndef ASE_TARGET_PATH_H
#define ASE_TARGET_PATH_H

#include <cstddef>

namespace ase {

enum class TargetKind {
  // A file replaced (or made) at `path`, the name at the end of the target's
  // chain of links: a dangling link's target is made where it points.
  kFile,
  // A file that exists and is neither a regular file nor a folder (a pipe,
  // a FIFO, a device): written in place, opened by the path as given.
  kInPlace,
  // One of this process's open descriptors, `descriptor` (/dev/stdout,
  // /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a link to one of them):
  // written in place at its position, so that an appending redirection
  // keeps appending.
  kDescriptor,
};

struct Target {
  static constexpr size_t kMaxPath = 4096;
  TargetKind kind = TargetKind::kFile;
  int descriptor = -1;
  char path[kMaxPath] = "";  // for kFile
};

// Resolves `path` into `target`. False with errno set when its chain of
// links cannot be followed (a loop, a link unreadable, a path too long).
// POSIX only; a Windows target is always a file.
bool ResolveTarget(const char* path, Target& target);

// The length of the directory part of the NUL-terminated `path`, its last
// '/' included; 0 when it has none. POSIX only.
size_t DirectoryLength(const char* path);

}  // namespace ase

#endif  // ASE_TARGET_PATH_H
