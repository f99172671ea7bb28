#pragma once
// Desktop notifications: the service behind an interface (libnotify on the desktop, a recording
// fake in tests), and a notifier that registers the application's identity once before its first
// notification.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/src/result.hpp"

namespace platform::os {

class NotificationService {
 public:
  virtual ~NotificationService() = default;
  // The identifier of the application bundle the program runs from, if the platform has one.
  virtual std::optional<std::string> bundle_identifier() = 0;
  // The identity notifications are posted under when no bundle names one.
  virtual std::string default_identity() = 0;
  // Registers the identity with the notification service.
  virtual base::Result<void> claim_identity(const std::string& identity) = 0;
  virtual base::Result<void> show(const std::string& title, const std::string& body, const std::string& app_name) = 0;
};

// libnotify; the default identity is the name of the desktop entry, so the notification daemon
// shows Tessaline's name and icon.
std::shared_ptr<NotificationService> desktop_notifications();

// The identity notifications are posted under: the bundle's identifier when the executable runs
// inside a folder whose extension is "app", else the platform's default identity.
std::string notification_identity(const std::optional<std::filesystem::path>& executable, NotificationService& service);

// The running program's file, when the system tells it.
std::optional<std::filesystem::path> executable_path();

// Posts through one service. Safe to call from any thread.
class Notifier {
 public:
  Notifier(std::shared_ptr<NotificationService> service, std::optional<std::filesystem::path> executable)
      : service_(std::move(service)), executable_(std::move(executable)) {}
  // Chooses the identity and registers it, the first time only (the program makes one notifier). On failure one line on
  // standard error, and the program goes on.
  void claim_notification_identity();
  // Claims the identity, then shows the notification.
  base::Result<void> show(const std::string& title, const std::string& body, const std::string& app_name);

 private:
  std::shared_ptr<NotificationService> service_;
  std::optional<std::filesystem::path> executable_;
  std::once_flag claimed_;
};

}  // namespace platform::os
