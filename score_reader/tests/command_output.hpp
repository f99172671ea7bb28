#pragma once
// What an outside program prints on its standard output, for tests that compare with it. The
// program is started from its argument list, without a shell; a program that fails or cannot be
// started fails the calling test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_tool.hpp"

namespace test_tools {

inline std::string command_output(const std::vector<std::string>& argv) {
  const auto r = test_support::run_tool(argv);
  EXPECT_TRUE(r.ok()) << argv.front() << " ended with " << r.status << ": " << r.err;
  return r.out;
}

}  // namespace test_tools
