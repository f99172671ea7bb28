// The teaching requests on the wire against the fake account service: method, path, headers and
// body of each, and how answers and refusals are read.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"
#include "client/src/rooms/roster_api.hpp"
#include "client/tests/api_service_fixture.hpp"

namespace client::rooms::roster {
namespace {

using ServiceFixture = api::testing::DirectService;
using tests::support::json_answer;
using tests::support::RecordedRequest;
using tests::support::text_answer;

// One complete record, used as a list entry, as the answer to a creation and inside a folder. It
// is passed to fmt::format as an argument, not as the format, so its braces need no doubling.
constexpr const char* kStudent =
    R"({"id":7,"student_name":"Anna Lee","note":"violin","slug":"anna-lee-4k2","join_url":"https://tessaline.app/join/anna-lee-4k2",
        "room_code":"STUDIO01","claimed":true,"lessons_count":3,"audio_pins_count":4,"annotations_count":5,
        "last_score_title":"Minuet"})";

// Checks that exactly one such request was made and returns it. EXPECT is used because ASSERT
// cannot stand in a function that returns a value; with no request an empty record comes back, so
// the caller's comparisons run without indexing an empty vector.
RecordedRequest only(const tests::support::FakeAccountService& s, const std::string& method, const std::string& path) {
  auto reqs = s.requests_to(method, path);
  EXPECT_EQ(reqs.size(), 1u) << method << " " << path;
  return reqs.empty() ? RecordedRequest{} : reqs[0];
}

TEST(RosterRequests, ListCreateAndFolderCarryTheTokenAndTheirBodies) {
  ServiceFixture f;
  f.service.answer_json("GET", "/api/teacher/students", 200, fmt::format(R"({{"students":[{}]}})", kStudent));
  // The creation is answered with 201, so success is not tied to the status 200.
  f.service.answer_json("POST", "/api/teacher/students", 201, kStudent);
  // The lesson has a null started_at and leaves out ended_at and the counts: both times must come
  // back empty and the pin count zero.
  f.service.answer_json("GET", "/api/teacher/students/7/scores", 200,
                        fmt::format(R"({{"student":{},"lessons":[{{"id":1,"room_code":"STUDIO01","score_title":"Minuet",
                                        "started_at":null}}]}})",
                                    kStudent));
  auto c = f.client();
  auto list = list_students(c, "tok");
  ASSERT_TRUE(list) << list.error();
  ASSERT_EQ(list->size(), 1u);
  // A reference into the list, which therefore has to stay alive; the created student and the
  // folder's student are compared with it below.
  const RosterStudent& s = (*list)[0];
  EXPECT_EQ(s.id, 7);
  EXPECT_EQ(s.slug, "anna-lee-4k2");
  EXPECT_TRUE(s.claimed);
  EXPECT_EQ(s.lessons_count, 3);
  EXPECT_EQ(s.last_score_title, "Minuet");

  auto created = create_student(c, "tok", "Anna Lee", "violin", "STUDIO01");
  ASSERT_TRUE(created) << created.error();
  EXPECT_EQ(*created, s);
  auto folder = student_folder(c, "tok", 7);
  ASSERT_TRUE(folder) << folder.error();
  EXPECT_EQ(folder->student, s);
  ASSERT_EQ(folder->lessons.size(), 1u);
  EXPECT_FALSE(folder->lessons[0].started_at);
  EXPECT_FALSE(folder->lessons[0].ended_at);
  EXPECT_EQ(folder->lessons[0].audio_pins_count, 0);

  // Going through only() also proves that each call was sent once, with no repeat.
  for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
           {"GET", "/api/teacher/students"}, {"POST", "/api/teacher/students"}, {"GET", "/api/teacher/students/7/scores"}}) {
    auto r = only(f.service, method, path);
    EXPECT_EQ(r.header("Authorization"), "Bearer tok") << path;
  }
  auto post = only(f.service, "POST", "/api/teacher/students");
  // Keys in alphabetical order, as JSON.
  EXPECT_EQ(post.body, R"({"note":"violin","room_code":"STUDIO01","student_name":"Anna Lee"})");
  EXPECT_EQ(post.header("Content-Type"), "application/json");
  EXPECT_TRUE(only(f.service, "GET", "/api/teacher/students").body.empty());
}

TEST(RosterRequests, RecordsDecodeWithDefaultsAndRefuseWhatIsMissingOrNull) {
  // An absent note, claimed flag or count takes its default, but a null in its place refuses the
  // record; of the members tried with null here, last_score_title alone accepts it. The array form
  // goes by position: id, student_name, note, slug, join_url, room_code. It may stop after the
  // last required member, as the six-member case shows, but not before it.
  struct Case {
    const char* json;
    bool ok;
  } cases[] = {
      {R"({"id":1,"student_name":"A","slug":"a-b","join_url":"u","room_code":"ROOM01"})", true},
      {R"({"id":1,"student_name":"A","slug":"a-b","room_code":"ROOM01"})", false},                   // no join_url
      {R"({"id":1,"student_name":"A","note":null,"slug":"a-b","join_url":"u","room_code":"ROOM01"})", false},
      {R"({"id":1,"student_name":"A","slug":"a-b","join_url":"u","room_code":"ROOM01","claimed":null})", false},
      {R"({"id":1,"student_name":"A","slug":"a-b","join_url":"u","room_code":"ROOM01","lessons_count":null})", false},
      {R"({"id":1,"student_name":"A","slug":"a-b","join_url":"u","room_code":"ROOM01","last_score_title":null})", true},
      {R"({"id":"1","student_name":"A","slug":"a-b","join_url":"u","room_code":"ROOM01"})", false},
      {R"([1,"A","","a-b","u","ROOM01"])", true},  // the record as an array of its members
      {R"([1,"A","","a-b","u"])", false},          // a required member missing at the end
      {R"("student")", false},
  };
  for (const auto& c : cases) {
    // Each text is well-formed JSON, so the parser does not throw and a refusal comes from the
    // record's own rules.
    auto s = roster_student_from_json(base::json::parse_value_or_throw(c.json));
    EXPECT_EQ(s.has_value(), c.ok) << c.json;
  }
  auto bare = roster_student_from_json(base::json::parse_value_or_throw(cases[0].json));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->note, "");
  EXPECT_FALSE(bare->claimed);
  EXPECT_EQ(bare->lessons_count + bare->audio_pins_count + bare->annotations_count, 0);
  EXPECT_FALSE(bare->last_score_title);

  // One bad student spoils the whole list.
  auto list = student_list_from_json(base::json::parse_value_or_throw(
      fmt::format(R"({{"students":[{},{{"id":2,"student_name":"B","slug":"b-c","room_code":"ROOM01"}}]}})", kStudent)));
  // The first student is complete and the second lacks join_url; the list is refused as a whole
  // and not returned shortened.
  EXPECT_FALSE(list);
  // A missing "students" member is an error too, not an empty list.
  EXPECT_FALSE(student_list_from_json(base::json::parse_value_or_throw(R"({"pupils":[]})")));
}

TEST(RosterRequests, RefusalsGiveTheServersSentenceOrTheStatus) {
  // A message that is text is passed on unchanged, even when it is empty. If it is missing or not
  // text, or the body is not JSON, the sentence is built from the status and its standard phrase,
  // with a fixed filler for a code such as 599 that has none.
  struct Case {
    int status;
    const char* body;
    const char* want;
  } cases[] = {
      {403, R"({"message":"Only teachers can do that."})", "Only teachers can do that."},
      {400, R"({"message":""})", ""},
      {404, R"({"message":5})", "The server answered 404 Not Found."},
      {502, "<html>bad gateway</html>", "The server answered 502 Bad Gateway."},
      {500, "", "The server answered 500 Internal Server Error."},
      {599, "{}", "The server answered 599 <unknown status code>."},
  };
  for (const auto& c : cases) {
    // A new service for each case, so that every call meets just the answer of its own row.
    ServiceFixture f;
    f.service.answer("GET", "/api/teacher/students", json_answer(c.status, c.body));
    auto r = list_students(f.client(), "tok");
    ASSERT_FALSE(r) << c.body;
    EXPECT_EQ(r.error(), c.want);
  }
}

TEST(RosterRequests, SuccessStatusesAndBodiesOf2xx) {
  ServiceFixture f;
  // The same empty 204 is given to both calls: logging a lesson needs nothing from the body and
  // succeeds, while the list has to decode one and fails.
  f.service.answer("POST", "/api/join/session", text_answer(204, ""));
  f.service.answer("GET", "/api/teacher/students", text_answer(204, ""));
  auto c = f.client();
  // The two counts stand side by side as plain numbers and are easy to swap: 3 goes out as
  // annotations_count and 1 as audio_pins_count, as the body below shows.
  EXPECT_TRUE(log_student_lesson(c, "anna-lee", "gt", "STUDIO01", "Minuet", 3, 1, true));
  auto list = list_students(c, "tok");
  ASSERT_FALSE(list);
  // Only one word of the error is checked, enough to tell a decoding failure from a refusal by
  // status.
  EXPECT_NE(list.error().find("decoding"), std::string::npos) << list.error();
  auto log = only(f.service, "POST", "/api/join/session");
  // A guest has no account token: the guest token travels in the body, and no Authorization header
  // is sent.
  EXPECT_FALSE(log.header("Authorization"));
  EXPECT_EQ(log.body,
            R"({"annotations_count":3,"audio_pins_count":1,"ended":true,"guest_token":"gt","room_code":"STUDIO01","score_title":"Minuet","slug":"anna-lee"})");
}

TEST(RosterRequests, ResolveReadsRoomsAndGuestsAndNamesAnExpiredLink) {
  ServiceFixture f;
  f.service.answer_json("GET", "/api/join/resolve/room-link", 200, R"({"kind":"room_code","room_code":"STUDIO01"})");
  // The kind is compared with its case, so "Room_Code" is not a room link. It is then read as a
  // guest, and that succeeds although the answer has none of the guest's other members, so those
  // must have defaults.
  f.service.answer_json("GET", "/api/join/resolve/caps-link", 200, R"({"kind":"Room_Code","room_code":"STUDIO01"})");
  f.service.answer_json("GET", "/api/join/resolve/anna-lee", 200,
                        R"({"kind":"guest","student_name":"Anna","room_code":"STUDIO01","slug":"anna-lee","guest_token":"g1"})");
  f.service.answer_json("GET", "/api/join/resolve/gone-link", 404, R"({"message":"gone"})");
  f.service.answer_json("GET", "/api/join/resolve/busy-link", 503, R"({"message":"Try later."})");
  auto c = f.client();
  auto room = resolve_join(c, "room-link");
  ASSERT_TRUE(room);
  EXPECT_EQ(std::get<RoomJoin>(*room).room_code, "STUDIO01");
  auto caps = resolve_join(c, "caps-link");
  ASSERT_TRUE(caps);
  EXPECT_TRUE(std::holds_alternative<GuestJoin>(*caps));
  auto guest = resolve_join(c, "anna-lee");
  ASSERT_TRUE(guest);
  // The last member is empty because the answer holds nothing for it.
  EXPECT_EQ(std::get<GuestJoin>(*guest), (GuestJoin{"Anna", "STUDIO01", "anna-lee", "g1", ""}));
  auto gone = resolve_join(c, "gone-link");
  ASSERT_FALSE(gone);
  // For a 404 the fixed sentence replaces the server's own "gone"; the 503 below keeps the
  // server's message.
  EXPECT_EQ(gone.error(), kLinkExpired);
  auto busy = resolve_join(c, "busy-link");
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error(), "Try later.");
  EXPECT_FALSE(only(f.service, "GET", "/api/join/resolve/anna-lee").header("Authorization"));
}

TEST(RosterRequests, ClaimTrimsTheAddressAndReadsExistingAccountStrictly) {
  ServiceFixture f;
  // Two answers for the same path are used up in the order they were added, one for each claim.
  f.service.answer("POST", "/api/join/claim", json_answer(200, R"({"existing_account":true})"));
  // The text "true" is not the boolean true, so this answer counts as no existing account and the
  // second claim reports kPassActive.
  f.service.answer("POST", "/api/join/claim", json_answer(200, R"({"existing_account":"true"})"));
  auto c = f.client();
  // The spaces and the tab around the address must be gone from the body that is sent, which is
  // checked at the end.
  auto first = claim_student_pass(c, "anna-lee", "  anna@example.com \t");
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, kExistingAccount);
  auto second = claim_student_pass(c, "anna-lee", "anna@example.com");
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, kPassActive);
  auto reqs = f.service.requests_to("POST", "/api/join/claim");
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].body, R"({"email":"anna@example.com","slug":"anna-lee"})");
}

TEST(RosterRequests, RecapWritesEveryMemberInOrderAndNamesItsRecipients) {
  ServiceFixture f;
  // The three answers are taken in turn by the three sends below: one recipient, none, and a body
  // that is not JSON.
  f.service.answer("POST", "/api/teacher/lesson-recap/send", json_answer(200, R"({"recipients":1})"));
  f.service.answer("POST", "/api/teacher/lesson-recap/send", json_answer(200, R"({"recipients":0})"));
  f.service.answer("POST", "/api/teacher/lesson-recap/send", json_answer(200, "not json"));
  SendRecapRequest req;
  // An address and the room are both set, so that the result shows which of them is named: the
  // count when the answer has a usable one, otherwise this address.
  req.recipient_email = "anna@example.com";
  req.send_to_room = true;
  req.room_code = "STUDIO01";
  auto c = f.client();
  auto one = send_lesson_recap(c, "tok", req);
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, "1 musician");
  auto none = send_lesson_recap(c, "tok", req);
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, "0 musicians");
  auto text = send_lesson_recap(c, "tok", req);
  ASSERT_TRUE(text);
  // The body cannot be read, but the status was 200, so the recap counts as sent and the result
  // falls back to the address.
  EXPECT_EQ(*text, "anna@example.com");
  auto sent = f.service.requests_to("POST", "/api/teacher/lesson-recap/send");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok");
  // Unlike the other bodies here, the members are not in alphabetical order, so a plain
  // nlohmann::json object, which sorts its keys, would not produce this text. Unset members are
  // written too, as null or as empty text.
  EXPECT_EQ(sent[0].body,
            R"({"student_profile_id":null,"recipient_email":"anna@example.com","send_to_room":true,"room_code":"STUDIO01","score_title":"","highlights_text":"","weekly_focus":"","join_url":"","pdf_snapshot_base64":null})");

  // The count is used when the recap goes to the room and recipients is a whole number that is not
  // negative. A value of -1, 1.5 or none falls back to the address, and so does a good count when
  // the room was not addressed.
  struct Case {
    bool to_room;
    const char* answer;
    const char* want;
  } cases[] = {
      {true, R"({"recipients":5})", "5 musicians"}, {true, R"({"recipients":-1})", "anna@example.com"},
      {true, R"({"recipients":1.5})", "anna@example.com"}, {true, "{}", "anna@example.com"},
      {false, R"({"recipients":5})", "anna@example.com"},
  };
  for (const auto& k : cases) {
    // The request from above is reused with just this flag changed, so its address is still the
    // fallback in each row.
    req.send_to_room = k.to_room;
    EXPECT_EQ(recap_sent_to(req, base::json::parse_value_or_throw(k.answer)), k.want) << k.answer;
  }
}

TEST(RosterRequests, UnreachableServiceGivesEachCallsSentence) {
  auto c = api::testing::unreachable_client();
  // Even an empty request is tried on the wire: the error is the one for an unreachable service
  // and not a complaint about missing members.
  auto recap = send_lesson_recap(c, "tok", SendRecapRequest{});
  ASSERT_FALSE(recap);
  EXPECT_EQ(recap.error(), kRecapUnreachable);
  auto resolve = resolve_join(c, "anna-lee");
  ASSERT_FALSE(resolve);
  EXPECT_EQ(resolve.error(), kResolveUnreachable);
  auto claim = claim_student_pass(c, "anna-lee", "a@b.c");
  ASSERT_FALSE(claim);
  EXPECT_EQ(claim.error(), kClaimUnreachable);
  auto list = list_students(c, "tok");
  ASSERT_FALSE(list);
  // The list has no fixed sentence to compare with here: its error must merely say something and
  // not borrow the claim's sentence.
  EXPECT_FALSE(list.error().empty());
  EXPECT_NE(list.error(), kClaimUnreachable);
}

}  // namespace
}  // namespace client::rooms::roster
