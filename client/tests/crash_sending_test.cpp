// Crash reports on the wire: the encoded message against its worked example, one report sent to a
// python3-websockets server (one binary frame, then a close without a code), a silent server left
// at the time bound, a sandboxed run keeping its reports here, the crash user, and a failure
// escaping a worker thread reaching the server as one redacted report.
//
// The test program is itself a sandboxed run (crash_reports_stay_here.cpp): a test that wants a
// report to reach its own server lifts the sandbox for that report alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "client/src/crash/crash.hpp"
#include "shared/src/room_messages/room_messages.hpp"
#include "tests/support/loopback_port.hpp"
#include "tests/support/hex.hpp"
#include "tests/support/run_tool.hpp"

namespace client::crash {
namespace {

namespace fs = std::filesystem;
namespace rm = shared::room_messages;
using namespace std::chrono_literals;

const std::string kServer = (fs::path(TESSALINE_SOURCE_DIR) / "client/tests/crash_ws_server.py").string();

// The server runs on a thread of the test until it has seen one connection end.
struct Server {
  uint16_t port = 0;
  test_support::ToolResult result;
  std::thread thread;
  explicit Server(bool silent = false, int wait_s = 10) {
    const auto port_file = test_support::port_file_path("crash");
    thread = std::thread([this, silent, wait_s, port_file] {
      std::vector<std::string> argv = {"/usr/bin/python3", kServer, port_file.string(),
                                       "--wait=" + std::to_string(wait_s)};
      if (silent) argv.push_back("--silent");
      result = test_support::run_tool(argv);
    });
    port = test_support::wait_for_port_file(port_file).value_or(9);
  }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port) + "/crash"; }
  nlohmann::json finish() {
    thread.join();
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out.empty() ? nlohmann::json() : nlohmann::json::parse(result.out);
  }
};

using test_support::hex;
using test_support::unhex;

constexpr const char* kExample =
    "07000000"
    "0100000000000000"
    "61"
    "0500000000000000"
    "6d61636f73"
    "0100000000000000"
    "62";

TEST(CrashSending, TheMessageIsTheWorkedExample) {
  const auto bytes = encode_crash_report("a", "b");
  EXPECT_EQ(bytes.size(), 35u);
  EXPECT_EQ(hex(bytes), kExample);
}

TEST(CrashSending, OneBinaryFrameThenACloseWithoutACode) {
  ASSERT_TRUE(test_support::require_tool("/usr/bin/python3"));
  Server server;
  ::setenv("CRDT_SERVER_URL", server.url().c_str(), 1);
  set_crash_sandboxed(false);
  send_crash_report_blocking("a", "b");
  set_crash_sandboxed(true);
  const auto seen = server.finish();
  ASSERT_TRUE(seen.is_object()) << server.result.out;
  ASSERT_EQ(seen["frames"].size(), 1u);
  EXPECT_EQ(seen["frames"][0], kExample);
  EXPECT_TRUE(seen["close_code"].is_null()) << seen.dump();
  // The address carries the platform and version tags of every collaboration address.
  EXPECT_NE(seen["path"].get<std::string>().find("p=macos"), std::string::npos) << seen.dump();
}

// Reports need no one's leave: outside a sandboxed run they are sent; a sandboxed run (the headless
// test driver, a test program) writes them to standard error and sends nothing.
TEST(CrashSending, ASandboxedRunSendsNothingAndAnyOtherRunSends) {
  ASSERT_TRUE(test_support::require_tool("/usr/bin/python3"));
  EXPECT_FALSE(crash_reports_leave_machine()) << "a test program keeps its reports here";
  {
    Server server(false, 2);
    ::setenv("CRDT_SERVER_URL", server.url().c_str(), 1);
    testing::internal::CaptureStderr();
    send_crash_report_blocking("a", "the report");
    report_in_background("second", "a");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[crash-report suppressed] the report\n"), std::string::npos) << err;
    EXPECT_NE(err.find("[crash-report suppressed] second\n"), std::string::npos) << err;
    const auto seen = server.finish();
    EXPECT_EQ(seen["frames"].size(), 0u) << seen.dump();
  }
  {
    Server server;
    ::setenv("CRDT_SERVER_URL", server.url().c_str(), 1);
    set_crash_sandboxed(false);
    EXPECT_TRUE(crash_reports_leave_machine());
    report_in_background("sent", "a");
    const auto seen = server.finish();
    set_crash_sandboxed(true);
    ASSERT_EQ(seen["frames"].size(), 1u) << seen.dump();
  }
}

// A failure the application reports itself goes under the user name it is handed (the settings'
// one as it is now, empty when none is set), not the crash user fixed at start.
TEST(CrashSending, AReportedFailureGoesUnderTheNameItIsHandedEvenAnEmptyOne) {
  ASSERT_TRUE(test_support::require_tool("/usr/bin/python3"));
  for (const std::string user : {"", "bo"}) {
    SCOPED_TRACE(user);
    Server server;
    ::setenv("CRDT_SERVER_URL", server.url().c_str(), 1);
    set_crash_sandboxed(false);
    report_in_background("PDF Load Error: broken", user);
    const auto seen = server.finish();
    set_crash_sandboxed(true);
    ASSERT_EQ(seen["frames"].size(), 1u) << seen.dump();
    auto message = rm::decode_message(unhex(seen["frames"][0].get<std::string>()));
    ASSERT_TRUE(message) << message.error();
    const auto* report = std::get_if<rm::CrashReport>(&*message);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->user, user);
    EXPECT_EQ(report->os, "macos");
    EXPECT_EQ(report->backtrace, "PDF Load Error: broken");
  }
}

// A failure the application reports itself travels as the room's messages do: a network thread of
// its own connects, sends the report as its first message and, its outgoing end dropped at once,
// ends the connection with the room connection's closing handshake (a normal close, code 1000),
// where the panic hook's own sender closes without a code.
TEST(CrashSending, AReportedFailureGoesOverANetworkThreadOfItsOwn) {
  ASSERT_TRUE(test_support::require_tool("/usr/bin/python3"));
  Server server;
  ::setenv("CRDT_SERVER_URL", server.url().c_str(), 1);
  set_crash_sandboxed(false);
  report_in_background("Export PDF Error: disk full", "bo");
  const auto seen = server.finish();
  set_crash_sandboxed(true);
  ASSERT_TRUE(seen.is_object()) << server.result.out;
  ASSERT_EQ(seen["frames"].size(), 1u) << seen.dump();
  EXPECT_EQ(seen["frames"][0], hex(encode_crash_report("bo", "Export PDF Error: disk full")));
  EXPECT_EQ(seen["close_code"], 1000) << seen.dump();
  EXPECT_NE(seen["path"].get<std::string>().find("p=macos"), std::string::npos) << seen.dump();
}

TEST(CrashSending, ASilentServerIsLeftAtTheTimeBound) {
  ASSERT_TRUE(test_support::require_tool("/usr/bin/python3"));
  Server server(true, 4);
  ::setenv("CRDT_SERVER_URL", server.url().c_str(), 1);
  set_crash_sandboxed(false);
  const auto t0 = std::chrono::steady_clock::now();
  send_crash_report_blocking("a", "b");
  const auto waited = std::chrono::steady_clock::now() - t0;
  set_crash_sandboxed(true);
  EXPECT_GE(waited, kSendLimit - 100ms);
  EXPECT_LT(waited, kSendLimit + 1500ms);
  server.finish();
}

TEST(CrashSending, TheCrashUserIgnoresBlankNamesAndKeepsSpaces) {
  EXPECT_EQ(crash_user(), "Anonymous");
  set_crash_user("   ");
  EXPECT_EQ(crash_user(), "Anonymous");
  set_crash_user(" ann ");
  EXPECT_EQ(crash_user(), " ann ");
  set_crash_user("");
  EXPECT_EQ(crash_user(), " ann ");
}

TEST(CrashSending, AFailureEscapingAWorkerReachesTheServerRedacted) {
  ASSERT_TRUE(test_support::require_tool("/usr/bin/python3"));
  // Forked from here, so that the child reports to this test's server.
  GTEST_FLAG_SET(death_test_style, "fast");
  Server server;
  const std::string url = server.url();
  EXPECT_EXIT(
      {
        ::setenv("CRDT_SERVER_URL", url.c_str(), 1);
        install_panic_hook();
        install_panic_hook();  // a second call changes nothing
        set_crash_sandboxed(false);
        std::thread([] { throw std::runtime_error("cannot read /home/ann/scores/a.pdf"); }).join();
      },
      testing::KilledBySignal(SIGABRT), "terminate called after throwing");
  const auto seen = server.finish();
  ASSERT_EQ(seen["frames"].size(), 1u) << seen.dump();
  auto message = rm::decode_message(unhex(seen["frames"][0].get<std::string>()));
  ASSERT_TRUE(message) << message.error();
  const auto* report = std::get_if<rm::CrashReport>(&*message);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->user, crash_user());
  EXPECT_EQ(report->os, "macos");
  const std::string& text = report->backtrace;
  EXPECT_EQ(text.rfind("Panic: cannot read /home/<user>/scores/a.pdf\nLocation: ", 0), 0u) << text;
  EXPECT_NE(text.find("\nThread: <unnamed>\nClient: v0.1.87 (macos)\n\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("/home/ann"), std::string::npos) << text;
  EXPECT_EQ(text.find(TESSALINE_SOURCE_DIR), std::string::npos) << text;
  // The trace holds the frame that threw, one entry per frame.
  EXPECT_NE(text.find(": std::thread::_State_impl"), std::string::npos) << text;
  EXPECT_NE(text.find("AFailureEscapingAWorkerReachesTheServerRedacted"), std::string::npos) << text;
}

}  // namespace
}  // namespace client::crash
