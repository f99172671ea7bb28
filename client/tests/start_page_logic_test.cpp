// The start page's and share window's rules as tables: width classes, room order and columns,
// "ago" texts, account labels, shortening, avatar colours, typed names, summaries, the live roster.
#include <gtest/gtest.h>

#include "client/src/start_page/logic.hpp"
#include "client/src/start_page/room_share.hpp"

namespace client::start_page {
namespace {

using history::HistoryItem;
using history::ItemType;

// The name and owner stay unset, so labels fall back to the code. The two flags are easily
// swapped: hosted comes before archived.
HistoryItem room(std::string code, std::uint64_t last, bool hosted = false, bool archived = false) {
  HistoryItem it;
  it.id = std::move(code);
  it.item_type = ItemType::RemoteRoom;
  it.last_accessed = last;
  it.hosted = hosted;
  it.archived = archived;
  return it;
}

TEST(StartPageLogic, TrackedCapitals) {
}

// OLD leads despite its time of 10 because someone is in it, while NEW's empty presence list earns
// no such place. AAA and BBB tie at 100 and fall back to code order. The archived GONE and the
// plain file are left out although they are the most recent.
TEST(StartPageLogic, RoomsSortPresentFirstThenNewestThenCode) {
  std::vector<HistoryItem> items{room("BBB", 100), room("AAA", 100), room("OLD", 10), room("GONE", 999, false, true),
                                 room("NEW", 500)};
  HistoryItem file;
  file.id = "/tmp/a.pdf";
  file.last_accessed = 1000;
  items.push_back(file);
  Presence presence{{"OLD", {"anna"}}, {"NEW", {}}};
  auto rooms = recent_rooms(items, presence);
  std::vector<std::string> codes;
  for (auto* r : rooms) codes.push_back(r->id);
  EXPECT_EQ(codes, (std::vector<std::string>{"OLD", "NEW", "AAA", "BBB"}));
}

// The steps at 472 and 714 fit columns of at least 230 with gaps of 12: 2 * 230 + 12 = 472 and 3 *
// 230 + 2 * 12 = 714. The count stays within 1 to 3, even at width 0 or 5000.
TEST(StartPageLogic, ColumnsPerWidth) {
  EXPECT_EQ(room_columns(0), 1);
  EXPECT_EQ(room_columns(229), 1);
  EXPECT_EQ(room_columns(471), 1);
  EXPECT_EQ(room_columns(472), 2);
  EXPECT_EQ(room_columns(714), 3);
  EXPECT_EQ(room_columns(5000), 3);
}

TEST(StartPageLogic, AgoTextsAndStatusLines) {
  EXPECT_EQ(ago_text(0), "just now");
  EXPECT_EQ(ago_text(59), "just now");
  EXPECT_EQ(ago_text(60), "1m ago");
  EXPECT_EQ(ago_text(3599), "59m ago");
  EXPECT_EQ(ago_text(23 * 3600), "23h ago");
  EXPECT_EQ(ago_text(25 * 3600), "1d ago");

  // Large enough that taking 25 hours (90,000 seconds) off this unsigned value cannot wrap.
  const std::uint64_t now = 1'000'000;
  auto mine = room("MINE", now - 23 * 3600, true);
  auto theirs = room("THEIRS", now - 25 * 3600);
  theirs.owner_name = "  Ms Ruiz ";
  auto shared = room("SHARED", now + 50);  // a clock behind the record counts as no time
  Presence presence{{"WAIT", {"leo", "mia"}}};
  auto waiting = room("WAIT", 5);
  EXPECT_EQ(room_status_line(mine, presence, now), "Your room · 23h ago");
  EXPECT_EQ(room_status_line(theirs, presence, now), "Owned by Ms Ruiz · 1d ago");
  EXPECT_EQ(room_status_line(shared, presence, now), "Shared with you · just now");
  // Presence outranks both ownership and age, and only the first of the two people present is
  // named.
  EXPECT_EQ(room_status_line(waiting, presence, now), "leo is waiting for you");
  // The badge limit lies between these two ages, 23 and 25 hours.
  EXPECT_TRUE(shows_resume_badge(mine, now));
  EXPECT_FALSE(shows_resume_badge(theirs, now));
  EXPECT_FALSE(shows_resume_badge(room("ZERO", 0), now));
}

TEST(StartPageLogic, OnlyHostedRoomsCanBeDeletedForEveryone) {
  EXPECT_TRUE(can_delete_for_everyone(room("A", 1, true)));
  EXPECT_FALSE(can_delete_for_everyone(room("B", 1, false)));
  auto named = room("CODE", 1);
  EXPECT_EQ(room_label(named), "CODE");
  // A name of blanks counts as no name, so the label is the code again.
  named.name = "  ";
  EXPECT_EQ(room_label(named), "CODE");
  named.name = "Quartet";
  EXPECT_EQ(room_label(named), "Quartet");
}

// An ordinary address wins over the display name and is trimmed. A relay address, matched without
// regard to case, gives way to the display name, then the username, then the part before the at
// sign.
TEST(StartPageLogic, AccountLabels) {
  auto id = [](std::string email, std::string user, std::optional<std::string> display) {
    api::Identity i;
    i.email = std::move(email);
    i.username = std::move(user);
    i.display_name = std::move(display);
    return i;
  };
  EXPECT_EQ(account_label(id(" anna@example.com ", "anna", "Anna")), "anna@example.com");
  EXPECT_EQ(account_label(id("no-at-sign", "", std::nullopt)), "no-at-sign");
  EXPECT_EQ(account_label(id("x1y2@PrivateRelay.AppleId.com", "leo", std::nullopt)), "leo");
  EXPECT_EQ(account_label(id("x1y2@privaterelay.appleid.com", "", std::nullopt)), "x1y2");
  EXPECT_EQ(account_label(id("x1y2@privaterelay.appleid.com", "leo", " Leo B ")), "Leo B");
  EXPECT_EQ(account_label(id("", "", std::nullopt)), "Anonymous");
  EXPECT_FLOAT_EQ(kPrivateRelayDomain.size(), 24);
  EXPECT_FLOAT_EQ(account_width(nullptr), 249);
  auto a = id("a@b.c", "", std::nullopt);  // "Signed in as a@b.c": 18 characters
  // The width grows by 8 for each character of the sentence, not of the address alone: 13 for
  // "Signed in as " and 5 for the address, so 8 * 18 + 182 = 326.
  EXPECT_FLOAT_EQ(account_width(&a), 8 * 18 + 182);
}

TEST(StartPageLogic, ElideToWidthByWholeCharacters) {
  auto measure = [](std::string_view s) {  // 10 points a character, "…" counted as one
    float n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a character of several
    // bytes is measured once, at its lead byte.
    for (unsigned char c : s)
      if ((c & 0xc0) != 0x80) n += 10;
    return n;
  };
  // Five characters measure exactly 50, and a text that just fits is not shortened.
  EXPECT_EQ(elide_to_width("short", 50, measure), "short");
  EXPECT_EQ(elide_to_width("longer name", 50, measure), "long…");
  // The ellipsis takes part of the width: three letters and the mark make 40. Each of these
  // letters is two bytes, so a cut counted in bytes could split one.
  EXPECT_EQ(elide_to_width("ĀĒĪŌŪxyz", 40, measure), "ĀĒĪ…");
  // The mark alone measures 10 and does not fit in 5, yet it is still returned rather than an
  // empty text.
  EXPECT_EQ(elide_to_width("anything", 5, measure), "…");
}

TEST(StartPageLogic, AvatarColoursFollowTheNameHash) {
  // With no bytes to hash, the 32-bit FNV-1a value stays at 2166136261, which leaves 1 after
  // dividing by five.
  EXPECT_EQ(avatar_colour_index(""), 1);  // the offset basis: success
  // FNV-1a of "a" is 0xe40c292c (3826002220), which leaves 0 after dividing by five.
  EXPECT_EQ(avatar_colour_index("a"), 0);
  EXPECT_EQ(avatar_colour_index("anna"), avatar_colour_index("anna"));
}

// Commas, semicolons and blanks all separate names, leading at signs are dropped, and repeats are
// removed after lower-casing, keeping the first.
TEST(StartPageLogic, TypedInviteNames) {
  EXPECT_EQ(parse_invite_input("@Anna, leo;  @@MIA"), (std::vector<std::string>{"anna", "leo", "mia"}));
  // No-break space, ideographic space and line separator split names too; the second "a" is
  // dropped as a repeat.
  EXPECT_EQ(parse_invite_input("a\u00a0b\u3000c\u2028a"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(parse_invite_input(" ,;@ , "), std::vector<std::string>{});
  // Only leading at signs go; one inside the text stays, so an address survives whole.
  EXPECT_EQ(parse_invite_input("Mia@Example.com"), std::vector<std::string>{"mia@example.com"});
  // Lower-casing touches ASCII letters only, so these two spellings remain separate names.
  EXPECT_EQ(parse_invite_input("Émile émile"), (std::vector<std::string>{"Émile", "émile"}));
}

TEST(StartPageLogic, PendingListsPreferEditing) {
  RoomShareState s;
  s.invite_text = "anna, Leo";
  s.read_only_text = "leo, mia";
  s.picked_collaborators = {"@Anna", "zoe"};
  api::HostingWorkshop w;
  w.id = "w1";
  w.participants = {{"u1", "Kim", std::nullopt}, {"u2", std::nullopt, "no name"}};
  w.waitlisted = {{"u3", "Lou", std::nullopt}};
  s.workshops = {w};
  // The flag in the key picks the group: false for participants, true for the waitlist. Only the
  // participants are listed in edit_groups below, so their picks may edit and the waitlist's picks
  // are read-only.
  s.workshop_picks[{"w1", false}] = {"kim"};
  s.workshop_picks[{"w1", true}] = {"lou", "mia"};
  s.edit_groups = {{"w1", false}};
  // Typed names come first, then picked collaborators, then workshop picks; "@Anna" normalises to
  // "anna" and is merged with the typed one.
  EXPECT_EQ(s.pending_invitees(), (std::vector<std::string>{"anna", "leo", "zoe", "kim"}));
  // "leo" is missing because he is already invited to edit, and the second "mia" is a repeat.
  EXPECT_EQ(s.pending_read_only_invitees(), (std::vector<std::string>{"mia", "lou"}));
  // The second participant has no username and so yields no key.
  EXPECT_EQ(workshop_keys(w, false), std::vector<std::string>{"kim"});
}

TEST(StartPageLogic, InviteSummaries) {
  using F = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(invite_summary(1, {}), "Invited 1 person.");
  // Once someone was invited, failures are listed by name only; the reason is shown just when a
  // single failure is the whole outcome.
  EXPECT_EQ(invite_summary(3, F{{"bo", "no such user"}, {"cy", "blocked"}}), "Invited 3 people, but not bo, cy.");
  EXPECT_EQ(invite_summary(0, {}), "Nobody to invite.");
  EXPECT_EQ(invite_summary(0, F{{"bo", "no such user"}}), "bo: no such user");
  EXPECT_EQ(invite_summary(0, F{{"bo", "x"}, {"cy", "y"}}), "Could not invite bo, cy.");
}

TEST(StartPageLogic, LocalUserAndLiveRoster) {
  EXPECT_TRUE(is_local_user("  ANNA ", "anna", std::nullopt));
  // Case is ignored for ASCII letters only, so the accented capital does not match.
  EXPECT_FALSE(is_local_user("ÉMILE", "émile", std::nullopt));
  EXPECT_TRUE(is_local_user("a.lee", "anna", std::string("A.Lee")));
  // A blank name matches nobody, even when the username is empty as well.
  EXPECT_FALSE(is_local_user("  ", "", std::nullopt));
  // "anna" takes the user's own spelling "Anna" and keeps its place; "leo " and "ANNA" are then
  // repeats, and the empty entry is dropped.
  auto roster = live_roster({"Leo", "anna", "leo ", "ANNA", "", "Mia"}, "Anna", std::nullopt);
  EXPECT_EQ(roster, (std::vector<std::string>{"Leo", "Anna", "Mia"}));
  EXPECT_EQ(live_roster({"anna"}, "  ", std::nullopt), std::vector<std::string>{"anna"});
}

// Candidates are tried in order and the first usable one wins, so a blank and the code itself are
// passed over for "Trio".
TEST(StartPageLogic, RoomDisplayNameSkipsBlankAndCode) {
  EXPECT_EQ(room_display_name("KHDZ", {std::string(" "), std::string("KHDZ"), std::string("Trio")}),
            std::optional<std::string>("Trio"));
  EXPECT_EQ(room_display_name("KHDZ", {std::nullopt}), std::nullopt);
  // The code again in another case, with a dash or blanks, is no name; a name is given trimmed.
  EXPECT_EQ(room_display_name("KHDZ42", {std::string("khdz-42"), std::string(" kh dz 42 "), std::string("  Trio ")}),
            std::optional<std::string>("Trio"));
  // Ignoring the blank this reads KHDZ43, which differs from the code, so it counts as a name and
  // keeps its blank.
  EXPECT_EQ(room_display_name("KHDZ42", {std::string("KHDZ 43")}), std::optional<std::string>("KHDZ 43"));
  // Without a code every name that is not blank counts.
  EXPECT_EQ(room_display_name(std::nullopt, {std::string("--")}), std::optional<std::string>("--"));
  // Letters beyond ASCII are upper-cased too.
  EXPECT_EQ(room_display_name("ÉTÉ1", {std::string("été-1")}), std::nullopt);
}

}  // namespace
}  // namespace client::start_page
