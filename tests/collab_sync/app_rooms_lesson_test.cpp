// A whole lesson runs on the room server and the fake account service: a student's join link,
// presenting, comments, the recap and the guest lesson kept; and the guest lesson and presenting
// on their own, between two application objects on the room server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "base/src/fields.hpp"
#include "base/src/json_codec.hpp"
#include "base/src/json_value.hpp"
#include "base/src/uuid.hpp"
#include "client/src/model/app_mode.hpp"
#include "client/src/ui/chrome/toast.hpp"
#include "client/src/rooms/roster_api.hpp"
#include "client/src/theme/shapes.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/collab_sync/app_rooms_support.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/fake_account_service.hpp"
#include "tests/support/room_server.hpp"
#include "tests/support/run_tool.hpp"

using tests::support::RoomServer;
using namespace tests::app_rooms;
using namespace std::chrono_literals;

namespace tests::app_rooms {

// The members of the recap the teacher sends that the lesson checks (the service reads more).
struct SentRecap {
  std::int64_t student_profile_id = 0;
  std::string recipient_email, room_code, score_title;
  bool send_to_room = false;
  std::string join_url, pdf_snapshot_base64;
  TESSALINE_RECORD(SentRecap, student_profile_id, recipient_email, room_code, score_title, send_to_room, join_url,
                   pdf_snapshot_base64)
};

// The members of a guest lesson's log, at its start and at its end, that the lesson checks.
struct GuestSessionLog {
  bool ended = false;
  std::int64_t annotations_count = 0;
  std::string slug, guest_token, room_code;
  TESSALINE_RECORD(GuestSessionLog, ended, annotations_count, slug, guest_token, room_code)
};

}  // namespace tests::app_rooms

TESSALINE_JSON_CODEC(tests::app_rooms::SentRecap)
TESSALINE_JSON_CODEC(tests::app_rooms::GuestSessionLog)

// A guest lesson kept on the student's computer: the score and its marks (the private note marked
// so) under "lessons" beside the settings, a second lesson of the same room beside the first.
TEST(AppRoomsGuestLesson, EndingItKeepsTheScoreWithItsMarksAndNeverReplacesAnEarlierLesson) {
  RoomServer server;
  Participant ann("ann", server), sam("sam", server);
  TempDir scores;
  ASSERT_TRUE(ann.open(copy_score(scores)));
  ann.share("LESSON0001", "Etude");
  // The score travels with the room's first state, which a guest gets once the host's is in.
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("LESSON0001").has_value(); }));
  const client::rooms::roster::GuestJoin guest{"Sam", "LESSON0001", "sam-slug", "guest-token", "Ms Ann"};
  const auto folder = sam.lessons_folder();
  for (const char* name : {"Lesson with Ms Ann - LESSON0001.pdf", "Lesson with Ms Ann - LESSON0001 (2).pdf"}) {
    sam.join_as_guest(guest);
    ASSERT_TRUE(frames_until({&ann, &sam}, [&] { return sam.score_bytes().has_value(); }));
    sam.comment(std::string("c-") + name, "SAM-SHARED-NOTE", false);
    sam.comment(std::string("p-") + name, "SAM-PRIVATE-NOTE", true);
    ASSERT_TRUE(frames_until({&ann, &sam}, [&] { return ann.holds(std::string("c-") + name); }));
    sam.end_guest_lesson();
    const auto kept = folder / name;
    ASSERT_TRUE(std::filesystem::is_regular_file(kept)) << kept;
    EXPECT_EQ(sam.document_path(), kept);
    EXPECT_TRUE(std::holds_alternative<client::app::mode::LocalDocument>(sam.mode()));
    EXPECT_TRUE(sam.claim_shown()) << "the claim window opens";
    auto marks = kept_marks(kept);
    ASSERT_TRUE(marks) << marks.error();
    EXPECT_TRUE(marks->comments.count(std::string("c-") + name));
    EXPECT_TRUE(marks->comments.count(std::string("p-") + name));
    // The room's private notes (this lesson's and the earlier one's) are marked private, no other.
    EXPECT_TRUE(marks->private_comments.count(std::string("p-") + name));
    for (const auto& id : marks->private_comments) EXPECT_EQ(id.rfind("p-", 0), 0u) << id;
  }
  // The claim window shows over the kept score; "Not Now" closes it and ends the guest lesson.
  for (int i = 0; i < 3; ++i) sam.frame();
  const auto later = sam.claim_later_button();
  ASSERT_GT(later.width(), 0);
  sam.click(later);
  for (int i = 0; i < 3; ++i) sam.frame();
  EXPECT_FALSE(sam.claim_shown());
  EXPECT_FALSE(sam.in_guest_lesson());
  EXPECT_EQ(count_holding(everything_sent(server, "LESSON0001"), "SAM-PRIVATE-NOTE"), 0u);
  EXPECT_GE(count_holding(everything_sent(server, "LESSON0001"), "SAM-SHARED-NOTE"), 1u);
}

namespace {

// Ann hosts a copy of the score as the room `code`, Bo joins it, and each sees the other. Bo
// holds the host's score by then: a join that reached the room before the host's first state asks
// for the score again over a new connection, and what the room says while it reconnects comes
// with the room's state, not as the updates the tests look for.
void host_and_join(Participant& ann, Participant& bo, TempDir& scores, const std::string& code) {
  ASSERT_TRUE(ann.open(copy_score(scores)));
  ann.share(code, "Class");
  bo.join(code);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] {
    const auto score = bo.score_bytes();
    return ann.sees("bo") && bo.sees("ann") && score && !score->empty();
  }));
}

}  // namespace

// The host crowns itself with the presenter shortcut; the joined window follows and is told, and
// stops following when the host stands down.
TEST(AppRoomsPresenter, TheJoinedWindowFollowsTheHostsPresenting) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores;
  ASSERT_NO_FATAL_FAILURE(host_and_join(ann, bo, scores, "PRESENT001"));
  // The host crowns itself first; the guest's own try, refused, comes in the frame that also
  // brings the host's change, which must still reach the guest's window as news.
  ann.defer(client::app::commands::Command::CrownPresenter);
  ASSERT_TRUE(frames_until({&ann}, [&] {
    const auto doc = server.document("PRESENT001");
    return doc && contains(*doc, "active_presenter_id") && contains(*doc, "ann");
  }));
  ASSERT_TRUE(test_support::eventually([&] {
    const auto w = bo.waiting();
    return std::any_of(w.begin(), w.end(), [](const auto& m) {
      const auto* u = std::get_if<shared::room_messages::SyncUpdate>(&m);
      return u && contains(u->crdt_delta, "active_presenter_id");
    });
  })) << "the server's copy reached the guest";
  bo.defer(client::app::commands::Command::CrownPresenter);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.follows_presenter(); }));
  EXPECT_EQ(bo.presenter(), "ann") << "only the host crowns";
  EXPECT_NE(std::find(bo.toasts().begin(), bo.toasts().end(), "👑 ann is now the presenter"),
            bo.toasts().end());
  EXPECT_EQ(std::count(ann.toasts().begin(), ann.toasts().end(), "👑 ann is now the presenter"), 1)
      << "the host is told once, by its own crowning, not again when its frame sees the change";
  EXPECT_FALSE(ann.follows_presenter());
  ann.defer(client::app::commands::Command::StandDown);
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return !bo.follows_presenter(); }));
  EXPECT_EQ(bo.toasts().back(), "Presenter stopped presenting");
}

// The host's own keys: Ctrl+Shift+P crowns it and Ctrl+Shift+D stands it down, and the guest
// follows and stops following.
TEST(AppRoomsPresenter, TheHostsKeysCrownItAndStandItDown) {
  RoomServer server;
  Participant ann("ann", server), bo("bo", server);
  TempDir scores;
  ASSERT_NO_FATAL_FAILURE(host_and_join(ann, bo, scores, "PRESENT003"));
  platform::shell::Modifiers ctrl_shift;
  ctrl_shift.ctrl = ctrl_shift.command = ctrl_shift.shift = true;
  harness().tap_key(platform::shell::Key::P, ctrl_shift);
  ann.frame();
  EXPECT_EQ(ann.presenter(), "ann") << "crowned in the frame of the press";
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return bo.follows_presenter(); }));
  EXPECT_EQ(bo.presenter(), "ann");
  harness().tap_key(platform::shell::Key::D, ctrl_shift);
  ann.frame();
  ASSERT_TRUE(frames_until({&ann, &bo}, [&] { return !bo.follows_presenter(); }));
  EXPECT_FALSE(ann.presenter());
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
  ASSERT_TRUE(ann.open(copy_score(scores)));
  ann.comment("a-shared-before", "ANN-SHARED-BEFORE", false);
  ann.comment("a-private-before", "ANN-PRIVATE-BEFORE", true);
  ann.share("DONEROOM01", "Etude lesson");
  ASSERT_TRUE(std::holds_alternative<client::app::mode::Room>(ann.mode()));
  ASSERT_TRUE(frames_until({&ann}, [&] { return server.document("DONEROOM01").has_value(); }));
  // The teacher has taken the room's first list of who is there (a first list that already named
  // the student would be told as the teacher's own arrival, not the student's).
  ASSERT_TRUE(frames_until({&ann}, [&] { return ann.sees("ann"); }));

  // The teacher adds the student to the room; the service gives the student's link, which the
  // share window's student form shows.
  ASSERT_EQ(ann.create_student_in_room("tok-ann-lesson", "Sam Lee", "DONEROOM01"), std::nullopt);
  ASSERT_TRUE(frames_until({&ann}, [&] { return ann.created_link().has_value() || ann.student_error().has_value(); }));
  ASSERT_TRUE(ann.created_link()) << *ann.student_error();
  EXPECT_EQ(ann.share_message(), std::optional<std::string>("Link for Sam Lee copied."));
  const std::string link = *ann.created_link();
  const auto added = service.requests_to("POST", "/api/teacher/students");
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(base::json::rewrite_last_key_wins(added[0].body),
            std::optional<std::string>(R"({"note":"","room_code":"DONEROOM01","student_name":"Sam Lee"})"));
  EXPECT_EQ(added[0].header("Authorization"), std::optional<std::string>("Bearer tok-ann-lesson"));

  // The student opens the link as the desktop hands it over: a guest lesson in the teacher's room.
  // The desktop hands it to the student's process; here both windows share one, so the student's
  // frame runs first and takes it.
  ASSERT_TRUE(sam.push_join_link(link));
  sam.frame();
  ASSERT_TRUE(frames_until({&ann, &sam}, [&] {
    return sam.in_guest_lesson() && sam.score_bytes().has_value() && sam.holds("a-shared-before");
  }));
  const auto* sam_room = std::get_if<client::app::mode::Room>(&sam.mode());
  ASSERT_TRUE(sam_room);
  EXPECT_EQ(sam_room->code, "DONEROOM01");
  EXPECT_FALSE(sam_room->hosted);
  EXPECT_EQ(sam.participant_name(), "Sam Lee") << "the guest goes by the name the teacher gave";
  EXPECT_EQ(service.requests_to("GET", "/api/join/resolve/sam-lee-4k2").size(), 1u);

  // The teacher presents; the student's window follows and is told.
  ASSERT_TRUE(frames_until({&ann, &sam}, [&] { return ann.sees("Sam Lee"); }));
  // Each is told who is there: the teacher that the student came, the student where it is.
  ASSERT_TRUE(ann.participant_toast());
  EXPECT_EQ(ann.participant_toast()->title, "Sam Lee joined the stand");
  EXPECT_EQ(ann.participant_toast()->detail, std::optional<std::string>("Live sync active"));
  // The first list of who is there may come before the room's name: the notice then names the
  // room by its code until the name comes.
  ASSERT_TRUE(frames_until({&ann, &sam}, [&] {
    return sam.participant_toast() && sam.participant_toast()->title != "Connected to room DONEROOM01";
  }));
  EXPECT_EQ(sam.participant_toast()->title, "Connected to Etude lesson");
  ann.defer(client::app::commands::Command::CrownPresenter);
  ASSERT_TRUE(frames_until({&ann, &sam}, [&] { return sam.follows_presenter(); }));
  EXPECT_EQ(sam.presenter(), "ann");
  EXPECT_NE(std::find(sam.toasts().begin(), sam.toasts().end(), "👑 ann is now the presenter"),
            sam.toasts().end());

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
  ann.close_room();
  ASSERT_TRUE(ann.recap_offered()) << "a hosted lesson with marks asks about a recap first";
  ann.answer_recap_prompt(true);
  ASSERT_TRUE(ann.recap_open());
  ASSERT_TRUE(frames_until({&ann, &sam}, [&] { return ann.roster_loaded(); }));
  ann.recap_pick_student(41);
  ann.recap_address("sam.parent@example.com", true);
  ann.recap_send();
  const auto recap_error = ann.recap_error();
  ASSERT_FALSE(recap_error) << *recap_error;
  ASSERT_TRUE(frames_until({&ann, &sam}, [&] { return !std::holds_alternative<client::app::mode::Room>(ann.mode()); }))
      << "the teacher leaves once the recap is sent";
  EXPECT_NE(std::find(ann.toasts().begin(), ann.toasts().end(),
                      "✔ Rehearsal recap sent to sam.parent@example.com"),
            ann.toasts().end());
  const auto recaps = service.requests_to("POST", "/api/teacher/lesson-recap/send");
  ASSERT_EQ(recaps.size(), 1u);
  EXPECT_EQ(recaps[0].header("Authorization"), std::optional<std::string>("Bearer tok-ann-lesson"));
  const auto sent_recap = base::json::read<SentRecap>(recaps[0].body);
  ASSERT_TRUE(sent_recap) << sent_recap.error() << "\n" << recaps[0].body;
  EXPECT_EQ(sent_recap->student_profile_id, 41);
  EXPECT_EQ(sent_recap->recipient_email, "sam.parent@example.com");
  EXPECT_EQ(sent_recap->room_code, "DONEROOM01");
  EXPECT_EQ(sent_recap->score_title, "Etude lesson");
  EXPECT_FALSE(sent_recap->send_to_room);
  EXPECT_EQ(sent_recap->join_url.rfind("http://localhost:3000/join/sam-lee-4k2?from=", 0), 0u) << sent_recap->join_url;
  const auto pdf_file = scores.path / "recap-sent.pdf", plain_file = scores.path / "recap-plain.pdf";
  const auto decoded = test_support::run_tool({"base64", "-d"}, {.input = sent_recap->pdf_snapshot_base64});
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
  sam.close_room();
  const auto kept = sam.lessons_folder() / "Lesson with Ms Ann - DONEROOM01.pdf";
  ASSERT_TRUE(std::filesystem::is_regular_file(kept)) << kept;
  EXPECT_EQ(sam.document_path(), kept);
  EXPECT_TRUE(std::holds_alternative<client::app::mode::LocalDocument>(sam.mode()));
  EXPECT_TRUE(sam.claim_shown());
  auto marks = kept_marks(kept);
  ASSERT_TRUE(marks) << marks.error();
  for (const std::string& id :
       std::vector<std::string>{"a-shared-before", a_shared_room, "a-shared-after", "s-shared", "s-shared-after", "s-private"})
    EXPECT_TRUE(marks->comments.count(id)) << id;
  EXPECT_EQ(marks->private_comments, (std::set<std::string>{"s-private"}));
  ASSERT_TRUE(service.wait_for("POST", "/api/join/session", 2));
  const auto logs = service.requests_to("POST", "/api/join/session");
  std::map<bool, GuestSessionLog> log_of;
  for (const auto& r : logs) {
    auto log = base::json::read<GuestSessionLog>(r.body);
    ASSERT_TRUE(log) << log.error() << "\n" << r.body;
    log_of[log->ended] = *log;
  }
  ASSERT_EQ(log_of.size(), 2u) << "the start and the end of the guest lesson are logged";
  EXPECT_EQ(log_of[false].annotations_count, 0);
  EXPECT_EQ(log_of[true].slug, "sam-lee-4k2");
  EXPECT_EQ(log_of[true].guest_token, "guest-tok-9");
  EXPECT_EQ(log_of[true].room_code, "DONEROOM01");
  EXPECT_GE(log_of[true].annotations_count, 5);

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
