#pragma once
// Runs outside programs for the tests that compare against them (tool_process.hpp), and stops a
// test whose tool is missing:
//
//   ASSERT_TRUE(test_support::require_tool("qpdf"));
//   auto r = test_support::run_tool({"qpdf", "--check", path});
//   EXPECT_EQ(r.status, 0) << r.err;
//
// A tool that scripts/install-deps provides is part of the test: when it is missing the test
// fails with a sentence saying so; it never skips.
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/tool_process.hpp"

namespace test_support {

// Success when the tool is on PATH; else a failure whose message names it and the install
// script. Use it as `ASSERT_TRUE(require_tool("name"))`, so the test stops there.
[[nodiscard]] inline ::testing::AssertionResult require_tool(std::string_view name) {
  if (find_tool(name)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << " is not installed (run scripts/install-deps)";
}

}  // namespace test_support
