// The student controller: its requests go out on worker threads to the fake account service, and
// `drain` applies the answers to the state the roster, claim and recap windows read.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>

#include "client/src/rooms/student_controller.hpp"
#include "client/tests/auth_service_fixture.hpp"
#include "client/tests/sent_json.hpp"
#include "tests/support/eventually.hpp"

namespace client::rooms {
namespace {

using auth::testing::ServiceFixture;
using client::testing::json_field;
using tests::support::json_answer;

// The service's answer for one student. It serves as the whole answer to an added student and,
// wrapped in a `students` array, as a roster of one.
constexpr const char* kAnna =
    R"({"id":7,"student_name":"Anna Lee","slug":"anna-lee-4k2","join_url":"https://tessaline.app/join/anna-lee-4k2","room_code":"STUDIO01"})";

// Counts the repaints asked for. The callback holds its own share of the counter, so it stays
// valid if a worker calls it after this object is gone, and the counter is atomic because such
// calls can come from another thread.
struct Repaints {
  std::shared_ptr<std::atomic<int>> count = std::make_shared<std::atomic<int>>(0);
  Repaint fn() const {
    return [c = count] { ++*c; };
  }
};

// Drains until `done` holds; the outcomes drained on the way are kept.
template <class Pred>
std::optional<JoinOutcome> drain_until(StudentController& c, Pred done) {
  // A later outcome replaces an earlier one; it stays empty when the answers gave none, as after a
  // failed resolve.
  std::optional<JoinOutcome> last;
  test_support::eventually([&] {
    // Draining comes before `done` is asked, because the states that `done` reads change when
    // `drain` applies an answer.
    if (auto o = c.drain()) last = o;
    return done();
  });
  return last;
}

TEST(StudentValidation, NameComesFirstThenTheRoom) {
  // The first row is wrong in both fields and must report the name. "studio-01" shows the code
  // being tidied: the dash goes and the letters are raised, giving STUDIO01.
  struct Case {
    const char* name;
    const char* code;
    const char* error;  // null: valid, giving `code_out`
    const char* code_out;
  } cases[] = {
      {"  ", "abc", "Enter the student's name.", nullptr},
      {"Anna", "ABCDE", "Pick a room for this student.", nullptr},
      {"Anna", "studio-01", nullptr, "STUDIO01"},
      {"Anna", "", "Pick a room for this student.", nullptr},
  };
  for (const auto& c : cases) {
    auto r = validate_new_student(c.name, c.code);
    if (c.error) {
      // Stops the test here, before `error()` is read from a result that holds a code.
      ASSERT_FALSE(r) << c.code;
      EXPECT_EQ(r.error(), c.error);
    } else {
      ASSERT_TRUE(r) << r.error();
      EXPECT_EQ(*r, c.code_out);
    }
  }
}

TEST(StudentValidation, LessonFileNamesAreOnePlainComponent) {
  // Dots, slashes and exclamation marks are dropped from the name while letters of other scripts
  // stay. When nothing is left, as with "!!!", the "with" part goes too. The code is not tidied
  // here: lower-case "studio01" gives no file name.
  struct Case {
    const char* name;
    const char* code;
    std::optional<std::string> want;
  } cases[] = {
      {"Ms. Ruiz", "STUDIO01", "Lesson with Ms Ruiz - STUDIO01.pdf"},
      {"!!!", "STUDIO01", "Lesson - STUDIO01.pdf"},
      {"../../etc/x", "STUDIO01", "Lesson with etcx - STUDIO01.pdf"},
      {"Zoë Ł 李", "STUDIO01", "Lesson with Zoë Ł 李 - STUDIO01.pdf"},
      {"Anna", "../../x", std::nullopt},  // a code from outside that is not a room code names no file
      {"Anna", "studio01", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(lesson_file_name(c.name, c.code), c.want) << c.name << " " << c.code;
  // Sixty letters are cut to forty; the room code and the ending after them stay whole.
  auto long_name = lesson_file_name(std::string(60, 'a'), "STUDIO01");
  ASSERT_TRUE(long_name);
  EXPECT_EQ(*long_name, "Lesson with " + std::string(40, 'a') + " - STUDIO01.pdf");
}

TEST(StudentController, AddingAStudentShowsTheLinkAndIgnoresADoubleClick) {
  ServiceFixture f;
  f.service.answer_json("POST", "/api/teacher/students", 201, kAnna);
  StudentController c;
  Repaints r;
  // The blanks and the lower-case code are there on purpose: the body checked below must hold them
  // trimmed and raised.
  c.roster.form = NewStudentForm{"  Anna Lee ", " violin ", "studio01", true};
  // The QR code of an earlier link, which must not stay on show beside the new one.
  c.roster.qr_for = "https://tessaline.app/join/old-one";
  c.create_student("tok", r.fn());
  c.create_student("tok", r.fn());  // the second click while the first is in flight
  drain_until(c, [&] { return c.roster.students.has_value(); });
  ASSERT_TRUE(c.roster.students);
  ASSERT_EQ(c.roster.students->size(), 1u);
  EXPECT_EQ(c.roster.status, "Link ready for Anna Lee.");
  EXPECT_EQ(c.roster.form, NewStudentForm{});
  EXPECT_FALSE(c.roster.qr_for);
  // Only a lower bound, since the number of repaints per answer is not fixed.
  EXPECT_GE(r.count->load(), 1);
  auto sent = f.service.requests_to("POST", "/api/teacher/students");
  ASSERT_EQ(sent.size(), 1u);
  // Compared as one text, so the order of the keys counts as well as their values.
  EXPECT_EQ(sent[0].body, R"({"note":"violin","room_code":"STUDIO01","student_name":"Anna Lee"})");

  // Once answered, the form takes a new student again.
  c.roster.form = NewStudentForm{"Bo", "", "STUDIO01", true};
  c.create_student("tok", r.fn());
  // The count includes the first request, so 2 means that one more has gone out.
  EXPECT_TRUE(f.service.wait_for("POST", "/api/teacher/students", 2));
}

TEST(StudentController, RoomCreationReportsOnlyToTheRoomWindow) {
  ServiceFixture f;
  f.service.answer_json("POST", "/api/teacher/students", 409, R"({"message":"That name is taken."})");
  StudentController c;
  // A marker: it must outlast both the refused name and the service's 409.
  c.roster.status = "kept";
  // A refusal is returned at once and starts nothing. An empty return, as in the next call, means
  // the request is on its way and its result comes through `drain`.
  EXPECT_EQ(c.create_student_in_room("tok", "", "", "STUDIO01", nullptr), std::string(kEnterStudentName));
  EXPECT_FALSE(c.creating_in_room);
  EXPECT_FALSE(c.create_student_in_room("tok", "Anna", "", "STUDIO01", nullptr));
  EXPECT_TRUE(c.creating_in_room);
  drain_until(c, [&] { return !c.creating_in_room; });
  ASSERT_TRUE(c.room_student_result);
  // Two layers: the optional says that an answer came, the result inside it that the answer was a
  // failure.
  ASSERT_FALSE(*c.room_student_result);
  EXPECT_EQ(c.room_student_result->error(), "That name is taken.");
  EXPECT_EQ(c.roster.status, "kept");
}

TEST(StudentController, RoomLinksResolveAtOnceAndStudentLinksOnce) {
  ServiceFixture f;
  f.service.answer_json("GET", "/api/join/resolve/anna-lee-4k2", 200,
                        R"({"student_name":"Anna","room_code":"STUDIO01","slug":"anna-lee-4k2","guest_token":"g","teacher_name":"Ms Ruiz"})");
  StudentController c;
  c.resolve("not a link at all", nullptr);
  EXPECT_FALSE(c.drain());
  // A room code needs no question to the service, so the outcome is ready for the very next
  // `drain`; `from` and `until` become the replay window.
  c.resolve("tessaline://join/studio01?from=5&until=9", nullptr);
  auto room = c.drain();
  ASSERT_TRUE(room);
  EXPECT_EQ(std::get<RoomOutcome>(*room).room_code, "STUDIO01");
  EXPECT_EQ(c.replay, (shared::lesson_recap::ReplayWindow{5, 9}));
  EXPECT_TRUE(f.service.requests().empty());

  c.resolve("https://tessaline.app/join/anna-lee-4k2", nullptr);
  // The same slug is still being resolved, so this call sends nothing; the single request counted
  // below shows it.
  c.resolve("https://tessaline.app/join/anna-lee-4k2", nullptr);
  // This link names no times, so the window 5 to 9 of the link before is dropped.
  EXPECT_FALSE(c.replay);
  auto guest = drain_until(c, [&] { return !c.resolving_slug; });
  ASSERT_TRUE(guest);
  EXPECT_EQ(std::get<GuestJoin>(*guest).teacher_name, "Ms Ruiz");
  EXPECT_EQ(f.service.requests_to("GET", "/api/join/resolve/anna-lee-4k2").size(), 1u);
  // After the answer the same link resolves again.
  c.resolve("anna-lee-4k2", nullptr);
  EXPECT_TRUE(f.service.wait_for("GET", "/api/join/resolve/anna-lee-4k2", 2));
}

TEST(StudentController, AResolvedRoomCodeMustBeARoomCode) {
  ServiceFixture f;
  f.service.answer_json("GET", "/api/join/resolve/bad-code", 200,
                        R"({"student_name":"Anna","room_code":"../../evil","slug":"bad-code","guest_token":"g"})");
  f.service.answer_json("GET", "/api/join/resolve/gone-link", 404, "{}");
  StudentController c;
  c.resolve("bad-code", nullptr);
  // The service answered 200, but "../../evil" is no room code: there is no outcome, only the
  // error.
  EXPECT_FALSE(drain_until(c, [&] { return !c.resolving_slug; }));
  EXPECT_EQ(c.resolve_error, std::string(kInvalidLinkRoom));

  c.resolve("/join/gone-link?from=1&until=2", nullptr);
  // The window is taken from the link when `resolve` is called, before any answer.
  ASSERT_TRUE(c.replay);
  c.replay_waiting_since = 3.0;
  drain_until(c, [&] { return !c.resolving_slug; });
  EXPECT_EQ(c.resolve_error, std::string(roster::kLinkExpired));
  EXPECT_FALSE(c.replay);
  EXPECT_EQ(c.replay_waiting_since, 3.0);  // a failure clears the window only
}

TEST(StudentController, ClaimAndRecapGuardsAndAnswers) {
  ServiceFixture f;
  f.service.answer_json("POST", "/api/join/claim", 200, R"({"existing_account":false})");
  f.service.answer_json("POST", "/api/teacher/lesson-recap/send", 500, R"({"message":"Mail is down."})");
  StudentController c;
  c.claim = ClaimModal{"anna@example.com"};
  c.submit_claim(nullptr);  // no guest lesson: nothing
  EXPECT_FALSE(c.claim->submitting);
  c.guest = GuestJoin{"Anna", "STUDIO01", "anna-lee", "g", "Ms Ruiz"};
  // With the guest now set, the blank address alone holds the claim back.
  c.claim->email = "   ";
  c.submit_claim(nullptr);
  EXPECT_FALSE(c.claim->submitting);
  c.claim->email = "anna@example.com";
  c.submit_claim(nullptr);
  EXPECT_TRUE(c.claim->submitting);
  c.submit_claim(nullptr);  // in flight
  drain_until(c, [&] { return !c.claim->submitting; });
  EXPECT_EQ(c.claim->notice, std::string(roster::kPassActive));
  // Four submits and one request: two were refused and one came while the claim was in flight.
  EXPECT_EQ(f.service.requests_to("POST", "/api/join/claim").size(), 1u);

  SendRecapRequest req;
  req.recipient_email = "anna@example.com";
  c.send_recap("tok", req, nullptr);  // no dialog: dropped
  c.recap = LessonRecapModal{};
  c.send_recap("tok", req, nullptr);
  c.send_recap("tok", req, nullptr);  // already sending: dropped
  drain_until(c, [&] { return !c.recap->sending; });
  EXPECT_EQ(c.recap->error, "Mail is down.");
  EXPECT_EQ(f.service.requests_to("POST", "/api/teacher/lesson-recap/send").size(), 1u);
}

TEST(StudentController, WithoutNetworkNothingLeavesAndTheRecapWaits) {
  ServiceFixture f;
  StudentController c;
  c.network = false;
  c.recap = LessonRecapModal{};
  SendRecapRequest req;
  req.room_code = "STUDIO01";
  c.send_recap("tok", req, nullptr);
  EXPECT_TRUE(c.recap->sending);
  // The recap is kept whole, so nothing the user wrote is lost while it shows as sending.
  EXPECT_EQ(c.pending_recap, req);
  c.load_roster("tok", nullptr);
  EXPECT_TRUE(c.roster.requested);
  c.resolve("anna-lee", nullptr);
  EXPECT_EQ(c.resolving_slug, "anna-lee");
  EXPECT_FALSE(c.drain());
  EXPECT_TRUE(f.service.requests().empty());
}

TEST(StudentController, LaterRosterAnswersWinAndErrorsKeepTheList) {
  ServiceFixture f;
  // Two answers for one path are given in turn: the first load gets the list, the second the 500.
  f.service.answer_json("GET", "/api/teacher/students", 200, fmt::format(R"({{"students":[{}]}})", kAnna));
  f.service.answer_json("GET", "/api/teacher/students", 500, R"({"message":"Roster is resting."})");
  StudentController c;
  c.load_roster("tok", nullptr);
  drain_until(c, [&] { return c.roster.students.has_value(); });
  c.load_roster("tok", nullptr);
  // Waits on the status, because the list already has a value from the first load and would end
  // the wait at once.
  drain_until(c, [&] { return c.roster.status.has_value(); });
  EXPECT_EQ(c.roster.status, "Roster is resting.");
  ASSERT_TRUE(c.roster.students);
  EXPECT_EQ(c.roster.students->size(), 1u);
}

TEST(StudentController, GuestLessonLogsCarryTheGuestAndCounts) {
  ServiceFixture f;
  f.service.answer("POST", "/api/join/session", json_answer(204, ""));
  StudentController c;
  c.log_lesson("Minuet", 1, 2, false);  // no guest lesson: nothing
  c.guest = GuestJoin{"Anna", "STUDIO01", "anna-lee", "g7", "Ms Ruiz"};
  c.log_lesson("Minuet", 3, 1, true);
  // The log leaves on a worker and nothing here is drained, so the test waits until the service
  // has the request.
  ASSERT_TRUE(f.service.wait_for("POST", "/api/join/session", 1));
  auto logs = f.service.requests_to("POST", "/api/join/session");
  ASSERT_EQ(logs.size(), 1u);
  const auto& body = logs[0].body;
  // The field comes back as JSON, so texts keep their quotes and numbers have none.
  EXPECT_EQ(json_field(body, "guest_token"), R"("g7")");
  EXPECT_EQ(json_field(body, "room_code"), R"("STUDIO01")");
  EXPECT_EQ(json_field(body, "annotations_count"), "3");
  EXPECT_EQ(json_field(body, "ended"), "true");
}

TEST(StudentController, ReplayWaitsFromTheRoomBeingReadyAndGivesUpAfterTenSeconds) {
  StudentController c;
  c.replay = shared::lesson_recap::ReplayWindow{100, 200};
  // The time is passed in, so the test needs no real waiting. While the room is not ready the wait
  // does not begin.
  EXPECT_EQ(c.replay_step(false, 50.0, {}).kind, ReplayStep::Kind::Idle);
  EXPECT_FALSE(c.replay_waiting_since);
  // Neither 10 nor 300 lies within 100 to 200, so the wait starts at 60.0. At 69.5 it has lasted
  // 9.5 seconds and goes on; at 70.5 it has lasted 10.5 and ends.
  EXPECT_EQ(c.replay_step(true, 60.0, {10, 300}).kind, ReplayStep::Kind::Wait);
  EXPECT_EQ(c.replay_waiting_since, 60.0);
  EXPECT_EQ(c.replay_step(true, 69.5, {10, 300}).kind, ReplayStep::Kind::Wait);
  EXPECT_EQ(c.replay_step(true, 70.5, {10, 300}).kind, ReplayStep::Kind::GiveUp);
  EXPECT_FALSE(c.replay);

  c.replay = shared::lesson_recap::ReplayWindow{100, 200};
  auto found = c.replay_step(true, 80.0, {10, 100, 100, 150, 300});
  // Index 1 is the first of the two entries at 100, so the window's start belongs to it and the
  // earliest match wins.
  EXPECT_EQ(found, (ReplayStep{ReplayStep::Kind::Found, 1}));
  EXPECT_FALSE(c.replay);
  EXPECT_FALSE(c.replay_waiting_since);
}

}  // namespace
}  // namespace client::rooms
