#include "client/src/app/seams.hpp"

namespace client::app::seams {

void install_panic_hook() {}
TestLaunch test_config_from_launch() { return NoTestLaunch{}; }
void isolate_local_state(const TestLaunchConfig&) {}
int run_headless(const TestLaunchConfig&) { return 0; }
void attach_test_driver(PdfViewerApp&, const TestLaunchConfig&) {}
void set_crash_user(const std::string&) {}

}  // namespace client::app::seams
