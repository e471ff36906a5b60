// Counts heap allocations of the whole process while counting is on. Linked
// into a program, it takes the place of the C library's malloc family (which
// operator new calls too) and passes every call on to glibc's own allocator.
#ifndef BENCH_ALLOCATION_COUNTER_H
#define BENCH_ALLOCATION_COUNTER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Nonzero when allocations are counted: not in a build whose sanitizer
 * brings its own malloc. */
int bench_AllocationsCounted(void);
/* Starts counting from zero. */
void bench_StartCountingAllocations(void);
/* Stops counting and returns the allocations made since the start. */
long bench_StopCountingAllocations(void);

#ifdef __cplusplus
}
#endif

#endif /* BENCH_ALLOCATION_COUNTER_H */
