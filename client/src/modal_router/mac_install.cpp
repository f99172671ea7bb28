/*
 * Downloads a release image, proves it is the expected one and stages it for a swap after exit.
 * prepare_mac_update runs the whole path: stream to a working folder, compare the digest, mount,
 * verify the bundle, then either fill the shared slot or open the image for a manual install.
 * Through that slot, guarded by its mutex, the staged update reaches take_prepared, and
 * mac_swap_args turns it into the arguments of the script that does the replacement. The mount and
 * the working folder must outlive the staging, because the new bundle is copied out of them; the
 * script lets both go at its end.
 */
#include "base/src/ascii.hpp"
#include "shared/src/library/identity.hpp"
#include "client/src/modal_router/mac_install.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include <fmt/format.h>

#include "base/src/ascii.hpp"
#include "client/src/api/http.hpp"
#include "client/src/modal_router/updater.hpp"
#include "client/src/test_driver/cross_config.hpp"

namespace client::modal_router {

namespace fs = std::filesystem;

namespace {

// An error from run names only the program's file name, as in "codesign: not available on this
// platform", and it ends verification at the first check.
class UnavailableMacTools final : public MacTools {
 public:
  base::Result<ToolRun> run(const std::string& program, const std::vector<std::string>&) override {
    return base::err(fs::path(program).filename().string() + ": not available on this platform");
  }
  bool start(const std::string&, const std::vector<std::string>&) override { return false; }
};

std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\n\v\f\r");
  // Blank text has to leave here: substr throws when its start is npos.
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(" \t\n\v\f\r") - b + 1));
}

std::string joined(const std::vector<std::string>& args) {
  std::string out;
  for (const auto& a : args) out += (out.empty() ? "" : " ") + a;
  return out;
}

// Passes only when the program ran and exited with 0. A non-zero exit is reported with the fixed
// arguments and the trimmed error output, as in "codesign --verify --deep --strict: ...", leaving
// out the bundle path.
base::Result<void> run_test(MacTools& tools, const char* program, const std::vector<std::string>& fixed,
                            const fs::path& bundle) {
  std::vector<std::string> args = fixed;
  args.push_back(bundle.string());
  const std::string name = fs::path(program).filename().string();
  auto r = tools.run(program, args);
  if (!r) return base::err(r.error());
  if (r->status != 0) return base::err(name + " " + joined(fixed) + ": " + trimmed(r->err));
  return base::ok();
}

// codesign writes this report to its error stream, so err is parsed and not out. None stands both
// for a tool that did not run and for a report without a team.
std::optional<std::string> team_of(MacTools& tools, const fs::path& bundle) {
  auto r = tools.run(kCodesign, {"-dv", "--verbose=2", bundle.string()});
  if (!r) return std::nullopt;
  return team_identifier(r->err);
}

// Hold this mutex for each access to prepared_slot, which does no locking of its own.
std::mutex& prepared_mutex() {
  static std::mutex m;
  return m;
}
std::optional<PreparedInstall>& prepared_slot() {
  static std::optional<PreparedInstall> p;
  return p;
}

}  // namespace

std::unique_ptr<MacTools> platform_mac_tools() { return std::make_unique<UnavailableMacTools>(); }

std::optional<std::string> team_identifier(std::string_view report) {
  std::size_t start = 0;
  // The bound includes size() itself, which gives one harmless empty line after a trailing
  // newline. A last line without a newline sets start to size() + 1 and ends the loop.
  while (start <= report.size()) {
    std::size_t nl = report.find('\n', start);
    if (nl == std::string_view::npos) nl = report.size();
    std::string_view line = report.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    constexpr std::string_view kKey = "TeamIdentifier=";
    // The key must open the line, so the same words further along do not match. The first match
    // decides: "not set" returns none without looking at later lines.
    if (line.substr(0, kKey.size()) == kKey) {
      const std::string v = trimmed(line.substr(kKey.size()));
      if (v.empty() || v == "not set") return std::nullopt;
      return v;
    }
    start = nl + 1;
  }
  return std::nullopt;
}

// The checks run in order and the first failure ends them: one bundle, signature, Gatekeeper
// assessment, identifier, team. The image must already be mounted at mount_dir, and the path
// returned is valid only while it stays mounted.
base::Result<fs::path> verify_mac_bundle(const fs::path& mount_dir, const std::optional<fs::path>& running,
                                         MacTools& tools) {
  std::error_code ec;
  std::vector<fs::path> apps;
  fs::directory_iterator it(mount_dir, ec);
  if (ec) return base::err(ec.message());
  for (const auto& entry : it) {
    std::error_code e;
    if (entry.path().extension() == ".app" && fs::is_directory(entry.path(), e)) apps.push_back(entry.path());
  }
  // With none there is nothing to install, and with two it would be unclear which one the later
  // checks and the swap refer to.
  if (apps.size() != 1) return base::err(fmt::format("expected one .app in the image, found {}", apps.size()));
  const fs::path& bundle = apps.front();
  if (auto r = run_test(tools, kCodesign, {"--verify", "--deep", "--strict"}, bundle); !r) return base::err(r.error());
  if (auto r = run_test(tools, kSpctl, {"--assess", "--type", "exec", "-vv"}, bundle); !r) return base::err(r.error());
  // With "raw" and "-o -" plutil prints the bare value to its output, followed by a newline, hence
  // the trimming before the exact comparison.
  auto id = tools.run(kPlutil,
                      {"-extract", "CFBundleIdentifier", "raw", "-o", "-", (bundle / "Contents/Info.plist").string()});
  if (!id) return base::err(id.error());
  const std::string found = trimmed(id->out);
  if (found != kExpectedBundleId)
    return base::err("bundle identifier " + test_driver::debug_quote(found) + " is not " + kExpectedBundleId);
  if (running) {
    // A running copy without a team of its own is held to the pinned team, never let through.
    const std::string expected = team_of(tools, *running).value_or(kExpectedTeamId);
    const auto got = team_of(tools, bundle);
    // An empty optional is unequal to any string, so a bundle without a team is rejected here too.
    if (got != expected)
      return base::err("signed by team " +
                       (got ? "Some(" + test_driver::debug_quote(*got) + ")" : std::string("None")) + ", expected " +
                       expected);
  }
  return bundle;
}

std::optional<fs::path> running_bundle(const fs::path& executable) {
  if (executable.empty()) return std::nullopt;
  // From /Applications/A.app/Contents/MacOS/a the walk takes three steps up to A.app. The root
  // test is needed because the parent of "/" is "/" again; a relative path ends when it becomes
  // empty.
  for (fs::path p = executable; !p.empty() && p != p.root_path(); p = p.parent_path())
    if (base::ascii_lower(p.extension().string()) == ".app") return p;
  return std::nullopt;
}

base::Result<UpdateStatus> prepare_mac_update(const std::string& link, std::span<const std::string_view> approved_hosts,
                                              const std::string& sha256,
                                              const UpdateSender& report,
                                              const api::HttpTransport& http, MacTools& tools,
                                              const fs::path& executable) {
  std::error_code ec;
  // mkdtemp overwrites the six X's in place and creates the folder for this user alone, so it
  // needs a writable string, and temp_dir is read from it only afterwards.
  std::string templ = (fs::temp_directory_path(ec) / "tessaline_update_XXXXXX").string();
  if (!::mkdtemp(templ.data())) return base::err(std::string(std::strerror(errno)));
  const fs::path temp_dir = templ;
  // Every failure once the folder exists must go through here. The reason is built as the
  // argument, so errno is read before remove_all can change it.
  auto fail = [&](std::string why) -> base::Result<UpdateStatus> {
    std::error_code e;
    fs::remove_all(temp_dir, e);
    return base::err(std::move(why));
  };
  const fs::path image = temp_dir / "Tessaline_mac.dmg";
  // The descriptor is closed only after the stream ends, so nothing between the check below and
  // that close may return. O_CLOEXEC keeps it out of programs started meanwhile.
  const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail(std::strerror(errno));
  api::HttpRequest request;
  request.url = link;
  request.headers = {{"X-Zorv-Platform", kUpdatePlatform}, {"X-Zorv-Version", kInstalledVersion}};
  api::HttpOptions options;
  options.connect_timeout = std::chrono::seconds(10);
  options.total_timeout = std::chrono::seconds(1800);
  // Release files are often served from a mirror the download address sends on to.
  options.max_redirects = 5;
  // None lets the redirect go on; a text refuses it and gives the reason.
  options.refuse_redirect = [&](const std::string& next) -> std::optional<std::string> {
    if (is_trusted_download_url_for(next, approved_hosts)) return std::nullopt;
    return "the download was redirected to " + next + ", which is not an approved HTTPS download location";
  };
  std::optional<std::string> error;
  uint64_t received = 0;
  std::optional<uint64_t> length;
  // Starts below zero so that 0 percent is reported too.
  float last = -1;
  bool reported_unsized = false;
  api::StreamSink sink;
  sink.on_status = [&](std::uint16_t status) {
    if (!api::is_success(status)) {
      error = "download server returned HTTP status " + api::status_text(status);
      return false;
    }
    return true;
  };
  sink.on_data = [&](std::string_view chunk) {
    // write may take fewer bytes than offered, so the rest is offered again. A result of 0 counts
    // as failure, or the loop could spin forever.
    for (std::size_t off = 0; off < chunk.size();) {
      const ssize_t n = ::write(fd, chunk.data() + off, chunk.size() - off);
      if (n <= 0) {
        error = std::strerror(errno);
        return false;
      }
      off += static_cast<std::size_t>(n);
    }
    received += chunk.size();
    const std::string text = fmt::format("Downloading update... {:.1f} MB", static_cast<double>(received) / 1048576.0);
    if (length && *length > 0) {
      // The download fills only the first 90 percent, leaving the rest to verification: 50 of 200
      // MB gives 22.5, reported as 22. The cap holds when more arrives than was stated, and
      // flooring limits the reports to whole steps.
      const float percent =
          std::floor(std::min(static_cast<float>(received) / static_cast<float>(*length) * 90.0f, 90.0f));
      if (percent > last) {
        last = percent;
        report(update::Downloading{text, percent});
      }
    } else if (!reported_unsized) {
      // A stated length of zero comes here as well, which keeps it out of the division above.
      reported_unsized = true;
      report(update::Downloading{text, 0});
    }
    return true;
  };
  sink.on_length = [&](std::optional<uint64_t> n) { length = n; };
  auto streamed = http.stream(request, options, sink);
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  // Looked at before the transport's own result, so that a bad status or a failed write is
  // reported in its own words.
  if (error) return fail(*error);
  if (!streamed) return fail(streamed.error());
  if (!synced) return fail(std::strerror(errno));
  if (received == 0) return fail("the downloaded package is empty");
  // The address alone proves nothing of what came from it: the file must be the one the
  // manifest names by its digest before it is opened.
  auto digest = shared::library::sha256_file(image.string());
  if (!digest) return fail(digest.error());
  if (!base::equal_ignoring_ascii_case(*digest, sha256))
    return fail("the downloaded package does not match the SHA-256 digest of the release manifest");
  report(update::Downloading{"Verifying the update with Gatekeeper...", 92});
  const fs::path mount_dir = temp_dir / "mnt";
  fs::create_directories(mount_dir, ec);
  if (ec) return fail(ec.message());
  auto attached = tools.run(
      kHdiutil, {"attach", "-nobrowse", "-readonly", "-noautoopen", "-mountpoint", mount_dir.string(), image.string()});
  if (!attached) return fail(attached.error());
  if (attached->status != 0) return fail("could not open the downloaded disk image: " + trimmed(attached->err));
  const auto running = running_bundle(executable);
  auto verified = verify_mac_bundle(mount_dir, running, tools);
  // The detailed reason goes to the error stream, while the caller gets a general sentence. The
  // image is detached before fail, since the mount point lies inside the folder that fail removes.
  if (!verified) {
    std::fprintf(stderr, "[updater] update rejected: %s\n", verified.error().c_str());
    (void)tools.run(kHdiutil, {"detach", "-force", mount_dir.string()});
    return fail("Downloaded update failed macOS Gatekeeper verification.");
  }
  // The swap renames the old bundle within its parent folder, so that folder must be writable.
  // Otherwise, or when not running from a bundle, the user installs by hand.
  if (running && running->has_parent_path() && ::access(running->parent_path().c_str(), W_OK) == 0) {
    std::lock_guard lock(prepared_mutex());
    // The image stays mounted: new_app is a path inside it.
    prepared_slot() = PreparedInstall{*running, *verified, mount_dir, temp_dir};
    return UpdateStatus{update::ReadyToInstall{}};
  }
  (void)tools.run(kHdiutil, {"detach", "-force", mount_dir.string()});
  // The hidden mount is gone by now, so open mounts the image afresh where the user sees it. The
  // working folder is kept because the image lies in it.
  tools.start(kOpen, {image.string()});
  return UpdateStatus{update::FinishInstall{
      "The verified installer is open. Drag Tessaline into Applications, replacing the old copy, then relaunch "
      "Tessaline."}};
}

// Empties the slot under the lock, so a second call gets none. The caller takes over the mount and
// the working folder.
std::optional<PreparedInstall> take_prepared() {
  std::lock_guard lock(prepared_mutex());
  return std::exchange(prepared_slot(), std::nullopt);
}

namespace {

// The search path is fixed first, so that no folder of the caller's environment decides which
// programs run. When the old bundle cannot be moved aside, nothing is replaced: the image is let
// go and the old copy reopens.
constexpr const char* kSwapScript = R"(PATH=/usr/bin:/bin:/usr/sbin:/sbin
export PATH
PID="$1"; OLD_APP="$2"; NEW_APP="$3"; MOUNT_DIR="$4"; TEMP_DIR="$5"; RELAUNCH="$6"
while kill -0 "$PID" 2>/dev/null; do sleep 0.2; done
BACKUP="$OLD_APP.bak"
rm -rf "$BACKUP"
if ! mv "$OLD_APP" "$BACKUP" 2>/dev/null; then
  hdiutil detach "$MOUNT_DIR" -force >/dev/null 2>&1
  rm -rf "$TEMP_DIR"
  if [ "$RELAUNCH" = "1" ]; then open -n "$OLD_APP"; fi
  exit 1
fi
if ditto "$NEW_APP" "$OLD_APP"; then
  rm -rf "$BACKUP"
else
  rm -rf "$OLD_APP"
  mv "$BACKUP" "$OLD_APP" 2>/dev/null
fi
hdiutil detach "$MOUNT_DIR" -force >/dev/null 2>&1
rm -rf "$TEMP_DIR"
if [ "$RELAUNCH" = "1" ]; then open -n "$OLD_APP"; fi
)";

}  // namespace

// After "-c" and the script, bash takes the next argument as $0, so the pid lands in $1 and the
// relaunch flag in $6. The order must match the script's assignments. The script waits for the pid
// to exit, keeps the old bundle as ".bak" while copying, and moves it back when the copy fails.
std::vector<std::string> mac_swap_args(uint32_t pid, const PreparedInstall& p, bool relaunch) {
  return {"-c",
          kSwapScript,
          "tessaline-update",
          std::to_string(pid),
          p.old_app.string(),
          p.new_app.string(),
          p.mount_dir.string(),
          p.temp_dir.string(),
          relaunch ? "1" : "0"};
}

}  // namespace client::modal_router
