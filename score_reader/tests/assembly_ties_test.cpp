// Tied heads as a staff reading may give them, brought to the one note the written score holds.
#include <gtest/gtest.h>

#include "score_reader/src/assembly/ties.hpp"
#include "score_reader/src/musicxml/assembly.hpp"
#include "score_reader/tests/export_support.hpp"

using namespace export_test;
namespace sa = score_reader::assembly;

namespace {

// Hand-built bars check how sa::ties_joined turns heads that were read apart but tied into single
// notes, and one tie is then followed through the export's assembly. In the input, tied marks
// heads continued from an earlier head and tied_out marks heads that lead on to a later one.
// Joining lengthens the first head of a chain inside the bar, moves a note sustained from the bar
// before out of notes into held, and keeps heads, steps, ornaments and graces matched to the notes
// that remain.
NoteEvent n(uint8_t midi, Frac on, Frac dur) { return {midi, on, dur, 0}; }

// A read bar of 4/4 with these notes, each head's step the note's own.
MeasureMusic music(std::vector<NoteEvent> notes) {
  MeasureMusic r;
  r.length = F(1, 1);
  r.notes = std::move(notes);
  for (const NoteEvent& e : r.notes) {
    // Integer division maps semitones to staff steps with midi 60 at 28: 64 gives 28 + 28 / 12 =
    // 30 and 67 gives 28 + 49 / 12 = 32. The step lists expected below rest on these numbers.
    r.written.steps.push_back(28 + (e.midi - 60) * 7 / 12);
    r.heads.emplace_back(0.1f + float(e.onset.to_double()), 0.2f);
  }
  r.written.key = Key{};
  r.written.meter = WrittenMeter{F(1, 1), std::nullopt, false};
  r.written.clef = ClefOnLine{Clef::G, 2};
  r.written.complete = true;
  return r;
}

TEST(AssemblyTies, TiedHeadsBecomeOneNote) {
  // Here in is the bar before joining; the other lists are what the joined bar must hold, in the
  // same order, since they are compared as whole vectors.
  struct Case {
    const char* name;
    MeasureMusic in;
    std::vector<NoteEvent> notes, held, tied, tied_out;
    std::vector<int32_t> held_steps, tied_steps;
  };
  std::vector<Case> cases;
  {
    // The two heads on 60 add up to 1/4 + 1/8 = 3/8. The second stays recorded in tied with its
    // step 28, while tied_out empties because that tie ends inside the bar.
    MeasureMusic m = music({n(60, F(0, 1), F(1, 4)), n(60, F(1, 4), F(1, 8)), n(62, F(3, 8), F(5, 8))});
    m.tied = {n(60, F(1, 4), F(1, 8))};
    m.tied_out = {n(60, F(0, 1), F(1, 4))};
    cases.push_back({"a tie within the bar",
                     m,
                     {n(60, F(0, 1), F(3, 8)), n(62, F(3, 8), F(5, 8))},
                     {},
                     {n(60, F(1, 4), F(1, 8))},
                     {},
                     {},
                     {28}});
  }
  {
    // The tied head starts at 0 with no earlier head in this bar to join, so it leaves notes and
    // becomes held, taking its step 30 along.
    MeasureMusic m = music({n(64, F(0, 1), F(1, 4)), n(62, F(1, 4), F(3, 4))});
    m.tied = {n(64, F(0, 1), F(1, 4))};
    cases.push_back(
        {"a tie from the bar before", m, {n(62, F(1, 4), F(3, 4))}, {n(64, F(0, 1), F(1, 4))}, {}, {}, {30}, {}});
  }
  {
    // A chain of three: 1/2 + 1/4 + 1/4 fills the bar. The last head is also tied on with nothing
    // after it here, so tied_out keeps one entry, and that entry is the whole joined note rather
    // than the last head.
    MeasureMusic m = music({n(60, F(0, 1), F(1, 2)), n(60, F(1, 2), F(1, 4)), n(60, F(3, 4), F(1, 4))});
    m.tied = {n(60, F(1, 2), F(1, 4)), n(60, F(3, 4), F(1, 4))};
    m.tied_out = {n(60, F(0, 1), F(1, 2)), n(60, F(1, 2), F(1, 4)), n(60, F(3, 4), F(1, 4))};
    cases.push_back({"three heads tied on over the bar's end",
                     m,
                     {n(60, F(0, 1), F(1, 1))},
                     {},
                     {n(60, F(1, 2), F(1, 4)), n(60, F(3, 4), F(1, 4))},
                     {n(60, F(0, 1), F(1, 1))},
                     {},
                     {28, 28}});
  }
  {
    // Both rules meet: the first head is held from the bar before, and the second extends that
    // held note to 1/4 + 1/4 = 1/2. Only the second head is listed in tied, so step 32 appears
    // once in held_steps and once in tied_steps.
    MeasureMusic m = music({n(67, F(0, 1), F(1, 4)), n(67, F(1, 4), F(1, 4)), n(65, F(1, 2), F(1, 2))});
    m.tied = {n(67, F(0, 1), F(1, 4)), n(67, F(1, 4), F(1, 4))};
    cases.push_back({"held over the bar line, then tied within it",
                     m,
                     {n(65, F(1, 2), F(1, 2))},
                     {n(67, F(0, 1), F(1, 2))},
                     {n(67, F(1, 4), F(1, 4))},
                     {},
                     {32},
                     {32}});
  }
  for (const Case& c : cases) {
    auto out = sa::ties_joined(c.in);
    // An empty result means there was nothing to change, so each case must yield a bar before it
    // is dereferenced.
    ASSERT_TRUE(out) << c.name;
    EXPECT_EQ(out->notes, c.notes) << c.name;
    EXPECT_EQ(out->held, c.held) << c.name;
    EXPECT_EQ(out->tied, c.tied) << c.name;
    EXPECT_EQ(out->tied_out, c.tied_out) << c.name;
    EXPECT_EQ(out->written.held_steps, c.held_steps) << c.name;
    EXPECT_EQ(out->written.tied_steps, c.tied_steps) << c.name;
    // Heads and steps are matched to notes by index, so removing a note must remove its entries in
    // both; held_heads pairs with held in the same way.
    EXPECT_EQ(out->heads.size(), out->notes.size()) << c.name;
    EXPECT_EQ(out->written.steps.size(), out->notes.size()) << c.name;
    EXPECT_EQ(out->held_heads.size(), out->held.size()) << c.name;
  }
  // A bar already in that form, and one without ties, are left as they are.
  MeasureMusic joined = music({n(60, F(0, 1), F(3, 8)), n(62, F(3, 8), F(5, 8))});
  // This tied entry at 1/4 has no note of its own in notes: it lies within the 3/8 note and
  // already has its step, which is how a joined bar looks. Joining must therefore not extend the
  // note a second time.
  joined.tied = {n(60, F(1, 4), F(1, 8))};
  joined.written.tied_steps = {28};
  EXPECT_FALSE(sa::ties_joined(joined));
  EXPECT_FALSE(sa::ties_joined(music({n(60, F(0, 1), F(1, 1))})));
}

TEST(AssemblyTies, OrnamentsAndGracesFollowTheirNotes) {
  MeasureMusic m = music({n(64, F(0, 1), F(1, 4)), n(62, F(1, 4), F(1, 4)), n(60, F(1, 2), F(1, 2))});
  m.tied = {n(64, F(0, 1), F(1, 4))};
  // Ornaments and graces point at notes by index. Once note 0 becomes held, the note at index 2
  // moves to index 1, and both references have to follow it.
  m.ornaments = {{0, notation::Ornamentation{}}, {2, notation::Ornamentation{}}};
  m.graces = {{2, 59, false, {0.5f, 0.2f}}};
  auto out = sa::ties_joined(m);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->ornaments.size(), 1u) << "the held note is not struck: its ornament goes";
  EXPECT_EQ(out->ornaments[0].first, 1u);
  ASSERT_EQ(out->graces.size(), 1u);
  EXPECT_EQ(out->graces[0].note, 1u);
}

// Through the export's assembly: a note tied over the bar line is written as one tie and
// sounds as one held note.
TEST(AssemblyTies, ATieOverTheBarLineIsWrittenAndHeld) {
  Measure a, b;
  a.staff = b.staff = 0;
  a.x0 = 0.1f, a.x1 = 0.5f, b.x0 = 0.5f, b.x1 = 0.9f;
  a.expected = b.expected = F(1, 1);
  MeasureMusic first = music({n(60, F(0, 1), F(1, 2)), n(64, F(1, 2), F(1, 2))});
  // The tie is marked on both sides of the bar line, as tied_out here and as tied in the second
  // bar. The test passes the raw heads and does not call ties_joined itself.
  first.tied_out = {n(64, F(1, 2), F(1, 2))};
  MeasureMusic second = music({n(64, F(0, 1), F(1, 2)), n(60, F(1, 2), F(1, 2))});
  second.tied = {n(64, F(0, 1), F(1, 2))};
  a.music = Ok{first};
  b.music = Ok{second};
  PageNotation p = page_of(1, {a, b});
  auto r = score_assembly().assemble({p}, true, [](const BarKey&) { return true; }, {});
  // Index 0 is the Assembled alternative, which std::get<0> needs on the next line.
  ASSERT_EQ(r.index(), 0u);
  const Assembled& done = std::get<0>(r);
  EXPECT_TRUE(done.with_withheld.empty());
  const auto& bars = done.model.parts.at(0).bars;
  ASSERT_EQ(bars.size(), 2u);
  // The tie joins the last event of the first bar to the first event of the second, so those two
  // are compared.
  const Sounding& from = bars[0].voices.at(0).back().notes.at(0);
  const Sounding& to = bars[1].voices.at(0).front().notes.at(0);
  EXPECT_EQ(from.midi, 64);
  EXPECT_TRUE(from.tie_start);
  EXPECT_EQ(to.midi, 64);
  EXPECT_TRUE(to.tie_stop);
  // The chain ends at this note, so it stops a tie without starting another.
  EXPECT_FALSE(to.tie_start);
}

}  // namespace
