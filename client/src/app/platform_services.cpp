/*
 * Runs the desktop notice and the delayed activation on threads of their own, so that the caller
 * waits for neither, and answers the viewport debug switch from the environment.
 */
#include "client/src/app/platform_services.hpp"


#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "base/src/utf8.hpp"
#include "base/src/workers.hpp"
#include "client/src/app/services.hpp"
#include "platform/src/os/activation.hpp"
#include "platform/src/os/notifications.hpp"

namespace client::app {

void raise_invitation_notification(const AppServices& services, const std::string& text) {
  // The job copies the notifier and the text, so it does not refer to services after this returns.
  base::spawn_or_end(*services.workers, [notifier = services.notifier, text] {
    auto r = notifier->show("Tessaline", text, "Tessaline");
    if (!r) std::fprintf(stderr, "could not raise a notification: %s\n", r.error().c_str());
  });
}

std::thread start_thread(std::function<void()> job) { return std::thread(std::move(job)); }

void start_activation_thread(std::shared_ptr<platform::os::Activation> activation, const ThreadStart& start) {
  std::thread thread;
  try {
    // The closure owns a share of the activation, which keeps it alive through the sleep once the
    // thread is detached.
    thread = start([activation = std::move(activation)] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      activation->activate();
    });
  } catch (const std::system_error&) {
    throw std::runtime_error("failed to spawn thread");
  }
  thread.detach();
}

bool start_activation_step(const std::shared_ptr<platform::os::Activation>& activation, const ThreadStart& start) {
  if (!activation->wanted_at_start()) return false;
  start_activation_thread(activation, start);
  return true;
}

// For example, "1" and "00" switch it on, while "0" and no value leave it off.
bool viewport_debug_value(const std::optional<std::string>& value) { return value.has_value() && *value != "0"; }

bool viewport_debug_enabled() {
  // A function-local static: changes to the variable after the first call have no effect.
  static const bool enabled = [] {
    const char* v = std::getenv("ZORV_VIEWPORT_DEBUG");
    std::optional<std::string> value;
    if (v && base::utf8_valid(v)) value = std::string(v);
    return viewport_debug_value(value);
  }();
  return enabled;
}

}  // namespace client::app
