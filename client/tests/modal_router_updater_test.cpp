// The update states' sources: versions compared, a check's answer turned into a state, the
// channel drained, and when a new check is due.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "client/src/app/app.hpp"
#include "client/src/modal_router/updater.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/loopback_port.hpp"
#include "tests/support/run_tool.hpp"
#include "client/src/api/http.hpp"
#include <nlohmann/json.hpp>

namespace client::modal_router {
namespace {

using namespace std::chrono_literals;

// The order of the two versions matters: `newer` is the expected answer to "does `offered` outrank
// `current`", so equal versions give false. Swapping the sides of an equal pair changes nothing,
// while swapping 0.1.87 and 0.1.88 flips the answer.
struct VersionRow {
  const char* current;
  const char* offered;
  bool newer;
};
// Rows whose both sides parse as Semantic Versioning 2.0.0 and differ in something other than
// build metadata: python-semver ranks them the same way.
const VersionRow kSemVerRows[] = {
    {"0.1.87", "0.1.88", true},
    {"0.1.87", "0.1.87", false},
    {"0.1.87", "0.1.86", false},
    {"0.1.87", "0.2.0-beta.1", true},
    {"0.1.87", "0.1.87-rc.1", false},
    {"0.1.87", "0.1.100", true},
    {"1.0.0-alpha", "1.0.0-alpha.1", true},
    {"1.0.0-alpha.1", "1.0.0-alpha.beta", true},
    {"1.0.0-alpha.beta", "1.0.0-beta", true},
    {"1.0.0-beta.2", "1.0.0-beta.11", true},
    {"1.0.0-beta.11", "1.0.0-rc.1", true},
    {"1.0.0-rc.1", "1.0.0", true},
    {"1.0.0", "1.0.0-rc.1", false},
    {"2.0.0", "10.0.0", true},
    {"1.0.0-1", "1.0.0-a", true},
    {"1.0.0-a-b", "1.0.0-a", false},
};
// Build metadata when all else is equal, and text that does not parse: this system's own rules
// (python-semver ignores build metadata in comparisons).
const VersionRow kOwnRows[] = {
    {"0.1.87", "0.1.87+build.2", true},
    {"0.1.87+build.2", "0.1.87", false},
    {"1.0.0+1", "1.0.0+2", true},
    {"1.0.0+01", "1.0.0+1", false},
    {"1.0.0+1", "1.0.0+01", true},
    {"1.0.0+a", "1.0.0+1", false},
    {"1.0.0+a", "1.0.0+a.1", true},
    // Text that does not parse is never newer, whatever it says: an update answer cannot offer
    // "v0.1.86" or "latest" as an update.
    {"0.1.87", "v0.1.86", false},
    {"0.1.87", "v0.1.88", false},
    {"0.1.87", "0.2", false},
    {"0.1.87", "", false},
    {"0.1.87", "0.01.90", false},
    {"0.1.87", " 0.1.88", false},
    {"0.1.87", "0.1.87 ", false},
    {"0.1.87", "9.9.9\u202e", false},
    {"bad", "bad", false},
    {"bad", "0.0.1", false},
};

// The table is checked twice, once by is_newer_version and once by Python's semver module, so a
// wrong expectation in the table shows up as a disagreement with Python. Each version in
// kSemVerRows must therefore be one that semver.VersionInfo.parse accepts; a single bad one raises
// and ends the script with a nonzero status.
TEST(ModalRouterUpdater, SemanticVersionsRankAsPythonSemverRanksThem) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  std::string input;
  for (const VersionRow& r : kSemVerRows) {
    EXPECT_EQ(is_newer_version(r.current, r.offered), r.newer) << r.current << " < " << r.offered;
    // One row becomes one line, with a single space between the versions. The script unpacks
    // exactly two parts per line, so a version that itself contains a space, such as " 0.1.88",
    // can only go into kOwnRows.
    input += std::string(r.current) + " " + r.offered + "\n";
  }
  test_support::ToolOptions opts;
  opts.input = input;
  // The script prints 1 only when the offered version (b) ranks strictly above the current one
  // (a). For "0.1.87 0.1.88" the comparison gives 1 and prints 1; for two equal versions it gives
  // 0 and prints 0.
  const auto py = test_support::run_tool({"/usr/bin/python3", "-c",
                                          "import sys, semver\n"
                                          "for line in sys.stdin.read().splitlines():\n"
                                          "  a, b = line.split(' ')\n"
                                          "  print(1 if semver.VersionInfo.parse(b).compare(a) > 0 else 0)\n"},
                                         opts);
  ASSERT_EQ(py.status, 0) << py.err;
  const auto lines = py.out_lines();
  // The loop below uses one index for both the output lines and the table, so the counts have to
  // agree before it starts.
  ASSERT_EQ(lines.size(), std::size(kSemVerRows));
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i] == "1", kSemVerRows[i].newer) << kSemVerRows[i].current << " < " << kSemVerRows[i].offered;
  // These rows are checked against the table alone, since Python would contradict some of them: it
  // ranks 0.1.87 and 0.1.87+build.2 as equal.
  for (const VersionRow& r : kOwnRows)
    EXPECT_EQ(is_newer_version(r.current, r.offered), r.newer) << r.current << " < " << r.offered;
}

// What one check reports for a manifest body (after Checking).
std::string describe(const std::vector<UpdateStatus>& statuses) {
  // A status holds one alternative, so at most one branch below adds text for it. Checking and the
  // download states add none, which is why the rows compared with this text mention only the
  // outcome of a check.
  std::string out;
  for (const auto& s : statuses) {
    if (!out.empty()) out += " | ";
    if (auto* i = std::get_if<update::Idle>(&s)) out += i->check_failed ? "Idle(failed)" : "Idle";
    if (auto* u = std::get_if<update::UpToDate>(&s)) out += "UpToDate " + u->latest;
    // The brackets keep an empty link visible: Available 0.2.0 with no link and no message becomes
    // "Available 0.2.0 [] ", with the trailing space that the expected rows contain.
    if (auto* a = std::get_if<update::Available>(&s))
      out += "Available " + a->version + " [" + a->url + "] " + a->message;
  }
  return out;
}

// Each body is judged against a running version of 0.1.87. A newer version yields two statuses,
// UpToDate with the offered version and then Available, so both parts appear in the expected text;
// an unreadable manifest yields a single failed Idle.
TEST(ModalRouterUpdater, AManifestBecomesTheStatesOfOneCheck) {
  // The link expected when the manifest names none. A link that is present but empty is kept as it
  // is and does not turn into this one.
  const std::string kDefault = "https://tessaline.app/downloads/client-linux";
  struct Row {
    const char* body;
    std::string seen;
  };
  // The rows fix how fields are chosen. `download_url` wins over `url`, null counts as absent and
  // falls through to `url`, and an empty string counts as present. A missing message is built from
  // the version. The array form takes its link from the third place and fails with three elements
  // instead of four. A repeated key, a wrong type or text after the closing brace fails the whole
  // check.
  const Row rows[] = {
      {R"({"version": "0.1.87"})", "UpToDate 0.1.87"},
      {R"({"version": "0.1.88"})", "UpToDate 0.1.88 | Available 0.1.88 [" + kDefault +
                                       "] A new update (v0.1.88) is required to join collaborative rooms."},
      {R"({"url": "https://a/u", "download_url": "https://a/d", "version": "0.2.0", "message": "Hi"})",
       "UpToDate 0.2.0 | Available 0.2.0 [https://a/d] Hi"},
      {R"({"version": "0.2.0", "download_url": null, "url": "https://a/u", "extra": [1, {"x": 2}]})",
       "UpToDate 0.2.0 | Available 0.2.0 [https://a/u] A new update (v0.2.0) is required to join collaborative rooms."},
      {R"({"version": "0.2.0", "download_url": "", "message": ""})", "UpToDate 0.2.0 | Available 0.2.0 [] "},
      {R"(["0.2.0", null, "https://a/u", null])",
       "UpToDate 0.2.0 | Available 0.2.0 [https://a/u] A new update (v0.2.0) is required to join collaborative rooms."},
      {R"({"version": ""})", "UpToDate "},
      // A version that does not parse offers nothing; what the server wrote is shown as printable text.
      {R"({"version": "v9.9.9"})", "UpToDate v9.9.9"},
      {R"({"version": "latest\u202e\u0007"})", "UpToDate latest"},
      {R"({"version": "0.2.0", "message": "Run \u202Eexe.tadpu\u202C now\u0007\nplease"})",
       "UpToDate 0.2.0 | Available 0.2.0 [https://tessaline.app/downloads/client-linux] Run exe.tadpu now please"},
      {R"({"message": "no version"})", "Idle(failed)"},
      {R"({"version": 88})", "Idle(failed)"},
      {R"({"version": "0.2.0", "url": 3})", "Idle(failed)"},
      {R"({"version": "0.2.0", "version": "0.3.0"})", "Idle(failed)"},
      {R"({"version": "0.2.0"} x)", "Idle(failed)"},
      {R"(["0.2.0", null, null])", "Idle(failed)"},
      {"<html>Service Unavailable</html>", "Idle(failed)"},
  };
  for (const Row& r : rows) EXPECT_EQ(describe(statuses_of_check(std::string(r.body), "0.1.87")), r.seen) << r.body;
  // A transport error ends in the same state as an unreadable manifest, so the status does not
  // tell the two apart.
  EXPECT_EQ(describe(statuses_of_check(base::err(std::string("no connection")), "0.1.87")), "Idle(failed)");
}

TEST(ModalRouterUpdater, TheCheckAddressComesFromTheEnvironmentFirst) {
  // Builds a lookup over a fixed set of variables, so the real environment plays no part. An unset
  // name gives nullopt while a name set to "" gives an empty string, and the last expectation of
  // this test depends on that difference. The map is captured by value because the lookup outlives
  // this call.
  auto env_of = [](std::map<std::string, std::string> vars) {
    return [vars](const char* k) -> std::optional<std::string> {
      auto it = vars.find(k);
      return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
  };
  EXPECT_EQ(update_check_url(env_of({})), "https://tessaline.app/api/client/version?os=linux");
  EXPECT_EQ(update_check_url(env_of({{"CRDT_UPDATE_MANIFEST_URL", "http://127.0.0.1:1/m"}})), "http://127.0.0.1:1/m");
  EXPECT_EQ(
      update_check_url(env_of({{"CRDT_UPDATE_CHECK_URL", "http://a/c"}, {"CRDT_UPDATE_MANIFEST_URL", "http://b"}})),
      "http://a/c");
  // A variable that is set but empty still counts as set: the result is an empty address, and the
  // second variable is not consulted.
  EXPECT_EQ(update_check_url(env_of({{"CRDT_UPDATE_CHECK_URL", ""}, {"CRDT_UPDATE_MANIFEST_URL", "http://b"}})), "");
}

// A run that reaches no default server (a test session, a scripted run) never asks the service's
// host: only a loopback address with a port is taken from the environment.
TEST(ModalRouterUpdater, ARunWithTestServersChecksOnLoopbackOnly) {
  struct Row {
    std::map<std::string, std::string> env;
    std::string url;
  };
  // The result when neither variable holds an acceptable address. An empty value also ends here,
  // unlike in an ordinary run, where it is returned unchanged.
  const std::string discard = "http://127.0.0.1:9/api/client/version?os=linux";
  const Row rows[] = {
      {{}, discard},
      {{{"CRDT_UPDATE_CHECK_URL", "https://tessaline.app/api/client/version"}}, discard},
      {{{"CRDT_UPDATE_CHECK_URL", ""}}, discard},
      {{{"CRDT_UPDATE_CHECK_URL", "http://127.0.0.1:4100/v"}}, "http://127.0.0.1:4100/v"},
      {{{"CRDT_UPDATE_CHECK_URL", "http://a/c"}, {"CRDT_UPDATE_MANIFEST_URL", "http://127.0.0.1:1/m"}},
       "http://127.0.0.1:1/m"},
  };
  for (const Row& r : rows) {
    auto env = [&](const char* k) -> std::optional<std::string> {
      auto it = r.env.find(k);
      return it == r.env.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    // The second argument selects the rule for runs with test servers. The label needs the check
    // for an empty map, since begin() of an empty map must not be dereferenced.
    EXPECT_EQ(update_check_url(env, true), r.url) << (r.env.empty() ? "(none)" : r.env.begin()->second);
  }
  // The application's test session is such a run: its version check goes to loopback.
  auto app = client::app::PdfViewerApp::new_sandboxed();
  // rfind with position 0 can match only at the start of the text, which makes this a prefix
  // check. The port is left open.
  EXPECT_EQ(update_check_url().rfind("http://127.0.0.1:", 0), 0u) << update_check_url();
}

// The platform is passed as a string, so the macOS and Windows rows can run on any host. Every row
// ends in Failed. "Update refused" means that the link itself was not accepted; "Update failed"
// means that it was, but that this platform cannot install it.
TEST(ModalRouterUpdater, TheInstallerSettlesTheLinkRefusesUntrustedHostsAndEndsInThePlatformsRow) {
  const std::string check = "https://tessaline.app/api/client/version?os=linux";
  // Answers without any network and ignores the address it is given. Its link is used only by the
  // rows whose own link is empty.
  const VersionCheck manifest = [](const std::string&) -> base::Result<std::string> {
    return std::string(R"({"version": "0.2.0", "download_url": "https://dl.tessaline.app/T.dmg"})");
  };
  const VersionCheck unreachable = [](const std::string&) -> base::Result<std::string> {
    return base::err(std::string("no connection"));
  };
  struct Row {
    const char* platform;
    // An empty link means that the installer has to ask `check` for one first.
    const char* link;
    // Points at one of the lambdas declared above, which must stay alive for as long as the rows
    // are used.
    const VersionCheck* check;
    std::string message;
  };
  const Row rows[] = {
      {"linux", "https://tessaline.app/downloads/client-linux", &manifest,
       "Update failed: Tessaline on Linux is updated through your system package manager."},
      {"linux", "http://tessaline.app/x.deb", &manifest,
       "Update refused: http://tessaline.app/x.deb is not an approved HTTPS download location."},
      {"linux", "HTTPS://tessaline.app/x", &manifest,
       "Update refused: HTTPS://tessaline.app/x is not an approved HTTPS download location."},
      {"linux", "https://eviltessaline.app/x", &manifest,
       "Update refused: https://eviltessaline.app/x is not an approved HTTPS download location."},
      {"linux", "https://user@tessaline.app/x", &manifest,
       "Update refused: https://user@tessaline.app/x is not an approved HTTPS download location."},
      {"macos", "", &manifest, "Update failed: a macOS disk image cannot be installed on this platform"},
      {"macos", "", &unreachable,
       "Update failed: https://tessaline.app/downloads/client-linux is not an installer this platform can use."},
      {"windows", "https://get.tessaline.org:8443/T.MSI?x=1", &manifest,
       "Update failed: a Windows installer cannot be run on this platform"},
      {"macos", "https://tessaline.app/get?f=T.dmg", &manifest,
       "Update failed: https://tessaline.app/get?f=T.dmg is not an installer this platform can use."},
  };
  for (const Row& r : rows) {
    const UpdateStatus s = run_install(r.platform, check, r.link, *r.check);
    // The next line takes the Failed alternative out with std::get, which throws for any other, so
    // the kind is asserted first.
    ASSERT_TRUE(std::holds_alternative<update::Failed>(s)) << r.link;
    EXPECT_EQ(std::get<update::Failed>(s).message, r.message) << r.platform << " " << r.link;
  }
  // A check address set in the environment does not make its own host trusted for downloads.
  const VersionCheck elsewhere = [](const std::string&) -> base::Result<std::string> {
    return std::string(R"({"version": "9.0.0", "download_url": "https://evil.example/T.dmg", "sha256": "ab"})");
  };
  // The link comes from the same host that answered the check, and it is still refused: the host
  // is judged by the list of download hosts, not by where the manifest came from.
  EXPECT_EQ(std::get<update::Failed>(run_install("macos", "https://evil.example/check", "", elsewhere)).message,
            "Update refused: https://evil.example/T.dmg is not an approved HTTPS download location.");
  // An empty download link from the manifest is refused with two spaces after the colon.
  const VersionCheck empty_link = [](const std::string&) -> base::Result<std::string> {
    // The empty link is taken as the manifest's answer. It is not replaced by the default link, as
    // happens when the check cannot be reached.
    return std::string(R"({"version": "0.2.0", "download_url": ""})");
  };
  EXPECT_EQ(std::get<update::Failed>(run_install("linux", check, "", empty_link)).message,
            "Update refused:  is not an approved HTTPS download location.");
}

TEST(ModalRouterUpdater, PlansAndHostsOfDownloadLinks) {
  EXPECT_EQ(install_plan("macos", "https://a/T.DMG"), InstallPlan::MacDiskImage);
  // The query and the fragment are cut off before the ending is looked at, so T.dmg?sig=1#x counts
  // as T.dmg. In the next line the name stands inside the query, the path is only /get, and the
  // link is unsupported.
  EXPECT_EQ(install_plan("macos", "https://a/T.dmg?sig=1#x"), InstallPlan::MacDiskImage);
  EXPECT_EQ(install_plan("macos", "https://a/get?file=T.dmg"), InstallPlan::Unsupported);
  EXPECT_EQ(install_plan("windows", "https://a/T.msi"), InstallPlan::WindowsInstaller);
  // For Linux the link plays no part in the plan, and for an unknown platform even a .dmg link
  // gives no usable plan.
  EXPECT_EQ(install_plan("linux", "anything"), InstallPlan::LinuxPackageManager);
  EXPECT_EQ(install_plan("haiku", "https://a/T.dmg"), InstallPlan::Unsupported);
  // The host comes back in lower case and without its port, so that it can be compared directly
  // with a list of names.
  EXPECT_EQ(https_host("https://Dl.Tessaline.APP:443/x"), "dl.tessaline.app");
  EXPECT_EQ(https_host("https://tessaline.app?x"), "tessaline.app");
  // An empty host gives nullopt, with or without a port after it, and so does a backslash in the
  // host or a scheme other than https.
  EXPECT_EQ(https_host("https://:443/x"), std::nullopt);
  EXPECT_EQ(https_host("https://a\\b/x"), std::nullopt);
  EXPECT_EQ(https_host("https:///x"), std::nullopt);
  EXPECT_EQ(https_host("http://a/x"), std::nullopt);
  // Subdomains of a listed host are accepted, but the match must begin at a dot.
  // "eviltessaline.app" ends in "tessaline.app" without a dot before it and is refused;
  // "tessaline.app.evil.com" has the name in the wrong place.
  EXPECT_TRUE(is_trusted_download_url_for("https://cdn.tessaline.org/x"));
  EXPECT_TRUE(is_trusted_download_url_for("https://TESSALINE.app:443/x"));
  EXPECT_FALSE(is_trusted_download_url_for("https://tessaline.app.evil.com/x"));
  EXPECT_FALSE(is_trusted_download_url_for("https://eviltessaline.app/x"));
  EXPECT_FALSE(is_trusted_download_url_for("http://tessaline.app/x"));
  // A list passed by the caller replaces the built-in one instead of adding to it, so
  // tessaline.app is refused here.
  const std::string_view own[] = {"localhost"};
  EXPECT_TRUE(is_trusted_download_url_for("https://localhost:8443/x", own));
  EXPECT_FALSE(is_trusted_download_url_for("https://tessaline.app/x", own));
}

// The manifest request against a loopback server that records what it was sent.
TEST(ModalRouterUpdater, TheManifestRequestCarriesBothHeadersAndAFailedStatusIsASentence) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  // The server binds to port 0, so the system picks a free port, which is then handed over through
  // a file. The number is written under a temporary name and renamed, so the waiting test cannot
  // read half of it. After exactly three requests the server prints what it saw as JSON and ends.
  const std::string server =
      "import http.server, sys, json\n"
      "seen = []\n"
      "class H(http.server.BaseHTTPRequestHandler):\n"
      "  def do_GET(self):\n"
      "    seen.append([self.path, self.headers.get('X-Zorv-Platform'), self.headers.get('X-Zorv-Version')])\n"
      "    code = 404 if self.path == '/missing' else 500 if self.path == '/broken' else 200\n"
      "    body = b'{\"version\": \"0.1.88\"}'\n"
      "    self.send_response(code); self.send_header('Content-Length', str(len(body))); self.end_headers()\n"
      "    self.wfile.write(body)\n"
      "  def log_message(self, *a): pass\n"
      "s = http.server.HTTPServer(('127.0.0.1', 0), H)\n"
      "open(sys.argv[1] + '.tmp', 'w').write(str(s.server_address[1]))\n"
      "import os; os.rename(sys.argv[1] + '.tmp', sys.argv[1])\n"
      "for _ in range(3): s.handle_request()\n"
      "print(json.dumps(seen), flush=True)\n";
  const auto port_file = test_support::port_file_path("manifest");
  test_support::ToolResult served;
  // run_tool returns only when the server has ended, so it needs a thread of its own while the
  // test sends requests. That thread writes `served`, which may be read only after the join.
  std::thread run([&] { served = test_support::run_tool({"python3", "-c", server, port_file.string()}); });
  const auto port = test_support::wait_for_port_file(port_file);
  // Without a port the assertion below leaves the test, and destroying a thread that is still
  // joinable would terminate the process. The join also makes served.err ready to be read for the
  // message.
  if (!port) run.join();
  ASSERT_TRUE(port) << served.err;
  const std::string base = "http://127.0.0.1:" + std::to_string(*port);
  const auto http = api::curl_transport();
  // Three requests are made, as many as the server waits for. With fewer, it would go on waiting
  // and the join below would not return. Their results are examined only after the join, so a
  // failed assertion cannot leave the thread running.
  const auto ok = fetch_manifest(*http, base + "/api/client/version?os=linux");
  const auto missing = fetch_manifest(*http, base + "/missing");
  const auto broken = fetch_manifest(*http, base + "/broken");
  run.join();
  ASSERT_EQ(served.status, 0) << served.err;
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(*ok, R"({"version": "0.1.88"})");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Update server returned HTTP status 404 Not Found");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), "Update server returned HTTP status 500 Internal Server Error");
  // Each entry is a list of the path, the X-Zorv-Platform header and the X-Zorv-Version header, in
  // the order in which the requests arrived. A header that was not sent would appear as null.
  const auto seen = nlohmann::json::parse(served.out);
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& request : seen) {
    EXPECT_EQ(request[1], "linux");
    EXPECT_EQ(request[2], "0.1.87");
  }
  EXPECT_EQ(seen[0][0], "/api/client/version?os=linux");
  // Nothing listens: a transport failure, which the check turns into Idle.
  EXPECT_FALSE(fetch_manifest(*http, base + "/gone"));
}

TEST(ModalRouterUpdater, TheWorkerReportsCheckingThenItsAnswerAndOnlyAnAvailableOneOpensTheWindow) {
  auto channel = std::make_shared<UpdateChannel>();
  // Atomic because the callback can run on the worker's thread while the test reads the count. The
  // callback holds a reference to it, and `workers`, declared later, is destroyed first.
  std::atomic<int> wakes = 0;
  UpdateSender send = UpdateChannel::sender(channel, [&wakes] { ++wakes; });
  base::Workers workers;
  // 0.3.1 is newer than the running version, so the one check reports three statuses: Checking,
  // UpToDate and Available. An answer that is not newer would stop after two and the wait below
  // would time out.
  updater::start_version_check_thread(workers, send, [](const std::string&) -> base::Result<std::string> {
    return std::string(R"({"version": "0.3.1"})");
  });
  std::vector<UpdateStatus> seen;
  // Each poll empties the channel into `seen`, so the order of sending is kept however the
  // statuses are spread over the polls.
  EXPECT_TRUE(test_support::eventually([&] {
    while (auto s = channel->try_receive()) seen.push_back(*s);
    return seen.size() >= 3;
  }));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<update::Checking>(seen[0]));
  EXPECT_TRUE(std::holds_alternative<update::UpToDate>(seen[1]));
  EXPECT_TRUE(std::holds_alternative<update::Available>(seen[2]));
  EXPECT_EQ(wakes.load(), 3);

  UpdateStatus status = update::Idle{};
  channel->send(update::Checking{});
  channel->send(update::UpToDate{"0.1.87"});
  // Both statuses are taken in one call and the later one is left in `status`. The result is false
  // because no Available was among them.
  EXPECT_FALSE(drain_updates(*channel, status));
  EXPECT_TRUE(std::holds_alternative<update::UpToDate>(status));
  channel->send(update::Available{"0.2", "", ""});
  channel->send(update::Downloading{"Downloading", 10});
  // The result is true although Available was not the last status: it tells whether one passed
  // through during the drain, while `status` holds only the final one.
  EXPECT_TRUE(drain_updates(*channel, status));
  EXPECT_TRUE(std::holds_alternative<update::Downloading>(status));  // the last one wins
  EXPECT_FALSE(channel->try_receive().has_value());
}

// The times are passed in as arguments, so four hours are tested without waiting.
TEST(ModalRouterUpdater, ARestingStateIsCheckedAgainAfterFourHours) {
  const auto t0 = std::chrono::steady_clock::time_point{} + 1000h;
  const UpdateStatus states[] = {update::Idle{}, update::UpToDate{"0.1.87"}, update::Failed{"x"}};
  for (const auto& s : states) {
    // The limit is inclusive: one second before four hours no check is due, at exactly four hours
    // it is.
    EXPECT_FALSE(version_check_due(s, t0, t0 + 4h - 1s));
    EXPECT_TRUE(version_check_due(s, t0, t0 + 4h));
    // Without a time of an earlier check nothing is due, however late it is; this function does
    // not start the first check.
    EXPECT_FALSE(version_check_due(s, std::nullopt, t0 + 10h));
  }
  // In these states a check or an update is already under way or waiting for the user, so even
  // forty hours do not make a new check due.
  const UpdateStatus busy[] = {update::Checking{}, update::Available{}, update::Downloading{"", 50},
                               update::ReadyToInstall{}, update::FinishInstall{""}};
  for (const auto& s : busy) EXPECT_FALSE(version_check_due(s, t0, t0 + 40h));
}

// "Install & Restart" with nothing staged opens the application again without installing: the
// bundle through `open -n` when the executable lies in a folder named "*.app" (any case), else
// the executable itself without arguments, else nothing; the user's work is saved first and
// the process ends with status 0 in every case.
TEST(ModalRouterUpdater, ARestartWithNothingStagedOpensTheApplicationAgainAndEnds) {
  // A forked child runs the restart alone; the checks after it are the parent's.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  // In this style the child continues from the fork and keeps the value of `dir`. The "threadsafe"
  // style would run the test again from its top in a new process, where getpid() gives a different
  // folder from the one the parent looks in.
  GTEST_FLAG_SET(death_test_style, "fast");
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tessaline-restart-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "bin");
  // The space and the capital letter in the folder's name are deliberate parts of the case: the
  // path must arrive as one argument, and ".App" must count as a bundle.
  fs::create_directories(dir / "My Tessaline.App" / "Contents" / "MacOS");
  // Each started program writes its name and arguments into a file of its own.
  const auto write_script = [&](const fs::path& at, const std::string& name) {
    // printf repeats its format for each argument, so `open -n /x` leaves "open|-n|/x|" and a
    // program started without arguments leaves only its name. The text is moved into place when
    // complete, because the parent starts reading as soon as the file exists.
    std::ofstream(at) << "#!/bin/sh\nprintf '%s|' " << name << " \"$@\" > '" << (dir / name).string() << ".tmp'\n"
                      << "mv '" << (dir / name).string() << ".tmp' '" << (dir / name).string() << "'\n";
    fs::permissions(at, fs::perms::owner_all);
  };
  write_script(dir / "bin" / "open", "open");
  write_script(dir / "tessaline", "plain");
  // This script should not run by itself: a bundle has to be opened through `open`, so a file
  // named "bundled" would mean that the executable was started directly.
  write_script(dir / "My Tessaline.App" / "Contents" / "MacOS" / "tessaline", "bundled");
  struct Row {
    const char* name;
    fs::path executable;
    const char* started;  // the file its program writes; empty: nothing is started
    std::string seen;
  };
  const Row rows[] = {
      {"a development build", dir / "tessaline", "plain", "plain|"},
      {"inside a bundle", dir / "My Tessaline.App" / "Contents" / "MacOS" / "tessaline", "open",
       "open|-n|" + (dir / "My Tessaline.App").string() + "|"},
      {"no executable known", fs::path(), "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Files left by the previous row would satisfy the checks for this one.
    for (const char* f : {"plain", "open", "bundled", "saved"}) fs::remove(dir / f);
    // The block runs in a child process, so the changed PATH and the exit do not touch the test
    // itself. Nothing the child sets in memory comes back either, which is why its actions are
    // observed through files. PATH puts the script named `open` ahead of a system one.
    EXPECT_EXIT(
        {
          ::setenv("PATH", ((dir / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
          Installer installer([](std::function<void()>) {}, {});
          installer.executable = row.executable;
          installer.before_exit = [&] { std::ofstream(dir / "saved") << "saved"; };
          installer.restart_into_update();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fs::exists(dir / "saved")) << "the work is saved before the process ends";
    if (*row.started) {
      // The started program is separate from the child and may still be running when the child has
      // ended, so its file is waited for.
      ASSERT_TRUE(test_support::eventually([&] { return fs::exists(dir / row.started); }, std::chrono::seconds(10)));
      std::ifstream in(dir / row.started);
      const std::string seen((std::istreambuf_iterator<char>(in)), {});
      EXPECT_EQ(seen, row.seen);
    }
    for (const char* f : {"plain", "open", "bundled"}) {
      // Comparing through string_view compares the text; two plain `const char*` would be compared
      // by address. In the row that starts nothing, all three names are checked.
      if (f != std::string_view(row.started)) {
        EXPECT_FALSE(fs::exists(dir / f)) << f;
      }
    }
  }
  fs::remove_all(dir);
  // The flag is global to the test program, so the earlier style is put back for the tests that
  // follow.
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace client::modal_router
