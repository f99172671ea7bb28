/*
 * Pins the block list and report rules as plain function calls on literal lists and targets, with
 * no window or connection involved. Names given to the edits and lookups are normalized first, and
 * report bodies are compared as exact JSON text.
 */
#include <nlohmann/json.hpp>

#include "client/src/sync/moderation.hpp"

#include <gtest/gtest.h>

namespace client::sync::moderation {
namespace {

using List = std::vector<std::string>;

TEST(Moderation, NamesAreMatchedNormalized) {
  const List bob = {"bob"};
  struct Case {
    const char* name;
    bool blocked;
  };
  // Outer blanks go first, then a single @, then blanks after it, Unicode spaces included. So
  // "@@bob" leaves "@bob" and misses, while a name that ends up empty is never blocked.
  const Case cases[] = {{"  @Bob  ", true}, {"@@bob", false}, {"BOB", true},
                        {"   ", false},     {"@", false},     {"\u00a0@ bob\u3000", true}};
  for (const Case& c : cases) EXPECT_EQ(is_blocked(bob, c.name), c.blocked) << c.name;
  EXPECT_FALSE(is_blocked({"Bob"}, "bob")) << "entries are not normalized";
  EXPECT_FALSE(is_blocked({}, "bob"));
  EXPECT_EQ(normalized_user_name("ÉLODIE"), "élodie");
}

TEST(Moderation, BlockListEdits) {
  EXPECT_EQ(with_blocked({"zed", "amy"}, "Amy"), (List{"amy", "zed"}));
  EXPECT_EQ(with_blocked({"zed", "amy"}, "  "), (List{"amy", "zed"})) << "sorted even when nothing is added";
  EXPECT_EQ(without_blocked({"zed", "amy", "zed"}, "@ZED"), (List{"amy"}));
  EXPECT_EQ(without_blocked({"zed", "amy", "bo"}, "amy"), (List{"zed", "bo"})) << "order kept";
}

TEST(Moderation, SyncPlanNeverRemoves) {
  auto [merged, send] = sync_plan({"carl", "amy"}, {});
  EXPECT_EQ(merged, (List{"carl", "amy"}));
  EXPECT_EQ(send, (List{"carl", "amy"}));
  // Names from the second list are normalized, blanks and duplicates dropped, and the rest
  // appended after the first list. Nothing is sent because "amy" is already in the second; above,
  // both names were missing there.
  auto [merged2, send2] = sync_plan({"amy"}, {"@Bob", " ", "amy"});
  EXPECT_EQ(merged2, (List{"amy", "bob"}));
  EXPECT_TRUE(send2.empty());
}

TEST(Moderation, TitlesAndBodies) {
  EXPECT_EQ(report_title(ReportTarget::comment("ann", "c1", "hi", "R")), "Report comment by ann");
  EXPECT_EQ(report_title(ReportTarget::user("ann", "R")), "Report ann");
  EXPECT_EQ(report_title(ReportTarget::room("ann", "R")), "Report this room");
  // nlohmann's default object sorts its keys, so the dump is stable enough to compare as text.
  // Fields without a value stay present as empty strings, and a blank note trims to one.
  EXPECT_EQ(report_body(ReportTarget::room("ann", "R1"), ReportReason::Spam, "   ").dump(),
            R"({"client_platform":"desktop","excerpt":"","note":"","reason":"spam","reported_username":"ann",)"
            R"("room_code":"R1","target_id":"","target_kind":"room"})");
  EXPECT_EQ(report_body(ReportTarget::comment("bo", "c9", "whole text", ""), ReportReason::Other, " why ").dump(),
            R"({"client_platform":"desktop","excerpt":"whole text","note":"why","reason":"other",)"
            R"("reported_username":"bo","room_code":"","target_id":"c9","target_kind":"comment"})");
}

}  // namespace
}  // namespace client::sync::moderation
