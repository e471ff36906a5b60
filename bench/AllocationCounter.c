/*
 * Replaces the C allocation functions with ones that tally a call and hand it to glibc, or, where
 * a sanitizer owns malloc, leaves only stubs. Starting clears the tally and opens the gate that
 * the allocating replacements check; stopping closes it and returns the sum. Requests are counted,
 * not bytes or live blocks.
 */
#include "AllocationCounter.h"

#include <stddef.h>

/* A sanitizer's runtime defines malloc itself. */
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BENCH_MALLOC_TAKEN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define BENCH_MALLOC_TAKEN 1
#endif
#endif

#ifdef BENCH_MALLOC_TAKEN

int bench_AllocationsCounted(void) { return 0; }
void bench_StartCountingAllocations(void) {}
long bench_StopCountingAllocations(void) { return 0; }

#else

int bench_AllocationsCounted(void) { return 1; }

/* glibc's allocator under its own names. */
extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* block, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);
extern void __libc_free(void* block);

static int counting = 0;
static long allocations = 0;

void bench_StartCountingAllocations(void) {
  allocations = 0;
  counting = 1;
}

long bench_StopCountingAllocations(void) {
  counting = 0;
  return allocations;
}

/* Runs before the allocator is asked, so a request that fails counts too. */
static void Count(void) {
  if (counting) ++allocations;
}

void* malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) {
  Count();
  return __libc_realloc(block, size);
}

void* memalign(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, size_t alignment, size_t size) {
  Count();
  /* An alignment must be a multiple of the pointer size and a power of two: with 8-byte pointers
     24 passes the first test, but 24 & 23 is 16, so it is refused. */
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return 22; /* EINVAL */
  void* p = __libc_memalign(alignment, size);
  if (p == NULL) return 12; /* ENOMEM */
  *block = p;
  return 0;
}

void free(void* block) { __libc_free(block); }

#endif /* BENCH_MALLOC_TAKEN */
