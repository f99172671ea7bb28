#pragma once
// Where the update states come from: the version check on a worker of its own (the release
// manifest fetched from the check address and compared by Semantic Versioning), the installer, the
// channel over which both report to the UI thread, and the frame's rules for them (an update found
// opens the update window; a resting state is checked again after four hours).
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/src/fields.hpp"
#include "base/src/result.hpp"
#include "base/src/workers.hpp"
#include "client/src/modal_router/update_about.hpp"

namespace client::api {
class HttpTransport;
}
namespace client::modal_router {
class MacTools;
}

namespace client::modal_router {

// The platform this build installs for: it names the request header, ends both default addresses
// and chooses the install plan. Linux builds are updated by the system's package manager.
inline constexpr const char* kUpdatePlatform = "linux";
// Hosts an update may be downloaded from (a subdomain of one counts too).
inline constexpr std::string_view kTrustedUpdateHosts[] = {"tessaline.app", "tessaline.org"};

// The release manifest: an object with these keys in any order (unknown keys ignored), or an
// array of the values in this order. Absent or null links and message count as absent.
// `sha256` is the hexadecimal SHA-256 digest of the file `download_url` names: a download is
// installed only when it matches.
struct ReleaseManifest {
  std::string version;
  std::optional<std::string> download_url;
  std::optional<std::string> url;
  std::optional<std::string> message;
  std::optional<std::string> sha256;
  TESSALINE_RECORD(ReleaseManifest, version, download_url, url, message, sha256)
};
base::Result<ReleaseManifest> read_manifest(std::string_view body);

std::string default_check_url();
std::string default_download_link();
// CRDT_UPDATE_CHECK_URL when set (even empty), else CRDT_UPDATE_MANIFEST_URL, else the default.
// With `test_servers` (a run that reaches no default server), the first of the two that names a
// loopback address with a port, else the discard address: never the service's host.
std::string update_check_url(const std::function<std::optional<std::string>(const char*)>& env,
                             bool test_servers = false);
// From the process's environment, with test servers when the process reaches no default server.
std::string update_check_url();

// GETs the manifest with the platform and version headers (5 s to connect, 10 s in all); the
// body, or a sentence: the transport's, or "Update server returned HTTP status 404 Not Found".
base::Result<std::string> fetch_manifest(const api::HttpTransport& http, const std::string& url);

// Whether `offered` ranks above `current` by Semantic Versioning 2.0.0 (build metadata, when all
// else is equal, ranks too: absent lowest, then identifier by identifier). When either does not
// parse: whether `offered` is not empty and differs from `current`.
bool is_newer_version(std::string_view current, std::string_view offered);

// Fetches the manifest body from the address; tests hand in their own.
using VersionCheck = std::function<base::Result<std::string>(const std::string& url)>;
VersionCheck http_version_check(std::shared_ptr<const api::HttpTransport> http);

// The states one check reports, in order, after Checking: Idle (with check_failed) when the body
// is missing or unreadable; else UpToDate with the manifest's version, followed by Available when
// it is newer than `installed`.
std::vector<UpdateStatus> statuses_of_check(const base::Result<std::string>& body, std::string_view installed);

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

// Sends Checking, fetches the manifest from update_check_url() on a worker `owner` holds, and
// sends what it found.
namespace updater {
void start_version_check_thread(base::Workers& owner, UpdateSender sender, VersionCheck check);
}

// Idle, up to date and failed are resting states: nothing is under way.
bool resting(const UpdateStatus& s);
// Available, Downloading, ReadyToInstall and FinishInstall: rooms can be neither joined nor shared.
bool blocks_rooms(const UpdateStatus& s);
inline constexpr std::chrono::seconds kVersionCheckEvery{4 * 3600};
// Whether a new check is due: resting, and four hours or more since the last one.
bool version_check_due(const UpdateStatus& s, std::optional<std::chrono::steady_clock::time_point> last,
                       std::chrono::steady_clock::time_point now);

// Takes every waiting message into `status` (the last one wins). True when one announced an
// available update (the caller opens the update window).
bool drain_updates(UpdateChannel& channel, UpdateStatus& status);

// The installer.
enum class InstallPlan { MacDiskImage, WindowsInstaller, LinuxPackageManager, Unsupported };
InstallPlan install_plan(std::string_view platform, std::string_view link);
// The host of an https:// address, lower-cased and without its port; none for anything else, an
// empty host, or an authority holding "@" or "\".
std::optional<std::string> https_host(std::string_view url);
// The link is an https address whose host is one of `hosts` or a subdomain of one. The check
// address never vouches for a host: it can come from the environment, and the download is what
// runs.
bool is_trusted_download_url_for(std::string_view link, std::span<const std::string_view> hosts = kTrustedUpdateHosts);

// One install at a time on its own worker: Downloading, then ReadyToInstall, FinishInstall or Failed.
// A second request while one runs is refused (it reports nothing; the window follows the first).
class Installer final : public SelfUpdate {
 public:
  // `start` runs a job on a worker thread.
  Installer(std::function<void(std::function<void()>)> start, VersionCheck check,
            std::string platform = kUpdatePlatform);
  ~Installer() override;
  // Saves the user's work before the process ends for the swap.
  std::function<void()> before_exit;
  // This process's executable, started again when "Install & Restart" finds nothing staged;
  // empty when the system does not say (then nothing is started).
  std::filesystem::path executable;
  void perform_self_update(UpdateSender sender, std::string download_url) override;
  [[noreturn]] void restart_into_update() override;
  // The same with the check address given (perform_self_update takes update_check_url()).
  void perform_self_update_with(std::string check_url, UpdateSender sender, std::string link);

 private:
  std::function<void(std::function<void()>)> start_;
  VersionCheck check_;
  std::string platform_;
  std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<const api::HttpTransport> http_;
  std::shared_ptr<MacTools> tools_;
};

// What one install reports last, after the first Downloading (run on the install's worker).
// A disk image is prepared with `http` and `tools`, reporting its progress through `report`.
UpdateStatus run_install(const std::string& platform, const std::string& check_url, const std::string& link,
                         const VersionCheck& check, const UpdateSender& report = {},
                         const api::HttpTransport* http = nullptr, MacTools* tools = nullptr);

}  // namespace client::modal_router
