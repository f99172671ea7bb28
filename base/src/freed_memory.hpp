#pragma once
// Handing memory freed in bulk back to the system.
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace base {

// The C library keeps the pages of what was freed for later allocations, and blocks freed among
// blocks still in use keep their pages resident for good. After a long piece of work frees much
// (a reading's document objects, an assembly's copies of the pages) those pages go back.
inline void give_back_freed_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// Every thread allocates from the one heap. By default the C library gives threads heaps of their
// own as they contend, and what a worker frees stays resident in its heap for the next allocation
// there: the page loader's drawing, the score's reading and the playback worked out from it, each
// on threads of their own, then hold their own freed pages at once, some 24 MB at the peak of a
// 1,000-page score. Called first thing in the program, before any thread starts.
inline void one_heap_for_all_threads() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace base
