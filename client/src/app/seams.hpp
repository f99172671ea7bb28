#pragma once
// Where the crash reporter and the cross-device test driver meet the start-up and the frame.
// Until those exist, each seam does nothing: no hook is installed, no driver configuration is
// ever read from the launch, and no driver is attached.
#include <optional>
#include <string>
#include <variant>

namespace client::app {

class PdfViewerApp;

namespace seams {

// The launch's test-driver configuration, as the driver will describe it.
struct TestLaunchConfig {
  bool headless = false;
};
struct NoTestLaunch {};
struct TestLaunchError {
  std::string text;
};
using TestLaunch = std::variant<NoTestLaunch, TestLaunchError, TestLaunchConfig>;

TestLaunch test_config_from_launch();
void isolate_local_state(const TestLaunchConfig& config);
int run_headless(const TestLaunchConfig& config);
void attach_test_driver(PdfViewerApp& app, const TestLaunchConfig& config);

}  // namespace seams
}  // namespace client::app
