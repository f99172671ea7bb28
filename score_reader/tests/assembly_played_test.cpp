// The order in which the assembled bars sound, the movements the export finds, and the numbers
// the bars are called by.
#include <gtest/gtest.h>

#include "score_reader/src/assembly/numbers.hpp"
#include "score_reader/src/assembly/parts.hpp"
#include "score_reader/src/musicxml/assembly.hpp"
#include "score_reader/tests/export_support.hpp"

using namespace export_test;
namespace sa = score_reader::assembly;
using FormJump = score_reader::notation::Jump;
using score_reader::notation::SlurEngraver;
using score_reader::notation::SystemCues;
using score_reader::notation::Until;

namespace {

const KeepFilter kKeepAll = [](const BarKey&) { return true; };

// A bar of four quarter notes of one pitch.
Measure bar(std::size_t staff, float x0, float x1, uint8_t midi) {
  Measure m = read_bar(staff, x0, x1, {midi, midi, midi, midi});
  std::get<Ok>(m.music).music.written.complete = true;
  return m;
}

// Two staves in one system, four bars each, every bar of staff 0 with its own pitch.
PageNotation four_bars() {
  std::vector<Measure> ms;
  const float edges[5] = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
  for (std::size_t staff = 0; staff < 2; ++staff)
    for (int j = 0; j < 4; ++j)
      ms.push_back(bar(staff, edges[j], edges[j + 1], uint8_t(60 + 2 * j + (staff ? -24 : 0))));
  return page_of(2, std::move(ms));
}

std::vector<std::vector<std::size_t>> orders_of(const Pages& pages) {
  auto r = score_assembly().assemble(pages, true, kKeepAll, {});
  if (r.index() != 0) {
    ADD_FAILURE() << "not assembled: " << (std::get<1>(r).places.empty() ? "" : std::get<1>(r).places[0]);
    return {};
  }
  std::vector<std::vector<std::size_t>> out;
  for (const Part& p : std::get<0>(r).model.parts) out.push_back(played_order(p));
  return out;
}

using notation::JumpMark;
using notation::RepeatBar;
using notation::VoltaMark;

TEST(AssemblyPlayed, EveryPartSoundsInTheOrderTheFormSignsSay) {
  struct Case {
    const char* name;
    SlurEngraver engraver;
    std::vector<RepeatBar> repeats;
    std::vector<VoltaMark> voltas;
    std::vector<JumpMark> jumps;
    std::vector<std::size_t> want;
  };
  const std::vector<Case> cases = {
      {"no signs", SlurEngraver::MuseScore, {}, {}, {}, {0, 1, 2, 3}},
      {"a repeat of the middle bars",
       SlurEngraver::MuseScore,
       {{0, 0.3f, true, false}, {0, 0.7f, false, true}},
       {},
       {},
       {0, 1, 2, 1, 2, 3}},
      {"first and second endings",
       SlurEngraver::MuseScore,
       {{0, 0.5f, false, true}},
       {{0, 0.31f, 0.49f, {1}, true}, {0, 0.51f, 0.69f, {2}, false}},
       {},
       {0, 1, 0, 2, 3}},
      {"D.C. al Fine",
       SlurEngraver::MuseScore,
       {},
       {},
       {{0, 0.42f, 0.48f, FormJump{notation::Fine{}}}, {0, 0.8f, 0.88f, FormJump{notation::DaCapo{Until::Fine}}}},
       {0, 1, 2, 3, 0, 1}},
      {"D.S. al Coda",
       SlurEngraver::MuseScore,
       {},
       {},
       {{0, 0.35f, 0.4f, FormJump{notation::Segno{}}},
        {0, 0.42f, 0.48f, FormJump{notation::ToCoda{}}},
        {0, 0.6f, 0.68f, FormJump{notation::DalSegno{Until::Coda}}},
        {0, 0.75f, 0.8f, FormJump{notation::Coda{}}}},
       {0, 1, 2, 1, 3}},
      {"a repeat on a LilyPond page",
       SlurEngraver::LilyPond,
       {{0, 0.3f, true, false}, {0, 0.7f, false, true}},
       {},
       {},
       {0, 1, 2, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    PageNotation p = four_bars();
    p.slur_engraver = c.engraver;
    p.form.repeats = c.repeats;
    p.form.voltas = c.voltas;
    p.form.jumps = c.jumps;
    auto orders = orders_of({p});
    ASSERT_EQ(orders.size(), 2u) << c.name;
    EXPECT_EQ(orders[0], c.want) << c.name;
    EXPECT_EQ(orders[1], c.want) << c.name << ": the lower staff";
  }
}

TEST(AssemblyPlayed, BarsLeftOutKeepTheirPlaceInTheOrder) {
  PageNotation p = four_bars();
  p.form.repeats = {{0, 0.3f, true, false}, {0, 0.7f, false, true}};
  auto r = score_assembly().assemble({p}, true, [](const BarKey& k) { return !(k.staff == 0 && k.x == 0.5f); }, {});
  ASSERT_EQ(r.index(), 0u);
  const Assembled& a = std::get<0>(r);
  EXPECT_EQ(a.with_withheld, std::vector<std::size_t>{2});
  EXPECT_EQ(played_order(a.model.parts[0]), (std::vector<std::size_t>{0, 1, 2, 1, 2, 3}));
}

TEST(AssemblyPlayed, EachMovementRepeatsFromItsOwnStart) {
  // Two systems of one staff, two bars each; the second system is headed as a new movement.
  // Both movements end on a bare end repeat, which goes back to its own movement's start.
  PageNotation p;
  for (std::uint64_t s = 0; s < 2; ++s) p.staves.push_back({0.1f + 0.2f * s, 0.14f + 0.2f * s, 0.1f, 0.9f, s, {}});
  p.measures = {bar(0, 0.1f, 0.5f, 60), bar(0, 0.5f, 0.9f, 62), bar(1, 0.1f, 0.5f, 64), bar(1, 0.5f, 0.9f, 65)};
  p.form.repeats = {{0, 0.9f, false, true}, {1, 0.9f, false, true}};
  SystemCues first, second;
  first.heading = "I. Prelude";
  first.top_staff = 0;
  first.x0 = 0.1f;
  second.heading = "II. Air";
  second.top_staff = 1;
  second.x0 = 0.1f;
  p.systems = {first, second};
  p.slur_engraver = SlurEngraver::MuseScore;
  auto orders = orders_of({p});
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0], (std::vector<std::size_t>{0, 1, 0, 1, 2, 3, 2, 3}));
  ASSERT_EQ(score_assembly().movement_starts({p}).size(), 1u);
  const MovementStart s = score_assembly().movement_starts({p})[0];
  EXPECT_EQ(s.page, 0u);
  EXPECT_EQ(s.staff, 1u);
  EXPECT_EQ(s.title, std::optional<std::string>("II. Air"));
  EXPECT_EQ(s.cues, std::vector<uint8_t>{0});
  EXPECT_EQ(score_assembly().first_heading({p}), std::optional<std::string>("I. Prelude"));
  EXPECT_EQ(score_assembly().first_title({p}), std::optional<std::string>("I. Prelude"));
}

// A movement may begin with a short bar, as a pickup: at a system that starts a movement it is
// written as read, elsewhere it keeps the score from being written.
TEST(AssemblyPlayed, AMovementMayStartWithAShortBar) {
  PageNotation p;
  for (std::uint64_t s = 0; s < 2; ++s) p.staves.push_back({0.1f + 0.2f * s, 0.14f + 0.2f * s, 0.1f, 0.9f, s, {}});
  Measure pickup = bar(1, 0.1f, 0.3f, 67);
  MeasureMusic& r = std::get<Ok>(pickup.music).music;
  r.length = F(1, 4);
  r.notes.resize(1);
  r.heads.resize(1);
  r.written.steps.resize(1);
  p.measures = {bar(0, 0.1f, 0.5f, 60), bar(0, 0.5f, 0.9f, 62), pickup, bar(1, 0.3f, 0.9f, 64)};
  p.slur_engraver = SlurEngraver::MuseScore;
  auto blocked = sa::assemble({p}, {}, nullptr, {});
  EXPECT_EQ(blocked.index(), 1u) << "a short bar inside one movement";
  SystemCues first, second;
  first.heading = "I.";
  second.heading = "II.";
  second.top_staff = 1;
  p.systems = {first, second};
  auto written = sa::assemble({p}, {}, nullptr, {});
  ASSERT_EQ(written.index(), 0u);
  EXPECT_EQ(std::get<0>(written).model.parts.at(0).bars.at(2).length, F(1, 4));
}

// The numbers of the bars: numbering runs on across systems, every staff of a system shares
// them, a system's longest staff moves the count on, and a sliver before a staff's first bar line
// has none.
TEST(AssemblyNumbers, BarsAreNumberedBySystemAcrossPages) {
  const auto pages = pages_to_number();
  const PageNotation& one = pages[0];
  const PageNotation& two = pages[1];
  auto n = sa::number_bars(pages);
  struct Want {
    std::size_t page, measure;
    std::optional<std::uint64_t> number;
  };
  const Want wants[] = {
      {0, 0, std::nullopt}, {0, 2, 1},  {0, 1, 2},  {1, 0, 3},           {1, 1, 3}, {1, 6, 6}, {1, 7, 6}, {1, 8, 7},
      {1, 12, 11},          {1, 13, 7}, {1, 15, 9}, {2, 0, std::nullopt}};
  for (const Want& w : wants)
    EXPECT_EQ(n.number_of(w.page, w.measure), w.number) << "page " << w.page << " measure " << w.measure;
  EXPECT_EQ(n.count, 11u);
  EXPECT_EQ(score_assembly().printed_number({one, two}, 1, 12), std::optional<std::uint64_t>(11));
  EXPECT_EQ(sa::number_bars({}).count, 0u);
}

}  // namespace
