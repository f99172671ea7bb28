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

}  // namespace base
