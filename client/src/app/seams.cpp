/*
 * The launch always yields NoTestLaunch, a headless run returns 0 at once, and the other two have
 * empty bodies.
 */
#include "client/src/app/seams.hpp"

namespace client::app::seams {

TestLaunch test_config_from_launch() { return NoTestLaunch{}; }
void isolate_local_state(const TestLaunchConfig&) {}
int run_headless(const TestLaunchConfig&) { return 0; }
void attach_test_driver(PdfViewerApp&, const TestLaunchConfig&) {}

}  // namespace client::app::seams
