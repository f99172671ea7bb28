#pragma once
// The cross-device test driver: the state machine that runs the scripted session (sign in, open
// the score, host a room, trade marks and the presenter role with the other device, tidy up),
// ticked once per frame, with its time limits, log lines and status file; and the headless run.
// Nothing of it runs unless a launch switch turned it on.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/frame/frame_step.hpp"
#include "client/src/test_driver/cross_config.hpp"

namespace client::app {
class PdfViewerApp;
}

namespace client::test_driver {

enum class CrossTestPhase : uint8_t {
  SigningIn,
  Connecting,
  InitRoom,
  WaitingForIosPeer,
  DesktopToIosDrawing,
  WaitingForIosDrawing,
  DesktopToIosAnnotations,
  WaitingForIosAnnotations,
  PageTurnAndPresenterFollow,
  WaitingForIosPresenterRequest,
  HandoffToIos,
  WaitingForIosPresenterMoves,
  DeletionSync,
  Teardown,
  Completed,
  Failed,
};
const char* phase_name(CrossTestPhase p);

using Rgba8 = std::array<uint8_t, 4>;

struct CrossTestDriverState;

class CrossTestDriver {
 public:
  explicit CrossTestDriver(CrossTestConfig config);
  ~CrossTestDriver();

  // Right after the application object is built: a fresh in-memory credential store, the
  // configuration's host name as the user name (not saved), and the driver in the app's slot.
  static void install(app::PdfViewerApp& app, const CrossTestConfig& config);
  struct TickOutcome {
    bool over = false;
    int exit_code = 0;
  };
  // `painted`: the stroke colours the frame painted (headless), or none (windowed).
  TickOutcome tick(app::PdfViewerApp& app, const std::optional<std::vector<Rgba8>>& painted);

 private:
  std::unique_ptr<CrossTestDriverState> s_;
};

// The driver slot's frame step (windowed): ticks the driver after the board; ends the process
// with the run's exit code when it is over.
void tick(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices& services);

// The headless run: a sandboxed application driven frame by frame without a window.
int run_headless(const CrossTestConfig& config);

}  // namespace client::test_driver
