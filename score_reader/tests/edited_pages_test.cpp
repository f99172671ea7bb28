// The steps that make a reading ready for the assembly read the reading in place: they copy the
// pages they change, leave the others the reading's own, and never write the reading.
#include "score_reader/tests/assembly_parts_support.hpp"

#include "score_reader/src/assembly/cleanup.hpp"
#include "score_reader/src/assembly/hidden.hpp"
#include "score_reader/src/assembly/ties.hpp"
#include "score_reader/src/musicxml/quality.hpp"
#include "score_reader/src/notation/pages_view.hpp"

using namespace assembly_test;
using score_reader::notation::EditedPages;
using score_reader::notation::PagesView;

namespace {

// Flute, oboe and cello; the third page's system leaves the oboe out, and its flute bar is two
// half notes tied within the bar, as a staff reading gives them.
Pages orchestra() {
  auto three = systems_page({3}, {whole(0, 0.1f, 0.9f, 72), whole(1, 0.1f, 0.9f, 69), whole(2, 0.1f, 0.9f, 48)});
  three.staves[0].name = "Flute";
  three.staves[1].name = "Oboe";
  three.staves[2].name = "Cello";
  B tied(0, 0.1f, 0.9f, F(1, 1));
  tied.note(74, F(0, 1), F(1, 2)).note(74, F(1, 2), F(1, 2));
  tied.r().tied.push_back({74, F(1, 2), F(1, 2), 0});
  B low(1, 0.1f, 0.9f, F(1, 1));
  low.note(50, F(0, 1), F(1, 1));
  low.r().written.clef = ClefOnLine{Clef::F, 4};
  std::get<Ok>(three.measures[2].music).music.written.clef = ClefOnLine{Clef::F, 4};
  auto two = systems_page({2}, {tied, low});
  two.staves[0].name = "Fl.";
  two.staves[1].name = "Vc.";
  return {three, three, two};
}

}  // namespace

TEST(EditedPages, APageIsCopiedOnceWhenFirstChanged) {
  const Pages reading = orchestra();
  const Pages before = reading;
  EditedPages pages(reading);
  EXPECT_EQ(&pages[1], &reading[1]);
  score_reader::notation::PageNotation& copy = pages.edit(1);
  EXPECT_NE(&copy, &reading[1]);
  EXPECT_EQ(copy, reading[1]);
  copy.staves[0].name = "Piccolo";
  EXPECT_EQ(&pages.edit(1), &copy) << "a second change writes the same copy";
  pages.set(2, reading[0]);
  pages.set(2, reading[1]);
  EXPECT_EQ(pages.changed(), 2u);
  EXPECT_EQ(reading, before);
  const PagesView view = pages;
  ASSERT_EQ(view.size(), 3u);
  EXPECT_EQ(&view[0], &reading[0]);
  EXPECT_EQ(view[1].staves[0].name, "Piccolo");
  EXPECT_EQ(view[2], reading[1]);
  std::vector<std::string> names;
  for (const auto& page : view) names.push_back(*page.staves[0].name);
  EXPECT_EQ(names, (std::vector<std::string>{"Flute", "Piccolo", "Flute"}));
  EXPECT_EQ(view.copied(), (Pages{reading[0], view[1], reading[1]}));
}

TEST(EditedPages, TheStepsCopyOnlyThePagesTheyChange) {
  const Pages reading = orchestra();
  const Pages before = reading;
  EditedPages ready(reading);
  EXPECT_TRUE(sa::join_ties(ready));
  EXPECT_EQ(ready.changed(), 1u);
  EXPECT_FALSE(sa::drop_slivers(ready));
  EXPECT_FALSE(sa::expand_multirests(ready));
  EXPECT_FALSE(sa::join_cut_bars(ready));
  EXPECT_TRUE(sa::add_hidden_staves(ready));
  EXPECT_EQ(ready.changed(), 1u) << "the tied bar and the hidden staff are on one page";
  EXPECT_EQ(&ready[0], &reading[0]);
  EXPECT_EQ(&ready[1], &reading[1]);
  EXPECT_EQ(reading, before) << "the reading is never written";
  EXPECT_EQ(ready[2].staves.size(), 3u);
  const auto* flute = reading_of(ready[2].measures[0].music);
  ASSERT_NE(flute, nullptr);
  ASSERT_EQ(flute->notes.size(), 1u);
  EXPECT_EQ(flute->notes[0].dur, F(1, 1));

  // The same pages as the steps that copy the whole score make.
  EditedPages joined(reading);
  sa::join_ties(joined);
  const Pages whole = joined.view().copied();
  auto hidden = sa::with_hidden_staves(whole);
  ASSERT_TRUE(hidden);
  EXPECT_EQ(ready.view().copied(), *hidden);
  EXPECT_EQ(score_reader::musicxml::readiness(reading), std::nullopt);
}
