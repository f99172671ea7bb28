// The later steps of staff reading one by one: the checks of a bar's items (bar rests, ornaments,
// faults, grace notes and triplets are in staff_reading_rests_graces_test.cpp; stems, pitches,
// chords and rests in staff_reading_parts_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>

#include "score_reader/src/staff_reading/checks.hpp"
#include "score_reader/src/staff_reading/marks.hpp"
#include "score_reader/src/staff_reading/pitch.hpp"
#include "score_reader/src/staff_reading/stems.hpp"
#include "score_reader/tests/staff_reading_builder.hpp"

using namespace staff_test;
using symbols::Head;

namespace {

Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }

}  // namespace

// The wide margins depend on the stem: an item just before the bar counts only with an up stem,
// one just past its end only with a down stem. The narrow setting keeps neither. An item is also
// left out when its x and direction match an entry of the taken list, or when its index is
// excluded.
TEST(ReadingChecks, ItemsOfABarByMarginTakenAndExcluded) {
  // Items at x 92 (up, down), 150 (no stem, up), 205 (up, down) in a bar from 100 to 200.
  std::vector<Item> items(6);
  // Not in order of x: index 5 shares x 150 with index 2 and differs from it only in direction, so
  // a taken entry has to tell the two apart.
  const std::pair<float, std::optional<bool>> at[] = {{92, true},  {92, false},  {150, std::nullopt},
                                                      {205, true}, {205, false}, {150, true}};
  for (std::size_t n = 0; n < 6; ++n) items[n].x = at[n].first, items[n].up = at[n].second;
  using Taken = std::vector<std::pair<float, std::optional<bool>>>;
  struct Case {
    const char* what;
    bool wide;
    Taken taken;
    std::set<std::size_t> excluded;
    // Indices into items, in rising order, since the vectors are compared element by element.
    std::vector<std::size_t> want;
  };
  // A taken entry at 150.05 hides an item at 150 and one at 150.2 does not, so the match allows
  // only a small difference in x. Direction must agree too: taken as up, the entry hides item 5
  // and leaves the stemless item 2.
  const Case cases[] = {
      {"narrow margins", false, {}, {}, {2, 5}},
      {"up stems reach back, down stems on", true, {}, {}, {0, 2, 4, 5}},
      {"an up item taken at its x", true, {{150.05f, true}}, {}, {0, 2, 4}},
      {"a stemless item taken at its x", true, {{150.05f, std::nullopt}}, {}, {0, 4, 5}},
      {"taken 0.2 points away", true, {{150.2f, true}}, {}, {0, 2, 4, 5}},
      {"excluded", true, {}, {0}, {2, 4, 5}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(items_of_bar(items, 100, 200, kSp, c.wide, c.taken, c.excluded), c.want) << c.what;
  const Frac durs[] = {F(1, 8), F(1, 4), F(1, 4), F(1, 2), F(1, 8), F(1, 16)};
  for (std::size_t n = 0; n < 6; ++n) items[n].dur = durs[n];
  const std::vector<std::size_t> all{0, 1, 2, 3, 4, 5};
  // The third argument picks the direction, and true as the last one drops the longer values: of
  // the up items 0, 3 and 5, the quarter at 3 goes while the eighth and the sixteenth stay.
  EXPECT_EQ(items_by(items, all, true, true), (std::vector<std::size_t>{0, 5}));
  // With the last argument false, the down quarter at 1 stays beside the eighth at 4.
  EXPECT_EQ(items_by(items, all, false, false), (std::vector<std::size_t>{1, 4}));
  // With no direction given, the down item 1 and the stemless item 2 both pass.
  EXPECT_EQ(items_by(items, {std::vector<std::size_t>{1, 2}}, std::nullopt, false), (std::vector<std::size_t>{1, 2}));
}

// A head needs a sign on both sides, close to it and level with it. Gaps of 5 pass, from 95 to 100
// on the left and from 112 to 117 on the right; a gap of 11 fails, as does a left sign 7 below the
// head's y.
TEST(ReadingChecks, ParenthesisedHeads) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> parens;  // x, y of 5-wide parentheses
    bool want;
  };
  // The head: x 100 to 112 at y 120.
  const Case cases[] = {
      {"half a space each side", {{90, 120}, {117, 120}}, true},
      {"only a left one", {{90, 120}}, false},
      {"only a right one", {{117, 120}}, false},
      {"the left one off the line", {{90, 127}, {117, 120}}, false},
      {"the right one too far", {{90, 120}, {123, 120}}, false},
  };
  for (const Case& c : cases) {
    Staff s;
    std::size_t h = s.head(100, 4);
    for (auto [x, y] : c.parens) s.add(G{x, 5, y, 14, 0, Symbol::unit(SymbolKind::Paren)});
    EXPECT_EQ(parenthesised(s.in.glyphs, h, kSp).has_value(), c.want) << c.what;
  }
}

TEST(ReadingChecks, StemsOfCueSizedHeads) {
  Staff s;
  // Full-size heads are 12 wide against the cue head's 8, so the staff holds both sizes and the
  // case at x 162 has a full-size head to stand at.
  for (float x : {50.f, 150.f, 250.f}) s.head(x, 2);
  s.add(G{200, 8, y_of(4), 7, 0, Symbol::head(Head::Black)});  // a cue head, right edge at 208
  const std::vector<float> bars{300};
  // A beam sloping over a run of cue notes, its middle line 15 above the cue head at x 208.
  const std::vector<Beam> beams{{190, y_of(4) - 17, 230, y_of(4) - 13, 2}};
  struct Case {
    const char* what;
    // The x, then the top and bottom y. As y grows downward, y_of(4) - 25 lies above the head.
    Stroke line;
    bool taken, beamed, want;
  };
  // A length of 25 passes by itself, while 20 is too short and 38 too long. A beam at the far end
  // lowers the limit: 15 then passes, 12 still fails. The beam has to meet that end: at x 208 it
  // lies about 15 above the head, so the line of 22 runs some 7 past it and gets no help.
  const Case cases[] = {
      {"at the cue head's stem side", {208, y_of(4) - 25, y_of(4)}, false, false, true},
      {"at the cue head's left", {200, y_of(4), y_of(4) + 25}, false, false, true},
      {"too short", {208, y_of(4) - 20, y_of(4)}, false, false, false},
      {"as short, a beam at its far end", {208, y_of(4) - 15, y_of(4)}, false, true, true},
      {"shorter than half, a beam at its far end", {208, y_of(4) - 12, y_of(4)}, false, true, false},
      {"short, a beam off its far end", {208, y_of(4) - 22, y_of(4)}, false, true, false},
      {"too long", {208, y_of(4) - 38, y_of(4)}, false, false, false},
      {"at a full-size head", {162, y_of(2) - 25, y_of(2)}, false, false, false},
      {"at the bar line", {300, y_of(4) - 25, y_of(4)}, false, false, false},
      {"taken already", {208, y_of(4) - 25, y_of(4)}, true, false, false},
  };
  for (const Case& c : cases) {
    std::vector<Stroke> taken;
    // The same line as in the first case, refused here only because it is already in the taken
    // list.
    if (c.taken) taken.push_back(c.line);
    auto got = cue_stems(std::vector<Stroke>{c.line}, frame(), bars, s.in.glyphs, 25, taken,
                         c.beamed ? std::span<const Beam>(beams) : std::span<const Beam>{});
    EXPECT_EQ(got.size(), c.want ? 1u : 0u) << c.what;
  }
}

// The call returns the accidentals that are kept, in the order given. An ornament's sign is
// dropped when a head stands before it in its own bar; the bar line at 200 starts afresh, so the
// sharp at 210 stays.
TEST(ReadingChecks, OrnamentAccidentalsAfterMusicAreDropped) {
  Staff s;
  s.bars({200});
  std::size_t first = s.accidental(110, 9, symbols::Accidental::Sharp);  // opens the bar
  s.head(130, 4);
  std::size_t late = s.accidental(160, 9, symbols::Accidental::Flat);  // after the head
  // Also after the head, but without an entry in orn, so it is kept.
  std::size_t plain = s.accidental(170, 9, symbols::Accidental::Natural);
  std::size_t next = s.accidental(210, 9, symbols::Accidental::Sharp);  // opens the next bar
  std::map<std::size_t, OrnamentSign> orn{{first, {}}, {late, {}}, {next, {}}};
  const std::vector<std::size_t> all{first, late, plain, next};
  EXPECT_EQ(accidentals_after_music(all, orn, s.in.glyphs, s.in.bar_lines, frame()),
            (std::vector<std::size_t>{first, plain, next}));
}

TEST(ReadingChecks, FirstCandidateLengthThatReads) {
  auto music = [](std::vector<uint8_t> pitches, std::vector<uint8_t> held) {
    notation::MeasureMusic m;
    for (uint8_t p : pitches) m.notes.push_back({p, F(0, 1), F(1, 4), 0});
    for (uint8_t p : held) m.held.push_back({p, F(0, 1), F(1, 4), 0});
    return m;
  };
  const std::vector<Frac> lengths{F(3, 4), F(1, 1), F(2, 1)};
  struct Case {
    const char* what;
    // A length missing from this map does not read.
    std::map<Frac, notation::MeasureMusic, FracLess> reads;
    // When set, notes and held notes together must make a single pitch: 60 with a held 60 passes,
    // 60 with a held 62 does not.
    bool single;
    std::optional<Frac> want;
  };
  const Case cases[] = {
      {"the second length reads", {{F(1, 1), music({60, 62}, {})}}, false, F(1, 1)},
      {"the first that reads wins", {{F(3, 4), music({60}, {})}, {F(2, 1), music({60}, {})}}, false, F(3, 4)},
      {"one pitch asked: two pitches passed over",
       {{F(1, 1), music({60, 62}, {})}, {F(2, 1), music({60}, {60})}},
       true,
       F(2, 1)},
      {"a held note counts", {{F(1, 1), music({60}, {62})}}, true, std::nullopt},
      {"nothing reads", {}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = first_fitting_length(
        lengths,
        [&](Frac len) -> std::optional<notation::MeasureMusic> {
          auto it = c.reads.find(len);
          if (it == c.reads.end()) return std::nullopt;
          return it->second;
        },
        c.single);
    // A mismatch ends the test here, so a result below guarantees that c.want has a value to
    // dereference.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
    if (got) {
      EXPECT_EQ(got->first, *c.want) << c.what;
    }
  }
  // The repeated 60 counts once, and the held 67 joins the set.
  EXPECT_EQ(distinct_pitches(music({60, 60, 64}, {67})), (std::set<uint8_t>{60, 64, 67}));
}
