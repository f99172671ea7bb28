// The scripted cross-device run of the real program, headless, against the loopback room server
// with a scripted peer in the other device's place: the peer's stroke in a blue one step off is
// never counted, one in the right blue is counted once it reached the screen (painted opaque: the
// painter premultiplies a translucent colour), and each run ends
// with exit code 1, the phase's failure line and a status file that Python's json reads.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "client/src/tools/view_frame.hpp"
#include "tests/support/room_peer.hpp"
#include "tests/support/room_server.hpp"
#include "tests/support/run_tool.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::optional<nlohmann::json> read_status(const fs::path& p) {
  std::ifstream in(p);
  if (!in) return std::nullopt;
  try {
    return nlohmann::json::parse(in);
  } catch (...) {
    return std::nullopt;
  }
}

struct Outcome {
  test_support::ToolResult run;
  nlohmann::json status;
};

// Starts the program, joins its room as the other device once it waits for it, draws one stroke
// in `blue` and lets the run end on its five-second phase limit.
Outcome run_against_peer(std::array<uint8_t, 4> blue) {
  tests::support::RoomServer server;
  const fs::path status = fs::temp_directory_path() / fmt::format("cross-run-{}-{}.json", ::getpid(), blue[2]);
  fs::remove(status);
  test_support::ToolOptions o;
  o.env = {"ZORV_TEST_DRIVER=cross-prod", "CRDT_SERVER_URL=" + server.url(), "ZORV_CROSS_TEST_FILE=" + status.string(),
           "ZORV_CROSS_PHASE_TIMEOUT_SECS=5", "ZORV_CROSS_TOTAL_TIMEOUT_SECS=40", "DISPLAY=", "ZORV_TEST_RUN_ID=cross-run"};
  o.timeout = std::chrono::seconds(60);
  Outcome out;
  std::thread program([&] {
    out.run = test_support::run_tool({std::string(TESSALINE_BINARY_DIR) + "/client/tessaline", "--headless"}, o);
  });
  std::optional<std::string> code;
  for (int i = 0; i < 1500 && !code; ++i) {
    if (auto s = read_status(status); s && (*s)["status"] == "waiting_peer") code = (*s)["room_code"].get<std::string>();
    std::this_thread::sleep_for(10ms);
  }
  if (code) {
    tests::support::RoomPeer peer(4242, *code, "iOSClient");
    peer.join(server.url());
    bool drawn = false;
    for (int i = 0; i < 1500; ++i) {
      peer.tick();
      auto s = read_status(status);
      if (!drawn && s && (*s)["status"] == "peer_joined") {
        client::model::StrokeData st;
        st.id = "ios-stroke";
        st.author = "iOSClient";
        st.points = {{0.3f, 0.3f}, {0.6f, 0.32f}, {0.7f, 0.4f}};
        st.color = blue;
        st.thickness = 4.0f;
        peer.write(st.id, client::tools::view_frame::encode(st));
        drawn = true;
      }
      if (s && (*s)["status"] == "failed") break;
      std::this_thread::sleep_for(10ms);
    }
  }
  program.join();
  const auto py = test_support::run_tool(
      {"python3", "-c", "import json, sys; d = json.load(open(sys.argv[1])); print(d['status']); print(d['phase']); "
                        "print(d['failure']); print(d['metrics']['received_ios_strokes'])",
       status.string()});
  EXPECT_EQ(py.status, 0) << py.err;
  const auto lines = py.out_lines();
  out.status = lines.size() == 4 ? nlohmann::json{{"status", lines[0]}, {"phase", lines[1]}, {"failure", lines[2]},
                                                  {"strokes", lines[3]}}
                                 : nlohmann::json();
  fs::remove(status);
  return out;
}

TEST(CrossRun, APeerStrokeOneStepOffTheBlueIsNeverCounted) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  const auto o = run_against_peer({0, 122, 254, 255});
  EXPECT_EQ(o.run.status, 1) << o.run.out << o.run.err;
  EXPECT_NE(o.run.err.find("[CROSS_TEST_FAILURE] WaitingForIosDrawing: no blue stroke from iOSClient within 5s\n"),
            std::string::npos)
      << o.run.err;
  EXPECT_EQ(o.status["status"], "failed");
  EXPECT_EQ(o.status["phase"], "WaitingForIosDrawing");
  EXPECT_EQ(o.status["failure"], "WaitingForIosDrawing: no blue stroke from iOSClient within 5s");
  EXPECT_NE(o.run.out.find("iOSClient is in the room"), std::string::npos) << o.run.out;
  EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "brimwold_tests" / "cross-run" / "main"));
}

TEST(CrossRun, APeerStrokeInTheBlueIsCountedOnceItIsPainted) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  const auto o = run_against_peer({0, 122, 255, 255});
  EXPECT_EQ(o.run.status, 1) << o.run.out << o.run.err;
  EXPECT_NE(o.run.out.find("WaitingForIosDrawing: received 1 iOS stroke(s)"), std::string::npos) << o.run.out << o.run.err;
  EXPECT_EQ(o.status["phase"], "WaitingForIosAnnotations");
  EXPECT_EQ(o.status["failure"],
            "WaitingForIosAnnotations: iOS annotations incomplete after 5s; missing [\"comment\", \"left-hand "
            "stamp\", \"ligado\", \"fretboard diagram\"]");
  EXPECT_EQ(o.status["strokes"], "1");
}

}  // namespace
