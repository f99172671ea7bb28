#pragma once
// The launch configuration of the scripted cross-device run: whether the driver is on (a
// command-line switch or ZORV_TEST_DRIVER), headless or windowed, and its settings from the
// ZORV_CROSS_ variables; and the throw-away folders such a run works in.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/result.hpp"

namespace client::test_driver {

using Env = std::function<std::optional<std::string>(const char*)>;
// The process's environment; a value that is not valid UTF-8 counts as not set.
std::optional<std::string> process_env(const char* name);

// The production relay's domain: a run against it must sign in.
inline constexpr const char* kProductionRelayDomain = "collab.tessaline.app";

struct CrossTestConfig {
  std::string host_name = "DesktopTestHost";
  std::string ios_name = "iOSClient";
  std::filesystem::path status_path = "/tmp/zorv_prod_cross_test.json";
  std::filesystem::path score_pdf;
  std::optional<std::pair<std::string, std::string>> credentials;  // (e-mail, password)
  std::chrono::seconds phase_timeout{45};
  std::chrono::seconds total_timeout{240};
  std::chrono::milliseconds action_interval{600};
  std::chrono::seconds partner_grace{3};
  bool headless = false;
};

// The score a run opens unless ZORV_CROSS_PDF names another (a file of the source tree).
std::filesystem::path default_score_pdf();

struct DriverOff {};
struct ConfigError {
  std::string sentence;
};
using LaunchOutcome = std::variant<DriverOff, ConfigError, CrossTestConfig>;

// `args` without the program's path; `server_url` the collaboration address the live connection
// would use.
LaunchOutcome from_launch(const std::vector<std::string>& args, const Env& env, const std::string& server_url);
// One whole-seconds duration ("+30" and " 30 " read as 30 s); a missing variable gives the default.
base::Result<std::chrono::seconds> parse_seconds(const Env& env, const char* name, uint64_t default_seconds);

// A folder only this user may use: made 0700 when missing; an existing one must be a real folder
// (not a symbolic link) owned by this user, and is set to 0700. The sentence says why not.
base::Result<void> private_folder(const std::filesystem::path& dir);

// "brimwold_cross_<pid>" in the temporary folder, made private, and ZORV_HISTORY_DIR and
// ZORV_CREDENTIAL_DIR pointed at it for the rest of the process.
base::Result<std::filesystem::path> isolate_local_state();

// The private folder "brimwold_cross_<kind><pid>" of this run in the temporary folder ("" for
// the local state, "pdf_" for the score's copy).
std::filesystem::path run_folder(std::string_view kind);

// A finished run leaves nothing behind: its local state and its copy of the score go.
void remove_run_folders();

// A text as a quoted literal: quotes and backslashes escaped (control characters as \n, \t, \r
// or \u{..}, \0 as such).
std::string debug_quote(std::string_view s);
// Whole seconds as "45s".
std::string duration_text(std::chrono::seconds s);

}  // namespace client::test_driver
