// The page reader's small decisions: engraving profiles and engravers, clefs and time
// signatures.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "score_reader/src/page_reading/profile.hpp"
#include "score_reader/src/page_reading/signs.hpp"

namespace {

using namespace score_reader;
using namespace score_reader::page_reading;
using notation::G;
using notation::SlurEngraver;
using symbols::Clef;
using symbols::Symbol;
using symbols::SymbolKind;

Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }

// Floats are compared here by their bit pattern, so a preset value that is off by a single unit in
// its last place fails. Infinity compares equal to itself this way too.
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST(PageReadingProfiles, EveryPresetHoldsItsValuesExactly) {
  const float inf = std::numeric_limits<float>::infinity();
  // gap_min, gap_max, centre_gap_max, height_max, start_inset, end_inset, start_inset_cap,
  // height_ratio_max, end_inset_b, slur_gap_max, then the flags breve_ties, centre_band,
  // end_first, inner_window, wide_fallback.
  struct Row {
    Profile p;
    // The numbers stand in the order in which `got` is filled further down. All are floats, so two
    // swapped columns would still compile and compare the wrong fields; a failure prints the
    // zero-based column as "field".
    std::array<float, 10> v;
    // Written as 0 and 1 in the rows. Brace initialisation takes these constants as bool and would
    // reject any other integer at compile time.
    std::array<bool, 5> flags;
  };
  // Infinity in the seventh column is a start inset cap that never limits; the two Opus presets
  // alone have a finite one, 0.7. Opus is also the one row whose two end insets differ, 0.42
  // against 0.55. Some presets lie close together: Capella is Plain with breve_ties set, Tuxguitar
  // is Plain with end_first set, and TextFonts and Abcm2psUnlabelled hold identical values, so the
  // rules alone cannot tell those last two apart.
  const Row rows[] = {
      {Profile::MuseScore, {-0.25f, 1.0f, 0.92f, 1.8f, 0.5f, 0.55f, inf, 0.12f, 0.55f, 2.5f}, {0, 1, 0, 0, 0}},
      {Profile::MuseScoreJazz, {-0.25f, 1.35f, 1.35f, 1.8f, 0.5f, 0.55f, inf, 0.12f, 0.55f, 2.5f}, {0, 1, 0, 0, 0}},
      {Profile::Plain, {0.1f, 1.3f, 0.92f, 1.2f, 0.58f, 0.42f, inf, 0.12f, 0.42f, 1.5f}, {0, 0, 0, 0, 0}},
      {Profile::Abc2svg, {0.1f, 1.3f, 0.92f, 1.8f, 0.58f, 0.42f, inf, 0.12f, 0.42f, 1.5f}, {0, 0, 0, 0, 0}},
      {Profile::Capella, {0.1f, 1.3f, 0.92f, 1.2f, 0.58f, 0.42f, inf, 0.12f, 0.42f, 1.5f}, {1, 0, 0, 0, 0}},
      {Profile::Bravura, {-0.25f, 0.95f, 0.92f, 1.2f, 0.45f, 0.6f, inf, 0.12f, 0.6f, 1.5f}, {0, 0, 0, 0, 0}},
      {Profile::Opus, {0.1f, 0.85f, 0.92f, 1.2f, 0.45f, 0.42f, 0.7f, 0.16f, 0.55f, 1.5f}, {0, 0, 0, 1, 0}},
      {Profile::OpusOutlines, {0.1f, 0.85f, 0.92f, 1.8f, 0.45f, 0.55f, 0.7f, 0.16f, 0.55f, 1.5f}, {0, 0, 0, 1, 0}},
      {Profile::Betvnfin, {0.1f, 1.3f, 0.92f, 1.6f, 0.58f, 0.6f, inf, 0.16f, 0.6f, 1.5f}, {0, 0, 0, 0, 0}},
      {Profile::Maestro, {0.1f, 1.3f, 0.92f, 1.6f, 0.58f, 0.42f, inf, 0.16f, 0.42f, 1.5f}, {0, 0, 0, 0, 0}},
      {Profile::TextFonts, {0.1f, 1.3f, 0.92f, 1.2f, 0.58f, 0.42f, inf, 0.12f, 0.42f, 1.5f}, {0, 0, 0, 0, 1}},
      {Profile::CairoOutlines, {0.1f, 1.3f, 0.92f, 1.6f, 0.4f, 0.8f, inf, 0.12f, 0.8f, 1.5f}, {0, 0, 0, 0, 0}},
      {Profile::Abcm2ps, {-0.25f, 1.3f, 0.92f, 1.5f, 0.58f, 0.42f, inf, 0.12f, 0.42f, 1.5f}, {0, 0, 0, 0, 0}},
      {Profile::Abcm2psUnlabelled, {0.1f, 1.3f, 0.92f, 1.2f, 0.58f, 0.42f, inf, 0.12f, 0.42f, 1.5f}, {0, 0, 0, 0, 1}},
      {Profile::Tuxguitar, {0.1f, 1.3f, 0.92f, 1.2f, 0.58f, 0.42f, inf, 0.12f, 0.42f, 1.5f}, {0, 0, 1, 0, 0}},
      {Profile::BravuraCairo, {0.1f, 1.3f, 0.92f, 1.6f, 0.58f, 0.42f, inf, 0.12f, 0.42f, 1.5f}, {0, 0, 0, 0, 0}},
  };
  // A profile added to the count needs its own row here. The assertion stops the test before the
  // loop, so a table of the wrong length is reported once.
  ASSERT_EQ(std::size(rows), kProfileCount);
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.p));
    ArcRules a = rules_of(r.p);
    const std::array<float, 10> got{a.gap_min,   a.gap_max,         a.centre_gap_max,   a.height_max,  a.start_inset,
                                    a.end_inset, a.start_inset_cap, a.height_ratio_max, a.end_inset_b, a.slur_gap_max};
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(bits(got[i]), bits(r.v[i])) << "field " << i;
    // This lower bound is the same in every preset, which is why it has no column. A preset that
    // needs another value would need one.
    EXPECT_EQ(bits(a.centre_gap_min), bits(0.87f));
    const std::array<bool, 5> flags{a.breve_ties, a.centre_band, a.end_first, a.inner_window, a.wide_fallback};
    EXPECT_EQ(flags, r.flags);
  }
}

TEST(PageReadingProfiles, FontAndProducerChooseTheProfile) {
  struct Case {
    std::optional<std::string> head, outline;
    std::string producer;
    Profile want;
  };
  // The cases fix which clue wins. A head font that is named outranks the producer: Emmentaler
  // with an abcm2ps producer stays Plain. A recognised outline outranks it as well: tuxguitar wins
  // over MuseScore 3. The producer still refines some fonts, as Bravura with cairo becomes
  // BravuraCairo. Matching the start of a name is not enough, since BravuraText is not Bravura,
  // and PetalumaText falls back to what the producer says.
  const Case cases[] = {
      {"Leland", {}, "", Profile::MuseScore},
      {"mscore", {}, "", Profile::MuseScore},
      {"Bravura", {}, "", Profile::Bravura},
      {"BravuraText", {}, "", Profile::Plain},
      {"Bravura", {}, "cairo 1.16", Profile::BravuraCairo},
      {"Emmentaler-20", {}, "LilyPond 2.24.1", Profile::Plain},
      {"Opus Std", {}, "", Profile::Opus},
      {{}, "opus", "", Profile::OpusOutlines},
      {"Maestro", {}, "", Profile::Maestro},
      {"EngraverFontSet", {}, "", Profile::Maestro},
      {"NWCV15", {}, "", Profile::TextFonts},
      {"Capella4", {}, "", Profile::Capella},
      {"MuseJazz", {}, "MuseScore 3.6.2", Profile::MuseScoreJazz},
      {"Petaluma", {}, "MuseScore 4", Profile::MuseScoreJazz},
      {"PetalumaText", {}, "MuseScore 4", Profile::MuseScore},
      {{}, "tuxguitar", "MuseScore 3", Profile::Tuxguitar},
      {{}, {}, "", Profile::Plain},
      {{}, {}, "MuseScore 3", Profile::MuseScore},
      {{}, {}, "abcm2ps-8.14.14", Profile::Abcm2ps},
      {{}, {}, "abcm2ps (unlabelled)", Profile::Abcm2psUnlabelled},
      {"Emmentaler", {}, "abcm2ps-8", Profile::Plain},
      {{}, "cairo", "cairo 1.16", Profile::CairoOutlines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head.value_or("-") + " / " + c.outline.value_or("-") + " / " + c.producer);
    EXPECT_EQ(profile_for(PageFonts{c.head, c.outline, c.producer}), c.want);
  }
}

TEST(PageReadingProfiles, EnginesAreKnownByTheirPresets) {
  // engraver_of receives just the rule values, not the profile they came from, so it has to
  // recognise a preset by its numbers. Changing a number in a preset can therefore change the
  // engraver found for it.
  EXPECT_EQ(engraver_of(rules_of(Profile::MuseScore)), SlurEngraver::MuseScore);
  EXPECT_EQ(engraver_of(rules_of(Profile::MuseScoreJazz)), SlurEngraver::MuseScore);
  EXPECT_EQ(engraver_of(rules_of(Profile::Maestro)), SlurEngraver::Finale);
  EXPECT_EQ(engraver_of(rules_of(Profile::Bravura)), SlurEngraver::Dorico);
  EXPECT_EQ(engraver_of(rules_of(Profile::Capella)), SlurEngraver::Capella);
  EXPECT_EQ(engraver_of(rules_of(Profile::Opus)), SlurEngraver::Sibelius);
  EXPECT_EQ(engraver_of(rules_of(Profile::OpusOutlines)), SlurEngraver::Sibelius);
  EXPECT_EQ(engraver_of(rules_of(Profile::Plain)), SlurEngraver::Other);
  ArcRules nudged = rules_of(Profile::MuseScore);
  // Moves one field to the next float above 2.5, about 0.0000002 more. Rules that match no known
  // preset give Other, not the nearest engraver.
  nudged.slur_gap_max = std::nextafter(2.5f, 3.0f);
  EXPECT_EQ(engraver_of(nudged), SlurEngraver::Other) << "exact equality";
  const ArcRules plain = rules_of(Profile::Plain);
  // Plain rules give Other by themselves, so LilyPond must come from the font or the producer
  // here. The font name matches whatever its case, while the producer must be spelled "LilyPond":
  // the lower-case form below stays Other.
  EXPECT_EQ(engraver_for_page(plain, "", std::string("EMMENTALER-20")), SlurEngraver::LilyPond);
  EXPECT_EQ(engraver_for_page(plain, "", std::string("feta20")), SlurEngraver::LilyPond);
  EXPECT_EQ(engraver_for_page(plain, "LilyPond 2.24", std::nullopt), SlurEngraver::LilyPond);
  EXPECT_EQ(engraver_for_page(plain, "lilypond", std::nullopt), SlurEngraver::Other);
  // The answer depends on both engraver and mark: Sibelius refuses staccato but accepts tenuto,
  // and Dorico accepts staccato. Mark names are case sensitive, so "Staccato" is refused where
  // "staccato" is accepted.
  EXPECT_FALSE(articulation_written(SlurEngraver::Sibelius, "staccato"));
  EXPECT_TRUE(articulation_written(SlurEngraver::Sibelius, "tenuto"));
  EXPECT_FALSE(articulation_written(SlurEngraver::Finale, "marcato"));
  EXPECT_TRUE(articulation_written(SlurEngraver::Dorico, "staccato"));
  EXPECT_FALSE(articulation_written(SlurEngraver::Dorico, "Staccato"));
  EXPECT_TRUE(articulation_written(SlurEngraver::LilyPond, "marcato"));
  EXPECT_FALSE(articulation_written(SlurEngraver::LilyPond, "fermata"));
}

// A staff with a 10-point space, top line at 100.
layout::StaffPt staff() { return layout::StaffPt{100, 140, 0, 600, 10, 5}; }
// G takes the width second, straight after x; this helper takes it last so that it can default to
// 8.
G glyph(float x, float y, float size, Symbol s, float width = 8) { return G{x, width, y, size, 0, s}; }

TEST(PageReadingSigns, TimeSignaturesReadTheirTwoNumbers) {
  struct Case {
    std::vector<uint8_t> upper, lower;
    std::optional<MeterSign> want;
  };
  // Lengths are compared as fractions, so 6/8 has the length 3/4 and shares it with a true 3/4;
  // the other fields keep the two apart. The second field is one unit of the lower number for 8
  // and 16, and empty for 2 and 4. Digits of a row join from left to right: 1 and 2 over 8 make
  // 12/8, a length of 3/2. A zero above or a 6 below gives no signature.
  const Case cases[] = {
      {{6}, {8}, MeterSign{F(3, 4), F(1, 8), false, 8}},
      {{3}, {8}, MeterSign{F(3, 8), F(1, 8), false, 8}},
      {{1, 2}, {8}, MeterSign{F(3, 2), F(1, 8), false, 8}},
      {{6}, {4}, MeterSign{F(3, 2), std::nullopt, false, 4}},
      {{9}, {1, 6}, MeterSign{F(9, 16), F(1, 16), false, 16}},
      {{3}, {4}, MeterSign{F(3, 4), std::nullopt, false, 4}},
      {{2}, {2}, MeterSign{F(1, 1), std::nullopt, false, 2}},  // the lower number kept: 2/2, not 4/4
      {{0}, {4}, std::nullopt},
      {{3}, {6}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<G> gs;
    for (std::size_t i = 0; i < c.upper.size(); ++i)
      gs.push_back(glyph(30 + 8 * float(i), 110, 20, Symbol::digit(c.upper[i])));
    for (std::size_t i = 0; i < c.lower.size(); ++i)
      gs.push_back(glyph(30 + 8 * float(i), 130, 20, Symbol::digit(c.lower[i])));
    // One flag per glyph, at the same index. time_signs sets the flags of the glyphs it consumes,
    // so the vector must have the size of gs.
    std::vector<bool> used(gs.size(), false);
    auto t = time_signs(gs, staff(), used, 10);
    if (!c.want) {
      EXPECT_TRUE(t.empty());
      EXPECT_EQ(std::count(used.begin(), used.end(), true), 0) << "the digits are left for the rest of the reading";
      continue;
    }
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].meter, *c.want) << t[0].meter.length.text();
    // The sign stands at its leftmost digit, also when a number has two digits, as 12 does at x 30
    // and 38.
    EXPECT_EQ(t[0].x, 30);
    EXPECT_EQ(std::count(used.begin(), used.end(), true), std::ptrdiff_t(gs.size()));
  }
}

TEST(PageReadingSigns, CommonCutRowsAndDuplicates) {
  // The staff's middle is y 120. The cut sign sits on it, while the common sign at 131 is 1.1
  // spaces away and is ignored. The two 3s half a point apart are one digit printed twice, so the
  // upper number is 3 and not 33. The 5s share a single row and have no number below them.
  std::vector<G> gs{glyph(30, 120, 20, Symbol::unit(SymbolKind::CutTime)),
                    glyph(300, 131, 20, Symbol::unit(SymbolKind::CommonTime)),  // too far from the middle
                    glyph(100, 110, 20, Symbol::digit(3)),
                    glyph(100.5f, 110, 20, Symbol::digit(3)),
                    glyph(100, 130, 20, Symbol::digit(4)),
                    glyph(200, 120, 20, Symbol::digit(5)),
                    glyph(208, 120, 20, Symbol::digit(5))};  // one row
  std::vector<bool> used(gs.size(), false);
  auto t = time_signs(gs, staff(), used, 10);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].x, 30);
  EXPECT_EQ(t[0].meter, (MeterSign{F(1, 1), std::nullopt, true}));
  EXPECT_EQ(t[1].meter, (MeterSign{F(3, 4), std::nullopt, false, 4}));
  // The doubled 3 at index 3 counts as used although it adds nothing to the number, so it cannot
  // turn up later as a stray digit. The rejected common sign and the two 5s stay free.
  EXPECT_EQ(used, (std::vector<bool>{true, false, true, true, true, false, false}));
  std::vector<bool> none;
  // Empty input gives no signs, even with a head size of 0, and without a note head the clef
  // reading reports a head size of 0.
  EXPECT_TRUE(time_signs({}, staff(), none, 0).empty());
  EXPECT_EQ(clef_signs({}, staff(), none).head_size, 0);
}

TEST(PageReadingSigns, ClefsWithTheirOctaveMarksAndReferences) {
  const G head = glyph(200, 120, 10, Symbol::head(symbols::Head::Black));
  struct Case {
    const char* what;
    std::vector<G> glyphs;
    Clef clef;
    std::pair<int32_t, int32_t> ref;
  };
  // A reference pairs a diatonic step, seven to the octave with middle C at 28, with a height in
  // half spaces above the bottom line. A G clef at y 130 gives (140 - 130) / 5 = 2 and step 32; a
  // small 8 below lowers the step to 25, one above raises it to 39. F clefs with a small 8 keep
  // Clef::F, so there the octave shows in the step alone. With a 1 just left of it, the 8 belongs
  // to a larger number and changes nothing.
  const Case cases[] = {
      {"plain G", {glyph(10, 130, 40, Symbol::clef(Clef::G)), head}, Clef::G, {32, 2}},
      {"G with a small 8 below",
       {glyph(10, 130, 40, Symbol::clef(Clef::G)), glyph(11, 150, 5, Symbol::digit(8), 6), head},
       Clef::G8vb,
       {25, 2}},
      {"G with a small 8 above",
       {glyph(10, 130, 40, Symbol::clef(Clef::G)), glyph(11, 90, 5, Symbol::digit(8), 6), head},
       Clef::G8va,
       {39, 2}},
      {"G with a fingering 18 above",
       {glyph(10, 130, 40, Symbol::clef(Clef::G)), glyph(11, 90, 5, Symbol::digit(8), 6),
        glyph(5, 90, 5, Symbol::digit(1), 6), head},
       Clef::G,
       {32, 2}},
      {"F with a small 8 above",
       {glyph(10, 110, 30, Symbol::clef(Clef::F)), glyph(11, 90, 5, Symbol::digit(8), 6), head},
       Clef::F,
       {31, 6}},
      {"F with a small 8 below",
       {glyph(10, 110, 30, Symbol::clef(Clef::F)), glyph(11, 150, 5, Symbol::digit(8), 6), head},
       Clef::F,
       {24, 6}},
      {"C on the middle line", {glyph(10, 120, 40, Symbol::clef(Clef::C)), head}, Clef::C, {28, 4}},
      {"C on the fourth line", {glyph(10, 110, 40, Symbol::clef(Clef::C)), head}, Clef::C, {28, 6}},
      {"G8vb glyph", {glyph(10, 130, 40, Symbol::clef(Clef::G8vb)), head}, Clef::G8vb, {25, 2}},
      {"F8vb glyph", {glyph(10, 110, 40, Symbol::clef(Clef::F8vb)), head}, Clef::F8vb, {17, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<bool> used(c.glyphs.size(), false);
    auto got = clef_signs(c.glyphs, staff(), used);
    EXPECT_EQ(got.head_size, 10);
    ASSERT_EQ(got.clefs.size(), 1u);
    EXPECT_EQ(got.clefs[0].clef, c.clef);
    EXPECT_EQ(got.clefs[0].reference, c.ref);
  }
  std::vector<G> perc{glyph(10, 120, 20, Symbol::unit(SymbolKind::PercussionClef))};
  std::vector<bool> used(1, false);
  // The outer lines stay at 100 and 140 and just the line count changes, so it is the count that
  // selects the one-line clef. The sign at y 120 again gives height 4.
  layout::StaffPt one = staff();
  one.lines = 1;
  auto got = clef_signs(perc, one, used);
  ASSERT_EQ(got.clefs.size(), 1u);
  EXPECT_EQ(got.clefs[0].clef, Clef::PercussionOneLine);
  EXPECT_EQ(got.clefs[0].reference, (std::pair<int32_t, int32_t>{30, 4}));
}

}  // namespace
