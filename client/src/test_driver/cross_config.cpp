/*
 * Turns the command line and environment into the settings of a scripted cross-device run, and
 * manages the folders it works in. from_launch reads variables through the Env it is given and
 * ends in one of three outcomes: off, an error sentence or a full configuration.
 * isolate_local_state names a folder with run_folder, has private_folder make or check it, then
 * points the state variables at it. The names contain the process id, so remove_run_folders finds
 * them only from the same process.
 */
#include "client/src/test_driver/cross_config.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdlib>

#include <fmt/format.h>

#include "base/src/json.hpp"
#include "base/src/utf8.hpp"

namespace client::test_driver {

namespace fs = std::filesystem;

std::optional<std::string> process_env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  std::string s(v);
  if (!base::utf8_valid(std::string_view(s))) return std::nullopt;
  return s;
}

// The source tree's folder, from this file's own path as the build gave it.
fs::path default_score_pdf() {
  constexpr std::string_view self = __FILE__;
  constexpr std::string_view tail = "client/src/test_driver/cross_config.cpp";
  // Cuts this file's own path off the end by length, so `tail` must change if the file moves.
  // "/work/client/src/test_driver/cross_config.cpp" leaves "/work/"; a path equal to `tail` leaves
  // nothing, and the score is then looked for relative to the working directory.
  const std::string_view root = self.size() >= tail.size() ? self.substr(0, self.size() - tail.size()) : "";
  return fs::path(std::string(root)) / "assets" / "cross_test_score.pdf";
}

namespace {

std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\n\v\f\r");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\n\v\f\r");
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::string debug_quote(std::string_view s) { return base::json::debug_string(s); }

std::string duration_text(std::chrono::seconds s) { return fmt::format("{}s", s.count()); }

base::Result<std::chrono::seconds> parse_seconds(const Env& env, const char* name, uint64_t default_seconds) {
  const auto value = env(name);
  if (!value) return std::chrono::seconds(default_seconds);
  std::string t = trimmed(*value);
  // from_chars takes no plus sign, so one is removed here; "++30" and "-5" still fail the digit
  // check.
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  uint64_t n = 0;
  const bool digits = !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  // Blank text never reaches from_chars and is refused by the digit check. A number too large for
  // uint64_t, such as 99999999999999999999, comes back with an error code and is refused too.
  const auto [end, ec] = digits ? std::from_chars(t.data(), t.data() + t.size(), n) : std::from_chars_result{};
  if (!digits || ec != std::errc() || end != t.data() + t.size())
    return base::err(fmt::format("{} must be a whole number of seconds, got {}", name, debug_quote(*value)));
  return std::chrono::seconds(static_cast<std::chrono::seconds::rep>(n));
}

LaunchOutcome from_launch(const std::vector<std::string>& args, const Env& env, const std::string& server_url) {
  bool on = false;
  if (auto v = env("ZORV_TEST_DRIVER")) {
    std::string k;
    // Case and dashes are evened out, so "Cross-Prod" turns the driver on; the command-line switch
    // is matched only in its two exact spellings.
    for (char c : trimmed(*v)) k += c == '-' ? '_' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    on = k == "cross_prod";
  }
  for (const auto& a : args) on |= a == "--test-driver=cross-prod" || a == "--test-driver=cross_prod";
  // Leaves before the other variables are read, so a malformed timeout cannot trouble an ordinary
  // launch.
  if (!on) return DriverOff{};

  CrossTestConfig c;
  c.headless = std::find(args.begin(), args.end(), "--headless") != args.end();
  // The switch wins, and the variable is asked only without it. Empty and "0" mean windowed; other
  // values, even "false", mean headless.
  if (!c.headless)
    if (auto h = env("ZORV_TEST_HEADLESS")) c.headless = !h->empty() && *h != "0";

  const auto email = env("ZORV_CROSS_DESKTOP_EMAIL");
  const auto password = env("ZORV_CROSS_DESKTOP_PASSWORD");
  // The e-mail is trimmed but the password is kept as given, since spaces may belong to it. Both
  // flags also vouch that the optionals are set where they are dereferenced below.
  const bool has_email = email && !trimmed(*email).empty();
  const bool has_password = password && !password->empty();
  if (has_email != has_password)
    return ConfigError{"set both ZORV_CROSS_DESKTOP_EMAIL and ZORV_CROSS_DESKTOP_PASSWORD, or neither"};
  if (!has_email && server_url.find(kProductionRelayDomain) != std::string::npos)
    return ConfigError{server_url +
                       " is production, which has no dev login: set ZORV_CROSS_DESKTOP_EMAIL and "
                       "ZORV_CROSS_DESKTOP_PASSWORD (see docs/cross_platform_testing.md)"};
  if (has_email) c.credentials = std::make_pair(trimmed(*email), *password);

  auto phase = parse_seconds(env, "ZORV_CROSS_PHASE_TIMEOUT_SECS", 45);
  if (!phase) return ConfigError{phase.error()};
  auto total = parse_seconds(env, "ZORV_CROSS_TOTAL_TIMEOUT_SECS", 240);
  if (!total) return ConfigError{total.error()};
  c.phase_timeout = *phase;
  c.total_timeout = *total;

  if (auto v = env("ZORV_CROSS_HOST_NAME")) c.host_name = *v;
  if (auto v = env("ZORV_CROSS_IOS_NAME")) c.ios_name = *v;
  if (auto v = env("ZORV_CROSS_TEST_FILE")) c.status_path = *v;
  c.score_pdf = env("ZORV_CROSS_PDF").value_or(default_score_pdf().string());
  return c;
}

base::Result<void> private_folder(const fs::path& dir) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as existing and goes on to the
  // checks below.
  if (!fs::exists(fs::symlink_status(dir, ec))) {
    fs::create_directories(dir.parent_path(), ec);
    // The mode is given at creation, so the folder is never open to others in between. EEXIST is
    // let through because another process may have made it since the test above; the checks below
    // then judge it. A failure to make the parents shows up here as well.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
      return base::err(fmt::format("cannot create {}: {}", dir.string(), std::strerror(errno)));
  }
  struct stat st {};
  // lstat describes the link itself, where stat would report its target and hide the link from the
  // next test.
  if (::lstat(dir.c_str(), &st) != 0)
    return base::err(fmt::format("cannot inspect {}: {}", dir.string(), std::strerror(errno)));
  if (S_ISLNK(st.st_mode)) return base::err(fmt::format("{} is a symbolic link; refusing to use it", dir.string()));
  if (!S_ISDIR(st.st_mode)) return base::err(fmt::format("{} is not a folder", dir.string()));
  if (st.st_uid != ::geteuid())
    return base::err(fmt::format("{} belongs to another user; refusing to use it", dir.string()));
  // Reached only for a real folder of this user. A mode of 0755 is narrowed to 0700; one that is
  // already 0700 is left untouched.
  if ((st.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0)
    return base::err(fmt::format("cannot make {} private: {}", dir.string(), std::strerror(errno)));
  return base::ok();
}

fs::path run_folder(std::string_view kind) {
  std::error_code ec;
  // With process id 4242, "pdf_" gives "brimwold_cross_pdf_4242".
  return fs::temp_directory_path(ec) / fmt::format("brimwold_cross_{}{}", kind, ::getpid());
}

void remove_run_folders() {
  std::error_code ec;
  // A folder that was never made is no error to remove_all, and other failures are ignored.
  for (const std::string_view kind : {"", "pdf_"}) fs::remove_all(run_folder(kind), ec);
}

base::Result<fs::path> isolate_local_state() {
  const fs::path dir = run_folder("");
  auto made = private_folder(dir);
  // On failure the variables stay as they were, so they never point at a folder that was refused.
  if (!made) return base::err(made.error());
  ::setenv("ZORV_HISTORY_DIR", dir.c_str(), 1);
  ::setenv("ZORV_CREDENTIAL_DIR", dir.c_str(), 1);
  return dir;
}

}  // namespace client::test_driver
