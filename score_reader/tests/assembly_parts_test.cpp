// Page readings assembled into parts and bars: systems and positions, bar attributes and
// lengths. Ties across bar lines, left-out bars and multi-bar rests are in
// assembly_parts_bars_test.cpp; slivers and marks in assembly_marks_test.cpp; hidden staves and
// transpositions in assembly_hidden_test.cpp; form in assembly_form_test.cpp; the MusicXML schema
// in assembly_export_test.cpp.
#include "score_reader/tests/assembly_parts_support.hpp"

using namespace assembly_test;

// Staff 0 of both pages becomes part 0 and staff 1 becomes part 1, with the second page's bar
// following the first page's two.
TEST(AssemblyParts, TwoPagesOfTwoStavesBecomeTwoParts) {
  Pages pages{systems_page({2}, {whole(0, 0.1f, 0.5f), whole(0, 0.5f, 0.9f, 62), whole(1, 0.1f, 0.5f, 48),
                                 whole(1, 0.5f, 0.9f, 50)}),
              systems_page({2}, {whole(0, 0.1f, 0.9f, 64), whole(1, 0.1f, 0.9f, 52)})};
  // Each name is printed on a different page, and either one is enough to name the part through
  // the whole score.
  pages[0].staves[0].name = "Violin";
  pages[1].staves[1].name = "Cello";
  auto b = built(pages);
  ASSERT_EQ(b.model.parts.size(), 2u);
  EXPECT_EQ(b.model.parts[0].name, std::optional<std::string>("Violin"));
  EXPECT_EQ(b.model.parts[1].name, std::optional<std::string>("Cello"));
  const auto& bars = b.model.parts[0].bars;
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0].number, 1u);
  EXPECT_EQ(bars[2].number, 3u);
  EXPECT_FALSE(bars[1].new_system);
  // Bar 2 is the first of the second page, so it opens a system and a page at once, and being the
  // last bar it also closes the score.
  EXPECT_TRUE(bars[2].new_system);
  EXPECT_TRUE(bars[2].new_page);
  EXPECT_TRUE(bars[2].final_bar);
  EXPECT_EQ(bars[0].key, std::optional<int32_t>(0));
  EXPECT_EQ(bars[0].beats, 4u);
  EXPECT_EQ(bars[0].beat_type, 4u);
  EXPECT_EQ(bars[0].voices[0][0].notes[0].midi, 60);
  // Divisions count the parts of a quarter note in MusicXML. Whole notes alone need no finer unit
  // than the quarter.
  EXPECT_EQ(b.model.divisions, 1u);
  ASSERT_EQ(b.bar_keys.size(), 3u);
  // Keys are indexed by bar and then by part, and lead back to the page, staff and left edge the
  // bar was read from: here the lower staff of the second page.
  EXPECT_EQ(b.bar_keys[2][1], (BarKey{1, 1, 0.1f}));
  EXPECT_EQ(b.staff_places[1], (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 1}}));
}

// A single bar is assembled per case and its attributes examined, with the printed key and meter
// as the only things that vary.
TEST(AssemblyParts, KeysAndTimeSignatures) {
  auto attrs = [](Key k, WrittenMeter w, Frac len) -> std::optional<musicxml::PartBar> {
    B bar(0, 0.1f, 0.9f, len);
    bar.note(60, F(0, 1), F(1, 8)).key(k).meter(w);
    Pages pages{systems_page({1}, {bar})};
    auto r = sa::assemble(pages, {}, nullptr, {});
    // A score that is blocked gives nothing, which lets the callers tell a refusal from wrong
    // attributes.
    if (r.index() == 1) return std::nullopt;
    return std::get<0>(r).model.parts[0].bars[0];
  };
  // A key is seven alterations from C to B. The first raises C and F, two sharps and so fifths 2;
  // the second lowers B, one flat and so fifths -1.
  Key fc{1, 0, 0, 1, 0, 0, 0}, bb{0, 0, 0, 0, 0, 0, -1}, f_on_c{1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(attrs(fc, {F(1, 1), std::nullopt, false}, F(1, 1))->key, std::optional<int32_t>(2));
  EXPECT_EQ(attrs(bb, {F(1, 1), std::nullopt, false}, F(1, 1))->key, std::optional<int32_t>(-1));
  // A key of no standard fifths (a sharp on C alone) is written letter by letter.
  auto odd = attrs(f_on_c, {F(1, 1), std::nullopt, false}, F(1, 1));
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->key, std::optional<int32_t>(0));
  EXPECT_EQ(odd->key_alters, (std::optional<std::array<int8_t, 7>>(f_on_c)));
  EXPECT_FALSE(attrs(fc, {F(1, 1), std::nullopt, false}, F(1, 1))->key_alters);
  // Beats are the bar length divided by the beat unit: 3/4 over a given 1/8 makes 6/8. With no
  // unit, quarters are used if they fit, so 3/2 becomes 6/4, while 5/8 has to fall to eighths. Cut
  // time counts halves, so a length of 2/1 becomes 4/2.
  struct Case {
    WrittenMeter w;
    Frac len;
    uint32_t beats, beat_type;
    bool cut;
  } cases[] = {
      {{F(3, 4), F(1, 8), false}, F(3, 4), 6, 8, false},      {{F(1, 1), std::nullopt, false}, F(1, 1), 4, 4, false},
      {{F(1, 1), std::nullopt, true}, F(1, 1), 2, 2, true},   {{F(1, 1), std::nullopt, true}, F(2, 1), 4, 2, true},
      {{F(3, 2), std::nullopt, false}, F(3, 2), 6, 4, false}, {{F(5, 8), std::nullopt, false}, F(5, 8), 5, 8, false},
      {{F(3, 2), std::nullopt, false}, F(3, 2), 6, 4, false}, {{F(3, 2), F(1, 8), false}, F(3, 2), 12, 8, false},
  };
  for (const auto& c : cases) {
    auto b = attrs(Key{}, c.w, c.len);
    ASSERT_TRUE(b) << c.w.len.text();
    EXPECT_EQ(b->beats, c.beats) << c.w.len.text();
    EXPECT_EQ(b->beat_type, c.beat_type) << c.w.len.text();
    EXPECT_EQ(b->cut_time, c.cut) << c.w.len.text();
  }
}

// With no printed signature the meter must come from the bar lengths themselves, and a clear
// majority can supply it.
TEST(AssemblyParts, UnprintedMeters) {
  // Ten bars read 3/4 and three 2/4, none with a time signature: 3/4 is the candidate.
  std::vector<Measure> ms;
  for (int i = 0; i < 13; ++i) {
    Frac len = i < 10 ? F(3, 4) : F(1, 2);
    ms.push_back(B(0, 0.05f + 0.06f * float(i), 0.11f + 0.06f * float(i), len, std::nullopt).note(60, F(0, 1), len));
  }
  Pages pages{systems_page({1}, ms)};
  auto sys = sa::systems(pages, std::nullopt);
  EXPECT_EQ(sa::unprinted_meters(sys.systems), std::vector<Frac>{F(3, 4)});
  // The three blockers match the three 2/4 bars, which disagree with the candidate; the ten 3/4
  // bars raise none.
  EXPECT_EQ(blocker_kinds(pages), std::vector<uint8_t>(3, tag(sa::WhyKind::TimeUnknown)));
  // Cutting the list to its first ten measures removes exactly the 2/4 bars, so what remains
  // agrees on 3/4.
  pages[0].measures.resize(10);
  auto b = built(pages);
  ASSERT_EQ(b.model.parts.size(), 1u);
  EXPECT_EQ(b.model.parts[0].bars[0].beats, 3u);
  // The inferred time is marked as hidden, because the page itself shows none.
  EXPECT_TRUE(b.model.parts[0].bars[0].hidden_time);
}

// Both staves open with a quarter-note bar under a 4/4 signature. Only the top staff's third bar
// takes the length under test, while the lower staff always has a full 4/4 there.
TEST(AssemblyParts, PickupsShortBarsAndPadding) {
  auto score = [](Frac second) {
    std::vector<Measure> top{B(0, 0.1f, 0.2f, F(1, 4)).note(67, F(0, 1), F(1, 4)), whole(0, 0.2f, 0.4f),
                             B(0, 0.4f, 0.6f, second).note(62, F(0, 1), second), whole(0, 0.6f, 0.9f)};
    std::vector<Measure> low{B(1, 0.1f, 0.2f, F(1, 4)).note(55, F(0, 1), F(1, 4)), whole(1, 0.2f, 0.4f, 48),
                             whole(1, 0.4f, 0.6f, 50), whole(1, 0.6f, 0.9f, 52)};
    // The upper staff's bars come first and the lower staff's follow, so the page's list runs
    // staff by staff.
    top.insert(top.end(), low.begin(), low.end());
    return Pages{systems_page({2}, top)};
  };
  // A pickup bar: implicit, numbered 0; the others count from 1.
  auto b = built(score(F(1, 1)));
  ASSERT_EQ(b.model.parts.size(), 2u);
  EXPECT_TRUE(b.model.parts[0].bars[0].implicit);
  EXPECT_EQ(b.model.parts[0].bars[0].number, 0u);
  EXPECT_EQ(b.model.parts[0].bars[1].number, 1u);
  EXPECT_EQ(b.model.parts[0].bars[0].length, F(1, 4));
  // A short middle bar: a blocker without a filter, padded with a filter.
  EXPECT_EQ(blocker_kinds(score(F(3, 4))), std::vector<uint8_t>{tag(sa::WhyKind::BarLength)});
  auto padded = built(score(F(3, 4)), true);
  // The entry is keyed by part and bar and keeps the length that was read, 3/4, while the written
  // bar grows to 4/4.
  EXPECT_EQ(padded.padded, (std::map<sa::Position, Frac>{{{0, 2}, F(3, 4)}}));
  EXPECT_EQ(padded.model.parts[0].bars[2].length, F(1, 1));
  const auto& v = padded.model.parts[0].bars[2].voices[0];
  // The 3/4 note is followed by an entry without notes, a rest of 1/4 that brings the voice to the
  // full bar.
  ASSERT_EQ(v.size(), 2u);
  EXPECT_TRUE(v[1].notes.empty());
  EXPECT_EQ(v[1].duration, F(1, 4));
  // A long bar is never accepted.
  EXPECT_EQ(blocker_kinds(score(F(5, 4)), true).size(), 0u);
  // Under a filter the 5/4 bar does not stop the score, as the empty list above shows; without one
  // it is reported as a wrong length.
  EXPECT_EQ(blocker_kinds(score(F(5, 4))), std::vector<uint8_t>{tag(sa::WhyKind::BarLength)});
}

// The 3/4 at the end of one system and the 1/4 opening the next add up to the 4/4 in force.
// Neither is a blocker, though no filter is given, and each is written at the length it was read.
TEST(AssemblyParts, BarSplitByALineBreak) {
  PageNotation p = systems_page({1, 1}, {whole(0, 0.1f, 0.5f), B(0, 0.5f, 0.9f, F(3, 4)).note(60, F(0, 1), F(3, 4)),
                                         B(1, 0.1f, 0.3f, F(1, 4)).note(62, F(0, 1), F(1, 4)), whole(1, 0.3f, 0.9f)});
  auto b = built({p});
  // Staff 1 belongs to the second system, yet it continues the same part, since each system has
  // one staff.
  ASSERT_EQ(b.model.parts.size(), 1u);
  EXPECT_EQ(b.model.parts[0].bars[1].length, F(3, 4));
  EXPECT_EQ(b.model.parts[0].bars[2].length, F(1, 4));
  EXPECT_TRUE(b.model.parts[0].bars[2].new_system);
  EXPECT_FALSE(b.model.parts[0].bars[2].new_page);
}
