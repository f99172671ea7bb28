#include <gtest/gtest.h>

#include "score_reader/src/page_reading/bars.hpp"

namespace score_reader::page_reading::bars {
namespace {

using notation::MeasureMusic;
using notation::NoteEvent;
using notation::Unplayable;

Frac F(std::uint32_t n, std::uint32_t d) { return Frac::make(n, d); }

MeasureMusic reading(Frac length, std::vector<NoteEvent> notes) {
  MeasureMusic m;
  m.length = length;
  m.notes = std::move(notes);
  for (std::size_t i = 0; i < m.notes.size(); ++i) {
    m.heads.push_back({0.1f + 0.05f * float(i), 0.2f});
    m.written.steps.push_back(std::int32_t(30 + i));
  }
  m.written.complete = true;
  return m;
}

TEST(HeldOver, FitsAfterWhatIsHeldIn) {
  // Three quarters read, a quarter held in: a whole bar with nothing running over.
  auto a = held_over(reading(F(3, 4), {{60, F(0, 1), F(3, 4), 0}}), {F(1, 4), {}}, F(1, 1), false);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->second.first, F(0, 1));
  EXPECT_TRUE(a->first.written.unbarred);
  EXPECT_EQ(a->first.notes[0].onset, F(1, 4));
  EXPECT_EQ(a->first.length, F(1, 1));

  // A whole bar read after a quarter held in: a half note moved from 3/4 to 1/1 would start at
  // the bar line, so only a loose bar takes it, keeping it at no length and carrying it on.
  const MeasureMusic full = reading(F(1, 1), {{60, F(0, 1), F(3, 4), 0}, {64, F(3, 4), F(1, 4), 0}});
  MeasureMusic runner = full;
  runner.notes[1].dur = F(1, 2);
  runner.length = F(1, 1);
  EXPECT_FALSE(held_over(runner, {F(1, 4), {}}, F(1, 1), false));
  auto loose = held_over(runner, {F(1, 4), {}}, F(1, 1), true);
  ASSERT_TRUE(loose);
  EXPECT_EQ(loose->first.notes[1].dur, F(0, 1));
  ASSERT_EQ(loose->second.second.size(), 1u);
  EXPECT_EQ(loose->second.second[0].note.dur, F(1, 4));
  EXPECT_EQ(loose->second.second[0].step, 31);

  // Too short, or held over the whole length, or held into a bar that holds notes already.
  EXPECT_FALSE(held_over(reading(F(1, 2), {}), {F(1, 4), {}}, F(1, 1), false));
  EXPECT_FALSE(held_over(reading(F(1, 2), {}), {F(1, 1), {}}, F(1, 1), false));
  MeasureMusic held = reading(F(1, 1), {});
  held.held = {{60, F(0, 1), F(1, 4), 0}};
  EXPECT_FALSE(held_over(held, {F(1, 4), {}}, F(1, 1), false));
}

TEST(HeldOver, CarriedNotesBecomeTheHeldNotes) {
  CarriedNote with_step{{67, F(0, 1), F(1, 2), 1}, {0.8f, 0.3f}, 33};
  CarriedNote without{{55, F(0, 1), F(1, 2), 2}, {0.8f, 0.4f}, std::nullopt};
  auto r = held_over(reading(F(1, 2), {{60, F(0, 1), F(1, 2), 0}}), {F(1, 2), {with_step}}, F(1, 1), false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first.held, (std::vector<NoteEvent>{{67, F(0, 1), F(1, 2), 1}}));
  EXPECT_EQ(r->first.held_heads, (std::vector<notation::Point>{{0.8f, 0.3f}}));
  EXPECT_EQ(r->first.written.held_steps, std::vector<std::int32_t>{33});
  EXPECT_TRUE(r->first.written.complete);
  auto s = held_over(reading(F(1, 2), {}), {F(1, 2), {with_step, without}}, F(1, 1), false);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->first.written.held_steps, (std::vector<std::int32_t>{33, 0}));
  EXPECT_FALSE(s->first.written.complete) << "a held note without a step";
  // A note running over the end, ending with the bar's content, is carried.
  auto over = held_over(reading(F(5, 4), {{60, F(0, 1), F(1, 4), 0}, {62, F(1, 4), F(1, 1), 0}}), {}, F(1, 1), false);
  ASSERT_TRUE(over);
  EXPECT_EQ(over->second.first, F(1, 4));
  EXPECT_EQ(over->first.notes[1].dur, F(3, 4));
  EXPECT_EQ(over->second.second.size(), 1u);
}

notation::Measure bar(std::uint64_t staff, float x0, std::optional<MeasureMusic> r) {
  notation::Measure m;
  m.staff = staff;
  m.x0 = x0;
  m.x1 = x0 + 0.2f;
  if (r) m.music = notation::Ok{*r};
  return m;
}

TEST(PlayRepeats, ARepeatSignPlaysTheBarBefore) {
  G sign;
  sign.symbol = symbols::Symbol::unit(symbols::SymbolKind::BarRepeat);
  sign.width = 10;
  auto at = [&](float centre) {
    G g = sign;
    g.x = centre * 1000 - 5;
    return g;
  };
  const MeasureMusic whole = reading(F(1, 1), {{60, F(0, 1), F(1, 1), 0}});
  std::vector<notation::Measure> ms{bar(0, 0.1f, whole), bar(0, 0.3f, std::nullopt), bar(0, 0.5f, std::nullopt),
                                    bar(0, 0.7f, std::nullopt)};
  ms[3].expected = F(3, 4);
  std::vector<notation::Measure*> all;
  for (auto& m : ms) all.push_back(&m);
  const std::vector<G> glyphs{at(0.4f), at(0.6f), at(0.8f)};
  play_repeats(all, glyphs, std::nullopt, 1000);
  EXPECT_EQ(notation::reading_of(ms[1].music) ? *notation::reading_of(ms[1].music) : MeasureMusic{}, whole);
  EXPECT_TRUE(notation::reading_of(ms[2].music)) << "two repeat bars in a row both copy";
  EXPECT_TRUE(notation::is_refusal(ms[3].music, Unplayable::Empty)) << "it expects 3/4";

  // The first bar takes the reading of the line before.
  std::vector<notation::Measure> first{bar(0, 0.3f, std::nullopt)};
  std::vector<notation::Measure*> one{&first[0]};
  play_repeats(one, glyphs, whole, 1000);
  EXPECT_TRUE(notation::reading_of(first[0].music));
}

TEST(AnchorHeld, FromTheBarBeforeOrTheOtherStaves) {
  // Staff 0 reads two bars whole; staff 1's bars are pending: the first starts a quarter late
  // (its first note stands under staff 0's second quarter), the second takes what the first
  // carries over.
  MeasureMusic upper = reading(F(1, 1), {{72, F(0, 1), F(1, 4), 0}, {74, F(1, 4), F(3, 4), 0}});
  upper.heads = {{0.12f, 0.2f}, {0.16f, 0.2f}};
  std::vector<notation::Measure> ms{bar(0, 0.1f, upper), bar(0, 0.3f, upper), bar(1, 0.1f, std::nullopt),
                                    bar(1, 0.3f, std::nullopt)};
  ms[2].music = notation::refusal(Unplayable::DoesNotFill);
  ms[3].music = notation::refusal(Unplayable::DoesNotFill);
  MeasureMusic late = reading(F(1, 1), {{48, F(0, 1), F(1, 1), 0}});
  late.heads = {{0.16f, 0.5f}};
  MeasureMusic after = reading(F(3, 4), {{50, F(0, 1), F(3, 4), 0}});
  after.heads = {{0.36f, 0.5f}};
  std::vector<Pending> pending{{after, {F(1, 1)}, 3, false}, {late, {F(1, 1)}, 2, false}};
  anchor_held(ms, pending, {0, 0}, 0.01f);
  const MeasureMusic* a = notation::reading_of(ms[2].music);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->notes[0].onset, F(1, 4));
  EXPECT_EQ(a->notes[0].dur, F(3, 4));
  EXPECT_FALSE(a->written.complete) << "started late without a note held in";
  const MeasureMusic* b = notation::reading_of(ms[3].music);
  ASSERT_TRUE(b) << "settled in a later pass, from the bar before";
  EXPECT_EQ(b->held, (std::vector<NoteEvent>{{48, F(0, 1), F(1, 4), 0}}));
  EXPECT_EQ(b->notes[0].onset, F(1, 4));

  // Two lengths that both fit: the bar stays as the staff reader left it.
  std::vector<notation::Measure> two{bar(0, 0.1f, upper), bar(1, 0.1f, std::nullopt)};
  two[1].music = notation::refusal(Unplayable::DoesNotFill);
  MeasureMusic same = reading(F(3, 4), {{48, F(0, 1), F(3, 4), 0}});
  same.heads = {{0.12f, 0.5f}};
  anchor_held(two, {{same, {F(3, 4), F(3, 4)}, 1, false}}, {0, 0}, 0.01f);
  EXPECT_TRUE(notation::is_refusal(two[1].music, Unplayable::DoesNotFill));
}

}  // namespace
}  // namespace score_reader::page_reading::bars
