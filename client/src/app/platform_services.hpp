#pragma once
// What the application asks of the desktop beyond the services it is handed: posting the
// invitation notice, bringing the application to the front, and the viewport debug switch.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace platform::os {
class Activation;
}

namespace client::app {

struct AppServices;

// Posts a "Tessaline" notification with `text` on a thread of its own, through the services'
// notifier (which registers the application's identity before its first notification).
void raise_invitation_notification(const AppServices& services, const std::string& text);

// Starts a thread; tests hand in one that fails.
using ThreadStart = std::function<std::thread(std::function<void()>)>;
std::thread start_thread(std::function<void()> job);

// Brings the application to the front 300 ms from now, on a thread that nobody waits for (it
// ends on its own; a window closed sooner does not wait for it). A thread that cannot be started
// is fatal: std::runtime_error "failed to spawn thread".
void start_activation_thread(std::shared_ptr<platform::os::Activation> activation,
                             const ThreadStart& start = start_thread);
// The launch's step before the event loop: starts that thread when the system wants it (none
// does on Linux). Whether a thread was started.
bool start_activation_step(const std::shared_ptr<platform::os::Activation>& activation,
                           const ThreadStart& start = start_thread);

// Whether ZORV_VIEWPORT_DEBUG is set to anything but "0"; read once per process.
bool viewport_debug_enabled();
// The rule itself, for a given value (nullopt: unset or not valid UTF-8).
bool viewport_debug_value(const std::optional<std::string>& value);

}  // namespace client::app
