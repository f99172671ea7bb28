#pragma once
// The services of the world outside the application object, handed in when the object is built:
// the real program passes the desktop's, tests pass fakes. Nothing of this is process-wide.
#include <functional>
#include <memory>

#include "platform/src/shell/app.hpp"

namespace base {
class Workers;
}
namespace platform::os {
class Activation;
class Notifier;
}  // namespace platform::os
namespace platform::shell {
class FirstFrameGate;
}

namespace client::app {

struct AppServices {
  // With workers of its own (services.cpp).
  AppServices();

  // Documents and join links from outside (the command line, other starts, the link handler).
  // Bringing the window to the front.
  std::shared_ptr<platform::os::Activation> activation;
  // Desktop notifications.
  std::shared_ptr<platform::os::Notifier> notifier;
  // The time outside frames (a frame carries its own).
  std::function<platform::shell::Instant()> clock;
  // The window's first frame draws with the faces its first screens need while the whole glyph
  // set (system CJK faces, emoji) is built on a worker and taken a few frames later.
  bool staged_fonts = false;
  // Opened once the window has shown its first frame (the second frame's look at the updates opens
  // it): the first version check and the account's requests wait at it, so that what their start
  // loads and looks up takes nothing from that frame. None: nothing waits.
  std::shared_ptr<platform::shell::FirstFrameGate> first_frame_shown;
  // The threads of the application's one-off jobs (a notification, an answer to an invitation),
  // joined when the last holder of these services goes.
  std::shared_ptr<base::Workers> workers;

  // The desktop's: libnotify, the window manager's activation, the system clock, a fresh queue.
  static AppServices desktop();
  // Services that reach nothing outside: activation and notifications do nothing, a fresh queue,
  // the system clock. For objects built without a desktop (scripted runs, tests).
  static AppServices offline();
};

}  // namespace client::app
