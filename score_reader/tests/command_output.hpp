#pragma once
// What an outside program prints on its standard output, for tests that compare with it.
#include <cstdio>
#include <string>

namespace test_tools {

inline std::string command_output(const std::string& cmd) {
  std::string all;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return all;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) all.append(buf, n);
  pclose(p);
  return all;
}

}  // namespace test_tools
