// The program's operator new and delete. A block of 4 MiB or more is asked
// of the kernel in transparent huge pages (madvise MADV_HUGEPAGE over the
// 2 MiB pages it spans whole); every other block is the C library's as it
// would be. The conversion's large arrays (the library's vertices and faces,
// the join's table, the host's vertices and triangles) are touched once
// through, or at random across their whole length: in 4 KiB pages that is a
// page fault for every 4 KiB and a missed translation for most random
// accesses, in huge pages one for every 2 MiB. Where the kernel has no
// huge pages to give, the advice does nothing and the block stays as it is.
//
// Defined in the program, so that the dynamic linker binds every shared
// library's new and delete (the import library's among them) to these. All
// the forms without an alignment are replaced together, and all of them
// take from and give back to malloc and free, so that each block is freed
// by the family that made it, with a sanitizer's allocator as without.
//
// Linked into the program only, not into the library the tests link.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// A block this large spans at least one huge page whole.
constexpr size_t kAdvisedBlock = 2 * kHugePage;

void* Allocate(size_t size) {
  for (;;) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) {
      if (size >= kAdvisedBlock) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(block);
        const uintptr_t first = (at + kHugePage - 1) & ~(kHugePage - 1);
        const uintptr_t end = (at + size) & ~(kHugePage - 1);
        // Advice only: a kernel that refuses it leaves the block as it is.
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
      }
      return block;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* AllocateOrNull(size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
