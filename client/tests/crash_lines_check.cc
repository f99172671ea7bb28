// A crash report names the function and the file and line of a failure planted here, and the file
// and line of the library frame that ran it: the libraries of a release build carry their line
// tables. Built as a program of its own, compiled with line tables as the libraries are (the test
// programs are not).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/src/workers.hpp"
#include "client/src/crash/crash.hpp"

namespace {

constexpr int kPlantedLine = __LINE__ + 2;
[[gnu::noinline]] void planted_failure() {
  throw std::runtime_error("a planted failure");
}

TEST(CrashReportLines, TheReportNamesThePlantedFailuresFunctionFileAndLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string here = "brimwold/client/tests/crash_lines_check.cc:" + std::to_string(kPlantedLine) + ":0";
  // The report stays on this machine (a sandboxed run): it is written to standard error whole.
  const std::string report = "\\[crash-report suppressed\\] Panic: a planted failure\nLocation: " + here +
                             "\n.*: planted_failure\n +at " + here +
                             "\n.*: operator\\(\\)\n +at brimwold/base/src/workers\\.cpp:[0-9]+:0\n";
  EXPECT_EXIT(
      {
        client::crash::set_crash_sandboxed(true);
        client::crash::install_panic_hook();
        base::Workers workers;
        workers.spawn([] { planted_failure(); });
        workers.join();
      },
      testing::KilledBySignal(SIGABRT), report);
}

}  // namespace
