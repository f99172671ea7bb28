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

}  // namespace

int main(int argc, char** argv) {
  share_allocator_arenas();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  auto result = client::app::run_native_app(args);
  if (!result) {
    std::fprintf(stderr, "Error: %s\n", result.error().c_str());
    return 1;
  }
  return *result;
}
