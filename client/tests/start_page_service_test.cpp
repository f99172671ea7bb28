// The start page and the share window fed from the fake account service: recent rooms and their
// statuses, an invitation's Join turned into the page's answer, and hosted workshops (with a
// refusal shown as its sentence).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include <fmt/format.h>

#include "client/src/api/account.hpp"
#include "client/src/api/rooms.hpp"
#include "client/src/start_page/room_share.hpp"
#include "client/src/start_page/start_page.hpp"
#include "client/tests/auth_test_support.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::start_page {
namespace {

using auth::testing::ServiceFixture;

// Canned JSON goes through the api fetches, becomes the view's data and is drawn; a click on the
// drawn invitation must come back as an action. Three rooms go in and two tiles come out, since
// the archived ROOM03 gets none.
TEST(StartPageService, RecentRoomsAndInvitationsFromTheService) {
  ServiceFixture f;
  // Milliseconds, and fixed, so that the ages below come out exactly: 120'000 ms back is 2
  // minutes, 7'200'000 ms is 2 hours.
  const std::int64_t now_ms = 2'000'000'000'000;
  // Doubled braces are fmt's escape for literal ones; the three single pairs take the times in
  // order. ROOM02 and ROOM03 leave out names, so the parser has to accept rooms without them.
  f.service.answer_json("GET", "/api/rooms/recent", 200,
                        fmt::format(R"({{"rooms":[
        {{"room_code":"ROOM01","room_name":"Duo","owner_name":"Bo","last_joined_ms":{},"hosted":false}},
        {{"room_code":"ROOM02","last_joined_ms":{},"hosted":true}},
        {{"room_code":"ROOM03","last_joined_ms":{},"archived":true}}]}})",
                                    now_ms - 120'000, now_ms - 7'200'000, now_ms));
  f.service.answer_json("GET", "/api/invitations", 200,
                        R"({"invitations":[{"id":4,"room_code":"TRIO22","room_name":"Trio","from":"leo"}]})");
  auto remote = api::fetch_recent_rooms(f.client(), "tok");
  // Fatal on failure, because the result is dereferenced further down.
  ASSERT_TRUE(remote) << remote.error();
  auto invitations = api::fetch_invitations(f.client(), "tok");
  ASSERT_TRUE(invitations) << invitations.error();

  // The account's rooms as the settings keep them once they arrive.
  std::vector<history::HistoryItem> items;
  for (const auto& r : *remote) items.push_back(r.to_item());
  std::vector<RecentPerson> people;
  Presence presence;
  std::string join;
  api::Identity me;
  me.email = "anna@example.com";
  me.username = "anna";
  StartView v;
  // The view holds plain pointers, here into the fetched result itself, so the result and the
  // locals below must outlive every frame drawn.
  v.invitations = &*invitations;
  v.history_items = &items;
  v.recent_people = &people;
  v.presence = &presence;
  v.join_text = &join;
  v.identity = &me;
  // The page counts in seconds while the service sends milliseconds: 2'000'000'000'000 becomes
  // 2'000'000'000.
  v.now = static_cast<std::uint64_t>(now_ms / 1000);

  theme::testing::Harness h({}, {1280, 1200});
  StartLayout layout;
  std::optional<DashboardAction> got;
  auto body = [&] {
    // Stored only when a frame yields an action, so a later frame without one cannot wipe the
    // answer.
    if (auto a = render_start_page(v, &layout)) got = a;
  };
  // The first frame fills the layout, which the click below needs for its position.
  h.frame(body);
  ASSERT_EQ(layout.tiles.size(), 2u);
  // ROOM01 is not hosted by this account, so its owner is named; ROOM02 is hosted and reads as the
  // user's own.
  EXPECT_EQ(layout.tiles[0].status, "Owned by Bo · 2m ago");
  EXPECT_EQ(layout.tiles[1].status, "Your room · 2h ago");
  ASSERT_EQ(layout.invitations.size(), 1u);
  h.click({layout.invitations[0].accept.center().x, layout.invitations[0].accept.center().y}, body);
  ASSERT_TRUE(got);
  // Checked before std::get, which throws when another alternative is held.
  ASSERT_TRUE(std::holds_alternative<act::AnswerInvitation>(*got));
  EXPECT_EQ(std::get<act::AnswerInvitation>(*got).id, 4);
  EXPECT_TRUE(std::get<act::AnswerInvitation>(*got).accept);
}

// Follows the hosted workshops from JSON into the window's state, then has the same address
// refuse.
TEST(StartPageService, HostedWorkshopsAndTheirRefusal) {
  ServiceFixture f;
  // The second participant's username is only spaces, which must yield no key.
  f.service.answer_json("GET", "/api/workshops/hosting-active", 200, R"({"workshops":[
      {"id":"w1","title":"Strings","status":"current",
       "participants":[{"user_id":"u1","username":"Kim"},{"user_id":"u2","username":"  "}],
       "waitlisted":[{"user_id":"u3","username":"Lou"}]}]})");
  RoomShareState s;
  auto listed = api::fetch_hosting_workshops(f.client(), "tok");
  ASSERT_TRUE(listed);
  s.set_workshops(*listed);
  ASSERT_EQ(s.workshops.size(), 1u);
  // The flag picks the group: false for participants, true for the waiting list. Keys are
  // lower-cased, so "Kim" becomes "kim".
  EXPECT_EQ(workshop_keys(s.workshops[0], false), std::vector<std::string>{"kim"});
  EXPECT_EQ(workshop_keys(s.workshops[0], true), std::vector<std::string>{"lou"});
  f.service.replace("GET", "/api/workshops/hosting-active", tests::support::json_answer(401, "{}"));
  auto refused = api::fetch_hosting_workshops(f.client(), "tok");
  ASSERT_FALSE(refused);
  // Searching backwards from position 0 can only match at the start, so this tests the prefix and
  // leaves the rest of the sentence free.
  EXPECT_EQ(refused.error().rfind("hosting workshops: 401", 0), 0u) << refused.error();
}

// A new list keeps of each pick only the people its group still invites: a group gone, or left
// with nobody picked, loses its entry; of two workshops with one id the later one counts.
TEST(StartPageService, NewWorkshopListPrunesThePicks) {
  const auto person = [](const char* name) { return api::WorkshopParticipant{name, std::string(name), {}}; };
  api::HostingWorkshop strings{.id = "w1", .participants = {person("kim"), person("ana")}, .waitlisted = {person("lou")}};
  api::HostingWorkshop winds{.id = "w2", .participants = {person("bo")}};
  RoomShareState s;
  // Picks are set directly, each under its workshop id and the waiting-list flag, so w1 has two
  // separate entries.
  s.workshop_picks = {{{"w1", false}, {"kim", "ana"}}, {{"w1", true}, {"lou"}}, {{"w2", false}, {"bo"}}};
  strings.participants = {person("ana")};
  strings.waitlisted.clear();
  // Shares the id w1 but still lists kim. Placed first below, it would keep kim's pick if the
  // earlier workshop, or both together, counted.
  api::HostingWorkshop older_strings{.id = "w1", .participants = {person("kim"), person("ana")}};
  s.set_workshops({older_strings, strings});
  // Sharing an id removes neither workshop from the list; it only decides whose people count for
  // the picks.
  ASSERT_EQ(s.workshops.size(), 2u);
  // From {kim, ana} only ana is still a participant; lou's waiting list is empty and w2 is not in
  // the new list, so both of those entries go.
  const std::map<WorkshopGroup, std::set<std::string>> kept = {{{"w1", false}, {"ana"}}};
  EXPECT_EQ(s.workshop_picks, kept);
  // With w1 gone the last pick goes too, and bo's earlier pick does not return along with w2.
  s.set_workshops({winds});
  EXPECT_TRUE(s.workshop_picks.empty());
  EXPECT_EQ(s.workshops, std::vector<api::HostingWorkshop>{winds});
}

}  // namespace
}  // namespace client::start_page
