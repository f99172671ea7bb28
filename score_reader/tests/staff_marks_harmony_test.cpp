/*
 * Checks how chord symbols are parsed into root, kind, degrees and bass, and how keys, notes and
 * chords are moved by an interval. The two halves meet where a parsed chord is passed through a
 * Transposer and printed again with name. Steps count letters from C = 0, so 3 is F and 6 is B,
 * and alterations count semitones, with flats negative. Keys are counts of fifths, positive for
 * sharps. Many cases sit at the edge of a range, where a value must be refused, capped or reduced
 * instead of wrapping.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score_reader/src/staff_marks/harmony.hpp"
#include "score_reader/src/staff_marks/transposition.hpp"

namespace {

using score_reader::harmony::parse_chord;
using score_reader::notation::Chord;
using score_reader::notation::Degree;
using DT = score_reader::notation::DegreeType;

// When kind is null the loop only checks for refusal, so the degrees of such a row are not looked
// at.
struct Case {
  const char* text;
  const char* kind;  // nullptr: refused
  std::vector<Degree> degrees;
};

// A fifth is altered when the chord already has one, while a ninth, eleventh or thirteenth over a
// seventh is added. A suspension on a seventh chord keeps the kind dominant and is written as
// third out, fourth or second in. A trailing plus changes the kind of C7 and C9, but on Cmaj7 it
// becomes a raised fifth, and C7#5 stays dominant.
TEST(ChordParser, FormsAndModifiers) {
  const std::vector<Case> cases = {
      {"C", "major", {}},
      {"Cmaj7", "major-seventh", {}},
      {"C\u0394", "major-seventh", {}},
      {"CM7", "major-seventh", {}},
      {"CM", nullptr, {}},
      {"C2", nullptr, {}},
      {"Cm(maj7)", "major-minor", {}},
      {"C\u22127", "minor-seventh", {}},
      {"C-", "minor", {}},
      {"F#m7b5", "minor-seventh", {{5, -1, DT::Alter}}},
      {"C7b9", "dominant", {{9, -1, DT::Add}}},
      {"C9b5", "dominant-ninth", {{5, -1, DT::Alter}}},
      {"C7(#11, b13)", "dominant", {{11, 1, DT::Add}, {13, -1, DT::Add}}},
      {"C7+", "augmented-seventh", {}},
      {"C9+", "augmented-ninth", {}},
      {"C+", "augmented", {}},
      {"Cmaj7+", "major-seventh", {{5, 1, DT::Alter}}},
      {"C7#5", "dominant", {{5, 1, DT::Alter}}},
      {"C+5", nullptr, {}},
      {"Csus4", "suspended-fourth", {}},
      {"Csus", "suspended-fourth", {}},
      {"Csus2", "suspended-second", {}},
      {"C7sus4", "dominant", {{3, 0, DT::Subtract}, {4, 0, DT::Add}}},
      {"C7sus2", "dominant", {{3, 0, DT::Subtract}, {2, 0, DT::Add}}},
      {"Cadd9", "major", {{9, 0, DT::Add}}},
      {"Cadd", nullptr, {}},
      {"Cadd1", nullptr, {}},
      {"Cadd14", nullptr, {}},
      {"Cno3", "major", {{3, 0, DT::Subtract}}},
      {"C7omit5", "dominant", {{5, 0, DT::Subtract}}},
      {"Comit5", nullptr, {}},
      {"C6/9", "major-sixth", {{9, 0, DT::Add}}},
      {"Cm69", "minor-sixth", {{9, 0, DT::Add}}},
      {"C/", nullptr, {}},
      {"C7b", nullptr, {}},
      {"C7#6", nullptr, {}},
      {"Do", nullptr, {}},
      {"Dolce", nullptr, {}},
      {"Do7", nullptr, {}},
      {"D#o", "diminished", {}},
      {"Dbo", "diminished", {}},
      {"Bbb7", "dominant", {}},
      {"C\u22067", nullptr, {}},
      {"C/E7", nullptr, {}},
      {"C/Bx", nullptr, {}},
      {"Cdim7", "diminished-seventh", {}},
      {"C\u00f8", "half-diminished", {}},
      {"C5", "power", {}},
      {"H7", nullptr, {}},
      {"c7", nullptr, {}},
  };
  for (const auto& c : cases) {
    auto chord = parse_chord(c.text);
    if (!c.kind) {
      EXPECT_FALSE(chord.has_value()) << c.text;
      continue;
    }
    // The lines below dereference the chord, so the first row that fails to parse ends the test;
    // the streamed text tells which row it was.
    ASSERT_TRUE(chord.has_value()) << c.text;
    EXPECT_EQ(chord->kind.view(), c.kind) << c.text;
    EXPECT_EQ(chord->degrees, c.degrees) << c.text;
  }
}

TEST(ChordParser, RootBassAndText) {
  auto c = parse_chord("C");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->root.step, "C");
  EXPECT_EQ(c->root.alter, 0);
  EXPECT_EQ(c->text, "");
  EXPECT_FALSE(c->bass);

  // Both b's belong to the root, giving B lowered twice with a plain 7 after it, not B flat with
  // an altered degree.
  auto b = parse_chord("Bbb7");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->root.alter, -2);

  // Unicode accidentals count like # and b, and the kept text is written with the plain letters:
  // "7b9".
  auto s = parse_chord("C\u266f7\u266d9");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->root.alter, 1);
  EXPECT_EQ(s->text, "7b9");
  EXPECT_EQ(s->degrees, (std::vector<Degree>{{9, -1, DT::Add}}));

  auto e = parse_chord("C/E");
  ASSERT_TRUE(e && e->bass);
  EXPECT_EQ(e->bass->step, "E");
  EXPECT_EQ(e->text, "");

  // The first slash belongs to 6/9 and only the second opens a bass. Without one, as in the last
  // check of this group, C6/9 has no bass at all.
  auto six = parse_chord("C6/9/E");
  ASSERT_TRUE(six && six->bass);
  EXPECT_EQ(six->bass->step, "E");
  EXPECT_EQ(six->text, "6/9");
  EXPECT_FALSE(parse_chord("C6/9")->bass);

  // Parentheses are dropped on the way through, so the printed name need not equal the input.
  EXPECT_EQ(score_reader::harmony::name(*parse_chord("Bb7(b9)/Ab")), "Bb7b9/Ab");
  EXPECT_EQ(score_reader::harmony::name(*parse_chord("F##m")), "F##m");
  // More accidentals than the stored alteration holds: no chord rather than a wrapped one.
  EXPECT_FALSE(parse_chord("C" + std::string(130, '#')));
  EXPECT_FALSE(parse_chord("C/E" + std::string(130, 'b')));
  // 127 is the top of a signed 8-bit range and still parses; stored in that width, 130 would come
  // out as -126.
  EXPECT_EQ(parse_chord("C" + std::string(127, '#'))->root.alter, 127);
}

TEST(ChordParser, PitchAndNumber) {
  using score_reader::harmony::number;
  using score_reader::harmony::pitch;
  // Accidentals add up: the flat gives -1 and the double flat -2, hence -3. Whatever is not read
  // is handed back in rest.
  auto p = pitch("Eb\U0001D12Bx");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->step, 'E');
  EXPECT_EQ(p->alter, -3);
  EXPECT_EQ(p->rest, "x");
  // A natural sign is not consumed, so it stays at the front of rest for the caller to deal with.
  auto n = pitch("F\u266e");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->alter, 0);
  EXPECT_EQ(n->rest, "\u266e");
  EXPECT_FALSE(pitch("a"));
  EXPECT_FALSE(pitch(""));
  EXPECT_EQ(number("13x")->first, 13);
  EXPECT_EQ(number("13x")->second, "x");
  // Numbers 1 and 14 are refused, which is why Cadd1 and Cadd14 fail above. 256 would be 0 if it
  // were cut to 8 bits before the range check.
  EXPECT_FALSE(number("1"));
  EXPECT_FALSE(number("14"));
  EXPECT_FALSE(number("256"));
  EXPECT_FALSE(number("x9"));
}

TEST(ChordParser, StoredStepsOutsideTheLettersAreRefused) {
  Chord c = *parse_chord("C7/E");
  EXPECT_TRUE(score_reader::harmony::steps_valid(c));
  c.root.step = "<x/>";
  EXPECT_FALSE(score_reader::harmony::steps_valid(c));
  // Starts again from a good chord, so that the bad bass alone causes the refusal and both letters
  // are shown to be checked.
  c = *parse_chord("C7/E");
  c.bass->step = "H";
  EXPECT_FALSE(score_reader::harmony::steps_valid(c));
}

using score_reader::transposition::bar_signs;
using score_reader::transposition::KeySignature;
using score_reader::transposition::Transposer;
using score_reader::transposition::TranspositionInterval;

TEST(TransposerKeys, NamesSignsAndAlters) {
  EXPECT_EQ(KeySignature{0}.name(), "C major / A minor");
  EXPECT_EQ(KeySignature{6}.name(), "F# major / D# minor");
  EXPECT_EQ(KeySignature{-6}.name(), "Gb major / Eb minor");
  EXPECT_EQ(KeySignature{-7}.name(), "Cb major / Ab minor");
  // Nine flats are named like seven; further down, the sign list of nine sharps likewise stops at
  // 7.
  EXPECT_EQ(KeySignature{-9}.name(), "Cb major / Ab minor");
  EXPECT_EQ(KeySignature{-3}.name(), "Eb major / C minor");
  // The pairs are step and alteration in the order the signs are added: F, C, G.
  EXPECT_EQ(KeySignature{3}.signs(), (std::vector<std::pair<int, int>>{{3, 1}, {0, 1}, {4, 1}}));
  EXPECT_EQ(KeySignature{-2}.signs(), (std::vector<std::pair<int, int>>{{6, -1}, {2, -1}}));
  EXPECT_TRUE(KeySignature{0}.signs().empty());
  EXPECT_EQ(KeySignature{9}.signs().size(), 7u);
  EXPECT_EQ(KeySignature::from_alters({1, 1, 1, 1, 1, 1, 1})->fifths, 7);
  EXPECT_EQ(KeySignature::from_alters({0, 0, 0, 0, 0, 0, 0})->fifths, 0);
  EXPECT_EQ(KeySignature::from_alters({0, 0, -1, 0, 0, 0, -1})->fifths, -2);
  // F and G are sharp but C is not. Sharps are added in a fixed order, so no key has this set and
  // no count is returned.
  EXPECT_FALSE(KeySignature::from_alters({0, 0, 0, 1, 1, 0, 0}));
  EXPECT_FALSE(KeySignature::from_alters({0, 0, 0, 2, 0, 0, 0}));
}

// The interval is the shorter way round: C to B flat is -2, not 10. At the tritone both ways are 6
// long, so it goes up and prefer_flats keeps G flat apart from F sharp.
TEST(TransposerKeys, IntervalsAndTransposedKeys) {
  struct {
    int from, to, semitones;
    bool flats;
  } cases[] = {{0, 2, 2, false}, {0, -2, -2, false}, {0, -6, 6, true}, {0, 6, 6, false}, {2, 0, -2, false}};
  for (auto c : cases) {
    // The casts are needed because brace initialisation does not narrow a run-time int.
    auto i = KeySignature{int8_t(c.from)}.interval_to(KeySignature{int8_t(c.to)});
    EXPECT_EQ(i.semitones, c.semitones) << c.from << "->" << c.to;
    EXPECT_EQ(i.prefer_flats, c.flats) << c.from << "->" << c.to;
  }
  // One semitone is 7 fifths, brought back by 12 into -6..6: 0 + 7 becomes -5. Only at 6 does the
  // flag choose the side.
  EXPECT_EQ(KeySignature{0}.transposed_by({1, false}).fifths, -5);
  EXPECT_EQ(KeySignature{0}.transposed_by({6, false}).fifths, 6);
  EXPECT_EQ(KeySignature{0}.transposed_by({6, true}).fifths, -6);
  EXPECT_EQ(KeySignature{-1}.transposed_by({2, false}).fifths, 1);
  EXPECT_EQ(KeySignature{0}.transposed_by({-1, false}).fifths, 5);
}

TEST(TransposerKeys, ExtremeCountsStayDefined) {
  // -128 fifths and -128 semitones: the products overflow 8 and would overflow narrow types.
  auto k = KeySignature{-128}.transposed_by({-128, false});
  // -128 + 7 * -128 is -1024, which equals -4 modulo 12. Only the range is checked here.
  EXPECT_GE(k.fifths, -6);
  EXPECT_LE(k.fifths, 6);
  auto t = Transposer::make(KeySignature{-128}, {-128, true});
  EXPECT_EQ(t.semitones, -128);
  auto [step, alt] = t.note(0, 0);
  // Checks the sounding pitch, not the spelling: the letter's semitone plus its alteration must
  // make up the full -128.
  EXPECT_EQ(score_reader::transposition::natural_semitone(step) + alt, -128);
  EXPECT_EQ(KeySignature{-128}.name(), "Cb major / Ab minor");
}

TEST(Transposers, StepsNotesAndPitches) {
  auto up2 = Transposer::make(KeySignature{0}, {2, false});
  EXPECT_EQ(up2.steps, 1);
  // E up a whole tone is F sharp, one letter on and raised. B gives step 7, the C of the next
  // octave, since steps are not folded back.
  EXPECT_EQ(up2.note(2, 0), (std::pair<int, int>{3, 1}));
  EXPECT_EQ(up2.note(6, 0), (std::pair<int, int>{7, 1}));
  EXPECT_EQ(Transposer::make(KeySignature{0}, {12, false}).steps, 7);
  // Six semitones up is G flat, 4 letters on, or F sharp, 3 letters on, depending on the flag.
  EXPECT_EQ(Transposer::make(KeySignature{0}, {6, true}).steps, 4);
  EXPECT_EQ(Transposer::make(KeySignature{0}, {6, false}).steps, 3);
  auto db = Transposer::make(KeySignature{0}, KeySignature{0}.interval_to(KeySignature{-5}));
  // C to D flat is one semitone and one letter, so B becomes C natural, not B sharp. A letter
  // outside A to G is returned unchanged.
  EXPECT_EQ(db.pitch('B', 0), (std::pair<char, int>{'C', 0}));
  EXPECT_EQ(db.pitch('H', 0), (std::pair<char, int>{'H', 0}));
  EXPECT_EQ(score_reader::harmony::name(up2.chord(*parse_chord("C7/E"))), "D7/F#");
  // Step -1 is the B below step 0.
  EXPECT_EQ(score_reader::transposition::natural_semitone(-1), -1);
}

// In G major an F sharp needs no sign, the first F natural does, and its repeat does not. The last
// note is F an octave higher: the natural at step 3 does not reach step 10, so the key's sharp
// still holds there.
TEST(Transposers, BarSigns) {
  auto g = KeySignature{1}.alters();
  auto signs = bar_signs({{3, 1}, {3, 1}, {3, 0}, {3, 0}, {10, 1}}, g);
  ASSERT_EQ(signs.size(), 5u);
  EXPECT_FALSE(signs[0]);
  EXPECT_FALSE(signs[1]);
  // A natural is stored as 0, so having a sign and the value of that sign are checked separately.
  ASSERT_TRUE(signs[2]);
  EXPECT_EQ(*signs[2], 0);
  EXPECT_FALSE(signs[3]);
  EXPECT_FALSE(signs[4]);
}

// If the flag were compared first, false would sort before true and b would come before a.
// Equality and hash both have to take in the flag, or the two tritone spellings would share an
// entry.
TEST(Transposers, IntervalsCompareSemitonesFirst) {
  TranspositionInterval a{1, true}, b{2, false};
  EXPECT_LT(a, b);
  EXPECT_NE((TranspositionInterval{6, true}), (TranspositionInterval{6, false}));
  EXPECT_NE(std::hash<TranspositionInterval>()({6, true}), std::hash<TranspositionInterval>()({6, false}));
}

}  // namespace
