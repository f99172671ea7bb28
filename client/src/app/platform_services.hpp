#pragma once
// What the application asks of the desktop beyond the services it is handed: posting the
// invitation notice, and the viewport debug switch.
#include <optional>
#include <string>

namespace client::app {

struct AppServices;

// Posts a "Tessaline" notification with `text` on a thread of its own, through the services'
// notifier (which registers the application's identity before its first notification).
void raise_invitation_notification(const AppServices& services, const std::string& text);

// Whether ZORV_VIEWPORT_DEBUG is set to anything but "0"; read once per process.
bool viewport_debug_enabled();
// The rule itself, for a given value (nullopt: unset or not valid UTF-8).
bool viewport_debug_value(const std::optional<std::string>& value);

}  // namespace client::app
