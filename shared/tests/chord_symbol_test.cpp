// The chord model: every row of the kind table, which alterations go with which kind, the
// builder's edits, the quick-chord buttons and the size chooser, as tables of the cases that
// decide them.
#include <gtest/gtest.h>

#include "shared/src/chord_symbol/layout.hpp"
#include "shared/src/chord_symbol/mod.hpp"
#include "shared/src/chord_symbol/parse.hpp"
#include "shared/src/chord_symbol/voicing.hpp"

namespace {

using namespace shared::chord_symbol;
using A = Alteration;
using K = ChordKind;

// The root is left at its default, which is C natural: the kind table below expects texts that
// begin with C and notes counted from 48. Alterations are stored exactly as given, unsorted and
// unchecked, so a test can build a chord that validate must refuse.
Chord chord(K kind, std::vector<A> alts = {}) {
  Chord c;
  c.kind = kind;
  c.alterations = std::move(alts);
  return c;
}

// The kind's own intervals decide most rows. No3 needs a third, so Sus4 (0, 5, 7) and Dominant11
// (0, 7, 10, 14, 17) refuse it. No5 needs the plain fifth at 7, which Diminished and
// HalfDiminished7 lack, having 6. Minor7 refuses Flat5 although it has a 7, because the result
// would sound the same notes as HalfDiminished7: 0, 3, 6, 10.
TEST(ChordModel, AllowsFollowsTheIntervalSets) {
  struct Case {
    K kind;
    A alt;
    bool allowed;
  };
  const Case cases[] = {
      {K::Power5, A::Flat9, false},    {K::Major, A::Flat9, true},   {K::Diminished, A::Flat13, true},
      {K::Major, A::Flat5, true},      {K::Minor7, A::Flat5, false}, {K::Diminished, A::Sharp5, false},
      {K::Augmented, A::Flat5, false}, {K::Dominant7, A::Alt, true}, {K::Dominant9, A::Alt, false},
      {K::Sus4, A::No3, false},        {K::Minor, A::No3, true},     {K::Dominant11, A::No3, false},
      {K::Diminished, A::No5, false},  {K::Dominant7, A::No5, true}, {K::HalfDiminished7, A::No5, false},
  };
  // A failure prints the two enum values as numbers, which are positions in the tag order checked
  // further down: "6 2" means Power5 with Flat9.
  for (const auto& c : cases) EXPECT_EQ(allows(c.kind, c.alt), c.allowed) << int(c.kind) << " " << int(c.alt);
}

// validate returns the reason for refusal, so an empty result is the good outcome and the
// comparison is inverted.
TEST(ChordModel, ValidateRefusesRepeatsAndClashes) {
  struct Case {
    Chord c;
    bool ok;
  };
  // Two statements about the same chord tone clash: a lowered with a raised fifth, or No5 with any
  // altered fifth listed here. Alt already brings its own ninths (it voices 13, 15 and 20 above
  // the root), so Flat9 beside it is refused, while Sharp11 and No3 touch other tones and may
  // stay.
  const Case cases[] = {
      {chord(K::Dominant7, {A::Flat9, A::Sharp11}), true},
      {chord(K::Dominant7, {A::Flat9, A::Flat9}), false},
      {chord(K::Dominant7, {A::Flat5, A::Sharp5}), false},
      {chord(K::Dominant7, {A::No5, A::Flat5}), false},
      {chord(K::Dominant7, {A::Alt, A::Sharp11, A::No3}), true},
      {chord(K::Dominant7, {A::Alt, A::Flat9}), false},
      {chord(K::Minor7, {A::Flat5}), false},
  };
  for (const auto& c : cases) {
    auto e = validate(c.c);
    EXPECT_EQ(!e.has_value(), c.ok);
    // A repeat, a contradiction and an alteration the kind does not take are all reported as Clash
    // in this table, with no separate reason for each.
    if (e) {
      EXPECT_TRUE(std::holds_alternative<chord_error::Clash>(*e));
    }
  }
}

// cleaned gives the normal form: alterations in tag order, each once. Flat9, Sharp11, Flat9, Flat5
// becomes Flat5, Flat9, Sharp11. Equality of chords depends on this order, because the alterations
// are compared as a plain vector.
TEST(ChordModel, CleanedToggledAndWithKind) {
  EXPECT_EQ(chord(K::Dominant7, {A::Flat9, A::Sharp11, A::Flat9, A::Flat5}).cleaned().alterations,
            (std::vector<A>{A::Flat5, A::Flat9, A::Sharp11}));
  Chord c = chord(K::Major);
  // A bass that sounds the root is dropped, judged by pitch class and not by spelling: B sharp is
  // 11 + 1, which wraps to 0, the same as C. C sharp is 1, so it stays.
  c.bass = Pitch{Letter::C, Accidental::Natural};
  EXPECT_FALSE(c.cleaned().bass.has_value());
  c.bass = Pitch{Letter::B, Accidental::Sharp};
  EXPECT_FALSE(c.cleaned().bass.has_value());
  c.bass = Pitch{Letter::C, Accidental::Sharp};
  EXPECT_TRUE(c.cleaned().bass.has_value());
  // toggled yields no chord when the addition would be refused, here Alt beside Flat9. Toggling an
  // alteration that is already present removes it instead.
  EXPECT_FALSE(chord(K::Dominant7, {A::Flat9}).toggled(A::Alt).has_value());
  EXPECT_EQ(chord(K::Dominant7, {A::Flat9}).toggled(A::Flat9)->alterations, std::vector<A>{});
  EXPECT_FALSE(chord(K::Minor7).toggled(A::Flat5).has_value());
  EXPECT_FALSE(chord(K::Sus4).toggled(A::No3).has_value());
  EXPECT_FALSE(chord(K::Diminished).toggled(A::No5).has_value());
  // with_kind keeps only the alterations that the new kind takes. Power5 does not take Flat9, and
  // a change from Dominant7 to Major loses Alt but keeps Sharp11.
  EXPECT_TRUE(chord(K::Dominant7, {A::Flat9}).with_kind(K::Power5).alterations.empty());
  EXPECT_EQ(chord(K::Dominant7, {A::Alt, A::Sharp11}).with_kind(K::Major).alterations, std::vector<A>{A::Sharp11});
}

// Add Seventh picks a fixed partner for each kind and leaves a chord that already has a seventh as
// it was. Sus2 goes to Dominant7, as the table has no suspended second with a seventh, and SixNine
// gives up its added tones for Major7.
TEST(ChordModel, QuickChords) {
  // The first entry spells out std::pair so that the element type of the list can be deduced; the
  // bare braces after it convert to that type.
  for (auto [from, to] : {std::pair{K::Sus2, K::Dominant7},
                          {K::SixNine, K::Major7},
                          {K::Minor6, K::Minor7},
                          {K::Add11, K::Major7},
                          {K::Dominant9, K::Dominant9},
                          {K::HalfDiminished7, K::HalfDiminished7},
                          {K::Diminished7, K::Diminished7}})
    EXPECT_EQ(apply(QuickChord::AddSeventh, chord(from)).kind, to) << int(from);
  // The source carries an alteration, a mode and a bass together, so each button shows what it
  // keeps. Plain Triad changes the kind and clears the alterations, but leaves the mode and the
  // bass alone.
  Chord c = chord(K::HalfDiminished7, {A::Flat9});
  c.mode = ChordMode::Phrygian;
  c.bass = Pitch{Letter::E, Accidental::Flat};
  const Chord plain = apply(QuickChord::PlainTriad, c);
  EXPECT_EQ(plain.kind, K::Diminished);
  EXPECT_TRUE(plain.alterations.empty());
  EXPECT_EQ(plain.mode, ChordMode::Phrygian);
  EXPECT_TRUE(plain.bass.has_value());
  EXPECT_EQ(apply(QuickChord::PlainTriad, chord(K::Dominant7Sus4)).kind, K::Sus4);
  // Phrygian Minor sets both kind and mode, then keeps what a minor triad takes: Alt goes, Flat9
  // stays. The input pair would itself be refused by validate, yet the button still gives a usable
  // chord.
  const Chord phryg = apply(QuickChord::PhrygianMinor, chord(K::Dominant7, {A::Alt, A::Flat9}));
  EXPECT_EQ(phryg.kind, K::Minor);
  EXPECT_EQ(phryg.mode, ChordMode::Phrygian);
  EXPECT_EQ(phryg.alterations, std::vector<A>{A::Flat9});
  // Unlike Plain Triad, Major Triad also removes the mode; c still holds Phrygian here.
  EXPECT_FALSE(apply(QuickChord::MajorTriad, c).mode.has_value());
}

// The boundaries are tested from both sides: 17 and 25 stay with the smaller size, 18 and 26 go to
// the next. The values 0 and 100 lie far outside and still get the end sizes.
TEST(ChordModel, TheNearestSizeTiesToTheSmaller) {
  for (auto [size, want] : {std::pair{17.0f, ChordSize::Small},
                            {18.0f, ChordSize::Medium},
                            {25.0f, ChordSize::Medium},
                            {26.0f, ChordSize::Large},
                            {0.0f, ChordSize::Small},
                            {100.0f, ChordSize::Large}})
    EXPECT_EQ(nearest(size), want) << size;
}

TEST(ChordModel, KindFacts) {
  EXPECT_EQ(chip_label(K::HalfDiminished7), "m7\u266d5");
  EXPECT_EQ(facts(K::Major7).symbolic_text, "\u03947");
  // Seven intervals, because Minor13 keeps the eleventh; Dominant13 leaves it out and has six.
  EXPECT_EQ(facts(K::Minor13).intervals.size(), 7u);
  EXPECT_EQ(from_char(U'G'), Letter::G);
  // Only capitals name a note, which is why the typed text "c7" below is refused for having no
  // root.
  EXPECT_FALSE(from_char(U'g').has_value());
  // C is 0, and lowering it must wrap round to 11 and not give -1.
  EXPECT_EQ((Pitch{Letter::C, Accidental::Flat}).pitch_class(), 11);
}

// The reasons a chord is refused are alternatives in a fixed order, and only the last carries
// text: the text left unread.
TEST(ChordModel, RefusalsAreAlternativesInTheirOrder) {
  // The numbers are positions of the alternatives in the variant: Empty, NoRoot, BadBass, Clash,
  // Unread. Inserting or moving an alternative shifts them, and code that reads index() would then
  // take one reason for another.
  const std::pair<const char*, std::size_t> cases[] = {{"  ", 0}, {"c7", 1}, {"C/H", 2}, {"C7b9b9", 3}, {"Csus", 4}};
  for (const auto& [text, index] : cases) {
    const auto parsed = parse::parse(text);
    // ASSERT stops the test here, because std::get on the wrong alternative throws.
    ASSERT_TRUE(std::holds_alternative<ChordError>(parsed)) << text;
    EXPECT_EQ(std::get<ChordError>(parsed).index(), index) << text;
  }
  const auto unread = std::get<ChordError>(parse::parse("Csus"));
  // The root has been read by then, so the leftover is "sus" without the C.
  EXPECT_EQ(std::get<chord_error::Unread>(unread).text, "sus");
  EXPECT_TRUE(std::holds_alternative<chord_error::Clash>(*validate(chord(K::Power5, {A::Flat9}))));
}

// Every row of the kind table, read through what uses it: the builder chip, the seventh a kind
// gains (Add Seventh) and the triad it falls back to (Plain Triad), the text in both styles, and
// the notes it sounds from C.
TEST(ChordModel, EveryRowOfTheKindTable) {
  // The intervals are semitones above the root, and the two text columns leave out the root, which
  // the loop puts in front.
  struct Row {
    K kind;
    std::vector<int> intervals;
    const char* chip;
    K seventh;
    K triad;
    const char* standard;
    const char* symbolic;
  };
  // The rows must stand in the order of the enum, since the loop checks each kind against its
  // index. Dominant11 is the one eleventh chord here without a third.
  const Row rows[] = {
      {K::Major, {0, 4, 7}, "maj", K::Major7, K::Major, "", ""},
      {K::Minor, {0, 3, 7}, "m", K::Minor7, K::Minor, "m", "-"},
      {K::Diminished, {0, 3, 6}, "dim", K::Diminished7, K::Diminished, "dim", "\u00b0"},
      {K::Augmented, {0, 4, 8}, "aug", K::Augmented7, K::Augmented, "aug", "+"},
      {K::Sus2, {0, 2, 7}, "sus2", K::Dominant7, K::Sus2, "sus2", "sus2"},
      {K::Sus4, {0, 5, 7}, "sus4", K::Dominant7Sus4, K::Sus4, "sus4", "sus4"},
      {K::Power5, {0, 7}, "5", K::Dominant7, K::Power5, "5", "5"},
      {K::Major6, {0, 4, 7, 9}, "6", K::Major7, K::Major, "6", "6"},
      {K::Minor6, {0, 3, 7, 9}, "m6", K::Minor7, K::Minor, "m6", "-6"},
      {K::SixNine, {0, 4, 7, 9, 14}, "6/9", K::Major7, K::Major, "6/9", "6/9"},
      {K::Dominant7, {0, 4, 7, 10}, "7", K::Dominant7, K::Major, "7", "7"},
      {K::Major7, {0, 4, 7, 11}, "maj7", K::Major7, K::Major, "maj7", "\u03947"},
      {K::Minor7, {0, 3, 7, 10}, "m7", K::Minor7, K::Minor, "m7", "-7"},
      {K::MinorMajor7, {0, 3, 7, 11}, "m(maj7)", K::MinorMajor7, K::Minor, "m(maj7)", "-\u03947"},
      {K::Diminished7, {0, 3, 6, 9}, "dim7", K::Diminished7, K::Diminished, "dim7", "\u00b07"},
      {K::HalfDiminished7, {0, 3, 6, 10}, "m7\u266d5", K::HalfDiminished7, K::Diminished, "m7\u266d5", "\u00f87"},
      {K::Augmented7, {0, 4, 8, 10}, "aug7", K::Augmented7, K::Augmented, "aug7", "+7"},
      {K::Dominant7Sus4, {0, 5, 7, 10}, "7sus4", K::Dominant7Sus4, K::Sus4, "7sus4", "7sus4"},
      {K::Dominant9, {0, 4, 7, 10, 14}, "9", K::Dominant9, K::Major, "9", "9"},
      {K::Major9, {0, 4, 7, 11, 14}, "maj9", K::Major9, K::Major, "maj9", "\u03949"},
      {K::Minor9, {0, 3, 7, 10, 14}, "m9", K::Minor9, K::Minor, "m9", "-9"},
      {K::Dominant11, {0, 7, 10, 14, 17}, "11", K::Dominant11, K::Major, "11", "11"},
      {K::Minor11, {0, 3, 7, 10, 14, 17}, "m11", K::Minor11, K::Minor, "m11", "-11"},
      {K::Dominant13, {0, 4, 7, 10, 14, 21}, "13", K::Dominant13, K::Major, "13", "13"},
      {K::Major13, {0, 4, 7, 11, 14, 21}, "maj13", K::Major13, K::Major, "maj13", "\u039413"},
      {K::Minor13, {0, 3, 7, 10, 14, 17, 21}, "m13", K::Minor13, K::Minor, "m13", "-13"},
      {K::Add9, {0, 4, 7, 14}, "add9", K::Major7, K::Major, "add9", "add9"},
      {K::MinorAdd9, {0, 3, 7, 14}, "m(add9)", K::Minor7, K::Minor, "m(add9)", "-(add9)"},
      {K::Add11, {0, 4, 7, 17}, "add11", K::Major7, K::Major, "add11", "add11"},
  };
  // The loops that walk all kinds by number in the other chord tests stop at the same 29, so a new
  // kind needs that bound raised there too.
  ASSERT_EQ(std::size(rows), 29u);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    EXPECT_EQ(static_cast<std::size_t>(r.kind), i) << "tag order";
    EXPECT_EQ(chip_label(r.kind), r.chip) << i;
    EXPECT_EQ(with_seventh(r.kind), r.seventh) << i;
    // The button and with_seventh are checked against the same column, so they cannot drift apart
    // unnoticed.
    EXPECT_EQ(apply(QuickChord::AddSeventh, chord(r.kind)).kind, r.seventh) << i;
    EXPECT_EQ(apply(QuickChord::PlainTriad, chord(r.kind)).kind, r.triad) << i;
    EXPECT_EQ(format(chord(r.kind), NotationStyle::Standard), std::string("C") + r.standard) << i;
    EXPECT_EQ(format(chord(r.kind), NotationStyle::Symbolic), std::string("C") + r.symbolic) << i;
    std::vector<std::uint8_t> notes;
    // 48 is the C on which a chord with root C starts, so Major7 must give 48, 52, 55, 59. The
    // lists ascend, as the voicing does.
    for (int iv : r.intervals) notes.push_back(static_cast<std::uint8_t>(48 + iv));
    EXPECT_EQ(voicing::voicing(chord(r.kind)), notes) << i;
  }
}

// The nine alterations in tag order with the text that stands for each, the same in both styles.
TEST(ChordModel, EveryAlterationText) {
  // These are the bare texts; parentheses around them are added by format, depending on the chord.
  const std::pair<A, const char*> rows[] = {
      {A::Flat5, "\u266d5"},   {A::Sharp5, "\u266f5"},   {A::Flat9, "\u266d9"},
      {A::Sharp9, "\u266f9"},  {A::Sharp11, "\u266f11"}, {A::Flat13, "\u266d13"},
      {A::Alt, "alt"},         {A::No3, "no3"},          {A::No5, "no5"},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    // Other tests turn bit numbers 0 to 8 into alterations by a cast, which relies on this order.
    EXPECT_EQ(static_cast<std::size_t>(rows[i].first), i) << "tag order";
    EXPECT_EQ(alteration_text(rows[i].first), rows[i].second) << i;
  }
}

}  // namespace
