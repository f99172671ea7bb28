/*
 * Checks the text side of finding a room: whether a typed query hits a card once case and accents
 * are folded, and how the people of a room are gathered into a list and shortened to a line. The
 * label checks feed on the list checks, so a change in how names are trimmed or dropped shows in
 * both.
 */
#include "client/src/sync/room_search.hpp"

#include <gtest/gtest.h>

namespace client::sync::room_search {
namespace {

using List = std::vector<std::string>;

TEST(RoomSearch, FoldedQueries) {
  const List composers = {"Dvořák"};
  const List members = {"Zelda"};
  SearchFields card{.room_code = "ABC123",
                    .title = "Étude",
                    .notes = "",
                    .room_name = std::nullopt,
                    .owner_name = std::nullopt,
                    .key_signature = std::nullopt,
                    .composers = &composers};
  struct Case {
    const char* query;
    bool hit;
  };
  // A blank query hits every card; "abc1" hits because the start of the code "ABC123" is enough
  // once case is folded.
  const Case cases[] = {{"   ", true}, {"Dvorak", true}, {"ÉTUDE", true}, {"abc1", true}, {"zelda", false}};
  for (const Case& c : cases) EXPECT_EQ(matches(card, c.query), c.hit) << c.query;
  const SearchFields strasse{.room_code = "", .title = "Straße", .notes = ""};
  EXPECT_FALSE(matches(strasse, "strasse")) << "ß is not folded";
  EXPECT_EQ(fold("ŁÓDŹ Æ"), "lodz æ");
}

TEST(RoomSearch, CollaboratorsAndMembers) {
  const List members = {"Bob", "Bob", "Cy"};
  // True leaves the trimmed "Ann" out, false puts it first; the second "Bob" is dropped either
  // way.
  EXPECT_EQ(collaborators(true, "  Ann ", members), (List{"Bob", "Cy"}));
  EXPECT_EQ(collaborators_label(collaborators(true, "  Ann ", members)), "Bob & Cy");
  EXPECT_EQ(collaborators(false, "  Ann ", members), (List{"Ann", "Bob", "Cy"}));
  // Two names are spelled out and the rest counted: three names give "+1".
  EXPECT_EQ(collaborators_label(collaborators(false, "  Ann ", members)), "Ann, Bob +1");
  EXPECT_EQ(collaborators_label(collaborators(false, "   ", {})), "Just you");
  EXPECT_EQ(collaborators(false, std::nullopt, {"", ""}), (List{""})) << "empty members are kept once";
  EXPECT_EQ(members_line({"Ann", "Bob", "Cy"}), std::optional<std::string>("Ann +2 others"));
  EXPECT_EQ(members_line({"Ann", "Bob"}), std::optional<std::string>("Ann +1 other"));
  EXPECT_EQ(members_line({"Ann"}), std::optional<std::string>("Ann"));
  EXPECT_EQ(members_line({}), std::nullopt);
}

}  // namespace
}  // namespace client::sync::room_search
