// The macOS install path over a recording stand-in for the system's tools: bundle verification
// and its reasons, the signing team read from codesign's report, the download's progress and
// failures against a loopback server, and the swap script run by GNU bash with stand-in ditto,
// hdiutil, open and mv.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>
#include <tuple>

#include <fmt/format.h>

#include "client/src/api/http.hpp"
#include "client/src/modal_router/mac_install.hpp"
#include "client/src/modal_router/updater.hpp"
#include "shared/src/library/identity.hpp"
#include "tests/support/loopback_port.hpp"
#include "tests/support/run_tool.hpp"

namespace client::modal_router {
namespace {

// The loopback test servers stand in for the approved download hosts.
constexpr std::string_view kLoopbackHost[] = {"localhost"};

namespace fs = std::filesystem;

// Answers by program name; records every call.
struct RecordingTools final : MacTools {
  // A program with no entry here answers as one that cannot start, so an empty map makes every
  // run() fail. That is how the tests below stop the install at its first tool call.
  std::map<std::string, ToolRun> answers;  // by file name of the program, or "codesign -dv <bundle>"
  // Holds the program's file name and its first argument alone. The entry is made before the
  // answer is looked up, so a tool that cannot start is still listed, and a non-empty list means
  // some tool was reached.
  std::vector<std::string> calls;
  // Keeps two kinds of failure apart: an error result for a program that has no answer, and a
  // ToolRun with a non-zero status for one that ran and refused. The argument list must not be
  // empty, since its first item is read unchecked.
  base::Result<ToolRun> run(const std::string& program, const std::vector<std::string>& args) override {
    const std::string name = fs::path(program).filename().string();
    calls.push_back(name + " " + args.front());
    // One row may need different teams for the running copy and the new one, so this call is
    // answered by bundle: a last argument of /Applications/Old.app looks up "codesign -dv
    // Old.app". Other codesign calls share the plain "codesign" entry.
    if (name == "codesign" && args.front() == "-dv") {
      auto it = answers.find("codesign -dv " + fs::path(args.back()).filename().string());
      if (it == answers.end()) return base::err(std::string("codesign: cannot start"));
      return it->second;
    }
    auto it = answers.find(name);
    if (it == answers.end()) return base::err(name + ": cannot start");
    return it->second;
  }
  // Launches nothing and reports success; the call is only noted.
  bool start(const std::string& program, const std::vector<std::string>&) override {
    calls.push_back("start " + fs::path(program).filename().string());
    return true;
  }
};

// The process id keeps test programs that run side by side apart, and the removal clears what an
// earlier process with the same id left. Within one process the tag must be unique among folders
// in use, because a second call with the same tag empties the first folder.
fs::path fresh_dir(const std::string& tag) {
  const fs::path d = fs::temp_directory_path() / fmt::format("mac-install-{}-{}", tag, ::getpid());
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// The value runs to the end of its line and loses the spaces and carriage return around it, so "=
// ABC \r" gives "ABC". The words "not set" and a blank value both count as no team, the same as a
// report without the line.
TEST(MacInstall, TheSigningTeamIsReadFromCodesignsReport) {
  EXPECT_EQ(team_identifier("Executable=/x\nTeamIdentifier=ABCDE12345\nSealed=1\n"), "ABCDE12345");
  EXPECT_EQ(team_identifier("Identifier=x\r\nTeamIdentifier= ABC \r\n"), "ABC");
  EXPECT_EQ(team_identifier("TeamIdentifier=not set\n"), std::nullopt);
  EXPECT_EQ(team_identifier("TeamIdentifier=\n"), std::nullopt);
  EXPECT_EQ(team_identifier("nothing here"), std::nullopt);
}

// The rows fail one test at a time, in turn: signature, assessment, identifier, then team. Each
// expected text names the test that refused, so a changed message or a skipped test shows up in
// its own row.
TEST(MacInstall, ABundleIsAcceptedOnlyWhenEveryTestPasses) {
  const fs::path mnt = fresh_dir("verify");
  fs::create_directories(mnt / "Tessaline.app/Contents");
  fs::create_directories(mnt / "Notes.APP");            // not counted: capital letters
  std::ofstream(mnt / "Readme.app") << "a plain file";  // not counted: not a folder
  const ToolRun ok{0, "", ""};
  const ToolRun id{0, "app.tessaline.desktop\n", ""};
  // The flag says whether a running copy is named, which is what brings the team comparison in.
  // The outcome is "ok" or the whole error text.
  struct Row {
    std::map<std::string, ToolRun> answers;
    bool running;
    std::string outcome;
  };
  // Tool output is trimmed: "  invalid signature\n" is reported without its spaces, and the
  // identifier matches despite its newline. A plutil that exits with 1 and prints nothing leaves
  // the identifier empty, so the mismatch is reported and not its "no key"; a plutil without an
  // answer is reported as not started.
  const Row rows[] = {
      {{{"codesign", ok}, {"spctl", ok}, {"plutil", id}}, false, "ok"},
      {{{"codesign", {1, "", "  invalid signature\n"}}, {"spctl", ok}, {"plutil", id}},
       false,
       "codesign --verify --deep --strict: invalid signature"},
      {{{"codesign", ok}, {"spctl", {3, "", "rejected"}}, {"plutil", id}},
       false,
       "spctl --assess --type exec -vv: rejected"},
      {{{"codesign", ok}, {"spctl", ok}, {"plutil", {1, "", "no key"}}},
       false,
       "bundle identifier \"\" is not app.tessaline.desktop"},
      {{{"codesign", ok}, {"spctl", ok}}, false, "plutil: cannot start"},
      {{{"codesign", ok},
        {"spctl", ok},
        {"plutil", id},
        {"codesign -dv Old.app", {0, "", "TeamIdentifier=TEAM1\n"}},
        {"codesign -dv Tessaline.app", {0, "", "TeamIdentifier=TEAM1\n"}}},
       true,
       "ok"},
      {{{"codesign", ok},
        {"spctl", ok},
        {"plutil", id},
        {"codesign -dv Old.app", {0, "", "TeamIdentifier=TEAM1\n"}},
        {"codesign -dv Tessaline.app", {0, "", "TeamIdentifier=not set\n"}}},
       true,
       "signed by team None, expected TEAM1"},
      // A running copy without a team is held to the pinned team.
      {{{"codesign", ok},
        {"spctl", ok},
        {"plutil", id},
        {"codesign -dv Old.app", {0, "", "TeamIdentifier=not set\n"}},
        {"codesign -dv Tessaline.app", {0, "", "TeamIdentifier=OTHER\n"}}},
       true,
       "signed by team Some(\"OTHER\"), expected TESSALINE1"},
  };
  for (const Row& r : rows) {
    RecordingTools tools;
    tools.answers = r.answers;
    const auto got =
        verify_mac_bundle(mnt, r.running ? std::optional<fs::path>("/Applications/Old.app") : std::nullopt, tools);
    EXPECT_EQ(got ? std::string("ok") : got.error(), r.outcome);
    if (got) {
      EXPECT_EQ(*got, mnt / "Tessaline.app");
    }
  }
  // An empty folder is enough to be counted, as only the name and the kind of entry matter. The
  // tools here have no answers, so getting the count as the error shows that the image is counted
  // before any tool is run.
  fs::create_directories(mnt / "Second.app");
  RecordingTools tools;
  EXPECT_EQ(verify_mac_bundle(mnt, std::nullopt, tools).error(), "expected one .app in the image, found 2");
  // This platform's own tools fail closed.
  auto none = platform_mac_tools();
  // With one bundle left the count passes again, and the error below can only come from the tools.
  fs::remove_all(mnt / "Second.app");
  EXPECT_EQ(verify_mac_bundle(mnt, std::nullopt, *none).error(), "codesign: not available on this platform");
  fs::remove_all(mnt);
}

// A loopback server for the download: sized bodies, one without a stated length, an empty one and
// a redirect to plain HTTP.
TEST(MacInstall, TheDownloadReportsWholePercentStepsAndEveryFailureRemovesTheWorkingFolder) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  // The loop takes five connections, matching the five rows below, and then the process ends; with
  // fewer rows the join at the end would keep waiting. The unsized body is ended by closing the
  // connection, as no length announces its end. The port is written to a temporary name and
  // renamed, so the waiting side cannot read half a number.
  const std::string server =
      "import http.server, sys, os\n"
      "class H(http.server.BaseHTTPRequestHandler):\n"
      "  protocol_version = 'HTTP/1.1'\n"
      "  def do_GET(self):\n"
      "    if self.path == '/redirect.dmg':\n"
      "      self.send_response(302); self.send_header('Location', 'http://evil.example/x.dmg');\n"
      "      self.send_header('Content-Length', '0'); self.end_headers(); return\n"
      "    body = b'' if self.path == '/empty.dmg' else b'x' * 3000000\n"
      "    self.send_response(200)\n"
      "    if self.path == '/unsized.dmg':\n"
      "      self.send_header('Connection', 'close'); self.end_headers(); self.wfile.write(body); "
      "self.close_connection = True; return\n"
      "    self.send_header('Content-Length', str(len(body))); self.end_headers(); self.wfile.write(body)\n"
      "  def log_message(self, *a): pass\n"
      "s = http.server.HTTPServer(('127.0.0.1', 0), H)\n"
      "open(sys.argv[1] + '.tmp', 'w').write(str(s.server_address[1])); os.rename(sys.argv[1] + '.tmp', sys.argv[1])\n"
      "for _ in range(5): s.handle_request()\n";
  const auto port_file = test_support::port_file_path("dmg");
  // The call returns only when the server process ends, so it needs a thread of its own while the
  // test downloads.
  std::thread run([&] { (void)test_support::run_tool({"python3", "-c", server, port_file.string()}); });
  const auto port = test_support::wait_for_port_file(port_file);
  // The assertion below leaves the function when it fails, and destroying a std::thread that has
  // not been joined terminates the whole program. The join therefore comes first.
  if (!port) run.join();
  ASSERT_TRUE(port);
  const std::string base = fmt::format("http://127.0.0.1:{}", *port);
  const auto http = api::curl_transport();
  // The temporary folder is shared with other programs and earlier runs, so the count is compared
  // before and after and not with zero. A match at position 0 by rfind means the name starts with
  // the prefix.
  auto leftovers = [] {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
      n += e.path().filename().string().rfind("tessaline_update_", 0) == 0;
    return n;
  };
  const std::size_t before = leftovers();
  struct Row {
    // Joined to the server's address; it picks the kind of answer the server gives.
    std::string path;
    std::size_t progress;  // download Downloading messages
    std::string error;
    bool digest_matches = true;
  };
  // The server's 3,000,000 bytes of "x", as the manifest would name them.
  const std::string digest = shared::library::sha256_hex(std::string(3000000, 'x'));
  // The tools have no answers, so "hdiutil: cannot start" marks the furthest point a row can
  // reach: downloaded, digest matched, mount tried. A sized body reports 0 to 90 percent, each
  // whole step once, which makes 91 messages. Without a stated length there is nothing to divide
  // by, and a single message at 0 is sent. The last row also gets all 91 messages, since the
  // digest is compared after the whole file has come.
  const Row rows[] = {
      {"/sized.dmg", 91, "hdiutil: cannot start"},
      {"/unsized.dmg", 1, "hdiutil: cannot start"},
      {"/empty.dmg", 0, "the downloaded package is empty"},
      {"/redirect.dmg", 0,
       "the download was redirected to http://evil.example/x.dmg, which is not an approved HTTPS download location"},
      // Not the file the manifest names: never mounted.
      {"/sized.dmg", 91, "the downloaded package does not match the SHA-256 digest of the release manifest", false},
  };
  for (const Row& r : rows) {
    RecordingTools tools;
    std::vector<UpdateStatus> seen;
    auto got = prepare_mac_update(
        base + r.path, kLoopbackHost, r.digest_matches ? digest : std::string(64, '0'),
        [&](UpdateStatus s) { seen.push_back(std::move(s)); }, *http, tools, "/opt/tessaline/bin/tessaline");
    ASSERT_FALSE(got) << r.path;
    EXPECT_EQ(got.error(), r.error) << r.path;
    std::size_t downloads = 0;
    // Lies below zero so that a first message at 0 percent passes the strict comparison. That
    // comparison also fails when a percentage is repeated or goes back.
    float last = -1;
    for (const auto& s : seen)
      if (auto* p = std::get_if<update::Downloading>(&s); p && p->message.rfind("Downloading update... ", 0) == 0) {
        ++downloads;
        EXPECT_GT(p->percent, last);
        last = p->percent;
      }
    EXPECT_EQ(downloads, r.progress) << r.path;
    if (r.path == "/unsized.dmg") {
      EXPECT_EQ(last, 0.0f);
    }
    if (r.path == "/sized.dmg") {
      EXPECT_EQ(last, 90.0f);
    }
  }
  run.join();
  EXPECT_EQ(leftovers(), before) << "the working folder goes with every failure";
}

// The download over HTTPS from a loopback server whose certificate is made for the test and
// trusted through SSL_CERT_FILE: redirects to the approved host are followed (an absolute and a
// relative Location), a redirect to another host or to plain HTTP ends the download before it
// goes there, and a chain longer than five redirects ends at its sixth answer.
TEST(MacInstall, TheDownloadFollowsHttpsRedirectsOnlyWithinTheApprovedHosts) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  ASSERT_TRUE(test_support::require_tool("openssl"));
  const fs::path dir = fresh_dir("tls");
  // The certificate is signed with its own key, so naming it in SSL_CERT_FILE is enough to have it
  // trusted. It is made out to localhost alone, which is why the address below uses that name
  // although the server listens on 127.0.0.1.
  const auto made = test_support::run_tool(
      {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "1",
       "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost", "-keyout", (dir / "key.pem").string(),
       "-out", (dir / "cert.pem").string()});
  ASSERT_TRUE(made.ok()) << made.err;
  // The number of connections depends on the redirects followed, so this server runs until /done
  // is asked for. Its 30-second timeout only returns control to the loop, which looks at the flag
  // again and goes on. Each redirect carries the five bytes "moved", so that a test can tell its
  // body from the file's 3,000,000 bytes.
  const std::string server =
      "import http.server, ssl, sys, os\n"
      "class H(http.server.BaseHTTPRequestHandler):\n"
      "  protocol_version = 'HTTP/1.1'\n"
      "  def do_GET(self):\n"
      "    port = self.server.server_address[1]\n"
      "    hops = {'/mirror.dmg': 'https://localhost:%d/sized.dmg' % port, '/relative.dmg': '/sized.dmg',\n"
      "            '/elsewhere.dmg': 'https://127.0.0.1:%d/sized.dmg' % port,\n"
      "            '/plain.dmg': 'http://localhost:%d/sized.dmg' % port, '/loop.dmg': '/loop.dmg'}\n"
      "    if self.path == '/done':\n"
      "      self.server.done = True; self.send_response(204); self.end_headers(); return\n"
      "    if self.path in hops:\n"
      "      self.send_response(307 if self.path == '/relative.dmg' else 302)\n"
      "      self.send_header('Location', hops[self.path]); self.send_header('Content-Length', '5')\n"
      "      self.end_headers(); self.wfile.write(b'moved'); return\n"
      "    body = b'x' * 3000000\n"
      "    self.send_response(200); self.send_header('Content-Length', str(len(body))); self.end_headers()\n"
      "    self.wfile.write(body)\n"
      "  def log_message(self, *a): pass\n"
      "s = http.server.HTTPServer(('127.0.0.1', 0), H)\n"
      "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(sys.argv[2], sys.argv[3])\n"
      "s.socket = c.wrap_socket(s.socket, server_side=True); s.timeout = 30; s.done = False\n"
      "open(sys.argv[1] + '.tmp', 'w').write(str(s.server_address[1])); os.rename(sys.argv[1] + '.tmp', sys.argv[1])\n"
      "while not s.done: s.handle_request()\n";
  const auto port_file = test_support::port_file_path("dmg-tls");
  std::thread run([&] {
    (void)test_support::run_tool(
        {"python3", "-c", server, port_file.string(), (dir / "cert.pem").string(), (dir / "key.pem").string()});
  });
  const auto port = test_support::wait_for_port_file(port_file);
  if (!port) run.join();
  ASSERT_TRUE(port);
  ::setenv("SSL_CERT_FILE", (dir / "cert.pem").c_str(), 1);
  // The downloads' working folders go to a folder of this test's own, where none may be left.
  const fs::path temp = dir / "tmp";
  // The folder has to exist before it is named in TMPDIR, because
  // std::filesystem::temp_directory_path reports an error for a path that is not a directory.
  fs::create_directories(temp);
  // Copied into a string because a later setenv may invalidate the pointer getenv returned. An
  // unset variable is kept as empty text, which the restoring code below turns back into unset.
  const std::string before_tmpdir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  ::setenv("TMPDIR", temp.c_str(), 1);
  const std::string base = fmt::format("https://localhost:{}", *port);
  const std::string check_url = base + "/api/client/version?os=macos";
  const std::string digest = shared::library::sha256_hex(std::string(3000000, 'x'));
  const auto http = api::curl_transport();
  struct Row {
    std::string path;
    std::string error;
    bool downloaded;  // the whole file came, matched its digest and went on to be mounted
  };
  const Row rows[] = {
      {"/mirror.dmg", "hdiutil: cannot start", true},
      {"/relative.dmg", "hdiutil: cannot start", true},
      {"/elsewhere.dmg",
       fmt::format("the download was redirected to https://127.0.0.1:{}/sized.dmg, which is not an approved HTTPS "
                   "download location",
                   *port),
       false},
      {"/plain.dmg",
       fmt::format("the download was redirected to http://localhost:{}/sized.dmg, which is not an approved HTTPS "
                   "download location",
                   *port),
       false},
      {"/loop.dmg", "download server returned HTTP status 302 Found", false},
  };
  for (const Row& r : rows) {
    RecordingTools tools;
    std::size_t progress = 0;
    auto got = prepare_mac_update(
        base + r.path, kLoopbackHost, digest, [&](UpdateStatus) { ++progress; }, *http, tools,
        "/opt/tessaline/bin/tessaline");
    ASSERT_FALSE(got) << r.path;
    EXPECT_EQ(got.error(), r.error) << r.path;
    // The body of a redirect is not taken for part of the package: the refused rows receive five
    // bytes with a stated length from the server, yet no status is sent for them.
    EXPECT_EQ(progress > 0, r.downloaded) << r.path;
    EXPECT_EQ(!tools.calls.empty(), r.downloaded) << r.path << ": only a verified download is mounted";
  }
  EXPECT_TRUE(fs::is_empty(temp)) << "every failure removes its working folder";
  // A whole answer follows as the stream does, and only when asked to.
  api::HttpOptions follow;
  // One is enough, as /mirror.dmg leads straight to the file.
  follow.max_redirects = 1;
  // The same request is sent twice. With default options the redirect itself comes back, status
  // 302 and five bytes; with one redirect allowed the answer is the file, status 200 and 3,000,000
  // bytes.
  for (const auto& [options, status, size] :
       {std::tuple{api::HttpOptions{}, 302, std::size_t(5)}, std::tuple{follow, 200, std::size_t(3000000)}}) {
    auto whole = http->send(api::HttpRequest{"GET", base + "/mirror.dmg", {}, {}}, options);
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(whole->status, status);
    EXPECT_EQ(whole->body.size(), size);
  }
  if (before_tmpdir.empty())
    ::unsetenv("TMPDIR");
  else
    ::setenv("TMPDIR", before_tmpdir.c_str(), 1);
  // Must be sent while SSL_CERT_FILE still names the test's certificate, and before the join
  // below, since the server's loop ends only on this request.
  auto done = http->send(api::HttpRequest{"GET", base + "/done", {}, {}}, {});
  ::unsetenv("SSL_CERT_FILE");
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(done->status, 204);
  run.join();
  fs::remove_all(dir);
}

// A manifest that names a disk image without its digest is refused before anything is
// downloaded; one whose digest is for another link does not vouch for the link given.
TEST(MacInstall, AManifestWithoutTheDownloadsDigestIsRefused) {
  const auto http = api::curl_transport();
  const std::string check_url = "https://tessaline.app/api/client/version?os=macos";
  struct Row {
    std::string manifest, link, message;
  };
  // The first two rows give no link, and the address in the message is then the manifest's own
  // download_url. In the third the link given is the one that counts, and the manifest's "ab"
  // belongs to a different address, so it is treated like a missing digest.
  const Row rows[] = {
      {R"({"version": "9.0.0", "download_url": "https://tessaline.app/T.dmg"})", "",
       "Update refused: the release manifest gives no SHA-256 digest of https://tessaline.app/T.dmg."},
      {R"({"version": "9.0.0", "download_url": "https://tessaline.app/T.dmg", "sha256": ""})", "",
       "Update refused: the release manifest gives no SHA-256 digest of https://tessaline.app/T.dmg."},
      {R"({"version": "9.0.0", "download_url": "https://tessaline.app/T.dmg", "sha256": "ab"})",
       "https://tessaline.app/Other.dmg",
       "Update refused: the release manifest gives no SHA-256 digest of https://tessaline.app/Other.dmg."},
  };
  for (const Row& r : rows) {
    RecordingTools tools;
    // Takes the place of the version request: it returns the row's manifest whatever address it is
    // asked for, so no server is needed.
    const VersionCheck check = [&](const std::string&) -> base::Result<std::string> { return r.manifest; };
    const UpdateStatus s = run_install("macos", check_url, r.link, check, {}, http.get(), &tools);
    ASSERT_TRUE(std::holds_alternative<update::Failed>(s)) << r.manifest;
    EXPECT_EQ(std::get<update::Failed>(s).message, r.message);
    EXPECT_TRUE(tools.calls.empty()) << "nothing was run";
  }
  // The digest travels in the object form and in the array form alike.
  auto object = read_manifest(R"({"version": "1.0.0", "download_url": "https://tessaline.app/T.dmg", "sha256": "ab"})");
  ASSERT_TRUE(object) << object.error();
  EXPECT_EQ(object->sha256, "ab");
  // In the array form the place decides the meaning: version first, link second and digest fifth.
  // The two nulls must stay, or the digest would move to another place.
  auto array = read_manifest(R"(["1.0.0", "https://tessaline.app/T.dmg", null, null, "ab"])");
  ASSERT_TRUE(array) << array.error();
  EXPECT_EQ(array->sha256, "ab");
}

// The swap script as bash runs it, with stand-in tools first on its search path.
struct Swap {
  // Declared first because bin and p are built from it, and members are initialised in the order
  // of their declaration.
  fs::path root = fresh_dir("swap");
  fs::path bin = root / "bin";
  // The space, the quotes and the line break in the old bundle's name would split or end a path
  // pasted into the script's text. The swap succeeds only if such a name reaches every command as
  // one argument.
  PreparedInstall p{root / "Apps" / "Tessa line \"q\"\nx.app", root / "mnt" / "Tessaline.app", root / "mnt",
                    root / "work"};
  // Lays out an installed bundle and a mounted one that differ in their version file, so reading
  // that file at the old path tells which of them is in place after the run.
  explicit Swap(bool ditto_fails, bool mv_fails = false) {
    fs::create_directories(bin);
    fs::create_directories(p.old_app);
    std::ofstream(p.old_app / "version") << "old";
    fs::create_directories(p.new_app);
    std::ofstream(p.new_app / "version") << "new";
    fs::create_directories(p.temp_dir);
    // When its target already exists, cp -R copies into it and does not replace it. The new
    // version can thus appear at the old path only if the old bundle was moved away first.
    write_tool("ditto", ditto_fails ? "echo full >&2; exit 1" : "cp -R \"$1\" \"$2\"");
    // Each call appends one line with its arguments joined by spaces. Comparing the whole log
    // therefore checks the arguments and also that the tool was called exactly once.
    write_tool("hdiutil", "printf '%s\\n' \"$*\" >> \"" + (root / "hdiutil.log").string() + "\"");
    write_tool("open", "printf '%s\\n' \"$*\" >> \"" + (root / "open.log").string() + "\"");
    if (mv_fails) write_tool("mv", "echo busy >&2; exit 1");
  }
  void write_tool(const std::string& name, const std::string& body) {
    // The stream is a temporary that closes at the end of this statement, so the script is
    // completely written before it is made executable and run.
    std::ofstream(bin / name) << "#!/bin/bash\n" << body << "\n";
    fs::permissions(bin / name, fs::perms::owner_all);
  }
  test_support::ToolResult run() {
    auto args = mac_swap_args(999999, p, true);
    // The script fixes its search path first; the stand-ins go in front of it here.
    const std::string fixed = "PATH=/usr/bin:/bin:/usr/sbin:/sbin";
    // The replacement below overwrites as many characters as this text has, wherever the script
    // begins. If the script opened differently, this check reports it.
    EXPECT_EQ(args[1].rfind(fixed, 0), 0u);
    args[1].replace(0, fixed.size(), "PATH=" + bin.string() + ":/usr/bin:/bin");
    std::vector<std::string> argv = {"/bin/bash"};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::run_tool(argv);
  }
  // A file that does not exist reads as empty text, so a log that was never written fails its
  // comparison without an exception. Spaces and line breaks are kept, which the bundle's unusual
  // name depends on.
  std::string read(const fs::path& f) {
    std::ifstream in(f);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// Both sides of the clean-up are checked: the backup beside the bundle and the working folder are
// gone, and the image is detached. The bundle is reopened under its old path, whatever name it had
// in the image.
TEST(MacInstall, TheSwapReplacesTheBundleAndLeavesNoBackup) {
  Swap s(false);
  const auto r = s.run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(s.read(s.p.old_app / "version"), "new");
  EXPECT_FALSE(fs::exists(s.p.old_app.string() + ".bak"));
  EXPECT_FALSE(fs::exists(s.p.temp_dir));
  EXPECT_EQ(s.read(s.root / "hdiutil.log"), "detach " + s.p.mount_dir.string() + " -force\n");
  EXPECT_EQ(s.read(s.root / "open.log"), "-n " + s.p.old_app.string() + "\n");
  fs::remove_all(s.root);
}

TEST(MacInstall, AFailedCopyRestoresTheOldBundle) {
  Swap s(true);
  const auto r = s.run();
  EXPECT_EQ(s.read(s.p.old_app / "version"), "old");
  EXPECT_FALSE(fs::exists(s.p.old_app.string() + ".bak"));
  EXPECT_FALSE(fs::exists(s.p.temp_dir));
  EXPECT_EQ(s.read(s.root / "open.log"), "-n " + s.p.old_app.string() + "\n");
  fs::remove_all(s.root);
}

// Every mv fails, while ditto would have worked. The script reports the failure with status 1, but
// the working folder is still removed and the user's copy is still reopened.
TEST(MacInstall, WhenTheOldBundleCannotBeMovedNothingIsReplacedAndTheOldCopyReopens) {
  Swap s(false, true);
  const auto r = s.run();
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(s.p.temp_dir));
  EXPECT_EQ(s.read(s.p.old_app / "version"), "old");
  EXPECT_EQ(s.read(s.root / "open.log"), "-n " + s.p.old_app.string() + "\n");
  fs::remove_all(s.root);
}

}  // namespace
}  // namespace client::modal_router
