// Grading a reading for export: the reading chosen per bar, the tidied barlines and the tiers of
// the report (the model chosen under each mode is in export_selected_test.cpp, the texts of the
// bars left out in export_left_out_test.cpp).
#include "score_reader/src/musicxml/quality.hpp"

#include <gtest/gtest.h>

#include "score_reader/tests/export_support.hpp"

using namespace export_test;

namespace {

ManualEdits no_edits() { return {}; }

}  // namespace

TEST(ExportSpelling, StepOfAPitchInAKey) {
  Key c{}, f{0, 0, 0, 0, 0, 0, -1}, seven_sharps{1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(step_of(60, c), 28);
  EXPECT_EQ(step_of(61, c), 28);             // C sharp
  EXPECT_EQ(step_of(61, f), 29);             // D flat
  EXPECT_EQ(step_of(60, seven_sharps), 27);  // B sharp 3
  EXPECT_EQ(step_of(70, f), 34);             // B flat 4
  EXPECT_EQ(step_of(0, c), -7);
}

TEST(ExportVoices, FreeVoiceAndRevoicing) {
  std::vector<NoteEvent> notes{{60, F(0, 1), F(1, 2), 0}, {64, F(0, 1), F(1, 2), 1}};
  EXPECT_EQ(free_voice(notes, F(1, 4), F(1, 4)), 2);
  EXPECT_EQ(free_voice(notes, F(1, 2), F(1, 4)), 0);
  EXPECT_EQ(free_voice(notes, F(0, 1), F(1, 2)), 0);  // same onset and length does not count
  base::SlimList<NoteEvent> clash{{60, F(0, 1), F(1, 4), 0}, {62, F(0, 1), F(1, 2), 0}};
  revoiced_beside(clash, {});
  EXPECT_EQ(clash[1].voice, 0);  // the longer note is visited first and keeps its voice
  EXPECT_EQ(clash[0].voice, 1);
}

TEST(ExportChoose, ReadingsPartialsAndByEye) {
  Measure fill = with_partial(refused_bar(0, 0.1f, 0.3f, Unplayable::DoesNotFill), 3);
  Measure ottava = with_partial(refused_bar(0, 0.3f, 0.5f, Unplayable::Ottava), 3);
  Measure harmonic = with_partial(refused_bar(0, 0.5f, 0.7f, Unplayable::Harmonic), 2);
  Measure eye = with_partial(refused_bar(0, 0.7f, 0.9f, Unplayable::UnreadNote), 2);
  eye.by_eye = {{65, {0.75f, 0.2f}, F(0, 1), F(1, 1)}};
  Pages pages{page_of(1, {fill, ottava, harmonic, eye, read_bar(0, 0.05f, 0.1f, {60})})};
  TestAssembly a;
  const auto& ms = pages[0].measures;
  auto raw = ExportSourceLayer::RawEngine;
  auto manual = ExportSourceLayer::WithManualEdits;
  EXPECT_EQ(choose(pages, 0, ms[0], raw, no_edits(), false, a)->tier, 90);
  EXPECT_FALSE(choose(pages, 0, ms[1], raw, no_edits(), false, a));
  EXPECT_EQ(choose(pages, 0, ms[1], raw, no_edits(), true, a)->tier, 90);
  EXPECT_FALSE(choose(pages, 0, ms[2], manual, no_edits(), false, a));
  ManualEdits confirmed;
  confirmed.confirmed = {{0, 0, 0.5f}, {0, 0, 0.7f}};
  auto h = choose(pages, 0, ms[2], manual, confirmed, false, a);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->tier, 100);
  EXPECT_EQ(h->music.notes.size(), 2u);
  auto e = choose(pages, 0, ms[3], manual, confirmed, false, a);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->tier, 100);
  ASSERT_EQ(e->music.notes.size(), 1u);  // the by-eye note, not the partial reading
  EXPECT_EQ(e->music.notes[0].midi, 65);
  EXPECT_EQ(choose(pages, 0, ms[3], raw, confirmed, false, a)->tier, 90);
  // A partial reading borrows the key, meter and clef of a read bar of its staff.
  auto spelled = choose(pages, 0, ms[0], raw, no_edits(), false, a);
  EXPECT_TRUE(spelled->music.written.meter && spelled->music.written.clef && spelled->music.written.complete);
}

// The reader names a bar's key and clef but seldom its meter: a bar that names all three lends
// them even when it is farther; with none in the score, the nearest bar with key and clef lends.
TEST(ExportChoose, APartialReadingBorrowsTheKeyOfBarsThatNameNoMeter) {
  const Key f_major{0, 0, 0, 0, 0, 0, -1}, d_major{1, 0, 0, 1, 0, 0, 0};
  auto keyed = [](float x0, const Key& key, bool meter) {
    Measure m = read_bar(0, x0, x0 + 0.2f, {60});
    auto& w = std::get<Ok>(m.music).music.written;
    w.key = key;
    if (!meter) w.meter.reset();
    return m;
  };
  const Measure fill = with_partial(refused_bar(0, 0.3f, 0.5f, Unplayable::DoesNotFill), 3);
  const struct {
    const char* name;
    std::vector<Measure> bars;
    std::optional<Key> key;
  } rows[] = {
      {"none names a meter: the nearest keyed bar", {keyed(0.1f, f_major, false), keyed(0.9f, d_major, false)}, f_major},
      {"a farther bar names all three", {keyed(0.1f, f_major, false), keyed(0.9f, d_major, true)}, d_major},
      {"no bar read", {}, std::nullopt},
  };
  TestAssembly a;
  for (const auto& row : rows) {
    std::vector<Measure> bars = row.bars;
    bars.push_back(fill);
    Pages pages{page_of(1, bars)};
    auto c = choose(pages, 0, pages[0].measures.back(), ExportSourceLayer::RawEngine, no_edits(), false, a);
    ASSERT_TRUE(c) << row.name;
    EXPECT_EQ(c->music.written.key, row.key) << row.name;
  }
}

TEST(ExportChoose, EmptyBarsBecomeRestsOnlyInsideTheLine) {
  Pages pages{page_of(1, {refused_bar(0, 0.1f, 0.3f, Unplayable::Empty), read_bar(0, 0.3f, 0.5f, {60}),
                          refused_bar(0, 0.5f, 0.7f, Unplayable::Empty), read_bar(0, 0.7f, 0.9f, {62}),
                          refused_bar(0, 0.9f, 0.92f, Unplayable::Empty)})};
  const auto& ms = pages[0].measures;
  EXPECT_FALSE(blank_beside(pages, 0, ms[0]));  // first bar of its line
  EXPECT_EQ(blank_beside(pages, 0, ms[2]), std::optional<Frac>(F(1, 1)));
  auto c = choose(pages, 0, ms[2], ExportSourceLayer::RawEngine, no_edits(), false);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->tier, 90);
  EXPECT_TRUE(c->music.notes.empty());
  EXPECT_FALSE(blank_beside(pages, 0, ms[4]));  // narrow and at the end
}

TEST(ExportChoose, EditsChangeTheReading) {
  Measure m = read_bar(0, 0.1f, 0.5f, {60, 62, 64, 127});
  Pages pages{page_of(1, {m})};
  const auto& heads = reading_of(m.music)->heads;
  ManualEdits e;
  e.pitch_edits = {{0, heads[0].first, heads[0].second, std::nullopt, false, 1, std::nullopt},
                   {0, heads[0].first, heads[0].second, std::nullopt, false, 1, std::nullopt},
                   {0, heads[3].first, heads[3].second, std::nullopt, false, 5, std::nullopt},
                   {0, heads[1].first, heads[1].second, std::nullopt, false, 0, F(1, 2)}};
  auto c = choose(pages, 0, m, ExportSourceLayer::WithManualEdits, e, false);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->tier, 100);
  const auto& n = c->music.notes;
  ASSERT_EQ(n.size(), 4u);
  EXPECT_EQ(n[0].midi, 62);
  EXPECT_EQ(n[1].dur, F(1, 2));
  EXPECT_EQ(n[2].onset, F(3, 4));  // moved a quarter later by the longer note before it
  EXPECT_EQ(n[3].onset, F(1, 1));
  EXPECT_EQ(n[3].midi, 127);
  // The raw layer ignores the edits.
  EXPECT_EQ(choose(pages, 0, m, ExportSourceLayer::RawEngine, e, false)->music.notes[0].midi, 60);

  ManualEdits add;
  add.added_notes = {{0, 0, 0.1f, F(1, 8), F(1, 4), 0.12f, 0.3f, 67}};
  auto d = choose(pages, 0, m, ExportSourceLayer::WithManualEdits, add, false);
  ASSERT_EQ(d->music.notes.size(), 5u);
  EXPECT_EQ(d->music.notes[1].midi, 67);  // sorted by onset
  EXPECT_EQ(d->music.notes[1].voice, 1);
  EXPECT_EQ(d->music.heads[1], (std::pair<float, float>{0.12f, 0.3f}));
}

TEST(ExportAlign, BarlinesOfASystemAgree) {
  auto staff1 = [](bool second_refused) {
    std::vector<Measure> v;
    for (int i = 0; i < 4; ++i) {
      float x0 = 0.1f + 0.1f * float(i);
      v.push_back(i == 1 && second_refused ? refused_bar(0, x0, x0 + 0.1f, Unplayable::Tuplet)
                                           : read_bar(0, x0, x0 + 0.1f, {60}));
    }
    return v;
  };
  auto with = [](std::vector<Measure> one, const std::vector<Measure>& two) {
    for (auto& m : two) one.push_back(m);
    return Pages{page_of(2, one)};
  };
  std::vector<Measure> halves{read_bar(1, 0.1f, 0.3f, {48}), read_bar(1, 0.3f, 0.5f, {50})};
  Pages p = with(staff1(false), halves);
  auto a = aligned(p);
  ASSERT_TRUE(a);
  std::vector<const Measure*> second;
  for (const auto& m : (*a)[0].measures)
    if (m.staff == 1) second.push_back(&m);
  ASSERT_EQ(second.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(second[i]->x0, 0.1f + 0.1f * float(i), 1e-6);
    EXPECT_TRUE(is_refusal(second[i]->music, Unplayable::DoesNotFill));
  }
  EXPECT_FALSE(aligned(with(staff1(true), halves)));
  // Equal counts are left alone even when the lines disagree.
  std::vector<Measure> shifted;
  for (int i = 0; i < 4; ++i) shifted.push_back(read_bar(1, 0.12f + 0.1f * float(i), 0.22f + 0.1f * float(i), {48}));
  EXPECT_FALSE(aligned(with(staff1(false), shifted)));
  // Edges 0.004 apart count as the same line.
  std::vector<Measure> near{read_bar(1, 0.104f, 0.3f, {48}), read_bar(1, 0.3f, 0.504f, {50})};
  EXPECT_TRUE(aligned(with(staff1(false), near)));
  std::vector<Measure> far{read_bar(1, 0.11f, 0.3f, {48}), read_bar(1, 0.3f, 0.5f, {50})};
  EXPECT_FALSE(aligned(with(staff1(false), far)));
  // A staff whose first bar holds nothing that could be read (its stretch before the first bar
  // line, by itself) still has that bar where the other staves have one: nothing to repair, and
  // no second bar laid over it.
  std::vector<Measure> blank_first{refused_bar(1, 0.1f, 0.2f, Unplayable::Empty)};
  for (int i = 1; i < 4; ++i) blank_first.push_back(read_bar(1, 0.1f + 0.1f * float(i), 0.2f + 0.1f * float(i), {48}));
  EXPECT_FALSE(aligned(with(staff1(false), blank_first)));
}

TEST(ExportReport, TiersOverridesAndBlame) {
  TestAssembly a;
  Measure clefs = read_bar(0, 0.1f, 0.3f, {60});
  std::get<Ok>(clefs.music).music.written.clef_changes.push_back({F(1, 2), {Clef::F, 4}});
  Measure overridden = read_bar(0, 0.3f, 0.5f, {62});
  Measure right_edge = read_bar(0, 0.5f, 0.7f, {64});
  Measure short_bar = with_partial(refused_bar(0, 0.71f, 0.9f, Unplayable::DoesNotFill), 3);
  PageNotation page = page_of(1, {clefs, overridden, right_edge, short_bar});
  float top = page.staves[0].top, h = page.staves[0].bottom - top;
  page.overridden = {{0.3f, top - h}, {0.7f, top}, {0.6f, top - h - 0.01f}};
  Pages pages{page};
  auto r = qualities(pages, ExportSourceLayer::RawEngine, {}, false, a);
  // The clef change inside the first bar costs it nothing; the override and the short bar do.
  EXPECT_EQ(r.tiers, (std::vector<uint8_t>{100, 90, 100, 90}));
  EXPECT_EQ(r.short_bars.at(BarKey{0, 0, 0.71f}), F(3, 4));
  ASSERT_EQ(r.doubts().size(), 1u);
  EXPECT_EQ(r.doubts()[0], (std::pair<std::size_t, std::string>{1, "read with your symbol override"}));
  ManualEdits confirmed;
  confirmed.confirmed = {{0, 0, 0.3f}};
  auto m = qualities(pages, ExportSourceLayer::WithManualEdits, confirmed, false, a);
  EXPECT_EQ(m.tiers[1], 100);
  EXPECT_TRUE(m.doubts().empty());
  EXPECT_EQ(r.tally(95).qualifying, 2u);
  EXPECT_EQ(r.tally(90).qualifying, 4u);

  // A second staff with no reading makes the written bar tier 0 and is blamed.
  Pages two{page_of(2, {read_bar(0, 0.1f, 0.5f, {60}), refused_bar(1, 0.1f, 0.5f, Unplayable::Tuplet)})};
  auto t = qualities(two, ExportSourceLayer::RawEngine, {}, false, a);
  EXPECT_EQ(t.tiers, (std::vector<uint8_t>{0}));
  ASSERT_EQ(t.left_out.size(), 1u);
  EXPECT_EQ(t.left_out[0].staff, 1u);
  EXPECT_EQ(t.left_out[0].why, (Why{1, Unplayable::Tuplet, {}}));

  auto scan = qualities(pages, ExportSourceLayer::RawEngine, {}, true, a);
  EXPECT_TRUE(scan.scanned);
  EXPECT_EQ(scan.tally(95).bars, 0u);
  EXPECT_EQ(scan.tally(95).percent, 0.0f);
}

TEST(ExportAlign, TidyReadingComesBackUncopied) {
  Pages pages{page_of(2, {read_bar(0, 0.1f, 0.5f, {60}), read_bar(1, 0.1f, 0.5f, {48})})};
  EXPECT_FALSE(prepared(pages, TestAssembly{}));
}

TEST(ExportChoose, AsLeftOnlyWhenTrusted) {
  Pages pages{page_of(
      1, {read_bar(0, 0.1f, 0.3f, {60}), with_partial(refused_bar(0, 0.3f, 0.5f, Unplayable::DoesNotFill), 2)})};
  EXPECT_TRUE(as_left(pages, 0, 0, {}));
  EXPECT_FALSE(as_left(pages, 0, 1, {}));  // a partial reading is tier 90
  ManualEdits confirmed;
  confirmed.confirmed = {{0, 0, 0.3f}};
  EXPECT_TRUE(as_left(pages, 0, 1, confirmed));
  EXPECT_FALSE(as_left(pages, 0, 2, {}));
  EXPECT_FALSE(as_left(pages, 3, 0, {}));
}
