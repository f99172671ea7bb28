/*
 * Runs the application on the command-line arguments; a failure is printed to stderr and exits
 * with 1.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "base/src/freed_memory.hpp"
#include "client/src/app/run.hpp"

// The program name is skipped only when argc is above 0, so an argc of 0 gives an empty list.
int main(int argc, char** argv) {
  base::one_heap_for_all_threads();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  auto result = client::app::run_native_app(args);
  if (!result) {
    std::fprintf(stderr, "Error: %s\n", result.error().c_str());
    return 1;
  }
  return *result;
}
