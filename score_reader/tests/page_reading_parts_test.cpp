// The page reader's small decisions: engraving profiles and engravers, clefs and time
// signatures, implied triplets, fingerings, and the slurs of a page with their JSON form.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "score_reader/src/notation/json.hpp"
#include "score_reader/src/page_reading/fingerings.hpp"
#include "score_reader/src/page_reading/profile.hpp"
#include "score_reader/src/page_reading/signs.hpp"
#include "score_reader/src/page_reading/slurs.hpp"
#include "score_reader/src/page_reading/ties.hpp"
#include "score_reader/src/page_reading/triplets.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace score_reader;
using namespace score_reader::page_reading;
using notation::G;
using notation::SlurEngraver;
using symbols::Clef;
using symbols::Symbol;
using symbols::SymbolKind;

Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }

uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST(PageReadingProfiles, EveryPresetHoldsItsValuesExactly) {
  const float inf = std::numeric_limits<float>::infinity();
  // gap_min, gap_max, centre_gap_max, height_max, start_inset, end_inset, start_inset_cap,
  // height_ratio_max, end_inset_b, slur_gap_max, then the flags breve_ties, centre_band,
  // end_first, inner_window, wide_fallback.
  struct Row {
    Profile p;
    std::array<float, 10> v;
    std::array<bool, 5> flags;
  };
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
  ASSERT_EQ(std::size(rows), kProfileCount);
  for (const Row& r : rows) {
    SCOPED_TRACE(int(r.p));
    ArcRules a = rules_of(r.p);
    const std::array<float, 10> got{a.gap_min,   a.gap_max,         a.centre_gap_max,   a.height_max,  a.start_inset,
                                    a.end_inset, a.start_inset_cap, a.height_ratio_max, a.end_inset_b, a.slur_gap_max};
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(bits(got[i]), bits(r.v[i])) << "field " << i;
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
  EXPECT_EQ(engraver_of(rules_of(Profile::MuseScore)), SlurEngraver::MuseScore);
  EXPECT_EQ(engraver_of(rules_of(Profile::MuseScoreJazz)), SlurEngraver::MuseScore);
  EXPECT_EQ(engraver_of(rules_of(Profile::Maestro)), SlurEngraver::Finale);
  EXPECT_EQ(engraver_of(rules_of(Profile::Bravura)), SlurEngraver::Dorico);
  EXPECT_EQ(engraver_of(rules_of(Profile::Capella)), SlurEngraver::Capella);
  EXPECT_EQ(engraver_of(rules_of(Profile::Opus)), SlurEngraver::Sibelius);
  EXPECT_EQ(engraver_of(rules_of(Profile::OpusOutlines)), SlurEngraver::Sibelius);
  EXPECT_EQ(engraver_of(rules_of(Profile::Plain)), SlurEngraver::Other);
  ArcRules nudged = rules_of(Profile::MuseScore);
  nudged.slur_gap_max = std::nextafter(2.5f, 3.0f);
  EXPECT_EQ(engraver_of(nudged), SlurEngraver::Other) << "exact equality";
  const ArcRules plain = rules_of(Profile::Plain);
  EXPECT_EQ(engraver_for_page(plain, "", std::string("EMMENTALER-20")), SlurEngraver::LilyPond);
  EXPECT_EQ(engraver_for_page(plain, "", std::string("feta20")), SlurEngraver::LilyPond);
  EXPECT_EQ(engraver_for_page(plain, "LilyPond 2.24", std::nullopt), SlurEngraver::LilyPond);
  EXPECT_EQ(engraver_for_page(plain, "lilypond", std::nullopt), SlurEngraver::Other);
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
G glyph(float x, float y, float size, Symbol s, float width = 8) { return G{x, width, y, size, 0, s}; }

TEST(PageReadingSigns, TimeSignaturesReadTheirTwoNumbers) {
  struct Case {
    std::vector<uint8_t> upper, lower;
    std::optional<MeterSign> want;
  };
  const Case cases[] = {
      {{6}, {8}, MeterSign{F(3, 4), F(1, 8), false}},
      {{3}, {8}, MeterSign{F(3, 8), F(1, 8), false}},
      {{1, 2}, {8}, MeterSign{F(3, 2), F(1, 8), false}},
      {{6}, {4}, MeterSign{F(3, 2), std::nullopt, false}},
      {{9}, {1, 6}, MeterSign{F(9, 16), F(1, 16), false}},
      {{3}, {4}, MeterSign{F(3, 4), std::nullopt, false}},
      {{2}, {2}, MeterSign{F(1, 1), std::nullopt, false}},
      {{0}, {4}, std::nullopt},
      {{3}, {6}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<G> gs;
    for (std::size_t i = 0; i < c.upper.size(); ++i)
      gs.push_back(glyph(30 + 8 * float(i), 110, 20, Symbol::digit(c.upper[i])));
    for (std::size_t i = 0; i < c.lower.size(); ++i)
      gs.push_back(glyph(30 + 8 * float(i), 130, 20, Symbol::digit(c.lower[i])));
    std::vector<bool> used(gs.size(), false);
    auto t = time_signs(gs, staff(), used, 10);
    if (!c.want) {
      EXPECT_TRUE(t.empty());
      EXPECT_EQ(std::count(used.begin(), used.end(), true), 0) << "the digits are left for the rest of the reading";
      continue;
    }
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].meter, *c.want) << t[0].meter.length.text();
    EXPECT_EQ(t[0].x, 30);
    EXPECT_EQ(std::count(used.begin(), used.end(), true), std::ptrdiff_t(gs.size()));
  }
}

TEST(PageReadingSigns, CommonCutRowsAndDuplicates) {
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
  EXPECT_EQ(t[1].meter, (MeterSign{F(3, 4), std::nullopt, false}));
  EXPECT_EQ(used, (std::vector<bool>{true, false, true, true, true, false, false}));
  std::vector<bool> none;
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
  layout::StaffPt one = staff();
  one.lines = 1;
  auto got = clef_signs(perc, one, used);
  ASSERT_EQ(got.clefs.size(), 1u);
  EXPECT_EQ(got.clefs[0].clef, Clef::PercussionOneLine);
  EXPECT_EQ(got.clefs[0].reference, (std::pair<int32_t, int32_t>{30, 4}));
}

staff_reading::Item chord_at(float x, Frac d) {
  staff_reading::Item it;
  it.kind = notation::ChordItem{{0}};
  it.x = x;
  it.dur = d;
  return it;
}
staff_reading::Item rest_at(float x, Frac d) {
  staff_reading::Item it;
  it.kind = notation::RestItem{false};
  it.x = x;
  it.dur = d;
  return it;
}

TEST(PageReadingTriplets, EvenBeamedGroupsOfThreeOrSix) {
  const BarTest all = [](float) { return true; };
  using Sets = std::vector<std::vector<std::size_t>>;
  auto three = [&](std::vector<float> xs, Frac d, std::optional<Frac> unit, bool no_threes = false) {
    std::vector<staff_reading::Item> items;
    std::vector<std::pair<std::size_t, std::size_t>> beams;
    for (float x : xs) {
      beams.emplace_back(items.size(), 0);
      items.push_back(chord_at(x, d));
    }
    return implied_triplets(items, beams, all, unit, false, 6, no_threes);
  };
  EXPECT_EQ(three({10, 20, 30}, F(1, 8), std::nullopt), (Sets{{0, 1, 2}}));
  EXPECT_EQ(three({10, 20, 40}, F(1, 8), std::nullopt), (Sets{{0, 1, 2}}));
  EXPECT_EQ(three({10, 14, 40}, F(1, 8), std::nullopt), Sets{});
  EXPECT_EQ(three({10, 20, 30}, F(1, 8), F(1, 8)), Sets{}) << "in 6/8 three eighths are a beat";
  EXPECT_EQ(three({10, 20, 30}, F(1, 16), F(1, 8)), (Sets{{0, 1, 2}}));
  EXPECT_EQ(three({10, 20, 30, 40, 50, 60}, F(1, 16), std::nullopt), (Sets{{0, 1, 2, 3, 4, 5}}));
  EXPECT_EQ(three({10, 20, 30}, F(1, 8), std::nullopt, true), Sets{});
  EXPECT_EQ(three({10, 20, 30, 40, 50, 60}, F(1, 16), std::nullopt, true), (Sets{{0, 1, 2, 3, 4, 5}}));
  EXPECT_EQ(three({10, 20, 30}, F(3, 16), std::nullopt), Sets{}) << "dotted values are no triplet";
  EXPECT_EQ(three({10, 10, 20, 30}, F(1, 8), std::nullopt), Sets{}) << "two members in one column";
  EXPECT_EQ(implied_triplets({}, {}, all, std::nullopt, true, 6, false), Sets{});
}

TEST(PageReadingTriplets, ARestBeforeTwoBeamedNotes) {
  const BarTest all = [](float) { return true; };
  using Sets = std::vector<std::vector<std::size_t>>;
  auto led = [&](float rest_x) {
    std::vector<staff_reading::Item> items{rest_at(rest_x, F(1, 8)), chord_at(20, F(1, 8)), chord_at(30, F(1, 8))};
    std::vector<std::pair<std::size_t, std::size_t>> beams{{1, 0}, {2, 0}};
    return implied_triplets(items, beams, all, std::nullopt, true, 6, false);
  };
  EXPECT_EQ(led(10), (Sets{{1, 2, 0}}));
  EXPECT_EQ(led(2), Sets{});
  // Two pairs of which one finds no rest: none is used.
  std::vector<staff_reading::Item> items{rest_at(10, F(1, 8)), chord_at(20, F(1, 8)), chord_at(30, F(1, 8)),
                                         chord_at(60, F(1, 8)), chord_at(70, F(1, 8))};
  std::vector<std::pair<std::size_t, std::size_t>> beams{{1, 0}, {2, 0}, {3, 1}, {4, 1}};
  EXPECT_EQ(implied_triplets(items, beams, all, std::nullopt, true, 6, false), Sets{});
}

page::PageScene text_scene(std::vector<page::Token> tokens) {
  page::PageScene s;
  s.page_size = {600, 800};
  s.staves.push_back(layout::StaffPt{100, 140, 50, 598, 10, 5});
  s.tokens = std::move(tokens);
  return s;
}
page::Token token(std::string text, float x0, float top, float x1, float size) {
  return page::Token{std::nullopt, std::move(text), x0, top, x1, top + size, size, top + size, true, false};
}

TEST(PageReadingFingerings, RunsSplitAndTheirKinds) {
  auto s = text_scene({token("12", 300, 400, 310, 8), token("pp", 300, 420, 312, 8), token("pi", 300, 440, 310, 8)});
  auto runs = split_runs(s);
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].token.text, "1");
  EXPECT_EQ(runs[1].token.text, "2");
  EXPECT_EQ(runs[0].group, runs[1].group);
  EXPECT_FLOAT_EQ(runs[0].token.x1 - runs[0].token.x0, 5);
  EXPECT_FLOAT_EQ(runs[1].token.x0, 305);
  EXPECT_EQ(runs[2].token.text, "pp") << "a dynamic stays whole";
  EXPECT_EQ(runs[3].token.text, "p");
  EXPECT_EQ(runs[4].token.text, "i");
  EXPECT_TRUE(string_number_text("(3)"));
  EXPECT_TRUE(string_number_text("\u2462"));
  EXPECT_TRUE(string_number_text("\u277B"));
  EXPECT_FALSE(string_number_text("(7)"));
  EXPECT_FALSE(string_number_text("3"));
}

TEST(PageReadingFingerings, DigitsLettersAndStringNumbersNearAStaff) {
  auto s = text_scene({token("3", 52, 85, 57, 8),    // above the staff at its start: a bar number
                       token("3", 300, 85, 305, 8),  // above a note: a fingering
                       token("(3)", 400, 150, 412, 8), token("\u2462", 450, 150, 458, 8), token("i", 500, 150, 503, 8),
                       token("2", 597, 150, 605, 8)});  // over the page edge
  auto f = page_fingerings(s, split_runs(s));
  ASSERT_EQ(f.fingerings.size(), 5u);
  using C = notation::FingeringCategory;
  EXPECT_EQ(f.fingerings[0].text, "3");
  EXPECT_EQ(f.fingerings[0].category, C::LeftHand);
  EXPECT_FLOAT_EQ(f.fingerings[0].rect.left, (300 + 0.3f - 0.5f) / 600);
  EXPECT_EQ(f.fingerings[1].text, "(3)");
  EXPECT_EQ(f.fingerings[1].category, C::StringNumber);
  EXPECT_EQ(f.fingerings[2].category, C::StringNumber);
  EXPECT_EQ(f.fingerings[3].category, C::RightHand);
  EXPECT_EQ(f.fingerings[4].category, C::LeftHand);
  EXPECT_EQ(f.fingerings[4].rect.right, 1.0f);
  EXPECT_EQ(f.fingerings[4].staff_index, 0u);
}

// A page of two systems of one staff each, four bars of quarter notes a staff.
notation::PageNotation slur_page() {
  notation::PageNotation p;
  p.staves = {notation::Staff{0.1f, 0.15f, 0.1f, 0.9f, 0, std::nullopt},
              notation::Staff{0.3f, 0.35f, 0.1f, 0.9f, 1, std::nullopt},
              notation::Staff{0.5f, 0.55f, 0.1f, 0.9f, 2, std::nullopt}};
  for (uint64_t s = 0; s < 3; ++s) {
    notation::Measure m;
    m.staff = s;
    m.x0 = 0.1f;
    m.x1 = 0.9f;
    notation::MeasureMusic mm;
    mm.length = F(1, 1);
    for (uint32_t j = 0; j < 4; ++j) {
      mm.notes.push_back(notation::NoteEvent{uint8_t(60 + j), F(j, 4), F(1, 4), 0});
      mm.heads.emplace_back(0.2f + 0.2f * float(j), 0.12f + 0.2f * float(s));
    }
    m.music = notation::Ok{mm};
    p.measures.push_back(m);
  }
  return p;
}
ArcEnd at_head(uint64_t staff, uint32_t j) { return ArcNotes{{{0.2f + 0.2f * float(j), 0.12f + 0.2f * float(staff)}}}; }
StaffArc arc(ArcEnd a, ArcEnd b, float id, bool above = true) {
  return StaffArc{a, b, Rect{id, 0, id + 0.1f, 0.1f}, above, false, false};
}

TEST(PageReadingSlurs, ArcsBecomeSlursOrSkipsWithTheirReasons) {
  using notation::Why;
  auto p = slur_page();
  std::vector<std::vector<StaffArc>> arcs(3);
  StaffArc tie = arc(at_head(1, 0), at_head(1, 1), 0.01f);
  tie.tie = true;
  StaffArc tuplet = arc(at_head(1, 0), at_head(1, 2), 0.02f);
  tuplet.tuplet = true;
  arcs[1] = {
      arc(at_head(1, 0), at_head(1, 2), 0.1f),              // slur 0
      arc(at_head(1, 0), at_head(1, 2), 0.11f),             // the same ends again: dropped
      tie,                                                  // Tie
      arc(at_head(1, 1), at_head(1, 1), 0.2f),              // OneNote
      arc(Off::OnRest, at_head(1, 3), 0.3f),                // Rest
      arc(at_head(1, 0), Off::SmallHead, 0.4f),             // Grace
      arc(Off::NotOneChord, at_head(1, 1), 0.5f),           // Between
      arc(Off::BeforeLine, Off::AfterLine, 0.6f),           // Nowhere
      arc(ArcNotes{{{0.21f, 0.3f}}}, at_head(1, 2), 0.7f),  // NotANote
      tuplet,                                               // Tuplet
      arc(at_head(1, 1), at_head(1, 3), 0.8f),              // TwoStaves with staff 0's copy
  };
  arcs[0] = {arc(at_head(0, 0), at_head(0, 1), 0.8f), arc(at_head(0, 1), at_head(0, 0), 0.01f)};
  auto got = page_slurs(p, arcs);
  ASSERT_EQ(got.slurs.size(), 1u);
  EXPECT_EQ(got.slurs[0].staff, 1u);
  EXPECT_EQ(got.slurs[0].from, (notation::NoteRef{1, 0}));
  EXPECT_EQ(got.slurs[0].to, (notation::NoteRef{1, 2}));
  std::vector<std::pair<uint64_t, Why>> skips;
  for (const auto& s : got.skips) skips.emplace_back(s.staff, s.why);
  EXPECT_EQ(skips, (std::vector<std::pair<uint64_t, Why>>{{0, Why::Tie},
                                                          {1, Why::Tie},
                                                          {1, Why::OneNote},
                                                          {1, Why::Rest},
                                                          {1, Why::Grace},
                                                          {1, Why::Between},
                                                          {1, Why::Nowhere},
                                                          {1, Why::NotANote},
                                                          {1, Why::Tuplet},
                                                          {0, Why::TwoStaves},
                                                          {1, Why::TwoStaves}}));
}

TEST(PageReadingSlurs, CutSlursArePairedAcrossLinesAndSetAsideAtPageTurns) {
  using notation::Why;
  auto p = slur_page();
  std::vector<std::vector<StaffArc>> arcs(3);
  arcs[0] = {arc(Off::BeforeLine, at_head(0, 1), 0.1f),           // enters the first system: page turn
             arc(at_head(0, 2), Off::AfterLine, 0.2f)};           // leaves it for staff 1
  arcs[1] = {arc(Off::BeforeLine, at_head(1, 1), 0.3f),           // continues staff 0's slur
             arc(at_head(1, 2), Off::AfterLine, 0.4f),            // two slurs enter staff 2: unpaired
             arc(Off::BeforeLine, at_head(1, 3), 0.45f, false)};  // nobody leaves below: unpaired
  arcs[2] = {arc(Off::BeforeLine, at_head(2, 1), 0.5f), arc(Off::BeforeLine, at_head(2, 2), 0.6f),
             arc(at_head(2, 2), Off::AfterLine, 0.7f)};  // leaves the last system: page turn
  auto got = page_slurs(p, arcs);
  ASSERT_EQ(got.slurs.size(), 2u);
  EXPECT_EQ(got.slurs[0].staff, 0u);
  EXPECT_FALSE(got.slurs[0].to);
  EXPECT_EQ(got.slurs[0].joined, std::optional<uint64_t>(1)) << "renumbered after the skipped slur";
  EXPECT_EQ(got.slurs[1].staff, 1u);
  EXPECT_FALSE(got.slurs[1].from);
  ASSERT_EQ(got.edge.size(), 2u);
  EXPECT_EQ(got.edge[0].to, (notation::NoteRef{0, 1}));
  EXPECT_EQ(got.edge[1].from, (notation::NoteRef{2, 2}));
  std::vector<std::pair<uint64_t, Why>> skips;
  for (const auto& s : got.skips) skips.emplace_back(s.staff, s.why);
  EXPECT_EQ(skips, (std::vector<std::pair<uint64_t, Why>>{{0, Why::PageTurn},
                                                          {1, Why::Unpaired},
                                                          {2, Why::PageTurn},
                                                          {1, Why::Unpaired},
                                                          {2, Why::Unpaired},
                                                          {2, Why::Unpaired}}));
  EXPECT_EQ(next_line_staff(p, 0), std::optional<std::size_t>(1));
  EXPECT_EQ(next_line_staff(p, 2), std::nullopt);
}

TEST(PageReadingSlurs, ARefusedStaffKeepsNoSlurs) {
  auto p = slur_page();
  p.measures[1].music = notation::refusal(notation::Unplayable::DoesNotFill);
  std::vector<std::vector<StaffArc>> arcs(3);
  arcs[1] = {arc(at_head(1, 0), at_head(1, 2), 0.1f)};
  auto got = page_slurs(p, arcs);
  ASSERT_EQ(got.skips.size(), 1u);
  EXPECT_EQ(got.skips[0].why, notation::Why::RefusedStaff);
  p.measures[1].music = notation::refusal(notation::Unplayable::Empty);
  got = page_slurs(p, arcs);
  ASSERT_EQ(got.skips.size(), 1u);
  EXPECT_EQ(got.skips[0].why, notation::Why::RefusedBar) << "empty bars are not a refused staff";
}

TEST(PageReadingSlurs, TheRecordsReadTheirStrictJsonForm) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  notation::PageNotation p = slur_page();
  p.slurs = {notation::Slur{1, notation::NoteRef{1, 0}, std::nullopt, true, 1},
             notation::Slur{2, std::nullopt, notation::NoteRef{2, 1}, false, std::nullopt}};
  p.slur_skips = {notation::SlurSkip{0, notation::Why::TwoStaves}, notation::SlurSkip{1, notation::Why::PageTurn}};
  p.slur_engraver = SlurEngraver::MuseScore;
  std::string text = notation::to_json(p);
  // Python's json reads our text and gives back the same values with the keys of each object
  // shuffled (reversed) and a slur as an array: our reader takes them back unchanged.
  auto py =
      test_support::run_tool({"python3", "-c",
                              "import json,sys\n"
                              "def rev(v):\n"
                              "  if isinstance(v, dict): return {k: rev(v[k]) for k in reversed(list(v))}\n"
                              "  if isinstance(v, list): return [rev(x) for x in v]\n"
                              "  return v\n"
                              "p = json.loads(sys.stdin.read())\n"
                              "assert p['slur_engraver'] == 'MuseScore' and p['slur_skips'][1]['why'] == 'PageTurn'\n"
                              "q = rev(p)\n"
                              "s = q['slurs'][1]\n"
                              "q['slurs'][1] = [s['staff'], s['from'], s['to'], s['above'], s['joined']]\n"
                              "print(json.dumps(q))\n"},
                             {.input = text});
  ASSERT_EQ(py.status, 0) << py.err;
  auto back = notation::page_from_json(py.out);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, p);
  // "joined" may be left out; "above" may not; a reason is spelt exactly.
  auto slur =
      notation::read_json<notation::Slur>(R"({"staff":1,"from":null,"to":{"measure":0,"note":2},"above":true})");
  ASSERT_TRUE(slur.has_value());
  EXPECT_FALSE(slur->joined);
  EXPECT_FALSE(notation::read_json<notation::Slur>(R"({"staff":1,"from":null,"to":null})").has_value());
  std::string lower = text;
  lower.replace(lower.find("\"PageTurn\""), 10, "\"pageturn\"");
  EXPECT_FALSE(notation::page_from_json(lower).has_value());
}

}  // namespace

namespace {

TEST(PageReadingTies, TieArcsMarkTheirNotesInsideAndAcrossBars) {
  auto p = slur_page();
  // Staff 1's bar plays 60 61 62 63: its second note is made to repeat the first's pitch, and a
  // second bar of staff 1 opens on the pitch of its last.
  auto& first = std::get<0>(p.measures[1].music).music;
  first.notes[1].midi = first.notes[0].midi;
  notation::Measure next = p.measures[1];
  next.x0 = 0.9f;
  next.x1 = 1.0f;
  auto& second = std::get<0>(next.music).music;
  second.notes[0].midi = first.notes[3].midi;
  second.heads[0].first = 0.95f;
  p.measures.push_back(next);
  std::vector<std::vector<StaffArc>> arcs(3);
  StaffArc inside = arc(at_head(1, 0), at_head(1, 1), 0.1f);
  StaffArc across = arc(at_head(1, 3), ArcNotes{{{0.95f, 0.32f}}}, 0.2f);
  StaffArc other_pitch = arc(at_head(1, 1), at_head(1, 2), 0.3f);
  StaffArc off_line = arc(at_head(0, 3), Off::AfterLine, 0.4f);
  StaffArc slur = arc(at_head(1, 0), at_head(1, 3), 0.5f);
  for (StaffArc* a : {&inside, &across, &other_pitch, &off_line}) a->tie = true;
  arcs[1] = {inside, across, other_pitch, slur};
  arcs[0] = {off_line};
  mark_ties(p.measures, arcs);
  const auto& a = std::get<0>(p.measures[1].music).music;
  const auto& b = std::get<0>(p.measures[3].music).music;
  EXPECT_EQ(a.tied_out, (std::vector<notation::NoteEvent>{a.notes[0], a.notes[3]}));
  EXPECT_EQ(a.tied, (std::vector<notation::NoteEvent>{a.notes[1]}));
  EXPECT_EQ(b.tied, (std::vector<notation::NoteEvent>{b.notes[0]}));
  EXPECT_TRUE(b.tied_out.empty());
  const auto& top = std::get<0>(p.measures[0].music).music;
  EXPECT_EQ(top.tied_out, (std::vector<notation::NoteEvent>{top.notes[3]}));
  EXPECT_TRUE(top.tied.empty());
  EXPECT_TRUE(std::get<0>(p.measures[2].music).music.tied.empty());
}

}  // namespace
