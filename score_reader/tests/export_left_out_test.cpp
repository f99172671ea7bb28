// Grading a reading for export: the texts and lists of the bars left out, and transposing parts
// that sound apart.
#include "score_reader/src/musicxml/quality.hpp"

#include <gtest/gtest.h>

#include "score_reader/tests/export_support.hpp"

using namespace export_test;

// Each case is a Why built in order from a tag, an Unplayable and a fraction. The cases with tag 1
// also set the second value and those with tag 9 the third; the rest leave both at their defaults.
// Tags 7 and 13 must give the same text.
TEST(ExportLeftOut, ReasonTexts) {
  struct Case {
    Why why;
    // A zero length has wording of its own: F(1, 5) is printed as "1/5 of a whole note", but F(0,
    // 1) as "nothing", not "0/1".
    std::string text;
  } cases[] = {
      {{1, Unplayable::Empty, {}}, "No notes were found in it. If it has music, add its notes in the Bar Fixer."},
      {{1, Unplayable::Ottava, {}},
       "The reader could not read it (an octave sign) and has no reading to offer. Fix its notes in the Bar Fixer."},
      {{2, {}, {}}, "Not every note's letter is known, so it cannot be spelled."},
      {{9, {}, F(1, 5)},
       "A note or a gap in it lasts 1/5 of a whole note, a length no written note has: its timing does not add up."},
      {{9, {}, F(0, 1)},
       "A note or a gap in it lasts nothing, a length no written note has: its timing does not add up."},
      {{12, {}, {}}, "A tuplet in it does not close, or mixes ratios."},
      {{13, {}, {}}, "Its staves do not line up with the rest of the score."},
      {{7, {}, {}}, "Its staves do not line up with the rest of the score."},
  };
  // The tag is streamed so that a failure tells which kind of reason broke.
  for (const auto& c : cases) EXPECT_EQ(reason(c.why), c.text) << int(c.why.tag);
  // The page is stored from zero and printed from one, so 2 reads as "page 3". The flag picks
  // "before" or "after", and staff, staves, bar and bars follow the counts.
  EXPECT_EQ(dropped_words({2, 0, 1, 1, 0.1f}, false),
            "a line of 1 staff left out before this bar (page 3, 1 bar): no part matches it");
  EXPECT_EQ(dropped_words({0, 0, 2, 3, 0.1f}, true),
            "a line of 2 staves left out after this bar (page 1, 3 bars): no part matches it");
}

// The stages below share one record and change it step by step, so a value set early stays in
// force until it is overwritten. Moving a stage changes what the later ones see.
TEST(ExportLeftOut, ListedBarsAndLines) {
  TestAssembly a;
  ExportQualities r;
  r.assembly = &a;
  Pages pages{page_of(1, {read_bar(0, 0.1f, 0.2f, {60}), read_bar(0, 0.2f, 0.3f, {60}), read_bar(0, 0.3f, 0.4f, {60}),
                          read_bar(0, 0.4f, 0.5f, {60})})};
  // Tiers and bar_keys run in parallel, one entry per bar. Against the 95 asked, 100 and 95 pass,
  // 90 falls short, and the 0 belongs to the bar listed in left_out at index 2.
  r.tiers = {100, 90, 0, 95};
  r.bar_keys = {{0, 0, 0.1f}, {0, 0, 0.2f}, {0, 0, 0.3f}, {0, 0, 0.4002f}};
  r.left_out = {{2, 0, 0, 0.3f, {1, Unplayable::Empty, {}}}};
  auto rows = left_out(pages, r, 95, false);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, "Only a best-effort reading of it, which no one has checked (90%), under the 95% asked.");
  // The number and the position are separate: this is the second bar on its page, yet its number
  // is 101.
  EXPECT_EQ(rows[0].number, 101u);
  EXPECT_EQ(rows[0].position, 2u);
  EXPECT_EQ(rows[1].text, "No notes were found in it. If it has music, add its notes in the Bar Fixer.");
  // With the flag set, the 90% bar is no longer listed and the bar without notes is the one row
  // left.
  EXPECT_EQ(left_out(pages, r, 95, true).size(), 1u);
  // A key that matches no measure, and one on a page beyond the readings.
  r.tiers = {100, 100, 100, 80};
  // The left_out entry for index 2 is still there, but that bar now has tier 100 and gets no row.
  // The last key, 0.4002, is not close enough to the bar at 0.4, so the number falls back to the
  // place in the list, 3 + 1 = 4, and the position is 0.
  auto off = left_out(pages, r, 95, false);
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0].number, 4u);
  EXPECT_EQ(off[0].position, 0u);
  // Page index 7 lies past the single page given. The row must still come out, with page 7 + 1 = 8
  // and position 0.
  r.bar_keys[3] = {7, 0, 0.4f};
  auto beyond = left_out(pages, r, 95, false);
  EXPECT_EQ(beyond[0].page, 8u);
  EXPECT_EQ(beyond[0].position, 0u);
  // With no tiers there are no bars to grade, so both rows come from the dropped lines, even
  // though bar_keys and left_out are still filled.
  r.tiers = {};
  a.main_staves = 4;
  a.dropped = {{0, 0, 2, 3, 0.1f}, {0, 0, 1, 1, 0.9f}};
  auto lines = left_out(pages, r, 95, false);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text,
            "A line of 2 staves where the score has 4 staves: no part matches it by name or brace, so its 3 bars are "
            "left out.");
  EXPECT_EQ(lines[0].number, 100u);
  EXPECT_EQ(lines[1].text,
            "A line of 1 staff where the score has 4 staves: no part matches it by name or brace, so its 1 bar is "
            "left out.");
  // The first line, at 0.1 where the first bar starts, got number 100. This one, at 0.9, gets 0
  // but still has a position.
  EXPECT_EQ(lines[1].number, 0u);
  EXPECT_EQ(lines[1].position, 1u);
}

// The dialog's count names every bar its list of left-out bars names: a line no part matches
// counts with its bars, none of them qualifying.
TEST(ExportLeftOut, TheTallyCountsTheBarsOfALineLeftOut) {
  ExportQualities r;
  r.tiers = {100, 100, 100, 100};
  EXPECT_EQ(r.tally(95).bars, 4u);
  // The six bars of the dropped line raise the total but not the qualifying count: 4 + 6 = 10
  // bars, 4 of them qualifying, so 40%. Both tallies must agree on this.
  r.dropped = {{0, 0, 2, 6, 0.1f}};
  for (const BarTally& t : {r.tally(95), r.lucky_tally()}) {
    EXPECT_EQ(t.bars, 10u);
    EXPECT_EQ(t.qualifying, 4u);
    EXPECT_FLOAT_EQ(t.percent, 40.0f);
  }
}

TEST(ExportShifts, TransposingPartsSoundApart) {
  // Wraps a TestAssembly and forwards every call, changing only the transposition of the second
  // part in the two methods that return a model.
  class Transposing final : public Assembly {
   public:
    TestAssembly base;
    std::variant<Assembled, AssemblyFailure> assemble(const Pages& p, bool s, const KeepFilter& k,
                                                      const AnchoredMarks& m) const override {
      auto a = base.assemble(p, s, k, m);
      // Needs a successful assembly with at least two parts: std::get throws if the variant holds
      // the failure, and the index is not checked.
      std::get<0>(a).model.parts[1].transposition = Transposition{-1, -2, -1};
      return a;
    }
    std::variant<Assembled, AssemblyFailure> parts_only(const Pages& p) const override {
      auto a = base.parts_only(p);
      // Same values as in assemble, so the expected shifts do not depend on which of the two
      // supplies the parts.
      std::get<0>(a).model.parts[1].transposition = Transposition{-1, -2, -1};
      return a;
    }
    std::optional<std::string> build_failure(const Pages& p) const override { return base.build_failure(p); }
    StaffLayout layout(const Pages& p) const override { return base.layout(p); }
    AnchoredMarks anchored(const Pages& p) const override { return base.anchored(p); }
    std::optional<Pages> without_slivers(const Pages& p) const override { return base.without_slivers(p); }
    std::optional<Pages> with_multirests_expanded(const Pages& p) const override {
      return base.with_multirests_expanded(p);
    }
    std::optional<Pages> with_cut_bars_joined(const Pages& p) const override { return base.with_cut_bars_joined(p); }
    std::optional<Pages> with_hidden_staves(const Pages& p) const override { return base.with_hidden_staves(p); }
    std::optional<Why> unwritable_alone(const MeasureMusic& m) const override { return base.unwritable_alone(m); }
    std::optional<MeasureMusic> rounded(const MeasureMusic& m) const override { return base.rounded(m); }
    // In base::SlimList the name before the :: is looked up among namespaces and types only, so
    // the member called base does not hide the namespace.
    std::optional<MeasureMusic> from_eye(const base::SlimList<EyeNote>& n, Frac e) const override {
      return base.from_eye(n, e);
    }
    std::vector<MovementStart> movement_starts(const Pages& p) const override { return base.movement_starts(p); }
    std::optional<std::string> first_heading(const Pages& p) const override { return base.first_heading(p); }
    std::optional<std::string> first_title(const Pages& p) const override { return base.first_title(p); }
    std::optional<std::size_t> bar_under(const PageNotation& p, std::size_t s, float x) const override {
      return base.bar_under(p, s, x);
    }
    std::optional<uint64_t> printed_number(const Pages& p, std::size_t pg, std::size_t m) const override {
      return base.printed_number(p, pg, m);
    }
  } transposing;
  Pages pages{page_of(2, {read_bar(0, 0.1f, 0.5f, {60}), read_bar(1, 0.1f, 0.5f, {60})}),
              page_of(2, {read_bar(0, 0.1f, 0.5f, {60}), read_bar(1, 0.1f, 0.5f, {60})})};
  auto shifts = sounding_shifts(pages, transposing);
  // Keys are page and staff, both from zero. The shift is in semitones with the octave added: -2 +
  // 12 * -1 = -14. Staff 0 sounds as written and has no entry, rather than an entry of 0.
  EXPECT_EQ(shifts, (std::map<std::pair<std::size_t, std::size_t>, int>{{{0, 1}, -14}, {{1, 1}, -14}}));
  EXPECT_TRUE(sounding_shifts(pages, TestAssembly{}).empty());
}
