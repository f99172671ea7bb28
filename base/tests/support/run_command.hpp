#pragma once
// Runs a shell command line of the test's own making and returns what it printed; empty when it
// could not start or exited with a failure. For comparing against outside reference tools.
#include <cstdio>
#include <string>

namespace base::testing {

inline std::string run_command(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (pclose(p) != 0) out.clear();
  }
  return out;
}

}  // namespace base::testing
