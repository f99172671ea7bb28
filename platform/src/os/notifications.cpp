#include "platform/src/os/notifications.hpp"

#include <libnotify/notify.h>

#include <cstdio>

namespace platform::os {

namespace {

class LibnotifyService : public NotificationService {
 public:
  std::optional<std::string> bundle_identifier() override { return std::nullopt; }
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

}  // namespace

std::shared_ptr<NotificationService> desktop_notifications() { return std::make_shared<LibnotifyService>(); }

std::optional<std::filesystem::path> executable_path() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return p;
}

std::string notification_identity(const std::optional<std::filesystem::path>& executable,
                                  NotificationService& service) {
  if (!executable) return service.default_identity();
  for (std::filesystem::path p = *executable; !p.empty(); p = p.parent_path()) {
    if (p.extension() == ".app") return service.bundle_identifier().value_or(service.default_identity());
    if (p == p.parent_path()) break;
  }
  return service.default_identity();
}

void Notifier::claim_notification_identity() {
  std::call_once(claimed_, [this] {
    const std::string identity = notification_identity(executable_, *service_);
    auto r = service_->claim_identity(identity);
    if (!r)
      std::fprintf(stderr, "could not set the notification application to %s: %s\n", identity.c_str(),
                   r.error().c_str());
  });
}

base::Result<void> Notifier::show(const std::string& title, const std::string& body, const std::string& app_name) {
  claim_notification_identity();
  return service_->show(title, body, app_name);
}

}  // namespace platform::os
