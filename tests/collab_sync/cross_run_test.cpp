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

#include "client/src/rooms/presenter.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "tests/support/fake_account_service.hpp"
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
  o.env = {
      "ZORV_TEST_DRIVER=cross-prod",     "CRDT_SERVER_URL=" + server.url(),  "ZORV_CROSS_TEST_FILE=" + status.string(),
      "ZORV_CROSS_PHASE_TIMEOUT_SECS=5", "ZORV_CROSS_TOTAL_TIMEOUT_SECS=40", "DISPLAY=",
      "ZORV_TEST_RUN_ID=cross-run"};
  o.timeout = std::chrono::seconds(60);
  Outcome out;
  std::thread program([&] {
    out.run = test_support::run_tool({std::string(TESSALINE_BINARY_DIR) + "/client/tessaline", "--headless"}, o);
  });
  std::optional<std::string> code;
  for (int i = 0; i < 1500 && !code; ++i) {
    if (auto s = read_status(status); s && (*s)["status"] == "waiting_peer")
      code = (*s)["room_code"].get<std::string>();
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
        peer.write(st.id, client::canvas::view_frame::encode(st));
        drawn = true;
      }
      if (s && (*s)["status"] == "failed") break;
      std::this_thread::sleep_for(10ms);
    }
  }
  program.join();
  const auto py = test_support::run_tool(
      {"python3", "-c",
       "import json, sys; d = json.load(open(sys.argv[1])); print(d['status']); print(d['phase']); "
       "print(d['failure']); print(d['metrics']['received_ios_strokes'])",
       status.string()});
  EXPECT_EQ(py.status, 0) << py.err;
  const auto lines = py.out_lines();
  out.status =
      lines.size() == 4
          ? nlohmann::json{{"status", lines[0]}, {"phase", lines[1]}, {"failure", lines[2]}, {"strokes", lines[3]}}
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
  EXPECT_NE(o.run.out.find("WaitingForIosDrawing: received 1 iOS stroke(s)"), std::string::npos)
      << o.run.out << o.run.err;
  EXPECT_EQ(o.status["phase"], "WaitingForIosAnnotations");
  EXPECT_EQ(o.status["failure"],
            "WaitingForIosAnnotations: iOS annotations incomplete after 5s; missing [\"comment\", \"left-hand "
            "stamp\", \"ligado\", \"fretboard diagram\"]");
  EXPECT_EQ(o.status["strokes"], "1");
}

}  // namespace

namespace {

// The other device played whole: it draws in the blue, places its four annotations once the
// desktop's are in, asks for the presenter role while the desktop presents, frames page 1 around
// (0.35, 0.6) once it presents, undoes its comment once the desktop erased its first stroke, and
// leaves after the desktop's goodbye. The run passes with exit code 0; signed in on the fake
// account service, it deletes its room there once the peer has left.
void run_whole_script(bool with_account) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  namespace rm = shared::room_messages;
  namespace vf = client::canvas::view_frame;
  tests::support::RoomServer server;
  tests::support::FakeAccountService accounts;
  accounts.answer_json("POST", "/api/auth/email/login", 200, R"({"session_id":"s1"})");
  accounts.answer_json("GET", "/api/user/me", 200,
                       R"({"authenticated":true,"email":"host@example.com","username":"host","display_name":"Host"})");
  const fs::path status =
      fs::temp_directory_path() / fmt::format("cross-run-{}-pass-{}.json", ::getpid(), with_account);
  fs::remove(status);
  test_support::ToolOptions o;
  o.env = {
      "ZORV_TEST_DRIVER=cross-prod",      "CRDT_SERVER_URL=" + server.url(),  "ZORV_CROSS_TEST_FILE=" + status.string(),
      "ZORV_CROSS_PHASE_TIMEOUT_SECS=15", "ZORV_CROSS_TOTAL_TIMEOUT_SECS=90", "DISPLAY="};
  if (with_account) {
    o.env.push_back("AUTH_SERVER_URL=" + accounts.base_url());
    o.env.push_back("ZORV_CROSS_DESKTOP_EMAIL=host@example.com");
    o.env.push_back("ZORV_CROSS_DESKTOP_PASSWORD=secret pw");
  }
  // The run's temporary folder is the test's own, so that what the run leaves there can be seen.
  const fs::path temp = fs::temp_directory_path() / fmt::format("cross-run-{}-temp-{}", ::getpid(), with_account);
  fs::remove_all(temp);
  fs::create_directories(temp);
  o.env.push_back("TMPDIR=" + temp.string());
  const auto run_folders = [&temp] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(temp))
      if (e.path().filename().string().rfind("brimwold_cross_", 0) == 0) names.push_back(e.path().filename().string());
    return names;
  };
  o.timeout = std::chrono::seconds(120);
  test_support::ToolResult run;
  std::thread program([&] {
    run = test_support::run_tool({std::string(TESSALINE_BINARY_DIR) + "/client/tessaline", "--headless"}, o);
  });
  std::optional<std::string> code;
  for (int i = 0; i < 1500 && !code; ++i) {
    if (auto s = read_status(status); s && (*s)["status"] == "waiting_peer")
      code = (*s)["room_code"].get<std::string>();
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(code);
  EXPECT_FALSE(run_folders().empty()) << "the run keeps its local state in its temporary folder";
  accounts.answer_json("DELETE", "/api/rooms/" + *code, 200, R"({"rooms":[]})");
  {
    tests::support::RoomPeer peer(5151, *code, "iOSClient");
    peer.join(server.url());
    auto put = [&](const char* map_name, const std::string& id, std::vector<uint8_t> bytes) {
      auto map = peer.doc.get_or_insert_map(map_name);
      auto txn = peer.doc.transact_mut();
      map.insert(*txn, id, platform::crdt::Value::bytes(bytes));
    };
    auto count = [&](const char* map_name) {
      auto map = peer.doc.get_map(map_name);
      auto txn = peer.doc.transact();
      return map ? map->len(*txn) : 0u;
    };
    auto presenter = [&] { return client::rooms::stored_presenter(peer.doc).value_or(""); };
    auto send = [&](rm::MessagePayload m) {
      if (peer.link.net_tx) peer.link.net_tx->send(std::move(m));
    };
    enum { Draw, Annotate, Ask, Frame, Undo, Leave, Gone } step = Draw;
    bool presented = false;  // the peer has been the presenter
    for (int i = 0; i < 9000 && step != Gone; ++i) {
      peer.tick();
      auto s = read_status(status);
      if (s && (*s)["status"] == "failed") break;
      if (step == Draw && s && (*s)["status"] == "peer_joined") {
        client::model::StrokeData st;
        st.id = "ios-stroke";
        st.author = "iOSClient";
        st.points = {{0.3f, 0.3f}, {0.6f, 0.32f}, {0.7f, 0.4f}};
        st.color = {0, 122, 255, 255};
        st.thickness = 4.0f;
        put("strokes_map", st.id, vf::encode(st));
        step = Annotate;
      } else if (step == Annotate && count("accidental_stamps_map") > 0) {
        client::model::CommentData c;
        c.id = "ios-comment";
        c.author = "iOSClient";
        c.text = "iOS Comment";
        put("comments_map", c.id, vf::encode(c));
        client::model::LhStampData lh;
        lh.id = "ios-lh";
        lh.author = "iOSClient";
        put("lh_stamps_map", lh.id, vf::encode(lh));
        client::model::LigadoData li;
        li.id = "ios-ligado";
        li.author = "iOSClient";
        put("ligados_map", li.id, vf::encode(li));
        client::model::FretboardDiagramData fb;
        fb.id = "ios-fretboard";
        fb.author = "iOSClient";
        put("fretboard_diagrams_map", fb.id, vf::encode(fb));
        step = Ask;
      } else if (step == Ask && !presenter().empty() && presenter() != "iOSClient") {  // the desktop presents
        send(rm::RequestToPresent{*code, "iOSClient", "iOSClient"});
        step = Frame;
      } else if (step == Frame && presenter() == "iOSClient" && i % 20 == 0) {
        presented = true;
        rm::ViewportUpdate v;
        v.room_code = *code;
        v.user = "iOSClient";
        v.page_index = 1;
        v.viewport_page = 1;
        v.viewport_center = rm::Point{0.35f, 0.6f};
        v.viewport_span = rm::Point{0.5f, 0.4f};
        send(v);
      } else if (step == Frame && presented && !presenter().empty() && presenter() != "iOSClient") {
        step = Undo;
      } else if (step == Undo && count("strokes_map") == 4) {  // the desktop's first stroke is gone
        auto map = peer.doc.get_or_insert_map("comments_map");
        auto txn = peer.doc.transact_mut();
        map.remove(*txn, "ios-comment");
        step = Leave;
      } else if (step == Leave) {
        auto texts = peer.doc.get_map("texts_map");
        bool done = false;
        if (texts) {
          auto txn = peer.doc.transact();
          texts->for_each(*txn, [&](std::string_view, const platform::crdt::Value& v) {
            if (v.is_bytes())
              if (auto t = vf::decode_canonical<client::model::TextData>(v.as_bytes());
                  t && t->text == "CROSS_TEST_DONE")
                done = true;
          });
        }
        if (done) step = Gone;
      }
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(step, Gone) << run.out;
  }  // the peer leaves the room
  program.join();
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("[CROSS_TEST_PASS] desktop\n"), std::string::npos) << run.out;
  // The run's local state and its copy of the score go with it; the launch does not print where
  // that state was kept.
  EXPECT_EQ(run_folders(), std::vector<std::string>{});
  EXPECT_EQ(run.out.find(temp.string()), std::string::npos) << run.out;
  fs::remove_all(temp);
  if (with_account) {
    EXPECT_NE(run.out.find("SigningIn: signed in as host@example.com"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Teardown: room deleted"), std::string::npos) << run.out;
    EXPECT_EQ(accounts.requests_to("DELETE", "/api/rooms/" + *code).size(), 1u);
    EXPECT_EQ(run.out.find("secret pw") + run.err.find("secret pw"), 2 * std::string::npos)
        << "the password is never printed";
  } else {
    EXPECT_NE(run.out.find("no session, so no room to delete (local relay only)"), std::string::npos);
    EXPECT_TRUE(accounts.requests().empty());
  }
  const auto py = test_support::run_tool(
      {"python3", "-c",
       "import json, sys; d = json.load(open(sys.argv[1])); m = d['metrics']; "
       "print(d['status'], d['phase'], m['peer_connected'], m['received_ios_strokes'], m['received_ios_comments'], "
       "m['received_ios_stamps'], m['handoff_granted'], m['framing_centre_matched'], m['painted_ios_stroke'])",
       status.string()});
  ASSERT_EQ(py.status, 0) << py.err;
  EXPECT_EQ(py.out, "passed Completed True 1 1 2 True True True\n");
  fs::remove(status);
}

TEST(CrossRun, TheWholeScriptPassesAgainstAPeerThatPlaysItsPart) { run_whole_script(false); }
TEST(CrossRun, SignedInTheWholeScriptPassesAndDeletesItsRoom) { run_whole_script(true); }

}  // namespace
