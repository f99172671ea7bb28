#include "client/src/app/platform_services.hpp"

#include <libnotify/notify.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "base/src/utf8.hpp"

namespace client::app {

namespace {

class LinuxActivation : public Activation {
 public:
  // Nothing to do: there is no activation policy, and X11 window managers do not let a program
  // take the focus on its own; the window opens in front.
  void activate() override {}
};

class LibnotifyService : public NotificationService {
 public:
  std::optional<std::string> bundle_identifier() override { return std::nullopt; }
  // The name of the desktop entry, so the notification daemon shows Tessaline's name and icon.
  std::string default_identity() override { return "tessaline"; }
  base::Result<void> claim_identity(const std::string& identity) override {
    if (!notify_init(identity.c_str())) return base::err("the notification service did not accept it");
    return base::ok();
  }
  base::Result<void> show(const std::string& title, const std::string& body, const std::string& app_name) override {
    NotifyNotification* n = notify_notification_new(title.c_str(), body.c_str(), "tessaline");
    if (!n) return base::err("could not build the notification");
    notify_notification_set_app_name(n, app_name.c_str());
    GError* error = nullptr;
    bool shown = notify_notification_show(n, &error);
    std::string message = error && error->message ? error->message : "the notification service did not answer";
    if (error) g_error_free(error);
    g_object_unref(G_OBJECT(n));
    if (!shown) return base::err(message);
    return base::ok();
  }
};

std::mutex& services_mutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<Activation>& activation_slot() {
  static std::shared_ptr<Activation> a = std::make_shared<LinuxActivation>();
  return a;
}
std::shared_ptr<NotificationService>& notifications_slot() {
  static std::shared_ptr<NotificationService> n = std::make_shared<LibnotifyService>();
  return n;
}

std::optional<std::filesystem::path> executable_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return p;
}

}  // namespace

std::shared_ptr<Activation> activation() {
  std::lock_guard<std::mutex> lock(services_mutex());
  return activation_slot();
}
std::shared_ptr<NotificationService> notifications() {
  std::lock_guard<std::mutex> lock(services_mutex());
  return notifications_slot();
}
void set_activation(std::shared_ptr<Activation> a) {
  std::lock_guard<std::mutex> lock(services_mutex());
  activation_slot() = std::move(a);
}
void set_notifications(std::shared_ptr<NotificationService> n) {
  std::lock_guard<std::mutex> lock(services_mutex());
  notifications_slot() = std::move(n);
}

std::string notification_identity(const std::optional<std::filesystem::path>& executable, NotificationService& service) {
  if (!executable) return service.default_identity();
  for (std::filesystem::path p = *executable; !p.empty(); p = p.parent_path()) {
    if (p.extension() == ".app") return service.bundle_identifier().value_or(service.default_identity());
    if (p == p.parent_path()) break;
  }
  return service.default_identity();
}

void claim_notification_identity() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto service = notifications();
    const std::string identity = notification_identity(executable_path(), *service);
    auto r = service->claim_identity(identity);
    if (!r) std::fprintf(stderr, "could not set the notification application to %s: %s\n", identity.c_str(), r.error().c_str());
  });
}

void raise_invitation_notification(const std::string& text) {
  std::thread([text] {
    claim_notification_identity();
    auto r = notifications()->show("Tessaline", text, "Tessaline");
    if (!r) std::fprintf(stderr, "could not raise a notification: %s\n", r.error().c_str());
  }).detach();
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
