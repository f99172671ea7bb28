// Chord intervals and note numbers against two outside chord libraries, recorded from
// @tonaljs/chord 6.8.0 (Chord.get(name).intervals as semitones) and @tonaljs/note (Note.midi), and
// from chord-symbol 4.0.0 (normalized.semitones of its parser). Our chords are read with `parse`
// from the same texts and voiced with `voicing`; the semitones above the root are compared. Where
// the libraries disagree with each other or with our table, the difference is spelled out.
#include <gtest/gtest.h>

#include <set>

#include "shared/src/chord_symbol/parse.hpp"
#include "shared/src/chord_symbol/voicing.hpp"
#include "shared/src/note_name/note_name.hpp"

namespace {

namespace chord_reference_test {

using namespace shared::chord_symbol;
using namespace shared::chord_symbol::parse;
using namespace shared::chord_symbol::voicing;

std::vector<int> semitones_of(std::string_view text) {
  const auto parsed = parse::parse(text);
  if (!std::holds_alternative<Chord>(parsed)) return {-1};
  std::vector<int> out;
  for (std::uint8_t m : voicing::voicing(std::get<Chord>(parsed))) out.push_back(m - 48);
  return out;
}

std::set<int> classes(const std::vector<int>& v) {
  std::set<int> out;
  for (int x : v) out.insert(((x % 12) + 12) % 12);
  return out;
}

struct Row {
  const char* ours;
  const char* tonal_name;
  std::vector<int> tonal;
  std::vector<int> chord_symbol;
};

const Row kRows[] = {
    {"C", "C", {0, 4, 7}, {0, 4, 7}},
    {"Cm", "Cm", {0, 3, 7}, {0, 3, 7}},
    {"Cdim", "Cdim", {0, 3, 6}, {0, 3, 6}},
    {"Caug", "Caug", {0, 4, 8}, {0, 4, 8}},
    {"Csus2", "Csus2", {0, 2, 7}, {0, 7, 14}},
    {"Csus4", "Csus4", {0, 5, 7}, {0, 5, 7}},
    {"C5", "C5", {0, 7}, {0, 7}},
    {"C6", "C6", {0, 4, 7, 9}, {0, 4, 7, 9}},
    {"Cm6", "Cm6", {0, 3, 7, 9}, {0, 3, 7, 9}},
    {"C6/9", "C6/9", {0, 4, 7, 9, 14}, {0, 4, 7, 9, 14}},
    {"C7", "C7", {0, 4, 7, 10}, {0, 4, 7, 10}},
    {"Cmaj7", "Cmaj7", {0, 4, 7, 11}, {0, 4, 7, 11}},
    {"Cm7", "Cm7", {0, 3, 7, 10}, {0, 3, 7, 10}},
    {"Cm(maj7)", "CmMaj7", {0, 3, 7, 11}, {0, 3, 7, 11}},
    {"Cdim7", "Cdim7", {0, 3, 6, 9}, {0, 3, 6, 9}},
    {"Cm7b5", "Cm7b5", {0, 3, 6, 10}, {0, 3, 6, 10}},
    {"Caug7", "Caug7", {0, 4, 8, 10}, {0, 4, 8, 10}},
    {"C7sus4", "C7sus4", {0, 5, 7, 10}, {0, 5, 7, 10}},
    {"C9", "C9", {0, 4, 7, 10, 14}, {0, 4, 7, 10, 14}},
    {"Cmaj9", "Cmaj9", {0, 4, 7, 11, 14}, {0, 4, 7, 11, 14}},
    {"Cm9", "Cm9", {0, 3, 7, 10, 14}, {0, 3, 7, 10, 14}},
    {"C11", "C11", {0, 7, 10, 14, 17}, {0, 7, 10, 14, 17}},
    {"Cm11", "Cm11", {0, 3, 7, 10, 14, 17}, {0, 3, 7, 10, 14, 17}},
    {"C13", "C13", {0, 4, 7, 10, 14, 21}, {0, 4, 7, 10, 14, 21}},
    {"Cmaj13", "Cmaj13", {0, 4, 7, 11, 14, 21}, {0, 4, 7, 11, 14, 21}},
    {"Cm13", "Cm13", {0, 3, 7, 10, 14, 21}, {0, 3, 7, 10, 14, 17, 21}},
    {"Cadd9", "Cadd9", {0, 4, 7, 14}, {0, 4, 7, 14}},
    {"Cm(add9)", "Cmadd9", {0, 3, 7, 14}, {0, 3, 7, 14}},
    {"Cadd11", "Cadd11", {0, 4, 7, 17}, {0, 4, 7, 17}},
    {"C7b9", "C7b9", {0, 4, 7, 10, 13}, {0, 4, 7, 10, 13}},
    {"C7#11", "C7#11", {0, 4, 7, 10, 18}, {0, 4, 7, 10, 18}},
    {"C7#9", "C7#9", {0, 4, 7, 10, 15}, {0, 4, 7, 10, 15}},
};

TEST(ChordReferences, IntervalsAgreeWithTonalAndChordSymbol) {
  for (const Row& r : kRows) {
    const auto ours = semitones_of(r.ours);
    // @tonaljs/chord spells the minor thirteenth without its eleventh; our table and chord-symbol
    // keep it.
    if (std::string_view(r.ours) != "Cm13") {
      EXPECT_EQ(ours, r.tonal) << r.ours << " / tonal " << r.tonal_name;
    }
    // chord-symbol voices the suspended second an octave up (14); the pitch classes agree.
    EXPECT_EQ(classes(ours), classes(r.chord_symbol)) << r.ours;
    if (std::string_view(r.ours) != "Csus2") {
      EXPECT_EQ(ours, r.chord_symbol) << r.ours;
    }
  }
  EXPECT_EQ(semitones_of("Cm13"), (std::vector<int>{0, 3, 7, 10, 14, 17, 21}));
}

// chord-symbol reads "C7alt" as every altered fifth and ninth with the sharp eleventh and the flat
// thirteenth (0 4 6 8 10 13 15 18 20); our altered dominant keeps the third and seventh and takes
// the flat ninth, sharp ninth and flat thirteenth in place of the fifth, ninth and thirteenth.
TEST(ChordReferences, AlteredDominantIsASubsetOfChordSymbols) {
  const std::set<int> reference = {0, 4, 6, 8, 10, 13, 15, 18, 20};
  const auto ours = semitones_of("C7alt");
  EXPECT_EQ(ours, (std::vector<int>{0, 4, 10, 13, 15, 20}));
  for (int s : ours) EXPECT_TRUE(reference.count(s)) << s;
}

TEST(ChordReferences, NoteNumbersAgreeWithTonalNote) {
  const std::pair<const char*, int> notes[] = {{"C4", 60},  {"Bb5", 82}, {"B5", 83}, {"C#4", 61}, {"Cb4", 59},
                                               {"B#3", 60}, {"G9", 127}, {"C-1", 0}, {"A4", 69}};
  for (const auto& [name, midi] : notes) {
    const auto p = shared::note_name::parse_pitch(name, 60);
    ASSERT_TRUE(p) << name;
    EXPECT_EQ(p->second, midi) << name;
  }
}

}  // namespace

}  // namespace chord_reference_test
