#include "client/src/app/platform_services.hpp"

#include <cstdio>
#include <cstdlib>

#include "base/src/utf8.hpp"
#include "base/src/workers.hpp"
#include "client/src/app/services.hpp"
#include "platform/src/os/notifications.hpp"

namespace client::app {

void raise_invitation_notification(const AppServices& services, const std::string& text) {
  services.workers->spawn([notifier = services.notifier, text] {
    auto r = notifier->show("Tessaline", text, "Tessaline");
    if (!r) std::fprintf(stderr, "could not raise a notification: %s\n", r.error().c_str());
  });
}

bool viewport_debug_value(const std::optional<std::string>& value) { return value.has_value() && *value != "0"; }

bool viewport_debug_enabled() {
  static const bool enabled = [] {
    const char* v = std::getenv("ZORV_VIEWPORT_DEBUG");
    std::optional<std::string> value;
    if (v && base::utf8_valid(v)) value = std::string(v);
    return viewport_debug_value(value);
  }();
  return enabled;
}

}  // namespace client::app
