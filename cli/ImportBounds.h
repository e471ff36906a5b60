// The bounds around an import in the child, given back after it.
//
// Memory: the import library allocates what a file's header claims: a
// 150-byte PLY file that claims a billion vertices took 12 GB and went on
// growing. With the address space capped such a claim fails as out of
// memory, while any real file, up to a few hundred times its size in
// memory, still reads. An allocation refused while the bounds hold is noted
// as out of memory in the child's shared page (ChildPhase.h) before it fails,
// so that the parent names whatever then ends the child for it, from the
// child's own account rather than the machine's. (AddressSanitizer reserves terabytes of address
// space for itself, so its builds go without.)
//
// Processor time: past the bound the process is ended (by SIGXCPU on POSIX).
// No core file is left by what stops the library, and the sanitizers'
// handlers are set aside, so the child ends by the signal itself.
//
// ImportBoundsPosix.cpp holds the POSIX implementation.
#ifndef CLI_IMPORT_BOUNDS_H
#define CLI_IMPORT_BOUNDS_H

#include <memory>
#include <string>

namespace cli {

class ImportBounds {
 public:
  // Bounds an import of the file at `input` to `seconds` of processor time.
  ImportBounds(const std::string& input, unsigned long seconds);
  ~ImportBounds();
  ImportBounds(const ImportBounds&) = delete;
  ImportBounds& operator=(const ImportBounds&) = delete;

 private:
  struct Before;  // what the bounds were, to give back
  std::unique_ptr<Before> before_;
};

}  // namespace cli

#endif  // CLI_IMPORT_BOUNDS_H
