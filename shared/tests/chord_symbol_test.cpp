// The chord model: which alterations go with which kind, the builder's edits, the quick-chord
// buttons and the size chooser, as tables of the cases that decide them.
#include <gtest/gtest.h>

#include "shared/src/chord_symbol/mod.hpp"
#include "shared/src/chord_symbol/parse.hpp"

namespace {

using namespace shared::chord_symbol;
using A = Alteration;
using K = ChordKind;

Chord chord(K kind, std::vector<A> alts = {}) {
  Chord c;
  c.kind = kind;
  c.alterations = std::move(alts);
  return c;
}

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
  for (const auto& c : cases) EXPECT_EQ(allows(c.kind, c.alt), c.allowed) << int(c.kind) << " " << int(c.alt);
}

TEST(ChordModel, ValidateRefusesRepeatsAndClashes) {
  struct Case {
    Chord c;
    bool ok;
  };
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
    if (e) {
      EXPECT_TRUE(std::holds_alternative<chord_error::Clash>(*e));
    }
  }
}

TEST(ChordModel, CleanedToggledAndWithKind) {
  EXPECT_EQ(chord(K::Dominant7, {A::Flat9, A::Sharp11, A::Flat9, A::Flat5}).cleaned().alterations,
            (std::vector<A>{A::Flat5, A::Flat9, A::Sharp11}));
  Chord c = chord(K::Major);
  c.bass = Pitch{Letter::C, Accidental::Natural};
  EXPECT_FALSE(c.cleaned().bass.has_value());
  c.bass = Pitch{Letter::B, Accidental::Sharp};
  EXPECT_FALSE(c.cleaned().bass.has_value());
  c.bass = Pitch{Letter::C, Accidental::Sharp};
  EXPECT_TRUE(c.cleaned().bass.has_value());
  EXPECT_FALSE(chord(K::Dominant7, {A::Flat9}).toggled(A::Alt).has_value());
  EXPECT_EQ(chord(K::Dominant7, {A::Flat9}).toggled(A::Flat9)->alterations, std::vector<A>{});
  EXPECT_FALSE(chord(K::Minor7).toggled(A::Flat5).has_value());
  EXPECT_FALSE(chord(K::Sus4).toggled(A::No3).has_value());
  EXPECT_FALSE(chord(K::Diminished).toggled(A::No5).has_value());
  EXPECT_TRUE(chord(K::Dominant7, {A::Flat9}).with_kind(K::Power5).alterations.empty());
  EXPECT_EQ(chord(K::Dominant7, {A::Alt, A::Sharp11}).with_kind(K::Major).alterations, std::vector<A>{A::Sharp11});
}

TEST(ChordModel, QuickChords) {
  for (auto [from, to] : {std::pair{K::Sus2, K::Dominant7},
                          {K::SixNine, K::Major7},
                          {K::Minor6, K::Minor7},
                          {K::Add11, K::Major7},
                          {K::Dominant9, K::Dominant9},
                          {K::HalfDiminished7, K::HalfDiminished7},
                          {K::Diminished7, K::Diminished7}})
    EXPECT_EQ(apply(QuickChord::AddSeventh, chord(from)).kind, to) << int(from);
  Chord c = chord(K::HalfDiminished7, {A::Flat9});
  c.mode = ChordMode::Phrygian;
  c.bass = Pitch{Letter::E, Accidental::Flat};
  const Chord plain = apply(QuickChord::PlainTriad, c);
  EXPECT_EQ(plain.kind, K::Diminished);
  EXPECT_TRUE(plain.alterations.empty());
  EXPECT_EQ(plain.mode, ChordMode::Phrygian);
  EXPECT_TRUE(plain.bass.has_value());
  EXPECT_EQ(apply(QuickChord::PlainTriad, chord(K::Dominant7Sus4)).kind, K::Sus4);
  const Chord phryg = apply(QuickChord::PhrygianMinor, chord(K::Dominant7, {A::Alt, A::Flat9}));
  EXPECT_EQ(phryg.kind, K::Minor);
  EXPECT_EQ(phryg.mode, ChordMode::Phrygian);
  EXPECT_EQ(phryg.alterations, std::vector<A>{A::Flat9});
  EXPECT_FALSE(apply(QuickChord::MajorTriad, c).mode.has_value());
}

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
  EXPECT_EQ(facts(K::Minor13).intervals.size(), 7u);
  EXPECT_EQ(from_char(U'G'), Letter::G);
  EXPECT_FALSE(from_char(U'g').has_value());
  EXPECT_EQ((Pitch{Letter::C, Accidental::Flat}).pitch_class(), 11);
}

// The reasons a chord is refused are alternatives in a fixed order, and only the last carries
// text: the text left unread.
TEST(ChordModel, RefusalsAreAlternativesInTheirOrder) {
  const std::pair<const char*, std::size_t> cases[] = {{"  ", 0}, {"c7", 1}, {"C/H", 2}, {"C7b9b9", 3}, {"Csus", 4}};
  for (const auto& [text, index] : cases) {
    const auto parsed = parse::parse(text);
    ASSERT_TRUE(std::holds_alternative<ChordError>(parsed)) << text;
    EXPECT_EQ(std::get<ChordError>(parsed).index(), index) << text;
  }
  const auto unread = std::get<ChordError>(parse::parse("Csus"));
  EXPECT_EQ(std::get<chord_error::Unread>(unread).text, "sus");
  EXPECT_TRUE(std::holds_alternative<chord_error::Clash>(*validate(chord(K::Power5, {A::Flat9}))));
}

}  // namespace
