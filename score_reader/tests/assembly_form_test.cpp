// Page readings assembled into parts: repeats, endings and jumps as each engraver gives them, and
// the systems no part matches.
#include "score_reader/tests/assembly_parts_support.hpp"

using namespace assembly_test;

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
  // The closed first ending over bar 2 starts and stops there; on a Finale page the volta over
  // bars 2 to 3 starts on bar 2 and stops, open, on bar 3.
  EXPECT_EQ(bars[1].ending_start, std::optional<std::string>("1"));
  ASSERT_TRUE(bars[1].ending_stop);
  EXPECT_FALSE(bars[1].ending_stop->discontinue);
  const auto repeats = p.form.repeats;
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
  // Every engraver's repeat signs and endings are taken as printed: LilyPond's, Sibelius's and
  // Capella's as well.
  p.form.repeats = repeats;
  for (auto e : {notation::SlurEngraver::LilyPond, notation::SlurEngraver::Sibelius, notation::SlurEngraver::Capella}) {
    p.slur_engraver = e;
    auto l = built({p});
    const auto& lb = l.model.parts[0].bars;
    EXPECT_TRUE(lb[1].repeat_start);
    EXPECT_TRUE(lb[1].repeat_end);
    EXPECT_EQ(lb[1].ending_start, std::optional<std::string>("2"));
    ASSERT_TRUE(lb[2].ending_stop);
    EXPECT_TRUE(lb[2].ending_stop->discontinue) << "an open bracket";
  }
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
