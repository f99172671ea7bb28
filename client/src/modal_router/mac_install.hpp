#pragma once
// The macOS side of the self-update, built on every platform so that one code path serves: the
// disk image downloaded with progress into a private working folder, mounted, and its one
// application bundle verified (signature, Gatekeeper, bundle identifier, signing team) before it
// is staged; and the swap script that replaces the running bundle after the application exits.
// The system's tools are reached through MacTools, by absolute path with fixed arguments and no
// shell; where they do not exist every call fails, so verification fails closed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/modal_router/update_about.hpp"

namespace client::api {
class HttpTransport;
}

namespace client::modal_router {

// The identifier every release's bundle carries, and the signing team a running copy without one
// is compared with (never skipped).
inline constexpr const char* kExpectedBundleId = "app.tessaline.desktop";
inline constexpr const char* kExpectedTeamId = "TESSALINE1";

struct ToolRun {
  int status = 0;
  std::string out, err;
};

class MacTools {
 public:
  virtual ~MacTools() = default;
  // Runs the program (an absolute path) with the arguments and waits; the error when it could not
  // be started.
  virtual base::Result<ToolRun> run(const std::string& program, const std::vector<std::string>& args) = 0;
  // Starts the program without waiting.
  virtual bool start(const std::string& program, const std::vector<std::string>& args) = 0;
};
// The tools of this platform: on Linux, none ("not available on this platform").
std::unique_ptr<MacTools> platform_mac_tools();

inline constexpr const char* kCodesign = "/usr/bin/codesign";
inline constexpr const char* kSpctl = "/usr/sbin/spctl";
inline constexpr const char* kPlutil = "/usr/bin/plutil";
inline constexpr const char* kHdiutil = "/usr/bin/hdiutil";
inline constexpr const char* kOpen = "/usr/bin/open";

// The value of the first "TeamIdentifier=" line; none when absent, empty or "not set".
std::optional<std::string> team_identifier(std::string_view codesign_report);

// The one ".app" folder at the top of the mount folder, verified; the reason when not.
base::Result<std::filesystem::path> verify_mac_bundle(const std::filesystem::path& mount_dir,
                                                      const std::optional<std::filesystem::path>& running_bundle,
                                                      MacTools& tools);

// The running bundle: the executable's path or the nearest folder above it named "*.app" (any case).
std::optional<std::filesystem::path> running_bundle(const std::filesystem::path& executable);

struct PreparedInstall {
  std::filesystem::path old_app, new_app, mount_dir, temp_dir;
};

// Downloads the image into a fresh private working folder (reporting Downloading through `report`:
// at most 91 download steps, one at 0 without a stated length), mounts it, verifies its bundle
// and stages it, or opens it for a manual install. The downloaded file must have the SHA-256
// digest `sha256` (hexadecimal, any case) that the release manifest gives, or nothing is done
// with it. Redirects are followed (up to five) only to HTTPS addresses of `approved_hosts` (the
// trusted update hosts; see is_trusted_download_url_for); any other ends the download. Every
// failure removes the working folder.
base::Result<UpdateStatus> prepare_mac_update(const std::string& link, std::span<const std::string_view> approved_hosts,
                                              const std::string& sha256,
                                              const UpdateSender& report,
                                              const api::HttpTransport& http, MacTools& tools,
                                              const std::filesystem::path& executable);

// The staged update, taken once (restart_into_update).
std::optional<PreparedInstall> take_prepared();

// /bin/bash's arguments for the swap: "-c", the script, "tessaline-update", the pid, the four paths
// and "1" or "0" for the relaunch. The paths travel as arguments, never inside the script.
std::vector<std::string> mac_swap_args(uint32_t pid, const PreparedInstall& p, bool relaunch);

}  // namespace client::modal_router
