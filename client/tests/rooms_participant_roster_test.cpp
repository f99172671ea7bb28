// Participants coming and going: the tracker over the server's lists and the notices it makes.
#include <gtest/gtest.h>

#include "shared/src/room_roster/room_roster.hpp"

namespace shared::room_roster {
namespace {

bool is_me(std::string_view n) { return n == "me"; }

TEST(ParticipantRoster, RepeatsAndCaseChangesAreOnePerson) {
  RosterTracker t;
  // Names are compared trimmed and without case, so "Ana" and "ana " are one person, reported in
  // the first spelling, and the blank entry is dropped. The last member of the change is true
  // because this is the tracker's first list.
  auto first = t.apply({"Ana", "ana ", "  "});
  EXPECT_EQ(first, (RosterChange{{"Ana"}, {}, true}));
  // Nobody came or went, so the change is empty, but the spelling kept under the key "ana" is
  // replaced by the newest one.
  auto recased = t.apply({"ana"});
  EXPECT_EQ(recased, (RosterChange{{}, {}, false}));
  EXPECT_EQ(t.members.at("ana"), "ana");
  // Each list replaces the one before it: whoever is absent counts as gone, without a separate
  // leave message.
  auto both = t.apply({"Bo", "Cy"});
  EXPECT_EQ(both, (RosterChange{{"Bo", "Cy"}, {"ana"}, false}));
  // After a reset the next list counts as a first one again, even though Bo was already a member
  // before it.
  t.reset();
  EXPECT_TRUE(t.apply({"Bo"}).first);
}

TEST(ParticipantRoster, Notices) {
  RosterTracker t;
  // Alone at first: no notice, but the tracker is seeded.
  EXPECT_FALSE(ParticipantNotice::from_change(t.apply({"me"}), is_me, "room ABC123"));
  auto joined = ParticipantNotice::from_change(t.apply({"me", "Bo"}), is_me, "room ABC123");
  EXPECT_EQ(joined, (ParticipantNotice{"Bo joined the stand", "Live sync active", NoticeKind::Joined}));
  // Bo leaves in the same change in which Cy and Dee arrive. One notice is made per change, and
  // the arrivals win, so the leaving goes unmentioned.
  auto mixed = ParticipantNotice::from_change(t.apply({"me", "Cy", "Dee"}), is_me, "x");
  EXPECT_EQ(mixed, (ParticipantNotice{"Cy and Dee joined the stand", "Live sync active", NoticeKind::Joined}));
  auto left = ParticipantNotice::from_change(t.apply({"me"}), is_me, "x");
  EXPECT_EQ(left, (ParticipantNotice{"Cy and Dee left the stand", std::nullopt, NoticeKind::Left}));
  // A fresh tracker, because the first list decides the kind: Bo is already there when we arrive,
  // so the notice says we connected and not that Bo joined.
  RosterTracker u;
  auto connected = ParticipantNotice::from_change(u.apply({"me", "Bo"}), is_me, room_label(std::string(" Duo "), "ABC123"));
  EXPECT_EQ(connected, (ParticipantNotice{"Connected to Duo", "Live sync active", NoticeKind::Connected}));
  EXPECT_EQ(room_label(std::string("   "), "ABC123"), "room ABC123");
  EXPECT_EQ(room_label(std::nullopt, "ABC123"), "room ABC123");
  // Names are written out for one or two people, as above; three become a count.
  EXPECT_EQ(people({"a", "b", "c"}), "3 people");
  EXPECT_EQ(people({}), "0 people");
}

// A connected notice that named the room by its code takes the name once it comes; any other
// notice, or a name that is only spaces, leaves the text as it is.
TEST(ParticipantRoster, AConnectedNoticeTakesTheRoomsNameWhenItComesLater) {
  struct Case {
    const char* shown;
    std::optional<std::string> name;
    std::optional<std::string> becomes;
  };
  // The shown text is compared with the one the code ABC123 would give, so a notice for OTHER1
  // stays as it is, and so does one that already carries the name.
  const Case cases[] = {
      {"Connected to room ABC123", std::string("Etude lesson"), std::string("Connected to Etude lesson")},
      {"Connected to room ABC123", std::string("  Duo "), std::string("Connected to Duo")},
      {"Connected to room ABC123", std::string("   "), std::nullopt},
      {"Connected to room ABC123", std::nullopt, std::nullopt},
      {"Connected to room OTHER1", std::string("Etude lesson"), std::nullopt},
      {"Connected to Etude lesson", std::string("Etude lesson"), std::nullopt},
      {"Bo joined the stand", std::string("Etude lesson"), std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(named_connected_text(c.shown, "ABC123", c.name), c.becomes) << c.shown;
}

TEST(ParticipantRoster, PulseAndRise) {
  EXPECT_EQ(room_pulse(0), (RoomPulse{4.5f, 4.0f, 180}));
  // Halfway through the 1.8 of a pulse, the ring has grown from 4 to 8 and its alpha has halved
  // from 180 to 90.
  auto mid = room_pulse(0.9);
  ASSERT_TRUE(mid);
  EXPECT_FLOAT_EQ(mid->dot_radius, 4.0f);
  EXPECT_FLOAT_EQ(mid->ring_radius, 8.0f);
  EXPECT_EQ(mid->ring_alpha, 90);
  // The end itself is outside the pulse: 1.8 gives nothing, just as a negative time does.
  EXPECT_FALSE(room_pulse(1.8));
  EXPECT_FALSE(room_pulse(-0.1));
  // The rise falls evenly from 6 to 0 over 0.2, so 0.1 leaves 3. Later times stay at 0 instead of
  // going negative.
  EXPECT_FLOAT_EQ(toast_rise(0), 6.0f);
  EXPECT_FLOAT_EQ(toast_rise(0.1), 3.0f);
  EXPECT_FLOAT_EQ(toast_rise(0.2), 0.0f);
  EXPECT_FLOAT_EQ(toast_rise(5), 0.0f);
}

}  // namespace
}  // namespace shared::room_roster
