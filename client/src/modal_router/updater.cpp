/*
 * Checks for a newer release and installs it, reporting each step as an UpdateStatus through a
 * sender. A worker fetches the manifest, compares its version with the installed one and sends the
 * resulting states; an UpdateChannel queues them until drain_updates empties it and leaves the
 * newest state standing. Installing is a job of its own: run_install reads the manifest again,
 * checks the link's host, and goes on only for a macOS disk image with a digest.
 * Installer::restart_into_update then starts the swap to a prepared update, or reopens the
 * application, and ends the process.
 */
#include "client/src/modal_router/updater.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <thread>
#include <vector>

#include "base/src/ascii.hpp"
#include "base/src/json.hpp"
#include "base/src/json_codec.hpp"
#include "base/src/utf8.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/api/http.hpp"
#include "client/src/modal_router/mac_install.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

extern char** environ;

TESSALINE_JSON_CODEC(client::modal_router::ReleaseManifest)

namespace client::modal_router {

// The array form written before manifests carried the download's digest: four values. (In a
// named namespace: clang cannot list the fields of a record without linkage.)
namespace manifest_forms {
struct FourValueManifest {
  std::string version;
  std::optional<std::string> download_url;
  std::optional<std::string> url;
  std::optional<std::string> message;
  TESSALINE_RECORD(FourValueManifest, version, download_url, url, message)
};
}  // namespace manifest_forms
using manifest_forms::FourValueManifest;

// The current form is tried first and the four-value form only when that fails. When neither fits,
// the error returned is that of the current form.
base::Result<ReleaseManifest> read_manifest(std::string_view body) {
  base::json::ReadOptions options;
  auto read = base::json::read<ReleaseManifest>(body, options);
  if (read) return read;
  auto four = base::json::read<FourValueManifest>(body, options);
  if (!four) return read;
  // An old manifest yields no digest, and run_install therefore refuses a macOS disk image it
  // names.
  return ReleaseManifest{std::move(four->version), std::move(four->download_url), std::move(four->url),
                         std::move(four->message), std::nullopt};
}

std::string default_check_url() {
  return std::string("https://") + kWebDomain + "/api/client/version?os=" + kUpdatePlatform;
}
std::string default_download_link() {
  return std::string("https://") + kWebDomain + "/downloads/client-" + kUpdatePlatform;
}

namespace {

// A variable whose value is not valid UTF-8 counts as not set.
std::optional<std::string> unicode_env(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  std::string s(v);
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the character: 0xC3 shifted right by 5 is 6, so two bytes.
    // A byte that cannot lead, such as 0x80, gives 0 and is refused; so is a character cut off by
    // the end of the string.
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return std::nullopt;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return std::nullopt;
    i += n;
  }
  return s;
}

std::vector<std::pair<std::string, std::string>> update_headers() {
  return {{"X-Zorv-Platform", kUpdatePlatform}, {"X-Zorv-Version", kInstalledVersion}};
}

}  // namespace

// With `test_servers` only a variable holding a test-safe address counts, and without one the
// check goes to the discard address, not to the default server. Otherwise the first variable that
// is set wins over the default.
std::string update_check_url(const std::function<std::optional<std::string>(const char*)>& env, bool test_servers) {
  if (test_servers) {
    for (const char* name : {"CRDT_UPDATE_CHECK_URL", "CRDT_UPDATE_MANIFEST_URL"})
      if (auto v = env(name); v && api::is_test_safe_url(*v)) return *v;
    return std::string(api::kDiscardAddress) + "/api/client/version?os=" + kUpdatePlatform;
  }
  if (auto v = env("CRDT_UPDATE_CHECK_URL")) return *v;
  if (auto v = env("CRDT_UPDATE_MANIFEST_URL")) return *v;
  return default_check_url();
}
std::string update_check_url() { return update_check_url(unicode_env, api::no_default_servers()); }

// Blocks the calling thread for the request, so it belongs on a worker. A failed transfer and a
// status other than success both come back as errors.
base::Result<std::string> fetch_manifest(const api::HttpTransport& http, const std::string& url) {
  api::HttpRequest request;
  request.url = url;
  request.headers = update_headers();
  api::HttpOptions options;
  options.connect_timeout = std::chrono::seconds(5);
  options.total_timeout = std::chrono::seconds(10);
  auto r = http.send(request, options);
  if (!r) return base::err(r.error());
  if (!api::is_success(r->status))
    return base::err("Update server returned HTTP status " + api::status_text(r->status));
  return std::move(r->body);
}

namespace {

// A Semantic Versioning 2.0.0 version: core numbers, pre-release and build identifiers.
struct SemVer {
  uint64_t major = 0, minor = 0, patch = 0;
  // An empty `pre` means a full release, which compare ranks above its pre-releases.
  std::vector<std::string> pre, build;
};

bool numeric(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<uint64_t> core_number(std::string_view s) {
  if (!numeric(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // A number too large for 64 bits is reported by from_chars and makes the whole version
  // unparsable instead of wrapping round.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// `pre` turns on the rule that holds for pre-release identifiers alone: "rc.01" is refused there,
// while a build part "001" is accepted.
std::optional<std::vector<std::string>> identifiers(std::string_view s, bool pre) {
  std::vector<std::string> out;
  while (true) {
    const std::size_t dot = s.find('.');
    const std::string_view id = s.substr(0, dot);
    if (id.empty()) return std::nullopt;
    for (char c : id)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return std::nullopt;
    if (pre && numeric(id) && id.size() > 1 && id[0] == '0') return std::nullopt;
    out.emplace_back(id);
    if (dot == std::string_view::npos) return out;
    s.remove_prefix(dot + 1);
  }
}

std::optional<SemVer> parse_semver(std::string_view s) {
  SemVer v;
  // The build part is cut off first because it may contain hyphens: in "1.0.0+a-b" the hyphen
  // would otherwise be taken for the start of a pre-release.
  const std::size_t plus = s.find('+');
  if (plus != std::string_view::npos) {
    auto b = identifiers(s.substr(plus + 1), false);
    if (!b) return std::nullopt;
    v.build = std::move(*b);
    s = s.substr(0, plus);
  }
  const std::size_t dash = s.find('-');
  if (dash != std::string_view::npos) {
    auto p = identifiers(s.substr(dash + 1), true);
    if (!p) return std::nullopt;
    v.pre = std::move(*p);
    s = s.substr(0, dash);
  }
  uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    const std::size_t dot = s.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    auto n = core_number(s.substr(0, dot));
    if (!n) return std::nullopt;
    *parts[i] = *n;
    if (i < 2) s.remove_prefix(dot + 1);
  }
  return v;
}

// Numeric identifiers by value (on equal value, more leading zeros rank higher), below
// alphanumeric ones, which compare in ASCII order.
int compare_identifier(const std::string& a, const std::string& b) {
  const bool na = numeric(a), nb = numeric(b);
  if (na && nb) {
    // Without leading zeros the longer number is the larger, and equal lengths compare as text, so
    // no value can overflow: "007" and "10" become "7" and "10", and the first ranks lower. For
    // "00" nothing is found, and the minimum turns npos into the size, leaving an empty string.
    const std::string_view ta = std::string_view(a).substr(std::min(a.find_first_not_of('0'), a.size()));
    const std::string_view tb = std::string_view(b).substr(std::min(b.find_first_not_of('0'), b.size()));
    if (ta.size() != tb.size()) return ta.size() < tb.size() ? -1 : 1;
    if (ta != tb) return ta < tb ? -1 : 1;
    // Extra zeros reach this point only in build identifiers, as the parser refuses them in
    // pre-releases.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
  }
  if (na != nb) return na ? -1 : 1;
  return a < b ? -1 : a > b ? 1 : 0;
}

// The first difference decides; when one list is the start of the other, the shorter ranks lower,
// as "alpha" does below "alpha.1".
int compare_lists(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (int c = compare_identifier(a[i], b[i])) return c;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int compare(const SemVer& a, const SemVer& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  if (a.pre.empty() != b.pre.empty()) return a.pre.empty() ? 1 : -1;
  if (int c = compare_lists(a.pre, b.pre)) return c;
  // Versions equal so far are ordered by their build part, so 2.0.0+5 counts as newer than an
  // installed 2.0.0.
  if (a.build.empty() != b.build.empty()) return a.build.empty() ? -1 : 1;
  return compare_lists(a.build, b.build);
}

}  // namespace

bool is_newer_version(std::string_view current, std::string_view offered) {
  const auto c = parse_semver(current), o = parse_semver(offered);
  // A version that does not parse ranks nowhere: it is never offered as newer.
  return c && o && compare(*o, *c) > 0;
}

VersionCheck http_version_check(std::shared_ptr<const api::HttpTransport> http) {
  return [http = std::move(http)](const std::string& url) { return fetch_manifest(*http, url); };
}

// The states are returned in sending order. After a readable manifest UpToDate comes first, and
// Available follows when the offer is newer, so a receiver that keeps the last state ends on the
// offer. A failed fetch or an unreadable manifest gives Idle with check_failed set.
std::vector<UpdateStatus> statuses_of_check(const base::Result<std::string>& body, std::string_view installed) {
  if (!body) return {update::Idle{true}};
  const auto manifest = read_manifest(*body);
  if (!manifest) return {update::Idle{true}};
  // What the server wrote is shown as text: only its printable characters, without direction marks.
  std::vector<UpdateStatus> out = {update::UpToDate{base::printable_text(manifest->version)}};
  if (!is_newer_version(installed, manifest->version)) return out;
  std::string link = manifest->download_url ? *manifest->download_url
                     : manifest->url        ? *manifest->url
                                            : default_download_link();
  std::string message = manifest->message
                            ? base::printable_text(*manifest->message)
                            : "A new update (v" + manifest->version + ") is required to join collaborative rooms.";
  // The version goes in unfiltered: it has parsed by now, so it is made up of letters, digits,
  // dots, hyphens and plus signs.
  out.push_back(update::Available{manifest->version, std::move(link), std::move(message)});
  return out;
}

UpdateSender UpdateChannel::sender(const std::shared_ptr<UpdateChannel>& channel, std::function<void()> wake) {
  // The state is queued before the wake-up, so the woken thread finds it. `wake` runs on the
  // sending thread, after the channel's lock has been released.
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

namespace {
constexpr int kCheckNice = 10;
}  // namespace

namespace updater {

void start_version_check_thread(base::Workers& owner, UpdateSender sender, VersionCheck check) {
  // The worker holds only the sender (which keeps the channel alive), the check and its version.
  owner.spawn([sender = std::move(sender), check = std::move(check), version = std::string(kInstalledVersion)] {
    // The first check starts as the window is built: on the idle policy, behind every other
    // thread, so that on one core the request (its TLS and name look-up set up, some 10 ms of
    // processor) takes only the time the window's threads leave while the first page is drawn.
    pthread_setname_np(pthread_self(), "update-check");
    sched_param idle{};
    if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle) != 0)
      (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kCheckNice);
    sender(update::Checking{});
    const std::string url = update_check_url();
    // An empty check is treated like a failed one, so Checking is still followed by a final state.
    const auto body = check ? check(url) : base::Result<std::string>(base::err(std::string("no check")));
    for (auto& s : statuses_of_check(body, version)) sender(std::move(s));
  });
}

}  // namespace updater

// Tells when version_check_due may start another check. Started in any other state, it would
// overwrite an offer or a download with Checking.
bool resting(const UpdateStatus& s) {
  return std::holds_alternative<update::Idle>(s) || std::holds_alternative<update::UpToDate>(s) ||
         std::holds_alternative<update::Failed>(s);
}

// Indexes 3 to 6 are Available, Downloading, ReadyToInstall and FinishInstall. Failed, at 7, does
// not block. Reordering the variant would change the answer without a compile error.
bool blocks_rooms(const UpdateStatus& s) { return s.index() >= 3 && s.index() <= 6; }

bool version_check_due(const UpdateStatus& s, std::optional<std::chrono::steady_clock::time_point> last,
                       std::chrono::steady_clock::time_point now) {
  return resting(s) && last && now - *last >= kVersionCheckEvery;
}

// The result tells whether an offer came by, even when a later state in the same pass has replaced
// it in `status`.
bool drain_updates(UpdateChannel& channel, UpdateStatus& status) {
  bool available = false;
  while (auto s = channel.try_receive()) {
    available |= std::holds_alternative<update::Available>(*s);
    status = std::move(*s);
  }
  return available;
}

InstallPlan install_plan(std::string_view platform, std::string_view link) {
  // Query and fragment are cut off before the ending is compared, so "a.DMG?v=2" counts as ".dmg".
  const std::size_t cut = link.find_first_of("?#");
  const std::string l = base::ascii_lower(link.substr(0, cut));
  auto ends = [&](std::string_view ext) { return l.size() >= 4 && l.substr(l.size() - 4) == ext; };
  if (platform == "macos") return ends(".dmg") ? InstallPlan::MacDiskImage : InstallPlan::Unsupported;
  if (platform == "windows") return ends(".msi") ? InstallPlan::WindowsInstaller : InstallPlan::Unsupported;
  if (platform == "linux") return InstallPlan::LinuxPackageManager;
  return InstallPlan::Unsupported;
}

std::optional<std::string> https_host(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (url.substr(0, kScheme.size()) != kScheme) return std::nullopt;
  std::string_view authority = url.substr(kScheme.size());
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // Text before an @ is user information, not the host, and some URL readers treat a backslash as
  // a slash. An authority holding either gives no host rather than one that could be read two
  // ways.
  if (authority.empty() || authority.find_first_of("@\\") != std::string_view::npos) return std::nullopt;
  const std::size_t colon = authority.rfind(':');
  const std::string_view host = colon == std::string_view::npos ? authority : authority.substr(0, colon);
  if (host.empty()) return std::nullopt;
  return base::ascii_lower(host);
}

bool is_trusted_download_url_for(std::string_view link, std::span<const std::string_view> hosts) {
  const auto host = https_host(link);
  if (!host) return false;
  for (const std::string_view c : hosts) {
    if (*host == c) return true;
    // A subdomain counts only at a dot: for the entry "abc", "dl.abc" matches while "xabc" does
    // not. The size test asks for at least one character before that dot, so ".abc" fails. The
    // host is already in lower case, so the entries must be too.
    if (host->size() > c.size() + 1 && host->compare(host->size() - c.size(), c.size(), c) == 0 &&
        (*host)[host->size() - c.size() - 1] == '.')
      return true;
  }
  return false;
}

UpdateStatus run_install(const std::string& platform, const std::string& check_url, const std::string& given,
                         const VersionCheck& check, const UpdateSender& report, const api::HttpTransport* http,
                         MacTools* tools) {
  std::string link = given;
  // The manifest names the download and its digest; a link given by the caller takes the digest
  // only when it is the manifest's own.
  std::optional<ReleaseManifest> manifest;
  // A check that fails does not end the install here: the given or default link is still used,
  // only without a digest.
  if (check)
    if (auto body = check(check_url))
      if (auto m = read_manifest(*body)) manifest = std::move(*m);
  const std::optional<std::string> manifest_link =
      !manifest ? std::nullopt : manifest->download_url ? manifest->download_url : manifest->url;
  if (link.empty()) link = manifest_link.value_or(default_download_link());
  const std::optional<std::string> digest =
      manifest && manifest_link == link && manifest->sha256 && !manifest->sha256->empty() ? manifest->sha256
                                                                                          : std::nullopt;
  // The host is checked before the platform is, so a link to another host is refused whatever it
  // points at, even when it came from the manifest.
  if (!is_trusted_download_url_for(link))
    return update::Failed{"Update refused: " + link + " is not an approved HTTPS download location."};
  std::string error;
  switch (install_plan(platform, link)) {
    case InstallPlan::MacDiskImage: {
      if (!http || !tools) {
        error = "a macOS disk image cannot be installed on this platform";
        break;
      }
      if (!digest) return update::Failed{"Update refused: the release manifest gives no SHA-256 digest of " + link + "."};
      std::error_code ec;
      const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
      auto prepared = prepare_mac_update(link, kTrustedUpdateHosts, *digest, report ? report : UpdateSender([](UpdateStatus) {}),
                                         *http, *tools, exe);
      if (prepared) return std::move(*prepared);
      error = prepared.error();
      break;
    }
    case InstallPlan::WindowsInstaller: error = "a Windows installer cannot be run on this platform"; break;
    case InstallPlan::LinuxPackageManager:
      error = kPackageManagerUpdates;
      break;
    case InstallPlan::Unsupported: error = link + " is not an installer this platform can use."; break;
  }
  return update::Failed{"Update failed: " + error};
}

Installer::Installer(std::function<void(std::function<void()>)> start, VersionCheck check, std::string platform)
    : start_(std::move(start)),
      check_(std::move(check)),
      platform_(std::move(platform)),
      http_(api::curl_transport()),
      tools_(platform_mac_tools()) {
  std::error_code ec;
  // Read while the file is still in place: on Linux, once it has been removed or replaced, the
  // link reads with " (deleted)" at its end. On failure the path is empty, and restart_into_update
  // has nothing to reopen.
  executable = std::filesystem::read_symlink("/proc/self/exe", ec);
}
Installer::~Installer() = default;

void Installer::perform_self_update(UpdateSender sender, std::string download_url) {
  perform_self_update_with(update_check_url(), std::move(sender), std::move(download_url));
}

void Installer::perform_self_update_with(std::string check_url, UpdateSender sender, std::string link) {
  // One job at a time: a call made while one runs is dropped without a word to its sender. An
  // empty sender is tested first, so it does not leave the flag set.
  if (!sender || running_->exchange(true)) return;
  // The job captures copies and shared pointers, not `this`, so it can outlive the Installer.
  start_([running = running_, check = check_, platform = platform_, check_url = std::move(check_url),
          sender = std::move(sender), link = std::move(link), http = http_, tools = tools_] {
    sender(update::Downloading{"Connecting to update server...", 0});
    UpdateStatus last = run_install(platform, check_url, link, check, sender, http.get(), tools.get());
    // Cleared before the final state goes out: a Retry pressed on seeing Failed could otherwise
    // find the flag still set and be dropped.
    running->store(false);
    sender(std::move(last));
  });
}

namespace {

// Starts `program` with `args` and does not wait for it; false (with errno's code in `error`) when
// it cannot be started. `detached`: standard streams on the null device and a process group of
// its own, so the program outlives this process and is not stopped with its group.
bool start_program(const std::string& program, const std::vector<std::string>& args, bool detached, int& error) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (detached) {
    for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
  }
  pid_t pid = 0;
  // A name with a slash is started as a path; one without, such as "open", is looked up in PATH.
  // Either call returns the error code itself.
  error = program.find('/') == std::string::npos
              ? posix_spawnp(&pid, program.c_str(), &files, &attr, argv.data(), environ)
              : posix_spawn(&pid, program.c_str(), &files, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  return error == 0;
}

}  // namespace

void Installer::restart_into_update() {
  int error = 0;
  if (const auto staged = take_prepared()) {
    if (!start_program("/bin/bash", mac_swap_args(static_cast<uint32_t>(::getpid()), *staged, true), true, error))
      std::fprintf(stderr, "[updater] could not start the update helper: %s\n", std::strerror(error));
  } else if (!executable.empty()) {
    // Nothing staged: open this application again without installing. A failure to start is
    // the user's to notice; the application ends all the same.
    if (const auto bundle = running_bundle(executable); bundle)
      (void)start_program("open", {"-n", bundle->string()}, false, error);
    else
      (void)start_program(executable.string(), {}, false, error);
  }
  // The process ends here, skipping the window's own shutdown: the user's work is saved first.
  if (before_exit) before_exit();
  // _Exit runs no destructors or exit handlers and need not flush stdio, so the streams are
  // flushed by hand, after before_exit has had its chance to write.
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace client::modal_router
