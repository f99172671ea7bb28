// The page reader's small decisions: the slurs of a page with their JSON form, and the tie arcs
// that mark their notes.
#include <gtest/gtest.h>

#include <cmath>

#include "score_reader/src/notation/json.hpp"
#include "score_reader/src/page_reading/slurs.hpp"
#include "score_reader/src/page_reading/ties.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace score_reader;
using namespace score_reader::page_reading;
using notation::G;
using notation::SlurEngraver;
using symbols::Clef;
using symbols::Symbol;
using symbols::SymbolKind;

Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }

// A page of two systems of one staff each, four bars of quarter notes a staff.
notation::PageNotation slur_page() {
  notation::PageNotation p;
  p.staves = {notation::Staff{0.1f, 0.15f, 0.1f, 0.9f, 0, std::nullopt},
              notation::Staff{0.3f, 0.35f, 0.1f, 0.9f, 1, std::nullopt},
              notation::Staff{0.5f, 0.55f, 0.1f, 0.9f, 2, std::nullopt}};
  for (uint64_t s = 0; s < 3; ++s) {
    notation::Measure m;
    m.staff = s;
    m.x0 = 0.1f;
    m.x1 = 0.9f;
    notation::MeasureMusic mm;
    mm.length = F(1, 1);
    for (uint32_t j = 0; j < 4; ++j) {
      mm.notes.push_back(notation::NoteEvent{uint8_t(60 + j), F(j, 4), F(1, 4), 0});
      mm.heads.emplace_back(0.2f + 0.2f * float(j), 0.12f + 0.2f * float(s));
    }
    m.music = notation::Ok{mm};
    p.measures.push_back(m);
  }
  return p;
}
ArcEnd at_head(uint64_t staff, uint32_t j) { return ArcNotes{{{0.2f + 0.2f * float(j), 0.12f + 0.2f * float(staff)}}}; }
StaffArc arc(ArcEnd a, ArcEnd b, float id, bool above = true) {
  return StaffArc{a, b, Rect{id, 0, id + 0.1f, 0.1f}, above, false, false};
}

TEST(PageReadingSlurs, ArcsBecomeSlursOrSkipsWithTheirReasons) {
  using notation::Why;
  auto p = slur_page();
  std::vector<std::vector<StaffArc>> arcs(3);
  StaffArc tie = arc(at_head(1, 0), at_head(1, 1), 0.01f);
  tie.tie = true;
  StaffArc tuplet = arc(at_head(1, 0), at_head(1, 2), 0.02f);
  tuplet.tuplet = true;
  arcs[1] = {
      arc(at_head(1, 0), at_head(1, 2), 0.1f),              // slur 0
      arc(at_head(1, 0), at_head(1, 2), 0.11f),             // the same ends again: dropped
      tie,                                                  // Tie
      arc(at_head(1, 1), at_head(1, 1), 0.2f),              // OneNote
      arc(Off::OnRest, at_head(1, 3), 0.3f),                // Rest
      arc(at_head(1, 0), Off::SmallHead, 0.4f),             // Grace
      arc(Off::NotOneChord, at_head(1, 1), 0.5f),           // Between
      arc(Off::BeforeLine, Off::AfterLine, 0.6f),           // Nowhere
      arc(ArcNotes{{{0.21f, 0.3f}}}, at_head(1, 2), 0.7f),  // NotANote
      tuplet,                                               // Tuplet
      arc(at_head(1, 1), at_head(1, 3), 0.8f),              // TwoStaves with staff 0's copy
  };
  arcs[0] = {arc(at_head(0, 0), at_head(0, 1), 0.8f), arc(at_head(0, 1), at_head(0, 0), 0.01f)};
  auto got = page_slurs(p, arcs);
  ASSERT_EQ(got.slurs.size(), 1u);
  EXPECT_EQ(got.slurs[0].staff, 1u);
  EXPECT_EQ(got.slurs[0].from, (notation::NoteRef{1, 0}));
  EXPECT_EQ(got.slurs[0].to, (notation::NoteRef{1, 2}));
  std::vector<std::pair<uint64_t, Why>> skips;
  for (const auto& s : got.skips) skips.emplace_back(s.staff, s.why);
  EXPECT_EQ(skips, (std::vector<std::pair<uint64_t, Why>>{{0, Why::Tie},
                                                          {1, Why::Tie},
                                                          {1, Why::OneNote},
                                                          {1, Why::Rest},
                                                          {1, Why::Grace},
                                                          {1, Why::Between},
                                                          {1, Why::Nowhere},
                                                          {1, Why::NotANote},
                                                          {1, Why::Tuplet},
                                                          {0, Why::TwoStaves},
                                                          {1, Why::TwoStaves}}));
}

TEST(PageReadingSlurs, CutSlursArePairedAcrossLinesAndSetAsideAtPageTurns) {
  using notation::Why;
  auto p = slur_page();
  std::vector<std::vector<StaffArc>> arcs(3);
  arcs[0] = {arc(Off::BeforeLine, at_head(0, 1), 0.1f),           // enters the first system: page turn
             arc(at_head(0, 2), Off::AfterLine, 0.2f)};           // leaves it for staff 1
  arcs[1] = {arc(Off::BeforeLine, at_head(1, 1), 0.3f),           // continues staff 0's slur
             arc(at_head(1, 2), Off::AfterLine, 0.4f),            // two slurs enter staff 2: unpaired
             arc(Off::BeforeLine, at_head(1, 3), 0.45f, false)};  // nobody leaves below: unpaired
  arcs[2] = {arc(Off::BeforeLine, at_head(2, 1), 0.5f), arc(Off::BeforeLine, at_head(2, 2), 0.6f),
             arc(at_head(2, 2), Off::AfterLine, 0.7f)};  // leaves the last system: page turn
  auto got = page_slurs(p, arcs);
  ASSERT_EQ(got.slurs.size(), 2u);
  EXPECT_EQ(got.slurs[0].staff, 0u);
  EXPECT_FALSE(got.slurs[0].to);
  EXPECT_EQ(got.slurs[0].joined, std::optional<uint64_t>(1)) << "renumbered after the skipped slur";
  EXPECT_EQ(got.slurs[1].staff, 1u);
  EXPECT_FALSE(got.slurs[1].from);
  ASSERT_EQ(got.edge.size(), 2u);
  EXPECT_EQ(got.edge[0].to, (notation::NoteRef{0, 1}));
  EXPECT_EQ(got.edge[1].from, (notation::NoteRef{2, 2}));
  std::vector<std::pair<uint64_t, Why>> skips;
  for (const auto& s : got.skips) skips.emplace_back(s.staff, s.why);
  EXPECT_EQ(skips, (std::vector<std::pair<uint64_t, Why>>{{0, Why::PageTurn},
                                                          {1, Why::Unpaired},
                                                          {2, Why::PageTurn},
                                                          {1, Why::Unpaired},
                                                          {2, Why::Unpaired},
                                                          {2, Why::Unpaired}}));
  EXPECT_EQ(next_line_staff(p, 0), std::optional<std::size_t>(1));
  EXPECT_EQ(next_line_staff(p, 2), std::nullopt);
}

TEST(PageReadingSlurs, ARefusedStaffKeepsNoSlurs) {
  auto p = slur_page();
  p.measures[1].music = notation::refusal(notation::Unplayable::DoesNotFill);
  std::vector<std::vector<StaffArc>> arcs(3);
  arcs[1] = {arc(at_head(1, 0), at_head(1, 2), 0.1f)};
  auto got = page_slurs(p, arcs);
  ASSERT_EQ(got.skips.size(), 1u);
  EXPECT_EQ(got.skips[0].why, notation::Why::RefusedStaff);
  p.measures[1].music = notation::refusal(notation::Unplayable::Empty);
  got = page_slurs(p, arcs);
  ASSERT_EQ(got.skips.size(), 1u);
  EXPECT_EQ(got.skips[0].why, notation::Why::RefusedBar) << "empty bars are not a refused staff";
}

TEST(PageReadingSlurs, TheRecordsReadTheirStrictJsonForm) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  notation::PageNotation p = slur_page();
  p.slurs = {notation::Slur{1, notation::NoteRef{1, 0}, std::nullopt, true, 1},
             notation::Slur{2, std::nullopt, notation::NoteRef{2, 1}, false, std::nullopt}};
  p.slur_skips = {notation::SlurSkip{0, notation::Why::TwoStaves}, notation::SlurSkip{1, notation::Why::PageTurn}};
  p.slur_engraver = SlurEngraver::MuseScore;
  std::string text = notation::to_json(p);
  // Python's json reads our text and gives back the same values with the keys of each object
  // shuffled (reversed) and a slur as an array: our reader takes them back unchanged.
  auto py =
      test_support::run_tool({"python3", "-c",
                              "import json,sys\n"
                              "def rev(v):\n"
                              "  if isinstance(v, dict): return {k: rev(v[k]) for k in reversed(list(v))}\n"
                              "  if isinstance(v, list): return [rev(x) for x in v]\n"
                              "  return v\n"
                              "p = json.loads(sys.stdin.read())\n"
                              "assert p['slur_engraver'] == 'MuseScore' and p['slur_skips'][1]['why'] == 'PageTurn'\n"
                              "q = rev(p)\n"
                              "s = q['slurs'][1]\n"
                              "q['slurs'][1] = [s['staff'], s['from'], s['to'], s['above'], s['joined']]\n"
                              "print(json.dumps(q))\n"},
                             {.input = text});
  ASSERT_EQ(py.status, 0) << py.err;
  auto back = notation::page_from_json(py.out);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, p);
  // "joined" may be left out; "above" may not; a reason is spelt exactly.
  auto slur =
      notation::read_json<notation::Slur>(R"({"staff":1,"from":null,"to":{"measure":0,"note":2},"above":true})");
  ASSERT_TRUE(slur.has_value());
  EXPECT_FALSE(slur->joined);
  EXPECT_FALSE(notation::read_json<notation::Slur>(R"({"staff":1,"from":null,"to":null})").has_value());
  std::string lower = text;
  lower.replace(lower.find("\"PageTurn\""), 10, "\"pageturn\"");
  EXPECT_FALSE(notation::page_from_json(lower).has_value());
}

}  // namespace

namespace {

// Staff 1's bar copied as the bar after it, at the line's end, opening on `midi`.
notation::Measure bar_after(const notation::Measure& m, uint8_t midi) {
  notation::Measure next = m;
  next.x0 = 0.9f;
  next.x1 = 1.0f;
  auto& music = std::get<0>(next.music).music;
  music.notes[0].midi = midi;
  music.heads[0].first = 0.95f;
  return next;
}

TEST(PageReadingTies, TieArcsMarkTheirNotesInsideAndAcrossBars) {
  auto p = slur_page();
  // Staff 1's bar plays 60 61 62 63: its second note is made to repeat the first's pitch, and a
  // second bar of staff 1 opens on the pitch of its last.
  auto& first = std::get<0>(p.measures[1].music).music;
  first.notes[1].midi = first.notes[0].midi;
  p.measures.push_back(bar_after(p.measures[1], first.notes[3].midi));
  std::vector<std::vector<StaffArc>> arcs(3);
  StaffArc inside = arc(at_head(1, 0), at_head(1, 1), 0.1f);
  StaffArc across = arc(at_head(1, 3), ArcNotes{{{0.95f, 0.32f}}}, 0.2f);
  StaffArc other_pitch = arc(at_head(1, 1), at_head(1, 2), 0.3f);
  StaffArc off_line = arc(at_head(0, 3), Off::AfterLine, 0.4f);
  StaffArc slur = arc(at_head(1, 0), at_head(1, 3), 0.5f);
  for (StaffArc* a : {&inside, &across, &other_pitch, &off_line}) a->tie = true;
  arcs[1] = {inside, across, other_pitch, slur};
  arcs[0] = {off_line};
  mark_ties(p.measures, arcs);
  const auto& a = std::get<0>(p.measures[1].music).music;
  const auto& b = std::get<0>(p.measures[3].music).music;
  EXPECT_EQ(a.tied_out, (std::vector<notation::NoteEvent>{a.notes[0], a.notes[3]}));
  EXPECT_EQ(a.tied, (std::vector<notation::NoteEvent>{a.notes[1]}));
  EXPECT_EQ(b.tied, (std::vector<notation::NoteEvent>{b.notes[0]}));
  EXPECT_TRUE(b.tied_out.empty());
  const auto& top = std::get<0>(p.measures[0].music).music;
  EXPECT_EQ(top.tied_out, (std::vector<notation::NoteEvent>{top.notes[3]}));
  EXPECT_TRUE(top.tied.empty());
  EXPECT_TRUE(std::get<0>(p.measures[2].music).music.tied.empty());
}

TEST(PageReadingTies, ATieOverTheBarLineCarriesItsAccidental) {
  // Staff 1's bar ends on an altered note tied to the first note of the next bar, which prints no
  // accidental and so was read with the key's pitch; a tie is only judged on one staff step.
  struct Row {
    const char* name;
    int32_t next_step;  // the tied-in note's staff step (the tied-out note stands on step 30)
    uint8_t next_midi;  // its pitch as read
    bool joined;
    uint8_t midi_after;
  };
  const Row rows[] = {
      {"natural carried over a flat key", 30, 62, true, 63},
      {"flat carried over a natural key", 30, 64, true, 63},
      {"same pitch", 30, 63, true, 63},
      {"another step is no tie", 31, 65, false, 65},
  };
  for (const Row& row : rows) {
    auto p = slur_page();
    auto& first = std::get<0>(p.measures[1].music).music;
    first.written.steps.assign(first.notes.size(), 0);
    first.written.steps[3] = 30;
    notation::Measure next = bar_after(p.measures[1], row.next_midi);
    auto& second = std::get<0>(next.music).music;
    second.written.steps.assign(second.notes.size(), 0);
    second.written.steps[0] = row.next_step;
    p.measures.push_back(next);
    std::vector<std::vector<StaffArc>> arcs(3);
    StaffArc across = arc(at_head(1, 3), ArcNotes{{{0.95f, 0.32f}}}, 0.2f);
    across.tie = true;
    arcs[1] = {across};
    mark_ties(p.measures, arcs);
    const auto& a = std::get<0>(p.measures[1].music).music;
    const auto& b = std::get<0>(p.measures.back().music).music;
    EXPECT_EQ(b.notes[0].midi, row.midi_after) << row.name;
    EXPECT_EQ(a.tied_out.size(), row.joined ? 1u : 0u) << row.name;
    EXPECT_EQ(b.tied.size(), row.joined ? 1u : 0u) << row.name;
    if (row.joined && !b.tied.empty()) {
      EXPECT_EQ(b.tied[0], b.notes[0]) << row.name;
    }
  }
}

TEST(PageReadingTies, ATieFromAHeadTwoVoicesShareLeavesTheNoteThatEndsWhereItArrives) {
  // Staff 1's last head stands for two notes in unison, the shorter listed first: an eighth of
  // one voice at 7/8 that the tie carries on, and a sixteenth of the other voice. The tie leaves
  // the eighth, which ends where the tie arrives, whether the next bar was read or refused.
  struct Row {
    const char* name;
    bool next_read;
  };
  const Row rows[] = {{"into a bar read", true}, {"into a bar refused", false}};
  for (const Row& row : rows) {
    auto p = slur_page();
    auto& first = std::get<0>(p.measures[1].music).music;
    first.notes[3].dur = F(1, 8);
    first.notes[3].onset = F(7, 8);
    first.heads[3].first = 0.85f;
    first.notes.insert(first.notes.begin() + 3, notation::NoteEvent{first.notes[3].midi, F(7, 8), F(1, 16), 1});
    first.heads.insert(first.heads.begin() + 3, first.heads[3]);
    notation::Measure next = bar_after(p.measures[1], first.notes[3].midi);
    if (!row.next_read) next.music = notation::refusal(notation::Unplayable::DoesNotFill);
    p.measures.push_back(next);
    std::vector<std::vector<StaffArc>> arcs(3);
    StaffArc across = arc(ArcNotes{{{0.85f, 0.32f}}}, ArcNotes{{{0.95f, 0.32f}}}, 0.2f);
    across.tie = true;
    arcs[1] = {across};
    mark_ties(p.measures, arcs);
    const auto& a = std::get<0>(p.measures[1].music).music;
    EXPECT_EQ(a.tied_out, (std::vector<notation::NoteEvent>{a.notes[4]})) << row.name;
    if (row.next_read) {
      const auto& b = std::get<0>(p.measures.back().music).music;
      EXPECT_EQ(b.tied, (std::vector<notation::NoteEvent>{b.notes[0]})) << row.name;
    }
  }
}

}  // namespace
