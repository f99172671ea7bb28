#include "client/src/modal_router/updater.hpp"

#include <charconv>
#include <thread>
#include <vector>

namespace client::modal_router {

VersionCheck unavailable_version_check() {
  return []() -> base::Result<UpdateManifest> { return base::err(std::string(kVersionCheckUnavailable)); };
}

namespace {

std::optional<std::vector<unsigned long>> parts_of(std::string_view v) {
  if (!v.empty() && (v.front() == 'v' || v.front() == 'V')) v.remove_prefix(1);
  std::vector<unsigned long> out;
  while (true) {
    const std::size_t dot = v.find('.');
    const std::string_view part = v.substr(0, dot);
    unsigned long n = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
    out.push_back(n);
    if (dot == std::string_view::npos) break;
    v.remove_prefix(dot + 1);
  }
  return out;
}

}  // namespace

bool later_version(std::string_view latest, std::string_view installed) {
  auto a = parts_of(latest), b = parts_of(installed);
  if (!a || !b) return false;
  a->resize(std::max(a->size(), b->size()), 0);
  b->resize(a->size(), 0);
  return *a > *b;
}

UpdateStatus status_of_check(const base::Result<UpdateManifest>& answer, std::string_view installed) {
  if (!answer) return update::Failed{answer.error()};
  if (later_version(answer->version, installed))
    return update::Available{answer->version, answer->download_url, answer->message};
  return update::UpToDate{answer->version.empty() ? std::string(installed) : answer->version};
}

UpdateSender UpdateChannel::sender(const std::shared_ptr<UpdateChannel>& channel, std::function<void()> wake) {
  return [channel, wake = std::move(wake)](UpdateStatus s) {
    channel->send(std::move(s));
    if (wake) wake();
  };
}

void UpdateChannel::send(UpdateStatus s) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(s));
}

std::optional<UpdateStatus> UpdateChannel::try_receive() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  UpdateStatus s = std::move(queue_.front());
  queue_.pop_front();
  return s;
}

void start_version_check_thread(base::Workers& owner, UpdateSender sender, VersionCheck check) {
  // The worker holds only the sender (which keeps the channel alive) and the check.
  owner.spawn([sender = std::move(sender), check = std::move(check)] {
    sender(update::Checking{});
    sender(status_of_check(check ? check() : unavailable_version_check()(), kInstalledVersion));
  });
}

bool resting(const UpdateStatus& s) {
  return std::holds_alternative<update::Idle>(s) || std::holds_alternative<update::UpToDate>(s) ||
         std::holds_alternative<update::Failed>(s);
}

bool version_check_due(const UpdateStatus& s, std::optional<std::chrono::steady_clock::time_point> last,
                       std::chrono::steady_clock::time_point now) {
  return resting(s) && last && now - *last >= kVersionCheckEvery;
}

bool drain_updates(UpdateChannel& channel, UpdateStatus& status) {
  bool available = false;
  while (auto s = channel.try_receive()) {
    available |= std::holds_alternative<update::Available>(*s);
    status = std::move(*s);
  }
  return available;
}

}  // namespace client::modal_router
