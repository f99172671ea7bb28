// Page readings assembled into parts: hidden staves written in, transpositions, repeats, endings
// and jumps, and the systems no part matches.
#include "score_reader/tests/assembly_parts_support.hpp"

using namespace assembly_test;

TEST(AssemblyParts, HiddenStavesAreWrittenIn) {
  // Page 1: flute, oboe, cello; page 2 leaves the oboe out.
  auto three = systems_page({3}, {whole(0, 0.1f, 0.9f, 72), whole(1, 0.1f, 0.9f, 69), whole(2, 0.1f, 0.9f, 48)});
  three.staves[0].name = "Flute";
  three.staves[1].name = "Oboe";
  three.staves[2].name = "Cello";
  B low(2 - 1, 0.1f, 0.9f, F(1, 1));
  low.note(50, F(0, 1), F(1, 1));
  low.r().written.clef = ClefOnLine{Clef::F, 4};
  std::get<Ok>(three.measures[2].music).music.written.clef = ClefOnLine{Clef::F, 4};
  auto two = systems_page({2}, {whole(0, 0.1f, 0.9f, 74), low});
  two.staves[0].name = "Fl.";
  two.staves[1].name = "Vc.";
  Pages pages{three, three, two};
  EXPECT_EQ(sa::main_layout(pages), std::optional<std::size_t>(3));
  auto h = sa::with_hidden_staves(pages);
  ASSERT_TRUE(h);
  ASSERT_EQ((*h)[2].staves.size(), 3u);
  EXPECT_GT((*h)[2].staves[2].top, (*h)[2].staves[0].bottom);
  EXPECT_LT((*h)[2].staves[2].top, (*h)[2].staves[1].top);
  const Measure& added = (*h)[2].measures.back();
  EXPECT_EQ(added.staff, 2u);
  ASSERT_TRUE(reading_of(added.music));
  EXPECT_TRUE(reading_of(added.music)->notes.empty());
  EXPECT_EQ(reading_of(added.music)->written.clef->first, Clef::G);
  auto b = std::get<0>(sa::assemble(*h, {3, 3, 2}, nullptr, {}));
  ASSERT_EQ(b.model.parts.size(), 3u);
  EXPECT_EQ(b.hidden, (std::vector<sa::Position>{{1, 2}}));
  EXPECT_TRUE(b.model.parts[1].bars[2].voices[0][0].measure_rest);
  EXPECT_EQ(b.model.parts[2].bars[2].voices[0][0].notes[0].midi, 50);
  EXPECT_EQ(sa::key_first("Clarinet in Bb 2"), "Bb Clarinet 2");
  EXPECT_EQ(sa::key_first("Horn in the wings"), "Horn in the wings");
}

TEST(AssemblyParts, HiddenBarsTakeTheKeyOfTheirOwnInstrument) {
  // The clarinet's own staff is in D (two sharps) while the flute plays in C: the hidden
  // clarinet bar keeps the clarinet's key, not the flute's.
  auto full = systems_page({2}, {whole(0, 0.1f, 0.9f, 72),
                                 B(1, 0.1f, 0.9f, F(1, 1)).note(62, F(0, 1), F(1, 1)).key(Key{1, 0, 0, 1, 0, 0, 0})});
  full.staves[0].name = "Flute";
  full.staves[1].name = "Clarinet in Bb";
  auto shortened = systems_page({1}, {whole(0, 0.1f, 0.9f, 74)});
  shortened.staves[0].name = "Flute";
  auto h = sa::with_hidden_staves({full, full, shortened});
  ASSERT_TRUE(h);
  const Measure& added = (*h)[2].measures.back();
  ASSERT_TRUE(reading_of(added.music));
  EXPECT_EQ(reading_of(added.music)->written.key, (Key{1, 0, 0, 1, 0, 0, 0}));
}

TEST(AssemblyParts, TranspositionsFollowTheEngraver) {
  auto page = [](notation::SlurEngraver e) {
    auto p = systems_page({2}, {B(0, 0.1f, 0.9f, F(1, 1)).note(70, F(0, 1), F(1, 1)).key(Key{0, 0, 0, 0, 0, 0, -1}),
                                B(1, 0.1f, 0.9f, F(1, 1)).note(72, F(0, 1), F(1, 1)).key(Key{0, 0, 0, 1, 0, 0, 0})});
    p.staves[0].name = "Flute";
    p.staves[1].name = "Clarinet in Bb";
    p.slur_engraver = e;
    return p;
  };
  auto b = built({page(notation::SlurEngraver::MuseScore)});
  ASSERT_EQ(b.model.parts.size(), 2u);
  EXPECT_FALSE(b.model.parts[0].transposition);
  ASSERT_TRUE(b.model.parts[1].transposition);
  EXPECT_EQ(b.model.parts[1].transposition->chromatic, -2);
  EXPECT_FALSE(b.model.parts[1].transposition_unknown);
  auto l = built({page(notation::SlurEngraver::LilyPond)});
  EXPECT_FALSE(l.model.parts[1].transposition);
  EXPECT_TRUE(l.model.parts[1].transposition_unknown);
}

TEST(AssemblyParts, RepeatsEndingsAndJumps) {
  auto p = systems_page({1}, {whole(0, 0.1f, 0.3f), whole(0, 0.3f, 0.5f), whole(0, 0.5f, 0.7f), whole(0, 0.7f, 0.9f)});
  p.form.repeats = {{0, 0.3f, true, false}, {0, 0.5f, false, true}};
  p.form.voltas = {{0, 0.32f, 0.5f, {1}, true}};
  p.form.jumps = {{0, 0.75f, 0.8f, notation::Jump{notation::DaCapo{notation::Until::Fine}}},
                  {0, 0.12f, 0.2f, notation::Jump{notation::Fine{}}}};
  p.slur_engraver = notation::SlurEngraver::MuseScore;
  auto b = built({p});
  ASSERT_EQ(b.model.parts.size(), 1u);
  const auto& bars = b.model.parts[0].bars;
  EXPECT_TRUE(bars[1].repeat_start);
  EXPECT_TRUE(bars[1].repeat_end);
  EXPECT_FALSE(bars[0].repeat_end);
  EXPECT_EQ(bars[1].endings_read, std::vector<std::string>{"1"});
  EXPECT_TRUE(bars[2].endings_read.empty());
  EXPECT_EQ(bars[3].jumps, (std::vector<std::pair<musicxml::Jump, musicxml::JumpUntil>>{
                               {musicxml::Jump::DaCapo, musicxml::JumpUntil::Fine}}));
  EXPECT_EQ(bars[0].jumps.size(), 1u);
  // The played order: the repeat of bar 2 under its first ending, then on to D.C. al Fine.
  EXPECT_EQ(musicxml::played_order(b.model.parts[0]), (std::vector<std::size_t>{0, 1, 2, 3, 0}));
  // No ending is started or stopped on a MuseScore page; on a Finale page the volta over bars 2
  // to 3 starts on bar 2 and stops, open, on bar 3.
  EXPECT_FALSE(bars[1].ending_start);
  p.form.voltas = {{0, 0.31f, 0.69f, {2}, false}};
  p.form.repeats.clear();
  p.slur_engraver = notation::SlurEngraver::Finale;
  auto f = built({p});
  const auto& fb = f.model.parts[0].bars;
  EXPECT_EQ(fb[1].ending_start, std::optional<std::string>("2"));
  EXPECT_FALSE(fb[1].ending_stop);
  EXPECT_FALSE(fb[2].ending_start);
  ASSERT_TRUE(fb[2].ending_stop);
  EXPECT_TRUE(fb[2].ending_stop->discontinue);
  EXPECT_EQ(fb[2].endings_read, std::vector<std::string>{"2"});
  EXPECT_TRUE(fb[3].endings_read.empty());
  // LilyPond pages give no repeat signs.
  p.slur_engraver = notation::SlurEngraver::LilyPond;
  auto l = built({p});
  EXPECT_FALSE(l.model.parts[0].bars[1].repeat_start);
}

TEST(AssemblyParts, LayoutListsSystemsNoPartMatches) {
  auto page = systems_page({2, 1}, {whole(0, 0.1f, 0.5f), whole(0, 0.5f, 0.9f), whole(1, 0.1f, 0.5f),
                                    whole(1, 0.5f, 0.9f), whole(2, 0.2f, 0.9f)});
  auto l = sa::layout({page});
  EXPECT_EQ(l.staves, std::optional<std::size_t>(2));
  ASSERT_EQ(l.dropped.size(), 1u);
  EXPECT_EQ(l.dropped[0], (musicxml::DroppedSystem{0, 2, 1, 1, 0.2f}));
  EXPECT_TRUE(sa::layout({systems_page({1}, {})}).dropped.empty());
  EXPECT_FALSE(sa::layout({systems_page({1}, {})}).staves);
  // Without a main layout the readiness check names the system with another staff count.
  EXPECT_EQ(blocker_kinds({page}), std::vector<uint8_t>{tag(sa::WhyKind::Staves)});
  // With one, the system is passed over.
  EXPECT_TRUE(blocker_kinds({page}, true).empty());
}
