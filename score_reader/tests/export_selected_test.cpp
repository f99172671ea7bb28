// Grading a reading for export: the model chosen under each mode and threshold, padded bars,
// movements and unspellable notes (the reading chosen per bar, the tidied barlines and the
// report's tiers are in export_quality_test.cpp; the bars left out in export_left_out_test.cpp).
#include "score_reader/src/musicxml/quality.hpp"

#include <gtest/gtest.h>

#include "score_reader/tests/export_support.hpp"

using namespace export_test;

TEST(ExportSelected, ModesAndThresholds) {
  TestAssembly a;
  auto bars = [](std::size_t read, std::size_t refused) {
    std::vector<Measure> v;
    for (std::size_t i = 0; i < read + refused; ++i) {
      float x = 0.01f * float(i);
      v.push_back(i < read ? read_bar(0, x, x + 0.01f, {60}) : refused_bar(0, x, x + 0.01f, Unplayable::Ottava));
    }
    return Pages{page_of(1, v)};
  };
  MusicXmlExportOptions strict;
  auto pass = qualities(bars(19, 1), ExportSourceLayer::RawEngine, {}, false, a);
  EXPECT_EQ(selected_model(pass, strict).index(), 0u);
  auto fail = qualities(bars(18, 2), ExportSourceLayer::RawEngine, {}, false, a);
  auto e = selected_model(fail, strict);
  ASSERT_EQ(e.index(), 1u);
  EXPECT_EQ(std::get<1>(e).text(), "18 of 20 bars qualify");
  // The bars of a line no part holds are bars not written: Strict holds them against the
  // threshold as its summary does, and writes nothing when they bring the share under it.
  TestAssembly with_dropped;
  with_dropped.dropped = {DroppedSystem{0, 1, 1, 2, 0.0f}};
  auto short_of = qualities(bars(19, 1), ExportSourceLayer::RawEngine, {}, false, with_dropped);
  EXPECT_EQ(short_of.tally(strict.precision.percent).bars, 22u);
  auto dropped_e = selected_model(short_of, strict);
  ASSERT_EQ(dropped_e.index(), 1u);
  EXPECT_EQ(std::get<1>(dropped_e).text(), "19 of 22 bars qualify");
  MusicXmlExportOptions lucky_dropped;
  lucky_dropped.mode = ExportMode::FeelLucky;
  EXPECT_EQ(selected_model(short_of, lucky_dropped).index(), 0u);

  // A bar at tier 80 with the precision at 100.
  Measure eye = refused_bar(0, 0.2f, 0.3f, Unplayable::UnreadNote);
  eye.by_eye = {{62, {0.25f, 0.2f}, F(0, 1), F(1, 1)}};
  Pages mixed{page_of(1, {read_bar(0, 0.1f, 0.2f, {60}), eye})};
  auto lucky_report = qualities_lucky(mixed, ExportSourceLayer::RawEngine, {}, false, a);
  MusicXmlExportOptions lucky;
  lucky.mode = ExportMode::FeelLucky;
  lucky.precision = PrecisionSetting::from_percent(100);
  auto l = selected_model(lucky_report, lucky);
  ASSERT_EQ(l.index(), 0u);
  const auto& lm = std::get<0>(l);
  EXPECT_TRUE(lm.withheld.empty());
  EXPECT_TRUE(lm.model.lucky);
  EXPECT_EQ(lm.model.parts[0].bars[1].doubts, (std::vector<std::string>{"reading not checked"}));
  MusicXmlExportOptions flag = lucky;
  flag.mode = ExportMode::FlagAndAnnotate;
  auto report = qualities(mixed, ExportSourceLayer::RawEngine, {}, false, a);
  auto f = selected_model(report, flag);
  ASSERT_EQ(f.index(), 0u);
  const auto& fm = std::get<0>(f);
  EXPECT_EQ(fm.withheld, (std::vector<uint64_t>{2}));
  const PartBar& b = fm.model.parts[0].bars[1];
  EXPECT_EQ(b.doubts, (std::vector<std::string>{"unverified bar withheld, written as a rest"}));
  EXPECT_EQ(b.words, std::optional<std::string>("Tessaline: unverified bar withheld, written as a rest"));
  EXPECT_EQ(b.rehearsal, std::optional<uint32_t>(1));
  EXPECT_TRUE(b.in_doubt);
  EXPECT_FALSE(fm.model.parts[0].bars[0].words);
  EXPECT_TRUE(flagged(report, flag).empty());  // the withheld bar is left out, not flagged
  EXPECT_EQ(
      std::get<1>(selected_model(qualities(bars(0, 3), ExportSourceLayer::RawEngine, {}, false, a), strict)).text(),
      "no bar qualifies");
}

TEST(ExportSelected, PaddedBarNote) {
  TestAssembly a;
  Pages pages{page_of(
      1, {read_bar(0, 0.1f, 0.3f, {60}), with_partial(refused_bar(0, 0.3f, 0.5f, Unplayable::DoesNotFill), 3)})};
  auto r = qualities(pages, ExportSourceLayer::RawEngine, {}, false, a);
  MusicXmlExportOptions o;
  o.mode = ExportMode::FlagAndAnnotate;
  o.precision = PrecisionSetting::from_percent(80);
  auto s = selected_model(r, o);
  ASSERT_EQ(s.index(), 0u);
  const PartBar& b = std::get<0>(s).model.parts[0].bars[1];
  EXPECT_EQ(b.padded_from, std::optional<Frac>(F(3, 4)));
  EXPECT_EQ(b.words,
            std::optional<std::string>("Tessaline: bar read short, padded with rests to fill the meter (90% tier)"));
  auto rows = flagged_rows(r.pages, r, o);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, "Bar read short, padded with rests to fill the meter (90% tier).");
}

TEST(ExportSelected, MovementsSplitAndRenumber) {
  TestAssembly a;
  std::vector<Measure> v;
  for (int i = 0; i < 16; ++i) {
    float x = 0.05f * float(i);
    v.push_back(i == 14 ? refused_bar(0, x, x + 0.05f, Unplayable::Ottava) : read_bar(0, x, x + 0.05f, {60}));
  }
  PageNotation p = page_of(1, v);
  p.slur_engraver = score_reader::notation::SlurEngraver::MuseScore;
  Pages pages{p};
  // The start is placed on the staff's leftmost bar; the stand-in finds it at written bar 0
  // unless the start names another page, so it sits on a second page of bars.
  std::vector<Measure> second;
  for (int i = 0; i < 4; ++i) second.push_back(read_bar(0, 0.1f * float(i), 0.1f * float(i + 1), {62}));
  PageNotation p2 = page_of(1, second);
  p2.slur_engraver = score_reader::notation::SlurEngraver::MuseScore;
  pages.push_back(p2);
  a.starts = {{{0, 2}, 1, 0, std::string("Adagio")}};
  MusicXmlExportOptions o;
  o.mode = ExportMode::FlagAndAnnotate;
  auto r = qualities(pages, ExportSourceLayer::RawEngine, {}, false, a);
  EXPECT_EQ(written_starts(r), (std::vector<std::pair<std::size_t, std::optional<std::string>>>{{16, "Adagio"}}));
  EXPECT_EQ(movements(r), (std::vector<std::optional<std::string>>{"First", "Adagio"}));
  auto whole = selected_model(r, o);
  ASSERT_EQ(whole.index(), 0u);
  EXPECT_TRUE(std::get<0>(whole).model.parts[0].bars[16].new_page);
  EXPECT_EQ(std::get<0>(whole).model.parts[0].bars[16].heading, std::optional<std::string>("Adagio"));
  o.movement = 0;
  auto first = export_selected(r, o);
  ASSERT_EQ(first.index(), 0u);
  const std::string& t0 = std::get<0>(first).musicxml;
  EXPECT_NE(t0.find("<measure number=\"16\">"), std::string::npos);
  EXPECT_EQ(t0.find("<measure number=\"17\">"), std::string::npos);
  EXPECT_NE(t0.find("tessaline-withheld-bars\">15<"), std::string::npos);
  EXPECT_NE(t0.find("<movement-title>First</movement-title>"), std::string::npos);
  EXPECT_TRUE(valid_against(t0, "musicxml.xsd"));
  o.movement = 1;
  const std::string t1 = std::get<0>(export_selected(r, o)).musicxml;
  EXPECT_NE(t1.find("<measure number=\"4\">"), std::string::npos);
  EXPECT_EQ(t1.find("<measure number=\"5\">"), std::string::npos);
  EXPECT_EQ(t1.find("new-page"), std::string::npos);
  EXPECT_EQ(t1.find("font-size=\"14\""), std::string::npos);
  EXPECT_NE(t1.find("<movement-title>Adagio</movement-title>"), std::string::npos);
  o.movement = 3;
  EXPECT_NE(std::get<0>(export_selected(r, o)).musicxml.find("<measure number=\"20\">"), std::string::npos);
}

// A note no letter can spell is written as a rest, and the bar says so in the lenient modes.
TEST(ExportSelected, UnspellableNoteIsNoted) {
  TestAssembly a;
  // MIDI 67 read on a C step: seven semitones from C, no spelling.
  Pages pages{page_of(1, {read_bar(0, 0.1f, 0.3f, {67, 62}, {28, 29}), read_bar(0, 0.3f, 0.5f, {60})})};
  auto r = qualities(pages, ExportSourceLayer::RawEngine, {}, false, a);
  MusicXmlExportOptions o;
  o.mode = ExportMode::FlagAndAnnotate;
  auto s = export_selected(r, o);
  ASSERT_EQ(s.index(), 0u);
  const std::string& t = std::get<0>(s).musicxml;
  EXPECT_NE(t.find("<words>Tessaline: a note that cannot be spelled is written as a rest</words>"), std::string::npos);
  EXPECT_EQ(t.find("<step>G</step>"), std::string::npos);
  EXPECT_TRUE(valid_against(t, "musicxml.xsd"));
  o.mode = ExportMode::StrictReject;
  auto strict = export_selected(r, o);
  ASSERT_EQ(strict.index(), 0u);
  EXPECT_EQ(std::get<0>(strict).musicxml.find("cannot be spelled"), std::string::npos);
}
