// Page readings assembled into parts: hidden staves written in with their instrument's key, and
// transpositions as the engraver gives them.
#include "score_reader/tests/assembly_parts_support.hpp"

#include "score_reader/src/assembly/hidden.hpp"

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

TEST(AssemblyParts, TranspositionsFollowTheNameWhicheverProgramEngravedThePage) {
  auto page = [](notation::SlurEngraver e) {
    auto p = systems_page({2}, {B(0, 0.1f, 0.9f, F(1, 1)).note(70, F(0, 1), F(1, 1)).key(Key{0, 0, 0, 0, 0, 0, -1}),
                                B(1, 0.1f, 0.9f, F(1, 1)).note(72, F(0, 1), F(1, 1)).key(Key{0, 0, 0, 1, 0, 0, 0})});
    p.staves[0].name = "Flute";
    p.staves[1].name = "Clarinet in Bb";
    p.slur_engraver = e;
    return p;
  };
  for (auto engraver : {notation::SlurEngraver::MuseScore, notation::SlurEngraver::LilyPond,
                        notation::SlurEngraver::Dorico, notation::SlurEngraver::Other}) {
    auto b = built({page(engraver)});
    ASSERT_EQ(b.model.parts.size(), 2u);
    EXPECT_FALSE(b.model.parts[0].transposition);
    ASSERT_TRUE(b.model.parts[1].transposition);
    EXPECT_EQ(b.model.parts[1].transposition->chromatic, -2);
    EXPECT_EQ(b.model.parts[1].transposition->diatonic, -1);
    EXPECT_FALSE(b.model.parts[1].transposition_unknown);
  }
}

TEST(AssemblyParts, AStaffThePageEdgeCutsOffIsNotWrittenAsResting) {
  // Flute, oboe and cello; on the full pages the cello runs past the foot of the page. A system
  // that prints only flute and oboe low on its page lost the cello to the page's edge: its bars
  // are written as not read. The same system high on its page, or a score whose cello stays on
  // the page, left out a resting cello.
  auto page = [](float top, std::size_t staves, float gap) {
    PageNotation p;
    p.size_pts = {595.0f, 842.0f};
    for (std::size_t i = 0; i < staves; ++i) {
      float y = top + gap * float(i);
      p.staves.push_back({y, y + 0.02f, 0.1f, 0.9f, 0, {}});
    }
    const char* names[] = {"Flute", "Oboe", "Cello"};
    for (std::size_t i = 0; i < staves; ++i) p.staves[i].name = names[i];
    for (std::size_t i = 0; i < staves; ++i) p.measures.push_back(whole(i, 0.1f, 0.9f, int(72 - 12 * i)));
    return p;
  };
  struct Case {
    float full_top, short_top;
    bool written_as_rest;
  };
  for (const Case& c : {Case{0.9f, 0.9f, false}, Case{0.9f, 0.1f, true}, Case{0.5f, 0.9f, true}}) {
    PageNotation full = page(c.full_top, 3, 0.05f);
    auto h = sa::with_hidden_staves({full, full, page(c.short_top, 2, 0.05f)});
    ASSERT_TRUE(h);
    ASSERT_EQ((*h)[2].staves.size(), 3u);
    const Measure& added = (*h)[2].measures.back();
    EXPECT_EQ(added.staff, 2u);
    EXPECT_EQ(reading_of(added.music) != nullptr, c.written_as_rest) << c.full_top << " " << c.short_top;
    if (!c.written_as_rest) {
      EXPECT_TRUE(is_refusal(added.music, Unplayable::Empty));
    }
  }
}
