/*
 * Shows desktop notifications through libnotify, loaded at run time, and works out the identity
 * the program registers under. Notifier::show first claims that identity, which initialises
 * libnotify, and then has the service build and send the notification. The claim runs once per
 * Notifier, and its failure is only logged, so the send is still tried and reports its own result.
 */
#include "platform/src/os/notifications.hpp"

#include <libnotify/notify.h>

#include <cstdio>

#include "base/src/shared_library.hpp"

namespace platform::os {

namespace {

// libnotify, opened on the first notification; its calls are null when it is not installed.
struct Libnotify {
  decltype(&notify_init) init = nullptr;
  decltype(&notify_notification_new) notification_new = nullptr;
  decltype(&notify_notification_set_app_name) set_app_name = nullptr;
  decltype(&notify_notification_show) show = nullptr;
  decltype(&g_error_free) error_free = nullptr;
  decltype(&g_object_unref) object_unref = nullptr;
  bool ready = false;
};

const Libnotify& libnotify() {
  static const Libnotify api = [] {
    // Static like the table below, so the library object is not destroyed on leaving the lambda
    // while the table still holds pointers into it.
    static const base::SharedLibrary lib({"libnotify.so.4"});
    Libnotify a;
    // The chain stops at the first symbol that fails to bind, so `ready` is true only when all six
    // are set. Callers test it before they use a pointer.
    a.ready = lib.bind(a.init, "notify_init") && lib.bind(a.notification_new, "notify_notification_new") &&
              lib.bind(a.set_app_name, "notify_notification_set_app_name") &&
              lib.bind(a.show, "notify_notification_show") && lib.bind(a.error_free, "g_error_free") &&
              lib.bind(a.object_unref, "g_object_unref");
    return a;
  }();
  return api;
}

class LibnotifyService : public NotificationService {
 public:
  std::optional<std::string> bundle_identifier() override { return std::nullopt; }
  std::string default_identity() override { return "tessaline"; }
  base::Result<void> claim_identity(const std::string& identity) override {
    const Libnotify& api = libnotify();
    if (!api.ready || !api.init(identity.c_str())) return base::err("the notification service did not accept it");
    return base::ok();
  }
  base::Result<void> show(const std::string& title, const std::string& body, const std::string& app_name) override {
    const Libnotify& api = libnotify();
    // The third argument is the icon's name. A library that did not load gives null here too, so
    // both cases end in the same error.
    NotifyNotification* n = api.ready ? api.notification_new(title.c_str(), body.c_str(), "tessaline") : nullptr;
    if (!n) return base::err("could not build the notification");
    api.set_app_name(n, app_name.c_str());
    GError* error = nullptr;
    bool shown = api.show(n, &error);
    // The text is copied out before the error is freed, since the message belongs to it. The
    // fallback covers a failed call that set no error.
    std::string message = error && error->message ? error->message : "the notification service did not answer";
    if (error) api.error_free(error);
    // Drops the reference from notification_new on both outcomes, before the result is looked at.
    api.object_unref(n);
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

// Walks from the executable up through its parent folders, looking for one that ends in ".app".
// For /opt/X.app/bin/x it tries x, then bin, then X.app, and asks the service for its bundle
// identifier. Where there is none, as with the libnotify service, the default identity is used.
std::string notification_identity(const std::optional<std::filesystem::path>& executable,
                                  NotificationService& service) {
  if (!executable) return service.default_identity();
  for (std::filesystem::path p = *executable; !p.empty(); p = p.parent_path()) {
    if (p.extension() == ".app") return service.bundle_identifier().value_or(service.default_identity());
    // The root is its own parent, so without this an absolute path would loop forever; a relative
    // one ends when it becomes empty.
    if (p == p.parent_path()) break;
  }
  return service.default_identity();
}

void Notifier::claim_notification_identity() {
  // Threads that arrive during the first claim wait for it to finish, so none shows a notification
  // before it. A refused claim counts as done and is not tried again.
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
