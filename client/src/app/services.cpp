/*
 * Builds the two ready-made sets of application services. Both start from the default constructor,
 * which creates the worker pool, and then fill in activation, notifier and clock. The desktop set
 * takes these from the platform, while the offline one wires in two local classes that do nothing.
 */
#include "client/src/app/services.hpp"

#include "base/src/workers.hpp"
#include "client/src/os_open/os_open.hpp"
#include "platform/src/os/activation.hpp"
#include "platform/src/os/notifications.hpp"
#include "platform/src/shell/first_frame_gate.hpp"

namespace client::app {

namespace {

class NoActivation : public platform::os::Activation {
 public:
  void activate() override {}
};

class NoNotifications : public platform::os::NotificationService {
 public:
  std::optional<std::string> bundle_identifier() override { return std::nullopt; }
  std::string default_identity() override { return "tessaline"; }
  // Reports success, so callers follow their normal path although nothing was claimed.
  base::Result<void> claim_identity(const std::string&) override { return base::ok(); }
  base::Result<void> show(const std::string&, const std::string&, const std::string&) override { return base::ok(); }
};

}  // namespace

// Copies of the services share this pool through the pointer.
AppServices::AppServices() : workers(std::make_shared<base::Workers>()) {}

AppServices AppServices::desktop() {
  AppServices s;
  s.activation = platform::os::desktop_activation();
  s.notifier =
      std::make_shared<platform::os::Notifier>(platform::os::desktop_notifications(), platform::os::executable_path());
  s.clock = [] { return platform::shell::Clock::now(); };
  s.staged_fonts = true;
  s.first_frame_shown = std::make_shared<platform::shell::FirstFrameGate>();
  return s;
}

// Staged fonts stay off and the first-frame gate stays null.
AppServices AppServices::offline() {
  AppServices s;
  s.activation = std::make_shared<NoActivation>();
  s.notifier = std::make_shared<platform::os::Notifier>(std::make_shared<NoNotifications>(), std::nullopt);
  s.clock = [] { return platform::shell::Clock::now(); };
  return s;
}

}  // namespace client::app
