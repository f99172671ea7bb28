// Page readings assembled into parts and bars: ties across bar lines, filtered and refused bars,
// records that point nowhere, and multi-bar rests (systems, positions, bar attributes and lengths
// are in assembly_parts_test.cpp).
#include "score_reader/tests/assembly_parts_support.hpp"

using namespace assembly_test;

TEST(AssemblyParts, TiesAcrossBarLines) {
  auto score = [](uint8_t held_midi, Frac first_len) {
    return Pages{systems_page(
        {1}, {B(0, 0.1f, 0.5f, F(1, 1)).note(60, F(0, 1), F(1, 2)).note(67, F(1, 2), first_len).tie_out(67),
              B(0, 0.5f, 0.9f, F(1, 1)).held(held_midi, F(0, 1), F(1, 2)).note(64, F(1, 2), F(1, 2))})};
  };
  auto b = built(score(67, F(1, 2)));
  ASSERT_EQ(b.model.parts.size(), 1u);
  EXPECT_TRUE(b.model.parts[0].bars[0].voices[0][1].notes[0].tie_start);
  EXPECT_TRUE(b.model.parts[0].bars[1].voices[0][0].notes[0].tie_stop);
  // The held note meets nothing: a blocker without a filter, a flagged bar with one.
  // Both sides of the bar line fail: the tie out of bar 1 and the held note of bar 2.
  EXPECT_EQ(blocker_kinds(score(69, F(1, 2))), std::vector<uint8_t>(2, tag(sa::WhyKind::Tie)));
  auto flagged = built(score(69, F(1, 2)), true);
  EXPECT_TRUE(flagged.flagged.count({0, 1}));
  EXPECT_FALSE(flagged.model.parts[0].bars[1].voices[0][0].notes[0].tie_stop);
  EXPECT_FALSE(flagged.model.parts[0].bars[0].voices[0][1].notes[0].tie_start);
  // A first bar with held notes ties from nowhere.
  Pages first{systems_page({1}, {B(0, 0.1f, 0.9f, F(1, 1)).held(60, F(0, 1), F(1, 1))})};
  EXPECT_EQ(blocker_kinds(first), std::vector<uint8_t>{tag(sa::WhyKind::Tie)});
}

TEST(AssemblyParts, FilteredBarsAreWholeBarRests) {
  Pages pages{systems_page(
      {1}, {whole(0, 0.1f, 0.4f), B(0, 0.4f, 0.6f, F(1, 1)).note(60, F(0, 1), F(5, 8)), whole(0, 0.6f, 0.9f)})};
  // Without a filter the unwritable note stops the score.
  EXPECT_EQ(blocker_kinds(pages), std::vector<uint8_t>{tag(sa::WhyKind::Length)});
  // With one the bar is left out with its reason, and the others are written.
  auto b = built(pages, true);
  EXPECT_EQ(b.dropped, (std::set<sa::Position>{{0, 1}}));
  ASSERT_TRUE(b.why.count(1));
  EXPECT_EQ(b.why.at(1).tag, tag(sa::WhyKind::Length));
  EXPECT_EQ(b.why.at(1).length, F(5, 8));
  const auto& e = b.model.parts[0].bars[1].voices[0];
  ASSERT_EQ(e.size(), 1u);
  EXPECT_TRUE(e[0].measure_rest);
  EXPECT_EQ(b.dropped_bars, std::vector<std::size_t>{1});
  // A bar the caller rejects is left out without a reason.
  auto kept = built({systems_page({1}, {whole(0, 0.1f, 0.5f), whole(0, 0.5f, 0.9f)})}, true,
                    [](const BarKey& k) { return k.x > 0.3f; });
  EXPECT_EQ(kept.dropped, (std::set<sa::Position>{{0, 0}}));
  EXPECT_TRUE(kept.why.empty());
}

TEST(AssemblyParts, RefusalsAndEmptyScores) {
  EXPECT_EQ(blocker_kinds({systems_page({1}, {})}), std::vector<uint8_t>{tag(sa::WhyKind::NoMusic)});
  Pages pages{systems_page({1}, {whole(0, 0.1f, 0.5f), refused_bar(0, 0.5f, 0.9f, Unplayable::Ottava)})};
  sa::Filter all([](const BarKey&) { return true; });
  auto r = sa::assemble(pages, {}, nullptr, {});
  ASSERT_EQ(r.index(), 1u);
  ASSERT_EQ(std::get<1>(r).size(), 1u);
  EXPECT_EQ(std::get<1>(r)[0].why.tag, tag(sa::WhyKind::Unread));
  EXPECT_EQ(std::get<1>(r)[0].why.reason, Unplayable::Ottava);
  // A score whose every bar is left out and no time can be given anywhere names its first bar.
  Pages none{systems_page({1}, {refused_bar(0, 0.1f, 0.5f, Unplayable::Ottava)})};
  sa::Filter nothing([](const BarKey&) { return false; });
  auto f = sa::assemble(none, {}, &nothing, {});
  ASSERT_EQ(f.index(), 1u);
  ASSERT_EQ(std::get<1>(f).size(), 1u);
  EXPECT_EQ(std::get<1>(f)[0].why.tag, tag(sa::WhyKind::TimeUnknown));
  EXPECT_EQ(std::get<1>(f)[0].x, 0.1f);
}

TEST(AssemblyParts, RecordsThatPointNowhereAreSkipped) {
  PageNotation p = systems_page({2}, {whole(0, 0.1f, 0.9f), whole(1, 0.1f, 0.9f), whole(7, 0.1f, 0.9f)});
  p.groups = {{1, 0}, {0, 9}, {0, 2}};
  p.articulations.push_back({0, {}, 0, 0, notation::NoteRef{42, 0}});
  auto b = built({p});
  ASSERT_EQ(b.model.parts.size(), 2u);
  EXPECT_EQ(b.model.groups, (std::vector<musicxml::StaffRange>{{0, 2}}));
  EXPECT_FALSE(sa::key_of_ref({p}, 0, notation::NoteRef{42, 0}));
  EXPECT_FALSE(sa::key_of_ref({p}, 0, notation::NoteRef{0, 5}));
  EXPECT_TRUE(sa::key_of_ref({p}, 0, notation::NoteRef{0, 0}));
}

TEST(AssemblyParts, MultiBarRests) {
  // A 4/4 bar without notes read three whole notes long: three bars of 4/4.
  B rest(0, 0.1f, 0.7f, F(3, 1));
  rest.r().written.complete = false;
  Measure after = whole(0, 0.7f, 0.9f);
  PageNotation p = systems_page({1}, {rest, after});
  p.slurs.push_back({0, notation::NoteRef{1, 0}, notation::NoteRef{1, 0}, false, std::nullopt});
  EXPECT_EQ(sa::multirest_count(rest), std::optional<uint32_t>(3));
  auto e = sa::expanded({p});
  ASSERT_TRUE(e);
  const auto& ms = (*e)[0].measures;
  ASSERT_EQ(ms.size(), 4u);
  EXPECT_EQ(ms[0].x0, 0.1f);
  EXPECT_FLOAT_EQ(ms[1].x0, 0.3f);
  EXPECT_EQ(ms[2].x1, 0.7f);
  EXPECT_EQ(ms[1].expected, std::optional<Frac>(F(1, 1)));
  EXPECT_TRUE(reading_of(ms[1].music)->written.complete);
  // The slur that named the bar after the rest names it at its new index.
  EXPECT_EQ((*e)[0].slurs[0].from->measure, 3u);
  auto b = built(*e);
  ASSERT_EQ(b.model.parts.size(), 1u);
  EXPECT_EQ(b.model.parts[0].bars.size(), 4u);
  // Not multiples, complete bars, bars with grace notes and absurd counts stay one bar.
  B half(0, 0.1f, 0.7f, F(3, 2));
  half.r().written.complete = false;
  EXPECT_FALSE(sa::multirest_count(half));
  EXPECT_FALSE(sa::multirest_count(B(0, 0.1f, 0.7f, F(3, 1))));
  B grace = rest;
  grace.r().graces.push_back({});
  EXPECT_FALSE(sa::multirest_count(grace));
  B huge(0, 0.1f, 0.7f, F(4000000000u, 1));
  huge.r().written.complete = false;
  EXPECT_FALSE(sa::multirest_count(huge));
  EXPECT_FALSE(sa::expanded({systems_page({1}, {after})}));
  // As the staff reader gives it: no time signature written into the rest, the bar length the
  // bar's context expects; without either it stays one bar.
  B read(0, 0.1f, 0.7f, F(3, 1), std::nullopt);
  read.r().written.complete = false;
  EXPECT_FALSE(sa::multirest_count(read));
  read.m.expected = F(3, 4);
  EXPECT_EQ(sa::multirest_count(read), std::optional<uint32_t>(4));
  auto four = sa::expanded({systems_page({1}, {read, after})});
  ASSERT_TRUE(four);
  ASSERT_EQ((*four)[0].measures.size(), 5u);
  EXPECT_EQ(reading_of((*four)[0].measures[3].music)->length, F(3, 4));
}

TEST(AssemblyParts, ABarCutByALineEndIsWrittenAsOneBar) {
  // Two systems of two staves; each staff's first system ends on 3/4 of a 4/4 bar, its second
  // opens on the last quarter.
  auto piece = [](std::size_t staff, float x0, float x1, Frac len, uint8_t midi) {
    B b(0, x0, x1, len);
    b.m.staff = staff;
    b.m.expected = F(1, 1);
    b.note(midi, F(0, 1), len);
    return b.m;
  };
  std::vector<Measure> ms{whole(0, 0.1f, 0.5f), piece(0, 0.5f, 0.9f, F(3, 4), 60),
                          whole(1, 0.1f, 0.5f), piece(1, 0.5f, 0.9f, F(3, 4), 48),
                          piece(2, 0.1f, 0.3f, F(1, 4), 62), whole(2, 0.3f, 0.9f),
                          piece(3, 0.1f, 0.3f, F(1, 4), 50), whole(3, 0.3f, 0.9f)};
  PageNotation p = systems_page({2, 2}, ms);
  p.lyrics.push_back({});
  p.lyrics.back().note = notation::NoteRef{6, 0};
  p.lyrics.push_back({});
  p.lyrics.back().note = notation::NoteRef{7, 0};
  auto j = sa::cut_bars_joined({p});
  ASSERT_TRUE(j);
  const auto& out = (*j)[0].measures;
  ASSERT_EQ(out.size(), 6u);
  const MeasureMusic* top = reading_of(out[1].music);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->length, F(1, 1));
  ASSERT_EQ(top->notes.size(), 2u);
  EXPECT_EQ(top->notes[1].midi, 62);
  EXPECT_EQ(top->notes[1].onset, F(3, 4));
  EXPECT_EQ(top->heads.size(), 2u);
  EXPECT_EQ(top->written.steps.size(), 2u);
  // The syllable on the second piece's note now names the joined bar's second note; the one on
  // the bar after follows it to its new index.
  EXPECT_EQ((*j)[0].lyrics[0].note, (notation::NoteRef{3, 1}));
  EXPECT_EQ((*j)[0].lyrics[1].note, (notation::NoteRef{5, 0}));
  auto b = built(*j);
  ASSERT_EQ(b.model.parts.size(), 2u);
  EXPECT_EQ(b.model.parts[0].bars.size(), 3u);
  // A piece that does not complete the bar on every staff leaves the systems as read.
  PageNotation uneven = p;
  std::get<notation::Ok>(uneven.measures[6].music).music.length = F(1, 2);
  EXPECT_FALSE(sa::cut_bars_joined({uneven}));
  // A tie over the break stays between two bars.
  PageNotation tied = p;
  auto& first = std::get<notation::Ok>(tied.measures[1].music).music;
  first.tied_out.push_back(first.notes[0]);
  EXPECT_FALSE(sa::cut_bars_joined({tied}));
  // A repeat sign or an ending at the break parts the two pieces: they are the bars on its two
  // sides.
  struct FormCase {
    const char* name;
    std::vector<notation::RepeatBar> repeats;
    std::vector<notation::VoltaMark> voltas;
  } form_cases[] = {
      {"a repeat's end closing the first line", {{0, 0.9f, false, true}}, {}},
      {"a repeat's start opening the second line", {{2, 0.1f, true, false}}, {}},
      {"an ending over the first piece", {}, {{0, 0.5f, 0.9f, {1}, true}}},
      {"an ending over the second piece", {}, {{2, 0.1f, 0.3f, {2}, false}}},
  };
  for (const FormCase& c : form_cases) {
    SCOPED_TRACE(c.name);
    PageNotation signed_page = p;
    signed_page.form.repeats = c.repeats;
    signed_page.form.voltas = c.voltas;
    EXPECT_FALSE(sa::cut_bars_joined({signed_page}));
  }
  // Over a page turn the second piece joins the first on its page, unless a mark of the new page
  // names the second piece.
  PageNotation before = systems_page({2}, {ms[0], ms[1], ms[2], ms[3]});
  PageNotation after = systems_page({2}, {ms[4], ms[5], ms[6], ms[7]});
  for (Measure& m : after.measures) m.staff -= 2;
  auto turned = sa::cut_bars_joined({before, after});
  ASSERT_TRUE(turned);
  ASSERT_EQ((*turned)[0].measures.size(), 4u);
  EXPECT_EQ(reading_of((*turned)[0].measures[3].music)->length, F(1, 1));
  EXPECT_EQ(reading_of((*turned)[0].measures[3].music)->notes[1].midi, 50);
  ASSERT_EQ((*turned)[1].measures.size(), 2u);
  PageNotation sung = after;
  sung.lyrics.push_back({});
  sung.lyrics.back().note = notation::NoteRef{0, 0};
  auto kept = sa::cut_bars_joined({before, sung});
  ASSERT_TRUE(kept);
  EXPECT_EQ((*kept)[1].measures.size(), 4u);
}
