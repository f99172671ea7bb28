#pragma once
// The update window and the About window: the state of the version check and of the
// self-update, the actions they offer, and the links to the product's web site.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "shared/src/platform/platform.hpp"

namespace client::modal_router {

// The version this program is; the one the library archives it writes carry too.
inline constexpr const char* kInstalledVersion = shared::platform::kClientVersion.data();
inline constexpr const char* kWebsite = "https://tessaline.app";
// The product's web site (the host both default update addresses are built on).
inline constexpr const char* kWebDomain = "tessaline.app";
inline constexpr const char* kAuthors = "The Tessaline team <support@tessaline.app>";

namespace update {
// `check_failed`: the check could not fetch or read the release manifest.
struct Idle {
  bool check_failed = false;
};
struct Checking {};
struct UpToDate {
  std::string latest;
};
struct Available {
  std::string version, url, message;
};
struct Downloading {
  std::string message;
  float percent = 0;
};
struct ReadyToInstall {};
struct FinishInstall {
  std::string message;
};
struct Failed {
  std::string message;
};
}  // namespace update

// In this order: receivers and the room gate group the states by their index.
using UpdateStatus = std::variant<update::Idle, update::Checking, update::UpToDate, update::Available, update::Downloading,
                                  update::ReadyToInstall, update::FinishInstall, update::Failed>;
// Over this the self-update reports its states to the UI thread.
using UpdateSender = std::function<void(UpdateStatus)>;

// The self-update and the restart into it. An update is installed only after its signature has
// been verified; where no verifier exists the self-update reports failure and runs nothing.
class SelfUpdate {
 public:
  virtual ~SelfUpdate() = default;
  // `download_url` empty: retry from the update-check address alone.
  virtual void perform_self_update(UpdateSender sender, std::string download_url) = 0;
  // Hands over to the prepared, verified update (or, with none, opens the application again)
  // and ends the process.
  virtual void restart_into_update() = 0;
};
inline constexpr const char* kPackageManagerUpdates = "Tessaline on Linux is updated through your system package manager.";
inline constexpr const char* kSelfUpdateUnavailable = "Self-update is not available on this platform.";
// Reports Failed with kSelfUpdateUnavailable, downloads and runs nothing, and never restarts.
std::unique_ptr<SelfUpdate> unavailable_self_update();

// Opens a web address with the system's default application, started without a shell.
// Only http and https addresses without spaces or control characters are opened.
bool web_address_allowed(std::string_view url);
using Launch = std::function<bool(const std::string& program, const std::string& argument)>;
bool open_web_address(std::string_view url, const Launch& launch);
// Starts xdg-open with the address as its one argument and does not wait for it.
bool spawn_detached(const std::string& program, const std::string& argument);

std::string update_title(const UpdateStatus& s);
// The percentage of a download as a fill fraction 0..1.
float download_fraction(double percent);
// The latest version the About window shows.
std::string latest_version(const UpdateStatus& s);

enum class UpdateButton { UpdateNow, Later, InstallRestart, Retry, OpenDownloads, HeaderClose };
// Carries out a button of the update window. Returns true when the window closes.
bool apply_update_button(UpdateButton b, const UpdateStatus& s, const std::optional<UpdateSender>& sender,
                         SelfUpdate& self_update, const Launch& launch);

enum class AboutButton { Website, Story, Close, HeaderClose };
bool apply_about_button(AboutButton b, const Launch& launch);

// The window bodies inside their shields. `close` is set when the window should close.
void render_update_window(const UpdateStatus& s, const std::optional<UpdateSender>& sender, SelfUpdate& self_update,
                          const Launch& launch, bool& close);
// The About window shows the versions it is given; Escape is the router's (render_about_step).
void render_about_window(std::string_view installed, std::string_view latest, const Launch& launch, bool& close);

}  // namespace client::modal_router
