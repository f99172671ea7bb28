// Typed chords, chord texts and the drawn chord symbol: the parse table, the format examples in
// both styles, an exhaustive format-then-parse round trip, the layout's worked numbers, the
// staff anchoring and the hit box.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shared/src/chord_symbol/layout.hpp"
#include "shared/src/chord_symbol/parse.hpp"

namespace {

namespace chord_text_test {

using namespace shared::chord_symbol;
using namespace shared::chord_symbol::layout;
using namespace shared::chord_symbol::parse;
using A = Alteration;
using K = ChordKind;
using L = Letter;
using Acc = Accidental;

Pitch P(L l, Acc a = Acc::Natural) { return Pitch{l, a}; }

// The chord is built as given, neither cleaned nor validated, so a test can hold repeated
// alterations or a bass equal to the root.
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

namespace ce = shared::chord_symbol::chord_error;

// The result pairs the pitch with the rest of the text. Only one sign is taken, so "C##" gives C
// sharp and leaves "#" for the caller to deal with.
TEST(ChordParse, PitchPrefixReadsOneLetterAndAtMostOneSign) {
  EXPECT_FALSE(pitch_prefix(""));
  EXPECT_FALSE(pitch_prefix("c"));
  EXPECT_FALSE(pitch_prefix("H"));
  auto p = pitch_prefix("Bb7");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->first, P(L::B, Acc::Flat));
  EXPECT_EQ(p->second, "7");
  p = pitch_prefix("C##");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->first, P(L::C, Acc::Sharp));
  EXPECT_EQ(p->second, "#");
  // A natural sign is consumed but leaves the pitch equal to a plain E.
  p = pitch_prefix("E\u266em");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->first, P(L::E));
  EXPECT_EQ(p->second, "m");
  // A capital B is never a flat sign: the second letter stays in the rest and the root is B
  // natural.
  p = pitch_prefix("BB");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->second, "B");
}

// Letter case and the place of each part matter. In "CMaj7" the M is taken as a major seventh and
// "aj7" is left over. The mode must stand before the slash: "Am phryg/G" is read, while "C/E
// phryg" has a bad bass.
TEST(ChordParse, TableOfTypedTexts) {
  const Pitch c = P(L::C), e = P(L::E), fs = P(L::F, Acc::Sharp), bb = P(L::B, Acc::Flat), g = P(L::G), b = P(L::B),
              a = P(L::A), d = P(L::D);
  // A row wants either a chord or a refusal, and an Unread refusal must also match in its text.
  struct Case {
    std::string text;
    std::variant<Chord, ChordError> want;
  };
  // A slash inside 6/9 starts no bass, so "C6/9/E" has bass E. "Cb5" is a C flat power chord,
  // while "C(b5)" is C major with a lowered fifth. "F#m7b5" is a kind of its own, but "F#m7(b5)"
  // is Minor7 plus Flat5 and clashes. A repeat as in "C7b9b9" is refused, not merged, whereas
  // order is put right and "C/C" loses its bass. The leftover of "C##" comes back as the sharp
  // sign, not as typed.
  const Case cases[] = {
      {"", ChordError{ce::Empty{}}},
      {"   ", ChordError{ce::Empty{}}},
      {"c", ChordError{ce::NoRoot{}}},
      {"H7", ChordError{ce::NoRoot{}}},
      {"7", ChordError{ce::NoRoot{}}},
      {"Cmaj7", C(c, K::Major7)},
      {"CM7", C(c, K::Major7)},
      {"C\u03947", C(c, K::Major7)},
      {"C\u0394", C(c, K::Major7)},
      {"CMaj7", ChordError{ce::Unread{"aj7"}}},
      {"F#m7b5", C(fs, K::HalfDiminished7)},
      {"F\u266f\u00f87", C(fs, K::HalfDiminished7)},
      {"F#\u00f8", C(fs, K::HalfDiminished7)},
      {"F#m7(b5)", ChordError{ce::Clash{}}},
      {"Bb7(b9, #11)", C(bb, K::Dominant7, {A::Flat9, A::Sharp11})},
      {"Bb7 #11 b9", C(bb, K::Dominant7, {A::Flat9, A::Sharp11})},
      {"G7alt/B", C(g, K::Dominant7, {A::Alt}, {}, b)},
      {"G7alt b9", ChordError{ce::Clash{}}},
      {"Galt", ChordError{ce::Clash{}}},
      {"C6/9", C(c, K::SixNine)},
      {"C6/9/E", C(c, K::SixNine, {}, {}, e)},
      {"C/E6/9", ChordError{ce::Unread{"/E6/9"}}},
      {"C/", ChordError{ce::BadBass{}}},
      {"C/H", ChordError{ce::BadBass{}}},
      {"C/e", ChordError{ce::BadBass{}}},
      {"C/E7", ChordError{ce::BadBass{}}},
      {"C/ Eb", C(c, K::Major, {}, {}, P(L::E, Acc::Flat))},
      {"C/C", C(c, K::Major)},
      {"Em phryg", C(e, K::Minor, {}, ChordMode::Phrygian)},
      {"E phrygian", C(e, K::Major, {}, ChordMode::Phrygian)},
      {"E7 Phrygian Dominant", C(e, K::Dominant7, {}, ChordMode::PhrygianDominant)},
      {"E7phryg dom", C(e, K::Dominant7, {}, ChordMode::PhrygianDominant)},
      {"Am phryg/G", C(a, K::Minor, {}, ChordMode::Phrygian, g)},
      {"C7b9b9", ChordError{ce::Clash{}}},
      {"C5b9", ChordError{ce::Clash{}}},
      {"Csus4no3", ChordError{ce::Clash{}}},
      {"Csus", ChordError{ce::Unread{"sus"}}},
      {"C(add9)", ChordError{ce::Unread{"add9"}}},
      {"Cadd9", C(c, K::Add9)},
      {"Cmadd9", C(c, K::MinorAdd9)},
      {"Cm(add9)", C(c, K::MinorAdd9)},
      {"Cb5", C(P(L::C, Acc::Flat), K::Power5)},
      {"C(b5)", C(c, K::Major, {A::Flat5})},
      {"C##", ChordError{ce::Unread{"\u266f"}}},
      {"  D-7  ", C(d, K::Minor7)},
      {"C 7", C(c, K::Dominant7)},
      {"C m 7", ChordError{ce::Unread{"7"}}},
      {"C/E phryg", ChordError{ce::BadBass{}}},
      {"Cdim", C(c, K::Diminished)},
      {"Co7", C(c, K::Diminished7)},
      {"C+7", C(c, K::Augmented7)},
      {"CmM7", C(c, K::MinorMajor7)},
      {"Cmin7", C(c, K::Minor7)},
      // White space as Unicode has it, at the ends of the text, of the bass and of the chord part.
      {"\u00a0Cmaj7\u2003", C(c, K::Major7)},
      {"\u3000", ChordError{ce::Empty{}}},
      {"C/\u00a0Eb", C(c, K::Major, {}, {}, P(L::E, Acc::Flat))},
      {"C\u00a07", C(c, K::Dominant7)},
      {"Em phryg\u2009", C(e, K::Minor, {}, ChordMode::Phrygian)},
  };
  // Comparing whole variants checks the alternative and its contents at once, so a right kind with
  // a wrong bass or mode also fails.
  for (const auto& cs : cases) EXPECT_EQ(parse::parse(cs.text), cs.want) << cs.text;
}

TEST(ChordParse, ErrorSentences) {
  EXPECT_EQ(chord_error_text(ChordError{ce::Empty{}}), "");
  EXPECT_EQ(chord_error_text(ChordError{ce::NoRoot{}}), "Start with a root, A to G");
  EXPECT_EQ(chord_error_text(ChordError{ce::BadBass{}}), "The bass after / is not a note");
  EXPECT_EQ(chord_error_text(ChordError{ce::Clash{}}), "Those parts clash");
  // Unread is the one reason whose sentence depends on the input: the leftover text is appended to
  // it.
  EXPECT_EQ(chord_error_text(ChordError{ce::Unread{"sus"}}), "Not read: sus");
}

// format sorts and merges alterations but keeps a bass equal to the root, so the last row still
// gives "C/C". Dropping that bass is left to cleaned.
TEST(ChordFormat, ExamplesInBothStyles) {
  struct Case {
    Chord chord;
    std::string standard, symbolic;
  };
  const Pitch c = P(L::C);
  // Parentheses keep a text from being read as something else: C major with Flat5 would otherwise
  // be "C" followed by a flat and 5, which is a C flat power chord. A single altered tone after a
  // 7 stands bare, two are enclosed together, and No3 and No5 are enclosed even alone. After alt
  // the remaining alteration stands bare.
  const Case cases[] = {
      {C(c, K::Major), "C", "C"},
      {C(P(L::A), K::Minor7), "Am7", "A-7"},
      {C(P(L::B), K::HalfDiminished7), "Bm7\u266d5", "B\u00f87"},
      {C(c, K::Major7), "Cmaj7", "C\u03947"},
      {C(c, K::Diminished), "Cdim", "C\u00b0"},
      {C(P(L::F, Acc::Sharp), K::MinorMajor7), "F\u266fm(maj7)", "F\u266f-\u03947"},
      {C(c, K::Major, {A::Flat5}), "C(\u266d5)", "C(\u266d5)"},
      {C(P(L::G), K::Dominant7, {A::Flat9}), "G7\u266d9", "G7\u266d9"},
      {C(P(L::G), K::Dominant7, {A::Flat9, A::Sharp11}), "G7(\u266d9\u266f11)", "G7(\u266d9\u266f11)"},
      {C(P(L::G), K::Dominant7, {A::Alt, A::Sharp11}), "G7alt\u266f11", "G7alt\u266f11"},
      {C(P(L::D), K::Minor7, {A::No5}), "Dm7(no5)", "D-7(no5)"},
      {C(P(L::E), K::Minor, {}, ChordMode::Phrygian), "Em phryg", "E- phryg"},
      {C(c, K::Major, {}, {}, P(L::E)), "C/E", "C/E"},
      {C(P(L::E, Acc::Flat), K::SixNine, {A::Sharp11}, ChordMode::PhrygianDominant, P(L::B, Acc::Flat)),
       "E\u266d6/9\u266f11 phryg dom/B\u266d", "E\u266d6/9\u266f11 phryg dom/B\u266d"},
      {C(c, K::Major, {A::Sharp11}), "C(\u266f11)", "C(\u266f11)"},
      {C(c, K::Dominant7, {A::No3}), "C7(no3)", "C7(no3)"},
      {C(c, K::Dominant7, {A::Sharp11, A::Flat9, A::Flat9}), "C7(\u266d9\u266f11)", "C7(\u266d9\u266f11)"},
      {C(c, K::Major, {}, {}, c), "C/C", "C/C"},
  };
  for (const auto& cs : cases) {
    EXPECT_EQ(format(cs.chord, NotationStyle::Standard), cs.standard);
    EXPECT_EQ(format(cs.chord, NotationStyle::Symbolic), cs.symbolic);
    // A placed stamp's text is its chord in the stamp's own style.
    ChordStampData stamp;
    // The style is not set before the first label, so this also fixes Standard as the default of a
    // new stamp.
    stamp.chord = cs.chord;
    EXPECT_EQ(stamp.label(), cs.standard);
    stamp.style = NotationStyle::Symbolic;
    EXPECT_EQ(stamp.label(), cs.symbolic);
  }
  // The two parts leave out the root and the bass. The mode comes without the space that format
  // puts before it.
  const auto [kind, mode] =
      format_parts(C(c, K::Dominant7, {A::Alt}, ChordMode::PhrygianDominant), NotationStyle::Standard);
  EXPECT_EQ(kind, "7alt");
  EXPECT_EQ(mode, std::optional<std::string>("phryg dom"));
}

// Every valid chord in normal form, over every kind, alteration set and mode, with a spread of
// roots and basses, reads back from its text in both styles.
TEST(ChordFormat, EveryValidChordRoundTripsThroughItsText) {
  // The roots include B beside B flat and C beside C flat, so a flat that belongs to an alteration
  // must not be read into the root, nor the other way round.
  const std::vector<Pitch> roots = {P(L::C), P(L::B, Acc::Flat), P(L::F, Acc::Sharp), P(L::E),
                                    P(L::B), P(L::C, Acc::Flat)};
  // E and B flat are also roots, so some chords have a bass equal to their root, which cleaned
  // removes before the comparison.
  const std::vector<std::optional<Pitch>> basses = {std::nullopt, P(L::E), P(L::B, Acc::Flat), P(L::G, Acc::Sharp)};
  const std::vector<std::optional<ChordMode>> modes = {std::nullopt, ChordMode::Phrygian, ChordMode::PhrygianDominant};
  std::size_t checked = 0;
  for (int k = 0; k < 29; ++k) {
    // Nine alterations give 2 to the 9th, or 512, sets, one bit each in tag order. Mask 20 is 4 +
    // 16, bits 2 and 4: Flat9 and Sharp11.
    for (unsigned mask = 0; mask < 512; ++mask) {
      std::vector<A> alts;
      for (int i = 0; i < 9; ++i)
        if (mask & (1u << i)) alts.push_back(static_cast<A>(i));
      Chord base = C(P(L::C), static_cast<K>(k), alts);
      // validate returns a value for a refused chord, so this skips the invalid sets. Checking
      // once on the bare chord is cheaper than repeating it for each of the 72 combinations of
      // root, mode and bass.
      if (validate(base)) continue;
      for (std::size_t r = 0; r < roots.size(); ++r)
        for (const auto& mode : modes)
          for (const auto& bass : basses) {
            // parse returns chords in normal form, so the expected chord must be cleaned as well.
            // E over E would otherwise come back without its bass and look like a failure.
            Chord chord = C(roots[r], static_cast<K>(k), alts, mode, bass).cleaned();
            for (NotationStyle style : {NotationStyle::Standard, NotationStyle::Symbolic}) {
              const std::string text = format(chord, style);
              const auto back = parse::parse(text);
              // The first failure ends the test; continuing could print the same fault many
              // thousand times, and the std::get below needs a Chord.
              ASSERT_TRUE(std::holds_alternative<Chord>(back)) << text;
              ASSERT_EQ(std::get<Chord>(back), chord) << text;
              ++checked;
            }
          }
    }
  }
  // This guards against an empty run: if validate refused everything, the loops would pass without
  // checking a text. Each valid set adds 72 chords in two styles, 144 texts, so at least 695 sets
  // must have been accepted.
  EXPECT_GT(checked, 100000u);
}

// Each character counts 0.6 of its text size. C is 10.8 wide, maj7 is 4 x 12 x 0.6 = 28.8, and a
// gap of 1 makes 40.6. Centred on 100, the symbol starts at 79.7, which puts C at 79.7 + 5.4 =
// 85.1 and maj7 at 79.7 + 10.8 + 1 + 14.4 = 105.9.
TEST(ChordLayout, MajorSeventhAtAHundredFifty) {
  const auto l = layout::layout(C(P(L::C), K::Major7), NotationStyle::Standard, 100, 50, 20);
  ASSERT_EQ(l.texts.size(), 2u);
  EXPECT_TRUE(l.strokes.empty() && l.dots.empty() && l.bands.empty());
  EXPECT_EQ(l.texts[0].text, "C");
  EXPECT_FLOAT_EQ(l.texts[0].size, 18);
  EXPECT_NEAR(l.texts[0].centre[0], 85.1f, 1e-4);
  EXPECT_FLOAT_EQ(l.texts[0].centre[1], 50);
  EXPECT_EQ(l.texts[1].text, "maj7");
  EXPECT_FLOAT_EQ(l.texts[1].size, 12);
  EXPECT_NEAR(l.texts[1].centre[0], 105.9f, 1e-4);
  // y grows downwards, so 46 is 4 above the anchor line: the kind text is raised.
  EXPECT_FLOAT_EQ(l.texts[1].centre[1], 46);
}

TEST(ChordLayout, PiecesModeBassAndBadSizes) {
  const auto plain = layout::layout(C(P(L::C), K::Major), NotationStyle::Standard, 0, 0, 20);
  ASSERT_EQ(plain.texts.size(), 1u);
  EXPECT_FLOAT_EQ(plain.texts[0].centre[0], 0);

  // The layout drops a bass that repeats the root, although format would write it out as "C/C".
  const auto same_bass = layout::layout(C(P(L::C), K::Major, {}, {}, P(L::C)), NotationStyle::Standard, 0, 0, 20);
  EXPECT_EQ(same_bass.texts.size(), 1u);

  // E♭ phryg /B♭ : root 2 chars at 18, mode 5 chars at 10 after 5, bass 3 chars at 15 after 1.
  const auto l = layout::layout(C(P(L::E, Acc::Flat), K::Major, {}, ChordMode::Phrygian, P(L::B, Acc::Flat)),
                        NotationStyle::Standard, 0, 10, 20);
  ASSERT_EQ(l.texts.size(), 3u);
  EXPECT_EQ(l.texts[1].text, "phryg");
  EXPECT_EQ(l.texts[2].text, "/B\u266d");
  // The parts add up to 84.6, so the symbol starts at -42.3 and the root is centred at -31.5. The
  // flat sign counts as one character, not as its three UTF-8 bytes; otherwise the root and bass
  // would come out wider.
  const float w = 21.6f + 5 + 30 + 1 + 27;
  EXPECT_NEAR(l.texts[0].centre[0], -w / 2 + 10.8f, 1e-4);
  EXPECT_NEAR(l.texts[1].centre[0], -w / 2 + 21.6f + 5 + 15, 1e-4);
  // The mode sits on the anchor line at 10, neither raised like a kind text nor lowered like the
  // bass, which is 2 below it.
  EXPECT_FLOAT_EQ(l.texts[1].centre[1], 10);
  EXPECT_FLOAT_EQ(l.texts[2].centre[1], 12);
  EXPECT_FLOAT_EQ(l.texts[2].size, 15);

  const auto ref = layout::layout(C(P(L::C), K::Major7), NotationStyle::Standard, 100, 50, 20);
  // A size that cannot be drawn is replaced by 20, and the result must equal that layout exactly.
  // Infinity is listed because it would pass a mere test for being above zero, and NaN because it
  // fails every ordered comparison.
  for (float bad : {0.0f, -3.0f, std::numeric_limits<float>::infinity(), std::nanf("")})
    EXPECT_EQ(layout::layout(C(P(L::C), K::Major7), NotationStyle::Standard, 100, 50, bad), ref) << bad;
}

TEST(ChordLayout, AnchorAboveStaff) {
  // Each box is left, top, right, bottom. The two overlap between 220 and 240, so the order of the
  // list decides there.
  const std::vector<StaffBox> staves = {{100, 200, 500, 240}, {100, 220, 500, 300}};
  const float s = 20;
  struct Case {
    std::array<float, 2> tap, want;
  };
  // A tap in a staff's zone keeps its x and gets a y 18 above the top of that staff: 200 - 18 =
  // 182, or 220 - 18 = 202 for the second. The zone begins 2.5 x 20 = 50 above the top and
  // includes its edge at 150; a tap outside comes back unchanged.
  const Case cases[] = {
      {{150, 150}, {150, 182}},        // exactly 2.5 s above the top
      {{150, 149.9f}, {150, 149.9f}},  // just above that
      {{150, 230}, {150, 182}},        // inside: the first box wins over the overlapping second
      {{150, 280}, {150, 202}},        // only in the second
      {{50, 210}, {50, 210}},          // left of every box
  };
  for (const auto& c : cases) EXPECT_EQ(anchor_above_staff(staves, c.tap, s), c.want) << c.tap[0] << "," << c.tap[1];
}

// The half height comes from the raised text: it is 12 high and centred 4 above the anchor, so it
// reaches 4 + 6 = 10 up. The root, 18 high, reaches only 9.
TEST(ChordLayout, HitBoxIsSymmetricAboutTheAnchor) {
  ChordStampData stamp;
  stamp.chord = C(P(L::C), K::Major7);
  stamp.size = 20;
  // Laid out at (0, 0): from -20.3 to 20.3 across; the raised kind text reaches 10 above, so the box
  // reaches 10 below as well.
  EXPECT_TRUE(hit(stamp, {300, 400}, {300, 400}));
  // The points here and on the next line lie just inside opposite corners, 20.2 across and 9.9
  // down or up, so an offset box would miss one of them.
  EXPECT_TRUE(hit(stamp, {300, 400}, {320.2f, 409.9f}));
  EXPECT_TRUE(hit(stamp, {300, 400}, {279.8f, 390.1f}));
  // 20.5 is past the half width of 20.3, and 10.2 on the next line is past the half height of 10.
  EXPECT_FALSE(hit(stamp, {300, 400}, {320.5f, 400}));
  EXPECT_FALSE(hit(stamp, {300, 400}, {300, 410.2f}));
}

}  // namespace

}  // namespace chord_text_test
