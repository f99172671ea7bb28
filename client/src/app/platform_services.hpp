#pragma once
// The few operating-system services the start-up and the frame ask for, behind small interfaces
// so that tests can record what was asked. Activation has nothing to do on Linux (the window
// manager decides which window is in front); notifications go through libnotify.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/src/result.hpp"

namespace client::app {

class Activation {
 public:
  virtual ~Activation() = default;
  // Makes the application a regular one and brings it to the front.
  virtual void activate() = 0;
};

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

// The process-wide services; tests install fakes with the setters. Callers keep the returned
// pointer while they use it, so a replacement never pulls a service from under a thread.
std::shared_ptr<Activation> activation();
std::shared_ptr<NotificationService> notifications();
void set_activation(std::shared_ptr<Activation> a);
void set_notifications(std::shared_ptr<NotificationService> n);

// The identity notifications are posted under: the bundle's identifier when the executable runs
// inside a folder whose extension is "app", else the platform's default identity.
std::string notification_identity(const std::optional<std::filesystem::path>& executable, NotificationService& service);

// Once per process, before the first notification: chooses the identity and registers it. On
// failure one line on standard error, and the program goes on.
void claim_notification_identity();

// Posts "Tessaline" notification with `text` on a thread of its own.
void raise_invitation_notification(const std::string& text);

// Whether ZORV_VIEWPORT_DEBUG is set to anything but "0"; read once per process.
bool viewport_debug_enabled();
// The rule itself, for a given value (nullopt: unset or not valid UTF-8).
bool viewport_debug_value(const std::optional<std::string>& value);

}  // namespace client::app
