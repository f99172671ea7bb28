// Private comments in a room through the room server and two application objects: what the
// author keeps private is shown to the author and never reaches the server or the other
// participant, neither in the room's first state nor in any update, including the resync that
// follows a reconnection; it comes back when the room is joined again. A whole lesson runs on the
// room server and the fake account service: a student's join link, presenting, comments, the
// recap and the guest lesson kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/src/uuid.hpp"
#include "client/src/app/account.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/room_share.hpp"
#include "client/src/app/room_share_state.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/rooms/comments.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "platform/src/shell/harness.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "tests/support/fake_account_service.hpp"
#include "tests/support/room_server.hpp"
#include "tests/support/run_tool.hpp"

namespace rm = shared::room_messages;
namespace sh = platform::shell;
namespace cm = client::rooms::comments;
using client::app::PdfViewerApp;
using tests::support::RoomServer;
using namespace std::chrono_literals;

namespace {

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    char tmpl[] = "/tmp/tessaline-private-XXXXXX";
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

sh::Harness& harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

struct Participant {
  std::shared_ptr<TempDir> settings;
  std::unique_ptr<sh::App> holder;
  PdfViewerApp* app = nullptr;

  // A new program on its own settings, or on those another left behind.
  Participant(const std::string& name, const RoomServer& server, std::shared_ptr<TempDir> kept = nullptr)
      : settings(kept ? kept : std::make_shared<TempDir>()) {
    ::setenv("HOME", settings->path.c_str(), 1);
    ::setenv("ZORV_HISTORY_DIR", settings->path.c_str(), 1);
    holder = harness().create([](sh::CreationContext& ctx) {
      return std::unique_ptr<sh::App>(PdfViewerApp::new_(ctx, {}, client::app::AppServices::offline()));
    });
    app = static_cast<PdfViewerApp*>(holder.get());
    app->history->config.username = name;
    app->room->server_url = server.url();
  }
  void frame() { harness().run_frame(*app); }
  void comment(const std::string& id, const std::string& text, bool is_private) {
    cm::CommentData c;
    c.id = id;
    c.author = app->history->config.username;
    c.page_index = 0;
    c.pos = {0.4f, 0.6f};
    c.text = text;
    c.timestamp = 1766000000000;
    client::app::rooms::write_comment(*app, c, is_private);
  }
  // What this participant's page shows: comment id → private.
  std::map<std::string, bool> shown() {
    std::map<std::string, bool> out;
    for (const auto& s : client::app::rooms::shown_comments(*app)) out[s.comment.id] = s.is_private;
    return out;
  }
  // Signed in as the account with this session token (the account service itself is not reached).
  void signed_in_with(const std::string& token) {
    client::api::Identity id;
    id.token = token;
    id.email = app->history->config.username + "@example.com";
    id.username = app->history->config.username;
    app->account->auth->state = client::auth::state::SignedIn{id};
  }
  bool holds(const std::string& id) { return cm::get_comment(*app->annotations->doc, id).has_value(); }
  std::uint64_t connects() const { return app->room->link->seen_connects; }
};

template <class Fn>
bool frames_until(std::vector<Participant*> ps, Fn done) {
  for (int i = 0; i < 3000; ++i) {
    for (Participant* p : ps) p->frame();
    if (done()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

bool contains(const std::vector<std::uint8_t>& bytes, std::string_view text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Every document byte the server took in: first states, updates, resyncs, and its own copy.
std::vector<std::vector<std::uint8_t>> everything_sent(const RoomServer& server, const std::string& room) {
  std::vector<std::vector<std::uint8_t>> out;
  for (const auto& m : server.received()) {
    if (auto* init = std::get_if<rm::InitRoom>(&m)) out.push_back(init->initial_crdt_state);
    if (auto* update = std::get_if<rm::SyncUpdate>(&m)) out.push_back(update->crdt_delta);
    if (auto* resync = std::get_if<rm::Resync>(&m)) out.push_back(resync->state_vector);
  }
  if (auto doc = server.document(room)) out.push_back(*doc);
  return out;
}

std::size_t count_holding(const std::vector<std::vector<std::uint8_t>>& sent, std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(sent.begin(), sent.end(), [&](const auto& b) { return contains(b, text); }));
}

std::filesystem::path copy_score(const TempDir& dir) {
  const auto to = dir.path / "Etude in D.pdf";
  std::filesystem::copy_file(TESSALINE_SOURCE_DIR "/client/tests/fixtures/pdf/etude.pdf", to);
  return to;
}

}  // namespace

TEST(AppRoomsPrivateComments, NeverLeaveTheAuthorEvenThroughAReconnectionResync) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores;
  ASSERT_TRUE(ann.app->open_file_path(copy_score(scores)));
  ann.comment("c-local-shared", "SHARED-LOCAL-NOTE", false);
  ann.comment("c-local-private", "PRIVATE-LOCAL-NOTE", true);
  ASSERT_EQ(ann.shown(), (std::map<std::string, bool>{{"c-local-private", true}, {"c-local-shared", false}}));

  client::app::room_share::share_room_with_code(*ann.app, "PRIVROOM01", "  ");
  const auto* room = std::get_if<client::app::mode::Room>(&ann.app->mode);
  ASSERT_TRUE(room);
  EXPECT_TRUE(room->hosted);
  EXPECT_EQ(room->name, "Etude in D") << "a blank name names the room after the score";
  EXPECT_FALSE(ann.holds("c-local-private")) << "the room's document never holds the private comment";
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("PRIVROOM01").has_value(); }));
  bo.app->start_join("PRIVROOM01");
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-local-shared"); }));

  ann.comment("c-room-private", "PRIVATE-ROOM-NOTE", true);
  ann.comment("c-room-shared", "SHARED-ROOM-NOTE", false);
  // A shared comment made private in the room leaves the room's document.
  ann.comment("c-turned", "TURNED-PRIVATE-NOTE", false);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-room-shared") && bo.holds("c-turned"); }));
  ASSERT_TRUE(client::app::rooms::edit_comment(*ann.app, "c-turned", "TURNED-PRIVATE-NOTE, mine now", true));
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return !bo.holds("c-turned"); }));

  // Every connection drops; both come back and announce themselves with a resync.
  const auto before = std::make_pair(ann.connects(), bo.connects());
  server.drop_connections();
  ASSERT_TRUE(
      frames_until({&ann, &bo}, [&] { return ann.connects() > before.first && bo.connects() > before.second; }));
  ann.comment("c-after", "SHARED-AFTER-NOTE", false);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-after"); }));

  const auto sent = everything_sent(server, "PRIVROOM01");
  EXPECT_GE(count_holding(sent, "SHARED-LOCAL-NOTE"), 2u) << "the search finds comment texts in what was sent";
  EXPECT_GE(count_holding(sent, "SHARED-AFTER-NOTE"), 1u);
  EXPECT_EQ(count_holding(sent, "PRIVATE-LOCAL-NOTE"), 0u);
  EXPECT_EQ(count_holding(sent, "PRIVATE-ROOM-NOTE"), 0u);
  EXPECT_EQ(count_holding(sent, "mine now"), 0u) << "the edit made after it turned private stays home";
  for (const char* id : {"c-local-private", "c-room-private", "c-turned"}) EXPECT_FALSE(bo.holds(id)) << id;
  EXPECT_EQ(bo.shown(),
            (std::map<std::string, bool>{{"c-after", false}, {"c-local-shared", false}, {"c-room-shared", false}}));
  EXPECT_EQ(ann.shown(), (std::map<std::string, bool>{{"c-after", false},
                                                      {"c-local-private", true},
                                                      {"c-local-shared", false},
                                                      {"c-room-private", true},
                                                      {"c-room-shared", false},
                                                      {"c-turned", true}}));

  // Leaving the room for the score: the private notes go back into the score's own marks.
  ann.app->leave_room();
  ASSERT_TRUE(std::holds_alternative<client::app::mode::LocalDocument>(ann.app->mode));
  EXPECT_EQ(cm::get_comment(*ann.app->annotations->doc, "c-room-private")->text, "PRIVATE-ROOM-NOTE");
  EXPECT_EQ(ann.shown().at("c-room-private"), true);
}

TEST(AppRoomsPrivateComments, AJoinedRoomsPrivateCommentComesBackWhenTheRoomIsJoinedAgain) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores;
  ASSERT_TRUE(ann.app->open_file_path(copy_score(scores)));
  ann.comment("c-ann", "ANN-SHARED", false);
  client::app::room_share::share_room_with_code(*ann.app, "PRIVROOM02", "Lesson");
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("PRIVROOM02").has_value(); }));
  bo.app->start_join("PRIVROOM02");
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-ann"); }));
  bo.comment("c-bo-private", "BO-PRIVATE-NOTE", true);
  bo.comment("c-bo-shared", "BO-SHARED-NOTE", false);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return ann.holds("c-bo-shared"); }));
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-bo-shared"); }));
  const auto& cache = bo.app->history->config.room_comments_cache;
  ASSERT_TRUE(cache.count("PRIVROOM02"));
  EXPECT_EQ(cache.at("PRIVROOM02").size(), 3u) << "the settings keep what bo sees, the private note included";

  bo.app->leave_room();
  EXPECT_TRUE(std::holds_alternative<client::app::mode::Dashboard>(bo.app->mode));
  // The program ends; started again on the same settings, bo joins the room again.
  auto kept = bo.settings;
  bo.holder.reset();
  Participant again("bo", server, kept);
  again.app->start_join("PRIVROOM02");
  EXPECT_TRUE(again.shown().empty()) << "a joined room starts from a fresh document";
  ASSERT_TRUE(
      frames_until({&ann, &again}, [&] { return again.holds("c-ann") && again.shown().count("c-bo-private"); }));
  EXPECT_EQ(again.shown(),
            (std::map<std::string, bool>{{"c-ann", false}, {"c-bo-private", true}, {"c-bo-shared", false}}));
  EXPECT_EQ(cm::get_comment(*again.app->annotations->doc, "c-bo-private"), std::nullopt);
  EXPECT_FALSE(ann.shown().count("c-bo-private"));
  EXPECT_EQ(count_holding(everything_sent(server, "PRIVROOM02"), "BO-PRIVATE-NOTE"), 0u);
  EXPECT_GE(count_holding(everything_sent(server, "PRIVROOM02"), "BO-SHARED-NOTE"), 1u);
}

// A score hosted from one window is the score the joined window shows; the joiner's own score,
// open when it joined, keeps its marks in its own file.
TEST(AppRoomsHosting, TheJoinedWindowShowsTheHostsScoreAndTheJoinersOwnScoreKeepsItsMarks) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores, own;
  const auto score = copy_score(scores);
  ASSERT_TRUE(ann.app->open_file_path(score));
  const auto bo_score = copy_score(own);
  ASSERT_TRUE(bo.app->open_file_path(bo_score));
  bo.comment("c-bo-own", "BO-OWN-SCORE-NOTE", false);
  client::app::room_share::share_room_with_code(*ann.app, "HOSTROOM01", "Duet");
  const auto& hosted = ann.app->history->config.items;
  ASSERT_TRUE(std::any_of(hosted.begin(), hosted.end(), [](const auto& i) {
    return i.item_type == client::history::ItemType::RemoteRoom && i.id == "HOSTROOM01" && i.hosted &&
           i.name == std::optional<std::string>("Duet");
  }));

  // The score travels with the room's first state, which a joiner gets once the host's is in.
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("HOSTROOM01").has_value(); }));
  bo.app->start_join("HOSTROOM01");
  const std::vector<std::uint8_t> etude = [&] {
    std::ifstream in(score, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
  }();
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.app->document->pdf_bytes == etude; }))
      << "the room's score came with its state";
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] {
    auto* r = std::get_if<client::app::mode::Room>(&bo.app->mode);
    return r && r->name == std::optional<std::string>("Duet");
  }));
  EXPECT_FALSE(bo.holds("c-bo-own")) << "the joiner's own marks are not uploaded";
  bo.comment("c-bo-room", "BO-ROOM-NOTE", false);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return ann.holds("c-bo-room"); }));
  bo.app->leave_room();
  EXPECT_TRUE(std::holds_alternative<client::app::mode::Dashboard>(bo.app->mode));
  for (int i = 0; i < 3; ++i) bo.frame();
  // The joiner's score, opened again, holds its own mark and none of the room's.
  ASSERT_TRUE(bo.app->open_file_path(bo_score));
  EXPECT_TRUE(bo.holds("c-bo-own"));
  EXPECT_FALSE(bo.holds("c-bo-room"));
}

// A teacher coming back to a room of their own through a join (the start page, the roster's
// Resume Lesson) hosts it again: the score comes from the room, a lesson begins with the join,
// and leaving with a mark made since then asks first whether to send the recap.
TEST(AppRoomsHosting, ComingBackToOnesOwnRoomHostsItAgainAndStartsALesson) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores;
  const auto score = copy_score(scores);
  ASSERT_TRUE(ann.app->open_file_path(score));
  client::app::room_share::share_room_with_code(*ann.app, "BACKROOM01", "Lessons");
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("BACKROOM01").has_value(); }));
  ann.app->leave_room();
  for (int i = 0; i < 3; ++i) ann.frame();
  ann.signed_in_with("tok-ann");
  ann.app->start_join("BACKROOM01");
  const auto* r = std::get_if<client::app::mode::Room>(&ann.app->mode);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->hosted) << "the history says ann hosts this room";
  ASSERT_TRUE(ann.app->rooms->students->lesson_started_ms);
  const std::vector<std::uint8_t> etude = [&] {
    std::ifstream in(score, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
  }();
  ASSERT_TRUE(frames_until({&ann}, [&] { return ann.app->document->pdf_bytes == etude; }))
      << "the host's score comes with the room's state";
  // A joiner who never hosted it does not host it.
  bo.app->start_join("BACKROOM01");
  const auto* br = std::get_if<client::app::mode::Room>(&bo.app->mode);
  ASSERT_TRUE(br);
  EXPECT_FALSE(br->hosted);
  EXPECT_FALSE(bo.app->rooms->students->lesson_started_ms);

  cm::CommentData c;
  c.id = base::uuid_v7();
  c.author = "ann";
  c.pos = {0.5f, 0.5f};
  c.text = "Bar 12: lighter";
  c.timestamp = static_cast<std::int64_t>(base::uuid_v7_time_ms(c.id));
  client::app::rooms::write_comment(*ann.app, c, false);
  ann.frame();
  client::app::rooms::close_room(*ann.app);
  EXPECT_TRUE(ann.app->rooms->students->recap_prompt) << "a lesson with a mark offers the recap";
  EXPECT_TRUE(std::holds_alternative<client::app::mode::Room>(ann.app->mode));
  client::app::rooms::answer_recap_prompt(*ann.app, false);
  EXPECT_FALSE(std::holds_alternative<client::app::mode::Room>(ann.app->mode));
}

// A guest lesson kept on the student's computer: the score and its marks (the private note marked
// so) under "lessons" beside the settings, a second lesson of the same room beside the first.
TEST(AppRoomsGuestLesson, EndingItKeepsTheScoreWithItsMarksAndNeverReplacesAnEarlierLesson) {
  RoomServer server;
  Participant ann("ann", server), sam("sam", server);
  TempDir scores;
  ASSERT_TRUE(ann.app->open_file_path(copy_score(scores)));
  client::app::room_share::share_room_with_code(*ann.app, "LESSON0001", "Etude");
  // The score travels with the room's first state, which a guest gets once the host's is in.
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("LESSON0001").has_value(); }));
  const client::rooms::GuestJoin guest{"Sam", "LESSON0001", "sam-slug", "guest-token", "Ms Ann"};
  const auto folder = sam.app->history->path.parent_path() / "lessons";
  for (const char* name : {"Lesson with Ms Ann - LESSON0001.pdf", "Lesson with Ms Ann - LESSON0001 (2).pdf"}) {
    client::app::rooms::join_as_guest(*sam.app, guest);
    ASSERT_TRUE(frames_until({&ann, &sam}, [&] { return sam.app->document->pdf_bytes.has_value(); }));
    sam.comment(std::string("c-") + name, "SAM-SHARED-NOTE", false);
    sam.comment(std::string("p-") + name, "SAM-PRIVATE-NOTE", true);
    ASSERT_TRUE(frames_until({&ann, &sam}, [&] { return ann.holds(std::string("c-") + name); }));
    client::app::rooms::end_guest_lesson(*sam.app);
    const auto kept = folder / name;
    ASSERT_TRUE(std::filesystem::is_regular_file(kept)) << kept;
    EXPECT_EQ(sam.app->document_path(), kept);
    EXPECT_TRUE(std::holds_alternative<client::app::mode::LocalDocument>(sam.app->mode));
    EXPECT_TRUE(sam.app->rooms->students->claim.has_value()) << "the claim window opens";
    auto marks = client::sidecar::load_sidecar(client::sidecar::sidecar_path(kept));
    ASSERT_TRUE(marks) << marks.error();
    EXPECT_TRUE(marks->comments.count(std::string("c-") + name));
    EXPECT_TRUE(marks->comments.count(std::string("p-") + name));
    // The room's private notes (this lesson's and the earlier one's) are marked private, no other.
    EXPECT_TRUE(marks->private_comments.count(std::string("p-") + name));
    for (const auto& id : marks->private_comments) EXPECT_EQ(id.rfind("p-", 0), 0u) << id;
  }
  // The claim window shows over the kept score; "Not Now" closes it and ends the guest lesson.
  for (int i = 0; i < 3; ++i) sam.frame();
  const auto later = sam.app->rooms->claim_layout.later;
  ASSERT_GT(later.width(), 0);
  harness().click({later.center().x, later.center().y});
  for (int i = 0; i < 3; ++i) sam.frame();
  EXPECT_FALSE(sam.app->rooms->students->claim);
  EXPECT_FALSE(sam.app->rooms->students->guest);
  EXPECT_EQ(count_holding(everything_sent(server, "LESSON0001"), "SAM-PRIVATE-NOTE"), 0u);
  EXPECT_GE(count_holding(everything_sent(server, "LESSON0001"), "SAM-SHARED-NOTE"), 1u);
}

// The host crowns itself with the presenter shortcut; the joined window follows and is told, and
// stops following when the host stands down.
TEST(AppRoomsPresenter, TheJoinedWindowFollowsTheHostsPresenting) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores;
  ASSERT_TRUE(ann.app->open_file_path(copy_score(scores)));
  client::app::room_share::share_room_with_code(*ann.app, "PRESENT001", "Class");
  bo.app->start_join("PRESENT001");
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] {
    return ann.app->presence->participant_last_seen.count("bo") && bo.app->presence->participant_last_seen.count("ann");
  }));
  // The host crowns itself first; the guest's own try, refused, comes in the frame that also
  // brings the host's change, which must still reach the guest's window as news.
  ann.app->board->deferred_calls.push_back("crown_presenter");
  ASSERT_TRUE(frames_until({&ann}, [&] {
    const auto doc = server.document("PRESENT001");
    return doc && contains(*doc, "active_presenter_id") && contains(*doc, "ann");
  }));
  std::this_thread::sleep_for(300ms);  // the server's copy on its way to the guest
  bo.app->board->deferred_calls.push_back("crown_presenter");
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.app->rooms->presenter.follow.following; }));
  const auto bo_room = client::app::rooms::presenter_room(*bo.app);
  EXPECT_EQ(bo.app->rooms->presenter.active(bo_room), "ann") << "only the host crowns";
  EXPECT_NE(std::find(bo.app->board->toasts.begin(), bo.app->board->toasts.end(), "👑 ann is now the presenter"),
            bo.app->board->toasts.end());
  EXPECT_EQ(std::count(ann.app->board->toasts.begin(), ann.app->board->toasts.end(), "👑 ann is now the presenter"), 1)
      << "the host is told once, by its own crowning, not again when its frame sees the change";
  EXPECT_FALSE(ann.app->rooms->presenter.follow.following);
  ann.app->board->deferred_calls.push_back("stand_down_as_presenter");
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return !bo.app->rooms->presenter.follow.following; }));
  EXPECT_EQ(bo.app->board->toasts.back(), "Presenter stopped presenting");
}

static std::string hex(const std::vector<std::uint8_t>& b) {
  std::string out;
  for (auto v : b) out += fmt::format("{:02x}", v);
  return out;
}

// The same through a yjs peer under node: joining after the host's reconnection, it holds the
// shared comments and none of the private ones, and ours shows what it wrote.
TEST(AppRoomsPrivateComments, AYjsPeerJoiningAfterAReconnectionHoldsNoPrivateComment) {
  ASSERT_TRUE(test_support::require_tool("node"));
  RoomServer server;
  Participant ann("ann", server);
  TempDir scores;
  ASSERT_TRUE(ann.app->open_file_path(copy_score(scores)));
  ann.comment("c-before", "SHARED-BEFORE", false);
  ann.comment("p-before", "PRIVATE-BEFORE", true);
  client::app::room_share::share_room_with_code(*ann.app, "YJSROOM001", "Peer");
  ASSERT_TRUE(frames_until({&ann}, [&] { return ann.connects() == 1; }));
  ann.comment("p-during", "PRIVATE-DURING", true);
  server.drop_connections();
  ASSERT_TRUE(frames_until({&ann}, [&] { return ann.connects() == 2; }));
  ann.comment("c-after", "SHARED-AFTER", false);
  for (int i = 0; i < 5; ++i) ann.frame();

  cm::CommentData theirs;
  theirs.id = "c-yan";
  theirs.author = "yan";
  theirs.text = "From yjs";
  theirs.timestamp = 1766000000000;
  test_support::ToolResult result;
  std::thread peer([&] {
    result = test_support::run_tool(
        {"node", TESSALINE_SOURCE_DIR "/tests/collab_sync/rooms_yjs_peer.js", server.url(), "YJSROOM001", "yan",
         "c-after", "c-yan", hex(client::tools::view_frame::encode(theirs))},
        {.env = {"TESSALINE_NODE_MODULES=" TESSALINE_NODE_MODULES}});
  });
  const bool arrived = frames_until({&ann}, [&] { return ann.holds("c-yan"); });
  peer.join();
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_TRUE(arrived);
  EXPECT_EQ(nlohmann::json::parse(result.out)["comments"], nlohmann::json::array({"c-after", "c-before", "c-yan"}));
  EXPECT_EQ(ann.shown(),
            (std::map<std::string, bool>{
                {"c-after", false}, {"c-before", false}, {"c-yan", false}, {"p-before", true}, {"p-during", true}}));
}

// The session token goes with the room's first message, hosting and joining alike, and is not
// written to the program's output; without a session the first message carries none.
TEST(AppRoomsHosting, TheFirstMessageCarriesTheSessionTokenAndNothingPrintsIt) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server), cy("cy", server);
  TempDir scores;
  ASSERT_TRUE(ann.app->open_file_path(copy_score(scores)));
  ann.signed_in_with("tok-ann-7f3a91");
  bo.signed_in_with("tok-bo-c20d55");
  ASSERT_TRUE(client::app::account::session_token(*ann.app).has_value());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  client::app::room_share::share_room_with_code(*ann.app, "TOKENROOM1", "Trio");
  const bool host_in = frames_until({&ann}, [&] { return server.document("TOKENROOM1").has_value(); });
  bo.app->start_join("TOKENROOM1");
  cy.app->start_join("TOKENROOM1");
  const auto joins = [&] {
    std::vector<rm::JoinRoom> out;
    for (const auto& m : server.received())
      if (auto* j = std::get_if<rm::JoinRoom>(&m)) out.push_back(*j);
    return out;
  };
  const bool joined = frames_until({&ann, &bo, &cy}, [&] { return joins().size() >= 2; });
  const std::string out = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(host_in);
  ASSERT_TRUE(joined);

  std::optional<std::optional<std::string>> host_token;
  for (const auto& m : server.received())
    if (auto* init = std::get_if<rm::InitRoom>(&m)) host_token = init->auth_token;
  ASSERT_TRUE(host_token.has_value()) << "the host's first message reached the server";
  EXPECT_EQ(*host_token, std::optional<std::string>("tok-ann-7f3a91"));
  std::map<std::optional<std::string>, int> tokens;
  for (const auto& j : joins()) ++tokens[j.auth_token];
  EXPECT_EQ(tokens[std::optional<std::string>("tok-bo-c20d55")], 1) << "the signed-in joiner sends its token";
  EXPECT_EQ(tokens[std::nullopt], 1) << "a joiner without a session sends none";
  for (const char* secret : {"tok-ann-7f3a91", "tok-bo-c20d55"})
    EXPECT_EQ(out.find(secret), std::string::npos) << secret << " was printed";
}

// A join that reaches the server before the host's first state gets a room with no score; once the
// host's state is in, the joiner asks again and shows the host's score.
TEST(AppRoomsHosting, AJoinerThatArrivedBeforeTheHostGetsTheScoreOnceTheHostIsIn) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores;
  const auto score = copy_score(scores);
  ASSERT_TRUE(ann.app->open_file_path(score));
  bo.app->start_join("EARLYROOM1");
  // The joiner is in the room, which has no score yet.
  ASSERT_TRUE(frames_until({&bo}, [&] { return bo.app->rooms->joined_without_score; }));
  EXPECT_FALSE(bo.app->document->pdf_bytes.has_value());
  for (const auto& m : server.received())
    ASSERT_FALSE(std::holds_alternative<rm::InitRoom>(m)) << "the host's state is not on the server yet";

  client::app::room_share::share_room_with_code(*ann.app, "EARLYROOM1", "Early");
  ann.comment("c-ann", "ANN-ROOM-NOTE", false);
  const std::vector<std::uint8_t> etude = [&] {
    std::ifstream in(score, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
  }();
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.app->document->pdf_bytes == etude; }))
      << "the joiner asked again once the host's state was in";
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.holds("c-ann"); }));
  EXPECT_LE(bo.app->rooms->score_asks, 3);
  EXPECT_GE(bo.app->rooms->score_asks, 1);
  // The joiner's marks still reach the host after the second join.
  bo.comment("c-bo", "BO-ROOM-NOTE", false);
  EXPECT_TRUE(frames_until({&ann, &bo}, [&] { return ann.holds("c-bo"); }));
}

namespace {

// The account service's address for the program's requests, while the test runs.
struct ServiceAddress {
  explicit ServiceAddress(const std::string& url) { ::setenv("AUTH_SERVER_URL", url.c_str(), 1); }
  ~ServiceAddress() { ::unsetenv("AUTH_SERVER_URL"); }
};

}  // namespace

// A whole lesson on the two fake servers. The teacher, signed in, hosts a score and adds a student
// to the room; the student, signed out, opens the student's join link, which the service resolves
// to a guest lesson; the teacher presents and the student follows; both comment, shared and
// private, before and after every connection drops; the teacher leaves with a recap sent to the
// student; the student's lesson is kept under "lessons". No private note of either reaches the
// room server, the other participant or the account service (the recap's snapshot included).
TEST(AppRoomsLesson, AGuestLessonFromAStudentsLinkToTheRecap) {
  tests::support::FakeAccountService service;
  ServiceAddress address(service.base_url());
  const std::string student_json =
      R"({"id":41,"student_name":"Sam Lee","note":"","slug":"sam-lee-4k2",)"
      R"("join_url":"http://localhost:3000/join/sam-lee-4k2","room_code":"DONEROOM01"})";
  service.answer_json("POST", "/api/teacher/students", 200, student_json);
  service.answer_json("GET", "/api/teacher/students", 200, R"({"students":[)" + student_json + "]}");
  service.answer_json("GET", "/api/join/resolve/sam-lee-4k2", 200,
                      R"({"kind":"guest","student_name":"Sam Lee","room_code":"DONEROOM01","slug":"sam-lee-4k2",)"
                      R"("guest_token":"guest-tok-9","teacher_name":"Ms Ann"})");
  service.answer_json("POST", "/api/join/session", 200, "{}");
  service.answer_json("POST", "/api/teacher/lesson-recap/send", 200, R"({"ok":true})");

  RoomServer server;
  Participant ann("ann", server), sam("sam", server);
  ann.signed_in_with("tok-ann-lesson");
  TempDir scores;
  ASSERT_TRUE(ann.app->open_file_path(copy_score(scores)));
  ann.comment("a-shared-before", "ANN-SHARED-BEFORE", false);
  ann.comment("a-private-before", "ANN-PRIVATE-BEFORE", true);
  client::app::room_share::share_room_with_code(*ann.app, "DONEROOM01", "Etude lesson");
  ASSERT_TRUE(std::holds_alternative<client::app::mode::Room>(ann.app->mode));
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("DONEROOM01").has_value(); }));

  // The teacher adds the student to the room; the service gives the student's link, which the
  // share window's student form shows.
  auto& teacher = *ann.app->rooms->students;
  auto& form = ann.app->rooms->share->form;
  ASSERT_EQ(teacher.create_student_in_room("tok-ann-lesson", "Sam Lee", "", "DONEROOM01", {}), std::nullopt);
  ASSERT_TRUE(frames_until({&ann}, [&] { return form.created_link.has_value() || form.student_error.has_value(); }));
  ASSERT_TRUE(form.created_link) << *form.student_error;
  EXPECT_EQ(form.message, std::optional<std::string>("Link for Sam Lee copied."));
  const std::string link = *form.created_link;
  const auto added = service.requests_to("POST", "/api/teacher/students");
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(added[0].body),
            (nlohmann::json{{"student_name", "Sam Lee"}, {"note", ""}, {"room_code", "DONEROOM01"}}));
  EXPECT_EQ(added[0].header("Authorization"), std::optional<std::string>("Bearer tok-ann-lesson"));

  // The student opens the link as the desktop hands it over: a guest lesson in the teacher's room.
  ASSERT_TRUE(sam.app->services.open_queue->push_join_link(link));
  ASSERT_TRUE(frames_until({&ann, &sam}, [&] {
    return sam.app->rooms->students->guest.has_value() && sam.app->document->pdf_bytes.has_value() &&
           sam.holds("a-shared-before");
  }));
  const auto* sam_room = std::get_if<client::app::mode::Room>(&sam.app->mode);
  ASSERT_TRUE(sam_room);
  EXPECT_EQ(sam_room->code, "DONEROOM01");
  EXPECT_FALSE(sam_room->hosted);
  EXPECT_EQ(sam.app->local_participant_name(), "Sam Lee") << "the guest goes by the name the teacher gave";
  EXPECT_EQ(service.requests_to("GET", "/api/join/resolve/sam-lee-4k2").size(), 1u);

  // The teacher presents; the student's window follows and is told.
  ASSERT_TRUE(frames_until({&ann, &sam}, [&] { return ann.app->presence->participant_last_seen.count("Sam Lee"); }));
  // Each is told who is there: the teacher that the student came, the student where it is.
  ASSERT_TRUE(ann.app->chrome->participant.has_value());
  EXPECT_EQ(ann.app->chrome->participant->title, "Sam Lee joined the stand");
  EXPECT_EQ(ann.app->chrome->participant->detail, std::optional<std::string>("Live sync active"));
  ASSERT_TRUE(frames_until({&ann, &sam}, [&] { return sam.app->chrome->participant.has_value(); }));
  EXPECT_EQ(sam.app->chrome->participant->title, "Connected to Etude lesson");
  ann.app->board->deferred_calls.push_back("crown_presenter");
  ASSERT_TRUE(frames_until({&ann, &sam}, [&] { return sam.app->rooms->presenter.follow.following; }));
  EXPECT_EQ(sam.app->rooms->presenter.active(client::app::rooms::presenter_room(*sam.app)), "ann");
  EXPECT_NE(std::find(sam.app->board->toasts.begin(), sam.app->board->toasts.end(), "👑 ann is now the presenter"),
            sam.app->board->toasts.end());

  // Both comment; then every connection drops, and both comment again once back. A mark's id
  // tells when it was made: the teacher's comment is one of this lesson.
  const std::string a_shared_room = base::uuid_v7();
  ann.comment(a_shared_room, "ANN-SHARED-ROOM", false);
  ann.comment("a-private-room", "ANN-PRIVATE-ROOM", true);
  sam.comment("s-shared", "SAM-SHARED", false);
  sam.comment("s-private", "SAM-PRIVATE", true);
  ASSERT_TRUE(frames_until({&ann, &sam}, [&] { return ann.holds("s-shared") && sam.holds(a_shared_room); }));
  const auto before = std::make_pair(ann.connects(), sam.connects());
  server.drop_connections();
  ASSERT_TRUE(
      frames_until({&ann, &sam}, [&] { return ann.connects() > before.first && sam.connects() > before.second; }));
  ann.comment("a-private-after", "ANN-PRIVATE-AFTER", true);
  ann.comment("a-shared-after", "ANN-SHARED-AFTER", false);
  sam.comment("s-shared-after", "SAM-SHARED-AFTER", false);
  ASSERT_TRUE(frames_until({&ann, &sam}, [&] { return ann.holds("s-shared-after") && sam.holds("a-shared-after"); }));
  EXPECT_EQ(sam.shown(), (std::map<std::string, bool>{{"a-shared-after", false},
                                                      {"a-shared-before", false},
                                                      {a_shared_room, false},
                                                      {"s-private", true},
                                                      {"s-shared", false},
                                                      {"s-shared-after", false}}));
  EXPECT_EQ(ann.shown(), (std::map<std::string, bool>{{"a-private-after", true},
                                                      {"a-private-before", true},
                                                      {"a-private-room", true},
                                                      {"a-shared-after", false},
                                                      {"a-shared-before", false},
                                                      {a_shared_room, false},
                                                      {"s-shared", false},
                                                      {"s-shared-after", false}}));

  // The teacher closes the room: the recap question, the recap to the roster's student, and out.
  client::app::rooms::close_room(*ann.app);
  ASSERT_TRUE(teacher.recap_prompt) << "a hosted lesson with marks asks about a recap first";
  client::app::rooms::answer_recap_prompt(*ann.app, true);
  ASSERT_TRUE(teacher.recap.has_value());
  ASSERT_TRUE(frames_until({&ann, &sam}, [&] { return teacher.roster.students.has_value(); }));
  namespace recap = client::rooms::recap;
  recap::RecapAction pick;
  pick.kind = recap::RecapAction::Kind::SelectStudent;
  pick.student = 41;
  client::app::rooms::recap_action(*ann.app, pick);
  teacher.recap->recipient_email = "sam.parent@example.com";
  teacher.recap->attach_pdf = true;
  recap::RecapAction send;
  send.kind = recap::RecapAction::Kind::Send;
  client::app::rooms::recap_action(*ann.app, send);
  ASSERT_FALSE(teacher.recap && teacher.recap->error) << *teacher.recap->error;
  ASSERT_TRUE(frames_until({&ann, &sam}, [&] { return !std::holds_alternative<client::app::mode::Room>(ann.app->mode); }))
      << "the teacher leaves once the recap is sent";
  EXPECT_NE(std::find(ann.app->board->toasts.begin(), ann.app->board->toasts.end(),
                      "✔ Rehearsal recap sent to sam.parent@example.com"),
            ann.app->board->toasts.end());
  const auto recaps = service.requests_to("POST", "/api/teacher/lesson-recap/send");
  ASSERT_EQ(recaps.size(), 1u);
  EXPECT_EQ(recaps[0].header("Authorization"), std::optional<std::string>("Bearer tok-ann-lesson"));
  const auto sent_recap = nlohmann::json::parse(recaps[0].body);
  EXPECT_EQ(sent_recap["student_profile_id"], 41);
  EXPECT_EQ(sent_recap["recipient_email"], "sam.parent@example.com");
  EXPECT_EQ(sent_recap["room_code"], "DONEROOM01");
  EXPECT_EQ(sent_recap["score_title"], "Etude lesson");
  EXPECT_EQ(sent_recap["send_to_room"], false);
  EXPECT_EQ(sent_recap["join_url"].get<std::string>().rfind("http://localhost:3000/join/sam-lee-4k2?from=", 0), 0u)
      << sent_recap["join_url"];
  ASSERT_TRUE(sent_recap["pdf_snapshot_base64"].is_string());
  const auto pdf_file = scores.path / "recap-sent.pdf", plain_file = scores.path / "recap-plain.pdf";
  const auto decoded =
      test_support::run_tool({"base64", "-d"}, {.input = sent_recap["pdf_snapshot_base64"].get<std::string>()});
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  ASSERT_EQ(decoded.out.rfind("%PDF-", 0), 0u) << "the snapshot is a PDF";
  std::ofstream(pdf_file, std::ios::binary) << decoded.out;
  // The snapshot's streams uncompressed, for the search below.
  const auto qdf = test_support::run_tool({"qpdf", "--qdf", "--object-streams=disable", pdf_file.string(),
                                           plain_file.string()});
  ASSERT_EQ(qdf.status, 0) << qdf.err;
  std::ifstream plain_in(plain_file, std::ios::binary);
  const std::vector<std::uint8_t> snapshot_plain((std::istreambuf_iterator<char>(plain_in)), {});

  // The student's close button ends the guest lesson: kept under "lessons", with the claim window.
  client::app::rooms::close_room(*sam.app);
  const auto kept = sam.app->history->path.parent_path() / "lessons" / "Lesson with Ms Ann - DONEROOM01.pdf";
  ASSERT_TRUE(std::filesystem::is_regular_file(kept)) << kept;
  EXPECT_EQ(sam.app->document_path(), kept);
  EXPECT_TRUE(std::holds_alternative<client::app::mode::LocalDocument>(sam.app->mode));
  EXPECT_TRUE(sam.app->rooms->students->claim.has_value());
  auto marks = client::sidecar::load_sidecar(client::sidecar::sidecar_path(kept));
  ASSERT_TRUE(marks) << marks.error();
  for (const std::string& id :
       std::vector<std::string>{"a-shared-before", a_shared_room, "a-shared-after", "s-shared", "s-shared-after", "s-private"})
    EXPECT_TRUE(marks->comments.count(id)) << id;
  EXPECT_EQ(marks->private_comments, (std::set<std::string>{"s-private"}));
  ASSERT_TRUE(service.wait_for("POST", "/api/join/session", 2));
  const auto logs = service.requests_to("POST", "/api/join/session");
  std::map<bool, nlohmann::json> log_of;
  for (const auto& r : logs) {
    auto j = nlohmann::json::parse(r.body);
    log_of[j["ended"].get<bool>()] = j;
  }
  ASSERT_EQ(log_of.size(), 2u) << "the start and the end of the guest lesson are logged";
  EXPECT_EQ(log_of[false]["annotations_count"], 0);
  EXPECT_EQ(log_of[true]["slug"], "sam-lee-4k2");
  EXPECT_EQ(log_of[true]["guest_token"], "guest-tok-9");
  EXPECT_EQ(log_of[true]["room_code"], "DONEROOM01");
  EXPECT_GE(log_of[true]["annotations_count"].get<int>(), 5);

  // Nothing private left either author: not the room server, not the account service, not the
  // recap's snapshot, not the other participant.
  const auto sent = everything_sent(server, "DONEROOM01");
  EXPECT_GE(count_holding(sent, "ANN-SHARED-AFTER"), 1u) << "the search finds comment texts in what was sent";
  EXPECT_GE(count_holding(sent, "SAM-SHARED"), 1u);
  std::string to_service;
  for (const auto& r : service.requests()) to_service += r.target + "\n" + r.body + "\n";
  for (const char* secret : {"ANN-PRIVATE-BEFORE", "ANN-PRIVATE-ROOM", "ANN-PRIVATE-AFTER", "SAM-PRIVATE"}) {
    EXPECT_EQ(count_holding(sent, secret), 0u) << secret;
    EXPECT_EQ(to_service.find(secret), std::string::npos) << secret;
    EXPECT_FALSE(contains(snapshot_plain, secret)) << secret;
  }
  for (const char* id : {"a-private-before", "a-private-room", "a-private-after"}) EXPECT_FALSE(marks->comments.count(id)) << id;
  EXPECT_FALSE(ann.shown().count("s-private"));
}
