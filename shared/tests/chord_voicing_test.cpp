// Chord voicings and the room's chord audition: the voicing table, every alteration's effect,
// the block chord, the audition body's form and refusals, and what a receiver admits and plays.
#include <gtest/gtest.h>

#include "shared/src/chord_symbol/room.hpp"
#include "shared/src/chord_symbol/voicing.hpp"

namespace {

namespace chord_voicing_test {

using namespace shared::chord_symbol;
using namespace shared::chord_symbol::room;
using namespace shared::chord_symbol::voicing;
using A = Alteration;
using K = ChordKind;
using L = Letter;
using shared::score_audio::PlaybackInstrument;

// Roots are mostly written as a letter in braces, which leaves the accidental at its default; the
// notes expected below show that this is natural.
Chord C(Pitch root, K kind, std::vector<A> alts = {}, std::optional<ChordMode> mode = {},
        std::optional<Pitch> bass = {}) {
  Chord c;
  c.root = root;
  c.kind = kind;
  c.alterations = std::move(alts);
  c.mode = mode;
  c.bass = bass;
  return c;
}

using V = std::vector<std::uint8_t>;

// The root sounds at 48 plus its pitch class, so A starts at 57 and B at 59. A bass goes
// underneath without replacing a chord tone: G7 over B gives 47 and still has its own B at 59. A
// bass equal to the root adds nothing.
TEST(ChordVoicing, Table) {
  struct Case {
    Chord chord;
    V want;
  };
  // Phrygian adds the flat ninth, 13 above the root, once only: E minor gains 52 + 13 = 65, and a
  // chord that has Flat9 already does not get a second 61. Phrygian Dominant also lowers the
  // thirteenth, turning 14 and 21 into 13 and 20. No3 on Dominant11 finds no third and changes
  // nothing.
  const Case cases[] = {
      {C({L::C}, K::Major), {48, 52, 55}},
      {C({L::A}, K::Minor7), {57, 60, 64, 67}},
      {C({L::G}, K::Dominant7, {}, {}, Pitch{L::B}), {47, 55, 59, 62, 65}},
      {C({L::C}, K::Dominant7, {A::Alt}), {48, 52, 58, 61, 63, 68}},
      {C({L::C}, K::Major, {A::Flat9}), {48, 52, 55, 61}},
      {C({L::E}, K::Minor, {}, ChordMode::Phrygian), {52, 55, 59, 65}},
      {C({L::B}, K::Minor13), {59, 62, 66, 69, 73, 76, 80}},
      {C({L::C}, K::Major, {A::Flat9}, ChordMode::Phrygian), {48, 52, 55, 61}},
      {C({L::C}, K::Dominant11, {A::No3}), {48, 55, 58, 62, 65}},
      {C({L::C}, K::Major, {}, {}, Pitch{L::C}), {48, 52, 55}},
      {C({L::C}, K::Dominant13, {}, ChordMode::PhrygianDominant), {48, 52, 55, 58, 61, 68}},
      {C({L::C}, K::Minor7, {A::No5}), {48, 51, 58}},
  };
  for (const auto& c : cases) EXPECT_EQ(voicing::voicing(c.chord), c.want) << int(c.chord.kind);
}

// Each alteration's effect on the interval list, one chord each from C: what it removes goes
// (every copy), what it adds is appended even when nothing was removed.
TEST(ChordVoicing, EveryAlterationEffect) {
  struct Case {
    const char* what;
    Chord chord;
    V want;
  };
  // Flat9 and Sharp9 replace the plain ninth: 62 becomes 61 or 63. Alt removes the fifth, ninth
  // and thirteenth and adds 13, 15 and 20. No3 takes out a minor or a major third, and No5 a fifth
  // of 6 or 8 as well as 7. voicing does not validate: it answers for a diminished chord with No5,
  // which allows refuses.
  const Case cases[] = {
      {"flat 5", C({L::C}, K::Major, {A::Flat5}), {48, 52, 54}},
      {"sharp 5", C({L::C}, K::Major, {A::Sharp5}), {48, 52, 56}},
      {"flat 9", C({L::C}, K::Dominant9, {A::Flat9}), {48, 52, 55, 58, 61}},
      {"sharp 9", C({L::C}, K::Dominant9, {A::Sharp9}), {48, 52, 55, 58, 63}},
      {"sharp 9 with no ninth to replace", C({L::C}, K::Major, {A::Sharp9}), {48, 52, 55, 63}},
      {"sharp 11", C({L::C}, K::Minor11, {A::Sharp11}), {48, 51, 55, 58, 62, 66}},
      {"flat 13", C({L::C}, K::Dominant13, {A::Flat13}), {48, 52, 55, 58, 62, 68}},
      {"alt", C({L::C}, K::Dominant13, {A::Alt}), {48, 52, 58, 61, 63, 68}},
      {"no 3 of a minor", C({L::C}, K::Minor, {A::No3}), {48, 55}},
      {"no 3 of a major", C({L::C}, K::Major, {A::No3}), {48, 55}},
      {"no 5", C({L::C}, K::Augmented, {A::No5}), {48, 52}},
      {"no 5 of a diminished", C({L::C}, K::Diminished, {A::No5}), {48, 51}},
      {"flat 9 under a Phrygian mode", C({L::C}, K::Dominant9, {A::Flat9}, ChordMode::Phrygian), {48, 52, 55, 58, 61}},
  };
  for (const auto& c : cases) EXPECT_EQ(voicing::voicing(c.chord), c.want) << c.what;
}

// No valid chord voices more notes than a received audition is allowed to play.
TEST(ChordVoicing, NoChordExceedsTheAuditionBound) {
  // The test looks for the largest voicing over all valid combinations, as audition_notes cuts a
  // received chord at the bound and a longer one would lose notes on the receiver's side.
  std::size_t most = 0;
  for (int k = 0; k < 29; ++k)
    for (unsigned mask = 0; mask < 512; ++mask) {
      std::vector<A> alts;
      for (int i = 0; i < 9; ++i)
        if (mask & (1u << i)) alts.push_back(static_cast<A>(i));
      for (auto mode : {std::optional<ChordMode>{}, std::optional{ChordMode::Phrygian},
                        std::optional{ChordMode::PhrygianDominant}}) {
        // A sharp under a B root is a different pitch class, so the bass is never dropped and
        // every chord is counted with its extra note.
        const Chord c = C({L::B}, static_cast<K>(k), alts, mode, Pitch{L::A, Accidental::Sharp});
        if (validate(c)) continue;
        most = std::max(most, voicing::voicing(c).size());
      }
    }
  // Equality, not "at most", keeps the bound tight: it fails when a new kind needs more notes and
  // also when the constant is larger than necessary.
  EXPECT_EQ(most, kMaxAuditionNotes);
}

TEST(ChordVoicing, BlockChordOfHalfNotes) {
  const auto notes = chord_notes(C({L::C}, K::Major));
  // The loop below indexes three notes, so a wrong count has to end the test here.
  ASSERT_EQ(notes.size(), 3u);
  const std::uint8_t want[] = {48, 52, 55};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(notes[i].midi, want[i]);
    // All notes start together at zero and last 1/2, which makes them a block chord and not an
    // arpeggio.
    EXPECT_EQ(notes[i].onset_num, 0u);
    EXPECT_EQ(notes[i].dur_num, 1u);
    EXPECT_EQ(notes[i].dur_den, 2u);
    EXPECT_FALSE(notes[i].slur_in || notes[i].slur_out || notes[i].ornament);
  }
}

TEST(ChordAudition, BodyOfAStamp) {
  ChordStampData stamp;
  stamp.id = "c1";
  stamp.page_index = 3;
  stamp.chord = C({L::C}, K::Major);
  // The body is compared as text, so the order of the keys and the absence of spaces are part of
  // the form. The notes are already voiced by the sender: C major travels as 48, 52, 55.
  EXPECT_EQ(room_audition_json(stamp, "Ann", PlaybackInstrument::Piano),
            R"({"sender":"Ann","chord_id":"c1","page_index":3,"midis":[48,52,55],"instrument":"Piano","label":"C"})");
  stamp.chord = C({L::A}, K::Minor7);
  stamp.style = NotationStyle::Symbolic;
  // The label follows the stamp's style, so the receiver gets "A-7" without having to know which
  // style was chosen.
  const auto back = RoomChordAudition::from_json(room_audition_json(stamp, "Bo", PlaybackInstrument::Violin));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->label, "A-7");
  EXPECT_EQ(back->midis, (V{57, 60, 64, 67}));
  EXPECT_EQ(back->instrument, PlaybackInstrument::Violin);
}

TEST(ChordAudition, RefusedBodies) {
  // Numbers must fit their fields: 256 is one past a byte and 65536 one past 16 bits. An empty
  // note list, a missing or doubled sender, an unknown instrument and a page number given as a
  // string are refused too, not repaired.
  const char* refused[] = {
      "",
      "{",
      R"({"sender":"a","chord_id":"c","page_index":0,"midis":[],"instrument":"Piano","label":"C"})",
      R"({"chord_id":"c","page_index":0,"midis":[60],"instrument":"Piano","label":"C"})",
      R"({"sender":"a","chord_id":"c","page_index":0,"midis":[256],"instrument":"Piano","label":"C"})",
      R"({"sender":"a","chord_id":"c","page_index":65536,"midis":[60],"instrument":"Piano","label":"C"})",
      R"({"sender":"a","chord_id":"c","page_index":0,"midis":[60],"instrument":"Banjo","label":"C"})",
      R"({"sender":"a","chord_id":"c","page_index":"0","midis":[60],"instrument":"Piano","label":"C"})",
      R"({"sender":"a","sender":"b","chord_id":"c","page_index":0,"midis":[60],"instrument":"Piano","label":"C"})",
      R"({"sender":"a","chord_id":"c","page_index":0,"midis":[60],"instrument":{"Piano":null},"label":"C"})",
  };
  for (const char* body : refused) {
    EXPECT_FALSE(RoomChordAudition::from_json(body)) << body;
    // The message builder applies the same checks, so a body that a receiver would refuse is not
    // turned into a message either.
    EXPECT_FALSE(room_audition_message("R1", body)) << body;
  }
}

TEST(ChordAudition, MessageRewritesTheBodyInItsOwnForm) {
  // The body is parsed and written anew: the unknown key disappears and the order becomes the
  // fixed one. The message's sender is taken from the body, so the two agree.
  const auto m = room_audition_message(
      "ROOM",
      R"({"label":"C","extra":[1,2],"instrument":"Piano","midis":[60],"page_index":2,"chord_id":"c","sender":"Ann"})");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->room_code, "ROOM");
  EXPECT_EQ(m->sender, "Ann");
  EXPECT_EQ(m->chord_json,
            R"({"sender":"Ann","chord_id":"c","page_index":2,"midis":[60],"instrument":"Piano","label":"C"})");
}

TEST(ChordAudition, ReceiverAdmitsOnlyTheNamedSenderAndPlaysABoundedChord) {
  shared::room_messages::ChordAudition m;
  m.room_code = "R";
  m.sender = "Ann";
  m.chord_json =
      R"({"sender":"Ann","chord_id":"c","page_index":0,"midis":[200,60,64,67,1,2,3,4,5,6,7,8],"instrument":"Piano","label":"C"})";
  // With no name given, whoever sent the message is admitted, provided its sender matches the one
  // in the body.
  auto a = received_audition(m, std::nullopt);
  ASSERT_TRUE(a);
  EXPECT_TRUE(received_audition(m, std::string("Ann")));
  EXPECT_FALSE(received_audition(m, std::string("Eve")));
  auto forged = m;
  // Only the outer sender is changed; the body still says Ann, and the mismatch alone is enough
  // for a refusal.
  forged.sender = "Eve";
  EXPECT_FALSE(received_audition(forged, std::nullopt));

  // 200 fits a byte, so the body is accepted, and the note is left out only here. That happens
  // before the cut: 60, 64, 67 and 1 to 6 make nine notes, ending in 6. Cutting first would leave
  // eight, ending in 5. The received order is kept, without sorting.
  const auto notes = audition_notes(*a);
  ASSERT_EQ(notes.size(), kMaxAuditionNotes);
  EXPECT_EQ(notes[0].midi, 60);  // 200 is no MIDI note
  EXPECT_EQ(notes.back().midi, 6);
  for (const auto& n : notes) EXPECT_EQ(n.dur_den, 2u);
}

}  // namespace

}  // namespace chord_voicing_test
