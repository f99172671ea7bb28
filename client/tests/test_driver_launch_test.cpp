// The scripted run's launch: when the driver is on, what it reads from the environment, the
// errors that stop the launch (exit 2 from the real program), its private folders, and test
// sessions.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include <fmt/format.h>

#include "client/src/test_driver/cross_config.hpp"
#include "client/src/test_driver/test_session.hpp"
#include "tests/support/run_tool.hpp"

namespace client::test_driver {
namespace {

namespace fs = std::filesystem;
using Vars = std::map<std::string, std::string>;

// The returned function owns its own copy of the map, so it can outlive the argument. A name
// missing from the map gives nothing, while a name mapped to "" gives an empty string; the two are
// read differently, as a host name set to "" replaces the default with an empty one.
Env env_of(Vars vars) {
  return [vars](const char* k) -> std::optional<std::string> {
    auto it = vars.find(k);
    return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
}

// A loopback server: the driver starts here with no credentials, which the rows show as creds=-.
const std::string kLocal = "ws://127.0.0.1:4000/?p=macos&v=0.1.87";
// The same launch against this address needs both credentials, or from_launch answers with an
// error.
const std::string kProduction = "wss://collab.tessaline.app/ws/?p=macos&v=0.1.87";

// Flattens the whole outcome into one string, so a row checks every printed field at once and a
// wrong default shows up too. Credentials are joined as email/password with their spaces kept, and
// "-" means none were given. The last std::get relies on the two earlier returns having ruled out
// the other outcomes.
std::string describe(const LaunchOutcome& o) {
  if (std::holds_alternative<DriverOff>(o)) return "off";
  if (auto* e = std::get_if<ConfigError>(&o)) return "error: " + e->sentence;
  const auto& c = std::get<CrossTestConfig>(o);
  return fmt::format("on headless={} creds={} phase={} total={} host={} ios={} file={}", c.headless,
                     c.credentials ? c.credentials->first + "/" + c.credentials->second : "-", c.phase_timeout.count(),
                     c.total_timeout.count(), c.host_name, c.ios_name, c.status_path.string());
}

TEST(TestDriverLaunch, TheSwitchesAndVariablesGiveTheConfiguration) {
  // The tail shared by the rows that set neither a name nor the status file.
  const std::string defaults = "host=DesktopTestHost ios=iOSClient file=/tmp/zorv_prod_cross_test.json";
  // The switch is matched more strictly than the variable: --test-driver=CROSS-PROD leaves the
  // driver off, while " Cross-Prod " in ZORV_TEST_DRIVER turns it on after trimming and lowering
  // its case. The hyphen and the underscore spelling both work as a switch; a space between the
  // words does not, at least in the variable.
  struct Row {
    std::vector<std::string> args;
    Vars vars;
    std::string server;
    // The text describe must give. Where both timeouts are malformed, the phase timeout's error is
    // the one reported, and a quote or backslash in the bad value appears escaped in the sentence.
    std::string seen;
  };
  const Row rows[] = {
      {{}, {}, kLocal, "off"},
      {{}, {{"ZORV_TEST_DRIVER", " Cross-Prod "}}, kLocal, "on headless=false creds=- phase=45 total=240 " + defaults},
      {{}, {{"ZORV_TEST_DRIVER", "cross prod"}}, kLocal, "off"},
      {{"--test-driver=CROSS-PROD"}, {}, kLocal, "off"},
      // Off: the malformed values are never read.
      {{}, {{"ZORV_CROSS_PHASE_TIMEOUT_SECS", "ten"}}, kLocal, "off"},
      {{"--test-driver=cross_prod", "--headless"},
       {},
       kLocal,
       "on headless=true creds=- phase=45 total=240 " + defaults},
      {{"--test-driver=cross-prod"},
       {{"ZORV_TEST_HEADLESS", "0"}},
       kLocal,
       "on headless=false creds=- phase=45 total=240 " + defaults},
      {{"--test-driver=cross-prod"},
       {{"ZORV_TEST_HEADLESS", "false"}},
       kLocal,
       "on headless=true creds=- phase=45 total=240 " + defaults},
      {{"--test-driver=cross-prod"},
       {{"ZORV_TEST_HEADLESS", " 0"}},
       kLocal,
       "on headless=true creds=- phase=45 total=240 " + defaults},
      {{"--test-driver=cross-prod"},
       {{"ZORV_CROSS_DESKTOP_EMAIL", "a@b.c"}},
       kLocal,
       "error: set both ZORV_CROSS_DESKTOP_EMAIL and ZORV_CROSS_DESKTOP_PASSWORD, or neither"},
      {{"--test-driver=cross-prod"},
       {{"ZORV_CROSS_DESKTOP_PASSWORD", "pw"}, {"ZORV_CROSS_DESKTOP_EMAIL", "  "}},
       kLocal,
       "error: set both ZORV_CROSS_DESKTOP_EMAIL and ZORV_CROSS_DESKTOP_PASSWORD, or neither"},
      {{"--test-driver=cross-prod"},
       {},
       kProduction,
       "error: " + kProduction +
           " is production, which has no dev login: set ZORV_CROSS_DESKTOP_EMAIL and ZORV_CROSS_DESKTOP_PASSWORD "
           "(see docs/cross_platform_testing.md)"},
      {{"--test-driver=cross-prod"},
       {{"ZORV_CROSS_DESKTOP_EMAIL", " a@b.c "}, {"ZORV_CROSS_DESKTOP_PASSWORD", " pw "}},
       kProduction,
       "on headless=false creds=a@b.c/ pw  phase=45 total=240 " + defaults},
      {{"--test-driver=cross-prod"},
       {{"ZORV_CROSS_PHASE_TIMEOUT_SECS", "+30"}, {"ZORV_CROSS_TOTAL_TIMEOUT_SECS", " 30 "}},
       kLocal,
       "on headless=false creds=- phase=30 total=30 " + defaults},
      {{"--test-driver=cross-prod"},
       {{"ZORV_CROSS_PHASE_TIMEOUT_SECS", "30s"}, {"ZORV_CROSS_TOTAL_TIMEOUT_SECS", "x"}},
       kLocal,
       "error: ZORV_CROSS_PHASE_TIMEOUT_SECS must be a whole number of seconds, got \"30s\""},
      {{"--test-driver=cross-prod"},
       {{"ZORV_CROSS_TOTAL_TIMEOUT_SECS", "ten"}},
       kLocal,
       "error: ZORV_CROSS_TOTAL_TIMEOUT_SECS must be a whole number of seconds, got \"ten\""},
      {{"--test-driver=cross-prod"},
       {{"ZORV_CROSS_PHASE_TIMEOUT_SECS", "a\"b\\"}},
       kLocal,
       "error: ZORV_CROSS_PHASE_TIMEOUT_SECS must be a whole number of seconds, got \"a\\\"b\\\\\""},
      {{"--test-driver=cross-prod"},
       {{"ZORV_CROSS_HOST_NAME", ""}, {"ZORV_CROSS_IOS_NAME", " iPad "}, {"ZORV_CROSS_TEST_FILE", "/x/s.json"}},
       kLocal,
       "on headless=false creds=- phase=45 total=240 host= ios= iPad  file=/x/s.json"},
  };
  for (const Row& r : rows) EXPECT_EQ(describe(from_launch(r.args, env_of(r.vars), r.server)), r.seen) << r.seen;
  // A variable that is set but empty is an error, not a request for the default. The last value
  // has 23 digits, more than a 64-bit integer holds, so overflow must be refused rather than
  // wrapped or clamped.
  for (const char* bad : {"-5", "", "1.5", "99999999999999999999999"})
    EXPECT_FALSE(parse_seconds(env_of({{"V", bad}}), "V", 45)) << bad;
  // Only an unset variable falls back to the default passed in.
  EXPECT_EQ(parse_seconds(env_of({}), "V", 45).value(), std::chrono::seconds(45));
}

// The real program stops before any window with exit code 2 and the sentence.
TEST(TestDriverLaunch, AConfigurationErrorEndsTheProgramWithTwo) {
  const std::string program = std::string(TESSALINE_BINARY_DIR) + "/client/tessaline";
  struct Row {
    std::vector<std::string> env;
    // The program's entire error output, final newline included.
    const char* line;
  };
  // The server is a loopback address in both rows because the built-in one is production, where
  // the second row's lack of credentials would be an error of its own.
  const Row rows[] = {
      {{"ZORV_TEST_DRIVER=cross-prod", "ZORV_CROSS_DESKTOP_EMAIL=a@b.c", "CRDT_SERVER_URL=ws://127.0.0.1:4000/"},
       "[CROSS_TEST_FAILURE] config: set both ZORV_CROSS_DESKTOP_EMAIL and ZORV_CROSS_DESKTOP_PASSWORD, or neither\n"},
      {{"ZORV_TEST_DRIVER=cross_prod", "ZORV_CROSS_TOTAL_TIMEOUT_SECS=ten", "CRDT_SERVER_URL=ws://127.0.0.1:4000/"},
       "[CROSS_TEST_FAILURE] config: ZORV_CROSS_TOTAL_TIMEOUT_SECS must be a whole number of seconds, got \"ten\"\n"},
  };
  for (const Row& r : rows) {
    test_support::ToolOptions o;
    o.env = r.env;
    // With DISPLAY empty there is no X display to open, should a launch get past its configuration
    // by mistake.
    o.env.push_back("DISPLAY=");
    const auto run = test_support::run_tool({program, "--headless"}, o);
    EXPECT_EQ(run.status, 2) << run.err;
    // Full equality, not a search: nothing may be written to the error output before or after the
    // sentence.
    EXPECT_EQ(run.err, r.line);
  }
}

// A start whose window cannot be made (no display here) ends the real program with 1 and the
// shell's error after "Error: " on one line, as the last thing it writes there.
TEST(ProgramLaunch, AWindowThatCannotStartEndsTheProgramWithOneAndItsError) {
  const std::string program = std::string(TESSALINE_BINARY_DIR) + "/client/tessaline";
  // The process id keeps test processes running at the same time out of each other's folders; the
  // removal below clears what an earlier process with the same id may have left.
  const fs::path home = fs::temp_directory_path() / fmt::format("no-display-{}", ::getpid());
  fs::remove_all(home);
  fs::create_directories(home / "settings");
  fs::create_directories(home / "runtime");
  // The XDG base directory rules require the runtime folder to be accessible to its owner alone.
  fs::permissions(home / "runtime", fs::perms::owner_all);
  test_support::ToolOptions o;
  // Both display variables are emptied, since either X11 or Wayland alone could give the program a
  // window. The others point its home, settings, cache and runtime folders into the temporary one,
  // away from the user's own.
  o.env = {"DISPLAY=",
           "WAYLAND_DISPLAY=",
           "HOME=" + home.string(),
           "ZORV_HISTORY_DIR=" + (home / "settings").string(),
           "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
           "XDG_CACHE_HOME=" + (home / "cache").string(),
           "XDG_CONFIG_HOME=" + (home / "config").string()};
  const auto run = test_support::run_tool({program}, o);
  EXPECT_EQ(run.status, 1) << run.err;
  const std::string last_line = "Error: Could not start the windowing system: ";
  // Searching from the end allows other output before the error.
  const auto at = run.err.rfind(last_line);
  // This has to stop the test on failure, because the next checks use the position as an index.
  ASSERT_NE(at, std::string::npos) << run.err;
  EXPECT_TRUE(at == 0 || run.err[at - 1] == '\n') << run.err;
  // The first newline after the error's start must be the last character of the output, which
  // proves both that the message is one line and that nothing follows it.
  EXPECT_EQ(run.err.find('\n', at), run.err.size() - 1) << run.err;
  fs::remove_all(home);
}

TEST(TestDriverLaunch, RunFoldersArePrivateAndNeitherALinkNorAnotherUsers) {
  const fs::path root = fs::temp_directory_path() / fmt::format("driver-folders-{}", ::getpid());
  fs::remove_all(root);
  fs::create_directories(root);
  ASSERT_TRUE(private_folder(root / "fresh"));
  struct stat st {};
  ASSERT_EQ(::stat((root / "fresh").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries, leaving only the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  fs::create_directory(root / "open");
  fs::permissions(root / "open", fs::perms::all);
  ASSERT_TRUE(private_folder(root / "open"));
  ASSERT_EQ(::stat((root / "open").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "an existing folder is made private";
  // The link leads to a folder that was accepted above, so the refusal can only come from the link
  // itself and not from its target.
  fs::create_directory_symlink(root / "fresh", root / "link");
  auto link = private_folder(root / "link");
  ASSERT_FALSE(link);
  EXPECT_NE(link.error().find("symbolic link"), std::string::npos);
  // Giving a folder to another user needs root, so for other users this part is skipped.
  if (::geteuid() == 0) {
    fs::create_directory(root / "theirs");
    ASSERT_EQ(::chown((root / "theirs").c_str(), 65534, 65534), 0);
    auto theirs = private_folder(root / "theirs");
    ASSERT_FALSE(theirs);
    EXPECT_NE(theirs.error().find("another user"), std::string::npos);
  }
  fs::remove_all(root);
}

TEST(TestDriverLaunch, ATestSessionLivesInItsRunsFolderAndGoesWithItsLastHolder) {
  EXPECT_EQ(thread_part("tests::room sync"), "tests__room_sync");
  EXPECT_EQ(thread_part(""), "unnamed");
  EXPECT_EQ(thread_part(std::string(100, 'a')).size(), 80u);
  ::setenv("ZORV_TEST_RUN_ID", "run-7", 1);
  // Declared outside the block so that the path can still be checked once the session is gone.
  fs::path dir;
  {
    auto session = TestSession::create();
    ASSERT_TRUE(session) << session.error();
    dir = (*session)->dir();
    // The run id names the parent folder, and the session's own folder lies directly below it.
    EXPECT_EQ(dir.parent_path(), fs::temp_directory_path() / "brimwold_tests" / "run-7");
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_directory((*session)->credential_dir()));
  }
  ::unsetenv("ZORV_TEST_RUN_ID");
  // The block held the only reference to the session, so leaving it must already have deleted the
  // folder.
  EXPECT_FALSE(fs::exists(dir));
}

}  // namespace
}  // namespace client::test_driver
