#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/src/app/run.hpp"

namespace {

// The C library gives each thread that allocates at once an arena of its own (up to eight a
// processor), and an arena keeps what was freed in it for that thread's later use. The program's
// workers each allocate a lot for a while (a long score's reading, its playback worked out, the
// page renderer), so at 1,000 pages the arenas kept some 250 MB freed beside the 290 MB in use,
// and the playback worked out after the reading took a fresh arena rather than what the reading
// had freed. Two arenas keep the window's thread apart from the workers while the memory one
// frees serves the others. A user who tunes the allocator in the environment keeps that.
void share_allocator_arenas() {
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (std::getenv("MALLOC_ARENA_MAX") || (tunables && std::strstr(tunables, "arena_max"))) return;
  mallopt(M_ARENA_MAX, 2);
}

// With two arenas the window's thread and the workers allocate side by side, and a large block
// freed (a page's pixels, a page texture's storage in a software OpenGL) lies among the small records of a
// long score's reading made after it: its pages stay resident until the next trim, and the C
// library, which raises its mapping threshold to the largest block freed, then takes every later
// page from the arena as well. Scrolling a score of 1,000 pages while it was read held some 60 MB
// of such blocks. A fixed threshold gives each block of half a megabyte or more a mapping of its
// own, back to the system when it is freed. A user who tunes the allocator keeps that.
void map_large_blocks_apart() {
  const char* tunables = std::getenv("GLIBC_TUNABLES");
  if (std::getenv("MALLOC_MMAP_THRESHOLD_") || (tunables && std::strstr(tunables, "mmap_threshold"))) return;
  mallopt(M_MMAP_THRESHOLD, 512 * 1024);
}

}  // namespace

int main(int argc, char** argv) {
  share_allocator_arenas();
  map_large_blocks_apart();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  auto result = client::app::run_native_app(args);
  if (!result) {
    std::fprintf(stderr, "Error: %s\n", result.error().c_str());
    return 1;
  }
  return *result;
}
