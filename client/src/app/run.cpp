#include "client/src/app/run.hpp"

#include <chrono>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "client/src/app/app.hpp"
#include "client/src/app/platform_services.hpp"
#include "client/src/app/services.hpp"
#include "client/src/app/app_test_driver.hpp"
#include "client/src/crash/crash.hpp"
#include "client/src/os_open/macos/handover.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/test_driver/cross_config.hpp"
#include "platform/src/os/activation.hpp"
#include "platform/src/shell/shell.hpp"

namespace client::app {

namespace fs = std::filesystem;

namespace {

// The paths and links a second start passes on, in the order of its arguments.
os_open::macos::Handover handover_of(const std::vector<std::string>& args) {
  return os_open::macos::Handover{os_open::handed_args(args)};
}

}  // namespace

platform::shell::WindowOptions launch_window_options() {
  platform::shell::WindowOptions window;
  window.inner_size = platform::shell::Vec2{800.0f, 600.0f};
  // Decoded now, at the launch; the shell hands the pixels to the display once the first frame
  // is on the screen, as sending them sooner would hold that frame back.
  window.icon = [icon = platform::shell::app_icon()] { return icon; };  // none when it does not decode
  return window;
}

base::Result<int> run_native_app(const std::vector<std::string>& args) {
  crash::install_panic_hook();

  // A scripted cross-device run: a configuration error ends the launch with 2 before any window;
  // the run's folder is private to this user or the launch stops the same way.
  std::optional<test_driver::CrossTestConfig> test_config;
  const std::string server = sync::crdt_server_url(test_driver::process_env, false);
  auto launch = test_driver::from_launch(args, test_driver::process_env, server);
  if (const auto* e = std::get_if<test_driver::ConfigError>(&launch)) {
    std::fprintf(stderr, "[CROSS_TEST_FAILURE] config: %s\n", e->sentence.c_str());
    std::exit(2);
  }
  if (const auto* c = std::get_if<test_driver::CrossTestConfig>(&launch)) {
    const auto isolated = test_driver::isolate_local_state();
    if (!isolated) {
      std::fprintf(stderr, "[CROSS_TEST_FAILURE] config: %s\n", isolated.error().c_str());
      std::exit(2);
    }
    if (c->headless) std::exit(test_driver::run_headless(*c));
    test_config = *c;
  }

  platform::shell::WindowOptions window = launch_window_options();

  // One window per settings file: a second start hands its documents to the first and ends.
  const history::HistoryLocation location = history::locate_history(history::process_env());
  const fs::path socket = os_open::macos::socket_path_for(location.path, history::process_env());
  auto handed = os_open::macos::hand_over(socket, handover_of(args));
  if (handed && *handed) {
    std::fprintf(stderr, "[os_open] handed over to the window already running\n");
    return 0;
  }
  if (!handed) std::fprintf(stderr, "[os_open] %s\n", handed.error().c_str());
  AppServices services = AppServices::desktop();
  // Listening now, so that a second start hands over to this window, but served only once the
  // window is up: until then the start runs on one thread, and the C library takes no locks
  // (the windowing system's start reads its input method's tables a character at a time).
  os_open::macos::ListenOptions listening;
  listening.serve_at_once = false;
  // A hand-over that reaches this window while it closes is taken by no frame: after a moment it
  // goes back, and the start that sent it opens the documents itself.
  listening.taken_within = std::chrono::seconds(3);
  auto listener = os_open::macos::install(socket, listening);
  if (!listener)
    std::fprintf(stderr, "[os_open] other starts cannot reach this window: %s\n", listener.error().c_str());

  platform::shell::NativeOptions native;
  native.window = window;
  native.renderer = platform::shell::Renderer::OpenGl3;
  native.fonts.reset();  // the theme builds the window's atlas as the app is created

  std::printf("[Brimwold] Launching Desktop App window with %s backend...\n",
              std::string(platform::shell::renderer_name(native.renderer)).c_str());
  std::fflush(stdout);
  // Brings the application to the front shortly after the launch, where the system needs that
  // (Linux does not: the window opens in front, and the start stays on one thread until its
  // window is up, as the C library then takes no locks while the windowing system's start reads
  // its input method's tables a character at a time).
  start_activation_step(services.activation);

  auto result = platform::shell::run("Tessaline", std::move(native), [&](platform::shell::CreationContext& ctx) {
    if (listener) (*listener)->serve();
    auto app = PdfViewerApp::new_(ctx, args, services);
    if (test_config) test_driver::CrossTestDriver::install(*app, *test_config);
    return std::unique_ptr<platform::shell::App>(std::move(app));
  });
  if (!result) return base::err(result.error());
  return 0;
}

}  // namespace client::app
