#pragma once
// Where the update states come from: the version check on a worker of its own, the channel over
// which it and the self-update report to the UI thread, and the frame's rules for them (an
// update found opens the update window; a resting state is checked again after four hours).
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/src/result.hpp"
#include "base/src/workers.hpp"
#include "client/src/modal_router/update_about.hpp"

namespace client::modal_router {

// What the update-check address answers.
struct UpdateManifest {
  std::string version, download_url, message;
};
// Asks for the latest release; the error is a sentence.
using VersionCheck = std::function<base::Result<UpdateManifest>()>;
inline constexpr const char* kVersionCheckUnavailable = "The update check is not available on this platform.";
// The check where no update service is known: it answers with kVersionCheckUnavailable.
VersionCheck unavailable_version_check();

// Whether `latest` is a later dotted version than `installed` (a leading "v" is ignored; parts
// compared as numbers; a part that is not a number makes the version not later).
bool later_version(std::string_view latest, std::string_view installed);
// The state a check's answer gives: up to date, an update available, or the failure.
UpdateStatus status_of_check(const base::Result<UpdateManifest>& answer, std::string_view installed);

// Unbounded and safe from any thread; the UI thread drains it every frame.
class UpdateChannel {
 public:
  // The sending end; each message wakes the frame through `wake` (may be empty).
  static UpdateSender sender(const std::shared_ptr<UpdateChannel>& channel, std::function<void()> wake);
  void send(UpdateStatus s);
  std::optional<UpdateStatus> try_receive();

 private:
  std::mutex mutex_;
  std::deque<UpdateStatus> queue_;
};

// Sends Checking, asks `check` on a worker `owner` holds, and sends what it answered.
void start_version_check_thread(base::Workers& owner, UpdateSender sender, VersionCheck check);

// Idle, up to date and failed are resting states: nothing is under way.
bool resting(const UpdateStatus& s);
inline constexpr std::chrono::seconds kVersionCheckEvery{4 * 3600};
// Whether a new check is due: resting, and four hours or more since the last one.
bool version_check_due(const UpdateStatus& s, std::optional<std::chrono::steady_clock::time_point> last,
                       std::chrono::steady_clock::time_point now);

// Takes every waiting message into `status` (the last one wins). True when one announced an
// available update (the caller opens the update window).
bool drain_updates(UpdateChannel& channel, UpdateStatus& status);

}  // namespace client::modal_router
