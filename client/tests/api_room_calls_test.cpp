// The room, invitation and profile hand-off calls on the wire, with the way each reads its answers
// and refusals (the account-change, moderation and data calls are in api_account_data_calls_test.cpp).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "client/src/api/rooms.hpp"
#include "client/tests/api_calls_json_support.hpp"
#include "client/tests/api_service_fixture.hpp"
#include "client/tests/sent_json.hpp"

namespace client::api {
namespace {

using ServiceFixture = testing::DirectService;
using client::testing::json_field;
using testing::compact_of;
using testing::json_array_length;
using testing::only;
using testing::profile_url_from_handoff_text;
using testing::unreachable_client;
using tests::support::json_answer;
using tests::support::text_answer;

// A field of the wrong type falls back to its default and the record stays. Only a record without
// a usable room_code is dropped: four go in and three come out.
TEST(RecentRooms, ReadsRecordsLeniently) {
  auto rooms = recent_rooms_from_response(HttpResponse{200, R"({"rooms":[
      {"room_code":"","hosted":true},
      {"room_code":"ROOM01"},
      {"room_code":"ROOM02","room_name":"  Duo ","owner_name":"  Bo ","members":[" Ann ","",3,"Cy"],
       "last_joined_ms":-5,"created_ms":1.5,"hosted":true,"archived":"yes"},
      {"room_code":"ROOM03","room_name":"   ","last_joined_ms":1e3}
  ]})"});
  ASSERT_TRUE(rooms) << rooms.error();
  ASSERT_EQ(rooms->size(), 3u);
  // A record with nothing but a code equals one built from the code alone, so every absent field
  // takes its default.
  EXPECT_EQ((*rooms)[0], RemoteRecentRoom{"ROOM01"});
  const auto& duo = (*rooms)[1];
  // The room name keeps its outer spaces, while the owner's name and the members' names are
  // trimmed.
  EXPECT_EQ(duo.room_name, "  Duo ");
  EXPECT_EQ(duo.owner_name, "Bo");
  // The empty name and the number 3 are left out, so the list can be shorter than the one sent.
  EXPECT_EQ(duo.members, (std::vector<std::string>{"Ann", "Cy"}));
  EXPECT_EQ(duo.last_joined_ms, -5);
  // Times must be JSON integers: 1.5 becomes 0, while the negative -5 above is taken as it is.
  EXPECT_EQ(duo.created_ms, 0);
  EXPECT_TRUE(duo.hosted);
  // The text "yes" is not a boolean and does not count as true.
  EXPECT_FALSE(duo.archived);
  // A name of spaces only counts as no name at all.
  EXPECT_FALSE((*rooms)[2].room_name);
  // 1e3 is a whole number, but JSON text with an exponent parses as a floating-point value, so it
  // is refused like 1.5.
  EXPECT_EQ((*rooms)[2].last_joined_ms, 0);
}

// The status is judged before the body: a 404 gives the out-of-date sentence even though its body
// is not JSON. On a 200, an empty list is a success with no rooms, while a missing list or an
// object in its place is an error.
TEST(RecentRooms, StatusesAndEmptyAnswers) {
  struct Case {
    HttpResponse r;
    const char* error;  // null: the answer is a list of `count` rooms
    std::size_t count;
  } cases[] = {
      {{404, "not even json"}, kRoomsOutOfDate.data(), 0},
      {{502, ""}, "recent rooms: HTTP 502 Bad Gateway", 0},
      {{200, R"({"rooms":[]})"}, nullptr, 0},
      // Without a list the answer changes nothing (it must not wipe the history's rooms).
      {{200, "{}"}, "recent rooms: the answer held no room list", 0},
      {{200, R"({"rooms":{}})"}, "recent rooms: the answer held no room list", 0},
  };
  for (const auto& c : cases) {
    auto r = recent_rooms_from_response(c.r);
    if (c.error) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), c.error);
    } else {
      ASSERT_TRUE(r);
      EXPECT_EQ(r->size(), c.count);
    }
  }
  // A 200 whose body is not JSON fails too; the wording is left open here.
  EXPECT_FALSE(recent_rooms_from_response({200, "<html>"}));
}

TEST(RecentRooms, WireForms) {
  ServiceFixture f;
  const char* answer = R"({"rooms":[{"room_code":"ROOM01"}]})";
  // Each of these calls reads a room list from its answer, the archive and delete calls included,
  // so one answer serves them all.
  for (const char* p : {"/api/rooms/recent", "/api/rooms/recent/sync", "/api/rooms/recent/ROOM01/archive",
                        "/api/rooms/recent/ROOM01/unarchive"}) {
    f.service.answer_json("POST", p, 200, answer);
  }
  f.service.answer_json("GET", "/api/rooms/recent", 200, answer);
  f.service.answer_json("DELETE", "/api/rooms/ROOM01", 200, answer);
  auto c = f.client();
  // The join time and the archived flag are set to values other than the defaults, so the bodies
  // below show which call sends them.
  RemoteRecentRoom room{"ROOM01", "ann", {}, std::nullopt, std::nullopt, 1700000000000, 0, true, true};
  ASSERT_TRUE(fetch_recent_rooms(c, "tok"));
  ASSERT_TRUE(push_recent_room(c, "tok", room));
  ASSERT_TRUE(sync_recent_rooms(c, "tok", {room}));
  ASSERT_TRUE(archive_recent_room(c, "tok", "ROOM01"));
  ASSERT_TRUE(unarchive_recent_room(c, "tok", "ROOM01"));
  ASSERT_TRUE(delete_room(c, "tok", "ROOM01"));
  EXPECT_EQ(only(f.service, "GET", "/api/rooms/recent").body, "");
  // A single push leaves out the archived flag and the join time, which only the sync below sends.
  // The keys come out in alphabetical order, nlohmann's default for objects, so the body can be
  // compared as text. A missing room name is sent as null and not left out.
  EXPECT_EQ(only(f.service, "POST", "/api/rooms/recent").body,
            R"({"hosted":true,"joined_as":"ann","room_code":"ROOM01","room_name":null})");
  EXPECT_EQ(only(f.service, "POST", "/api/rooms/recent/sync").body,
            R"({"rooms":[{"archived":true,"hosted":true,"joined_as":"ann","last_joined_ms":1700000000000,)"
            R"("room_code":"ROOM01","room_name":null}]})");
  // Archiving, unarchiving and deleting say everything in the method and the path, so their bodies
  // are empty.
  EXPECT_EQ(only(f.service, "POST", "/api/rooms/recent/ROOM01/archive").body, "");
  EXPECT_EQ(only(f.service, "POST", "/api/rooms/recent/ROOM01/unarchive").body, "");
  EXPECT_EQ(only(f.service, "DELETE", "/api/rooms/ROOM01").body, "");
  EXPECT_EQ(compact_of(R"({"rooms": []})"), R"({"rooms":[]})");
  // A code that is not letters and digits stays one path segment.
  EXPECT_EQ(room_path("a/b c", "/info"), "/api/rooms/a%2Fb%20c/info");
}

TEST(RoomLibrary, PathsCardsAndRefusals) {
  // A blank search gives the bare path, with no empty q parameter.
  EXPECT_EQ(room_library_path("   "), "/api/rooms/library");
  // The search text is trimmed, then percent-encoded. A space becomes %20 and not "+", and "&"
  // becomes %26, as a bare one would start a new parameter.
  EXPECT_EQ(room_library_path(" bach & co "), "/api/rooms/library?q=bach%20%26%20co");
  // Encoding works on UTF-8 bytes: the one letter é is the two bytes C3 A9.
  EXPECT_EQ(room_library_path("é"), "/api/rooms/library?q=%C3%A9");

  ServiceFixture f;
  f.service.answer_json("GET", "/api/rooms/library", 200, R"({"rooms":[
      {"room_code":"  "}, {"room_name":"no code"}, {"room_code":"ROOM01","hosted":"yes"},
      {"room_code":"ROOM02","info":{"title":"Suite","difficulty":3}}, {"room_code":"ROOM03"}]})");
  auto cards = fetch_room_library(f.client(), "tok", "suite");
  ASSERT_TRUE(cards) << cards.error();
  // Five entries give two cards. The blank code and the missing code are dropped, and so is
  // ROOM01, whose "hosted" is text. This is stricter than the recent rooms reader, which keeps a
  // record with a wrongly typed flag.
  ASSERT_EQ(cards->size(), 2u);
  EXPECT_EQ((*cards)[0].info.title, "Suite");
  EXPECT_EQ((*cards)[1].room_code, "ROOM03");
  // The answer is registered and looked up by the path alone; target also holds the query.
  EXPECT_EQ(only(f.service, "GET", "/api/rooms/library").target, "/api/rooms/library?q=suite");

  f.service.answer_json("PUT", "/api/rooms/ROOM02/info", 403, "{}");
  auto saved = save_room_info(f.client(), "tok", "ROOM02", RoomInfo{});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Only the room's owner can change its info.");
  // An empty info is written out in full, blanks and nulls included. The keys stand in a fixed
  // order that is not alphabetical, so moving a field in the writer breaks this comparison.
  EXPECT_EQ(only(f.service, "PUT", "/api/rooms/ROOM02/info").body,
            R"({"title":"","title_from_score":false,"difficulty":0,"key_signature":null,"composers":[],)"
            R"("arrangers":[],"genres":[],"tags":[],"notes":"","score_sha256":null})");
  f.service.answer_json("POST", "/api/rooms/ROOM02/info/from-score", 403, "{}");
  ScoreFields fields;
  fields.title = "Suite";
  auto copied = copy_room_info_from_score(f.client(), "tok", "ROOM02", fields);
  ASSERT_FALSE(copied);
  // The same 403 reads differently here: saving blames ownership, while copying from the score
  // reports the bare status.
  EXPECT_EQ(copied.error(), "room info: HTTP 403 Forbidden");
  // The body differs from that of a save: it has no title_from_score and no notes, and the hash is
  // called sha256, not score_sha256.
  EXPECT_EQ(only(f.service, "POST", "/api/rooms/ROOM02/info/from-score").body,
            R"({"title":"Suite","difficulty":0,"key_signature":null,"composers":[],"arrangers":[],)"
            R"("genres":[],"tags":[],"sha256":null})");
  f.service.replace("GET", "/api/rooms/library", json_answer(404, "{}"));
  auto old = fetch_room_library(f.client(), "tok", "");
  ASSERT_FALSE(old);
  // A 404 means the same here as for the recent rooms and gives the same sentence.
  EXPECT_EQ(old.error(), kRoomsOutOfDate);
}

// 51 codes with a token go out as 50 and 1, and 11 without one as 10 and 1; each count is one past
// its limit. The service answers 500 throughout, yet the map is read: the body counts and not the
// status.
TEST(RoomStatuses, BatchesOfFiftyWithATokenAndTenWithout) {
  ServiceFixture f;
  f.service.answer_json("POST", "/status", 500, R"({"statuses":{"R0":["live",3,"busy"],"R1":"x"}})");
  const std::string url = f.service.base_url() + "/status";
  // Gives R0 up to R(n-1), so the 51st code is R50, the one left for the second batch.
  auto codes = [](int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(fmt::format("R{}", i));
    return v;
  };
  auto map = rooms::fetch_room_statuses(curl_transport(), url, std::string_view("tok"), codes(51));
  ASSERT_TRUE(map);
  // The number 3 is skipped and the texts around it stay in order.
  EXPECT_EQ(map->at("R0"), (std::vector<std::string>{"live", "busy"}));
  // A value that is not a list drops the whole entry, so the room is absent and not listed with no
  // statuses.
  EXPECT_FALSE(map->count("R1"));
  auto with_token = f.service.requests_to("POST", "/status");
  ASSERT_EQ(with_token.size(), 2u);
  EXPECT_EQ(json_array_length(with_token[0].body, "room_codes"), 50u);
  EXPECT_EQ(json_field(with_token[1].body, "room_codes"), R"(["R50"])");
  for (const auto& r : with_token) {
    EXPECT_EQ(r.header("X-Zorv-Platform"), "macos");
    EXPECT_EQ(r.header("X-Zorv-Version"), "0.1.87");
    EXPECT_EQ(r.header("Authorization"), "Bearer tok");
  }
  ASSERT_TRUE(rooms::fetch_room_statuses(curl_transport(), url, std::nullopt, codes(11)));
  auto all = f.service.requests_to("POST", "/status");
  // The service's list keeps growing: requests 0 and 1 are the batches with a token, 2 and 3 the
  // new ones without.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(json_array_length(all[2].body, "room_codes"), 10u);
  EXPECT_EQ(json_array_length(all[3].body, "room_codes"), 1u);
  EXPECT_FALSE(all[2].header("Authorization"));
  // No codes, no request; no "statuses" object in any answer, no map.
  EXPECT_FALSE(rooms::fetch_room_statuses(curl_transport(), url, std::string_view("tok"), {}));
  // Still four, so an empty list of codes returns before anything is sent.
  EXPECT_EQ(f.service.requests_to("POST", "/status").size(), 4u);
  f.service.replace("POST", "/status", json_answer(200, R"({"other":1})"));
  EXPECT_FALSE(rooms::fetch_room_statuses(curl_transport(), url, std::string_view("tok"), codes(2)));
}

// Records what would go out and answers every request the same way.
struct RecordingTransport final : HttpTransport {
  // mutable because send is const in the interface but has to record the request.
  mutable std::vector<HttpRequest> sent;
  Result<HttpResponse> send(const HttpRequest& r, const HttpOptions&) const override {
    sent.push_back(r);
    // An empty statuses object is enough for the caller to get a map; without the object it would
    // get none.
    return HttpResponse{200, R"({"statuses":{}})"};
  }
  Result<void> stream(const HttpRequest&, const HttpOptions&, const StreamSink&) const override {
    // The status calls go through send alone, so a use of stream would show up as a failure.
    return base::err("no streams here");
  }
};

// The token is dropped and the request still goes out, unlike Client::call, which refuses to send.
// The batch size follows from whether the token may travel, not from whether one was passed in.
TEST(RoomStatuses, ATokenIsNotSentToAPlainHttpStatusServer) {
  auto t = std::make_shared<RecordingTransport>();
  // Eleven lies between the two limits, so the number of requests tells the cases apart: 10 and 1
  // without a token, one batch of 11 with it. The codes are all alike, so this also relies on
  // repeats not being merged.
  std::vector<std::string> codes(11, "R");
  ASSERT_TRUE(rooms::fetch_room_statuses(t, "http://status.example/status", std::string_view("tok"), codes));
  ASSERT_EQ(t->sent.size(), 2u);  // asked as without a token: batches of ten
  for (const auto& r : t->sent)
    for (const auto& [k, v] : r.headers) EXPECT_NE(k, "Authorization");
  // Over https the token goes, in batches of fifty.
  auto secure = std::make_shared<RecordingTransport>();
  ASSERT_TRUE(rooms::fetch_room_statuses(secure, "https://status.example/status", std::string_view("tok"), codes));
  ASSERT_EQ(secure->sent.size(), 1u);
  EXPECT_NE(std::find(secure->sent[0].headers.begin(), secure->sent[0].headers.end(),
                      std::pair<std::string, std::string>("Authorization", "Bearer tok")),
            secure->sent[0].headers.end());
}

TEST(HostingWorkshops, ReadsWorkshopsAndRefusals) {
  ServiceFixture f;
  f.service.answer_json("GET", "/api/workshops/hosting-active", 200, R"({"workshops":[
      {"code":"no id"},
      {"id":"w1","code":"WK1","title":"Bach","status":"current","starts_at":"2026-01-01",
       "participants":[{"user_id":"u1","username":"  "},{"username":"no id"},{"user_id":"u2","username":"bo","display_name":"Bo"}]}]})");
  auto list = fetch_hosting_workshops(f.client(), "tok");
  ASSERT_TRUE(list) << list.error();
  // The workshop without an id is dropped; its code alone does not keep it.
  ASSERT_EQ(list->size(), 1u);
  const auto& w = (*list)[0];
  // Derived from the status text "current".
  EXPECT_TRUE(w.current);
  // A participant needs a user_id: the entry with only a username goes, while u1 stays although
  // its username is blank.
  ASSERT_EQ(w.participants.size(), 2u);
  // A blank username is read as none.
  EXPECT_FALSE(w.participants[0].username);
  EXPECT_EQ(w.participants[1].display_name, "Bo");
  only(f.service, "GET", "/api/workshops/hosting-active");
  f.service.replace("GET", "/api/workshops/hosting-active", json_answer(500, "{}"));
  auto refused = fetch_hosting_workshops(f.client(), "tok");
  ASSERT_FALSE(refused);
  // This sentence has no "HTTP" before the number, unlike those for the recent rooms and the
  // invitations.
  EXPECT_EQ(refused.error(), "hosting workshops: 500 Internal Server Error");
}

TEST(Invitations, WireFormsAndAnswers) {
  ServiceFixture f;
  f.service.answer_json("POST", "/api/rooms/ROOM01/invite", 201, R"({"invited":"bo_kept"})");
  // The 401 is deliberate test data: this call reads the list whatever the status is.
  f.service.answer_json(
      "GET", "/api/rooms/ROOM01/invitations", 401,
      R"({"invitations":[{"id":1,"username":"bo","status":"accepted"},{"id":2.0,"username":"x","status":"y"}]})");
  f.service.answer_json("POST", "/api/invitations/9/revoke", 204, "");
  f.service.answer_json("POST", "/api/rooms/ROOM01/access", 200, "");
  f.service.answer_json("GET", "/api/invitations", 200, R"({"invitations":[
      {"id":4,"room_code":"ROOM04","room_name":"","from":""},{"id":12.0,"room_code":"X"},{"id":5},
      {"id":6,"room_code":"ROOM06","room_name":"Duo"}]})");
  f.service.answer_json("POST", "/api/invitations/4/accept", 200, R"({"room_code":"ROOM04"})");
  f.service.answer_json("POST", "/api/invitations/6/decline", 200, "");
  auto c = f.client();
  // The name returned is the service's spelling, not the "bo" that was typed. With value_or a
  // refusal fails the comparison and does not throw.
  EXPECT_EQ(invite_user(c, "tok", "ROOM01", std::nullopt, "bo", true).value_or(""), "bo_kept");
  auto sent = fetch_room_invitations(c, "tok", "ROOM01");
  ASSERT_TRUE(sent);
  // The entry with id 2.0 is dropped, as an id has to be a JSON integer.
  EXPECT_EQ(*sent, (std::vector<SentInvite>{{1, "bo", "accepted"}}));
  EXPECT_TRUE(revoke_invitation(c, "tok", 9));
  // The two flags are easy to swap: the first is invite_only and the second read_only_code. They
  // differ here so that the body checked below would reveal a mix-up.
  EXPECT_TRUE(set_room_access(c, "tok", "ROOM01", true, false, std::string("Duo")));
  auto pending = fetch_invitations(c, "tok");
  ASSERT_TRUE(pending);
  // Four entries give two. The id 12.0 is not an integer, and entry 5 has no room code. An empty
  // room name becomes none, but an empty sender stays empty: "Someone" stands in only when "from"
  // is missing.
  EXPECT_EQ(*pending,
            (std::vector<PendingInvitation>{{4, "ROOM04", std::nullopt, ""}, {6, "ROOM06", "Duo", "Someone"}}));
  EXPECT_EQ(accept_invitation(c, "tok", 4).value_or(""), "ROOM04");
  EXPECT_TRUE(decline_invitation(c, "tok", 6));

  EXPECT_EQ(only(f.service, "POST", "/api/rooms/ROOM01/invite").body,
            R"({"read_only":true,"room_name":null,"username":"bo"})");
  EXPECT_EQ(only(f.service, "POST", "/api/rooms/ROOM01/access").body,
            R"({"invite_only":true,"read_only_code":false,"room_name":"Duo"})");
  // The invitation's id is in the path, so nothing is left for the body.
  for (const char* p : {"/api/invitations/9/revoke", "/api/invitations/4/accept", "/api/invitations/6/decline"})
    EXPECT_EQ(only(f.service, "POST", p).body, "");
  only(f.service, "GET", "/api/invitations");
}

TEST(Invitations, Refusals) {
  ServiceFixture f;
  auto c = f.client();
  f.service.answer_json("POST", "/api/rooms/R/invite", 403, R"({"message":"Bo blocks invitations."})");
  // The service's own message goes to the user unchanged when there is one.
  EXPECT_EQ(invite_user(c, "tok", "R", std::nullopt, "bo", false).error(), "Bo blocks invitations.");
  f.service.replace("POST", "/api/rooms/R/invite", text_answer(500, "oops"));
  // An answer that is not JSON gives the default sentence, and its text "oops" is not shown.
  EXPECT_EQ(invite_user(c, "tok", "R", std::nullopt, "bo", false).error(), "Could not send that invitation.");
  f.service.answer_json("GET", "/api/rooms/R/invitations", 401, "{}");
  // The status is passed over here as well: the 401 is reported as a malformed answer because the
  // list is missing, not as a lost sign-in.
  EXPECT_EQ(fetch_room_invitations(c, "tok", "R").error(), "Malformed response from server.");
  f.service.answer_json("GET", "/api/invitations", 503, "{}");
  // The user's own invitations do check the status, so this differs from the room's list above.
  EXPECT_EQ(fetch_invitations(c, "tok").error(), "invitations: HTTP 503 Service Unavailable");
  f.service.answer_json("POST", "/api/invitations/1/accept", 410, R"({"room_code":"R"})");
  // A refusing status wins even though the body holds a room code.
  EXPECT_EQ(accept_invitation(c, "tok", 1).error(), "That invitation is no longer available.");
  f.service.answer_json("POST", "/api/rooms/R/access", 400, "{}");
  EXPECT_EQ(set_room_access(c, "tok", "R", false, true, std::nullopt).error(), "Could not set who may join this room.");
  // A refused revoke or decline is a failure with the service's sentence or a plain default.
  f.service.answer_json("POST", "/api/invitations/2/revoke", 404, R"({"message":"No such invitation."})");
  EXPECT_EQ(revoke_invitation(c, "tok", 2).error(), "No such invitation.");
  f.service.answer_json("POST", "/api/invitations/2/decline", 500, "");
  EXPECT_EQ(decline_invitation(c, "tok", 2).error(), "Could not decline that invitation.");
  // Only the start of the sentence is compared; the cause after the colon is left open.
  EXPECT_EQ(invite_user(unreachable_client(), "tok", "R", std::nullopt, "bo", false)
                .error()
                .rfind("Could not reach the service: ", 0),
            0u);
  EXPECT_FALSE(revoke_invitation(unreachable_client(), "tok", 1));
}

TEST(ProfileHandoff, AcceptsSecureAddressesOnly) {
  const char* https = R"({"profile_url":"https://x/p?t=1"})";
  const char* http = R"({"profile_url":"http://x/p"})";
  const char* caps = R"({"profile_url":"HTTPS://x/p"})";
  EXPECT_TRUE(profile_url_from_handoff_text(https, "https://accounts.example"));
  // A plain-http one-time login address only from a service on this machine.
  EXPECT_FALSE(profile_url_from_handoff_text(http, "https://accounts.example"));
  EXPECT_TRUE(profile_url_from_handoff_text(http, "http://127.0.0.1:4000"));
  EXPECT_EQ(profile_url_from_handoff_text(caps, "https://a").error(), "The server returned no profile address.");

  ServiceFixture f;
  f.service.answer_json("POST", "/api/auth/handoff/create", 500, R"({"profile_url":"https://x"})");
  // The status is checked before the address, so a 500 fails although its body holds a valid https
  // one.
  EXPECT_EQ(create_profile_handoff_url(f.client(), "tok").error(), "Could not open your profile just now. Try again.");
  // The call sends an empty JSON object, unlike the invitation calls that send no body.
  EXPECT_EQ(only(f.service, "POST", "/api/auth/handoff/create").body, "{}");
  // This sentence names the host, where the invitation calls say "the service".
  EXPECT_EQ(create_profile_handoff_url(unreachable_client(), "tok").error().rfind("Could not reach 127.0.0.1: ", 0),
            0u);
}

}  // namespace
}  // namespace client::api
