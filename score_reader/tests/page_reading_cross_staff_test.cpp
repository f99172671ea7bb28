// Notes beamed across the two staves of a grand staff: the placeholder rests that stand for the
// other staff's notes and for the time around the group.
#include <gtest/gtest.h>

#include "score_reader/src/page_reading/cross_staff.hpp"
#include "score_reader/src/page_reading/cross_staff_retries.hpp"

namespace {

using namespace score_reader;
using namespace score_reader::page_reading;
using symbols::Value;

Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }

TEST(PageReadingCrossStaff, DurationsAsRestValues) {
  EXPECT_EQ(values(F(3, 8)), (std::vector<Value>{Value::Quarter, Value::Eighth}));
  EXPECT_EQ(values(F(5, 4)), (std::vector<Value>{Value::Whole, Value::Quarter}));
  EXPECT_EQ(values(F(1, 3)), std::nullopt);
  EXPECT_EQ(values(F(0, 1)), std::vector<Value>{});
  EXPECT_EQ(value_of(F(1, 16)), Value::Sixteenth);
  EXPECT_EQ(value_of(F(3, 16)), std::nullopt);
}

// Two eighths on the lower staff (1), then two on the upper (0).
CrossGroup group() {
  auto head = [](float x, float y) { return notation::G{x, 6, y, 5, 0, symbols::Symbol::head(symbols::Head::Black)}; };
  return CrossGroup{{Member{1, F(1, 8), head(100, 90)}, Member{1, F(1, 8), head(120, 80)},
                     Member{0, F(1, 8), head(140, 40)}, Member{0, F(1, 8), head(160, 36)}}};
}

TEST(PageReadingCrossStaff, GuestsStandForTheOtherStaffsNotes) {
  auto g = group();
  auto lower = guests(g, 1);
  ASSERT_EQ(lower.size(), 2u);
  for (const auto& r : lower) {
    EXPECT_EQ(r.symbol, symbols::Symbol::rest(Value::Eighth));
    EXPECT_EQ(r.y, 85) << "the mean height of the staff's own members";
    EXPECT_EQ(r.height, 5);
  }
  EXPECT_EQ(lower[0].x, 140);
  EXPECT_EQ(lower[1].x, 160);
  EXPECT_TRUE(guests(g, 2).empty()) << "no member on that staff";
}

TEST(PageReadingCrossStaff, AroundFillsTheBarBeforeAndAfterTheGroup) {
  auto g = group();
  // The group of four eighths starts an eighth into a bar of 4/4: an eighth before it, a quarter
  // and an eighth after.
  auto r = around(g, 1, F(1, 8), F(1, 1), 50, 250);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 3u);
  EXPECT_EQ((*r)[0].symbol, symbols::Symbol::rest(Value::Eighth));
  EXPECT_FLOAT_EQ((*r)[0].x, 50 + (94 - 50) / 2.0f);
  EXPECT_EQ((*r)[1].symbol, symbols::Symbol::rest(Value::Quarter));
  EXPECT_EQ((*r)[2].symbol, symbols::Symbol::rest(Value::Eighth));
  EXPECT_FLOAT_EQ((*r)[1].x, 166 + (244 - 166) / 3.0f);
  EXPECT_FALSE(around(g, 1, F(5, 8), F(1, 1), 50, 250)) << "the group does not fit in the bar";
  EXPECT_FALSE(around(g, 1, F(1, 12), F(1, 1), 50, 250)) << "a time no rests can write";
  EXPECT_FALSE(around(g, 2, F(0, 1), F(1, 1), 50, 250));
}

TEST(PageReadingCrossStaff, ACueRunBeamedOnTakesItsTimeFromTheUpperStaffsPart) {
  // A run of four 32nds beamed from above over both staves: two heads on staff 0, two on staff 1
  // (head centres at x 103, 123, 143, 163 on a page 200 wide). Staff 0's bar holds the first two
  // as cue notes; staff 1's two go on from the end of them.
  auto head = [](float x, float y) { return notation::G{x, 6, y, 5, 0, symbols::Symbol::head(symbols::Head::Black)}; };
  auto run = [&](std::size_t first_staff) {
    CrossGroup g{{Member{first_staff, F(1, 32), head(100, 40)}, Member{first_staff, F(1, 32), head(120, 44)},
                  Member{1 - first_staff, F(1, 32), head(140, 90)}, Member{1 - first_staff, F(1, 32), head(160, 94)}}};
    g.cue = true;
    return g;
  };
  auto upper_bar = [](std::vector<notation::Cue> cues) {
    notation::Measure m;
    m.staff = 0, m.x0 = 0.25f, m.x1 = 0.95f, m.expected = F(1, 1);
    notation::MeasureMusic music;
    music.length = F(1, 1);
    music.cues = std::move(cues);
    m.music = notation::Ok{std::move(music)};
    return std::vector<notation::Measure>{m};
  };
  auto cue = [](float x, Frac onset, Frac dur) { return notation::Cue{80, onset, dur, {x / 200, 0.2f}}; };
  const auto read_as_run = upper_bar({cue(103, F(1, 4), F(1, 32)), cue(123, F(9, 32), F(1, 32))});
  struct Case {
    const char* what;
    std::size_t first_staff, staff;
    std::vector<notation::Measure> page;
    std::vector<std::pair<float, std::optional<Frac>>> timed;  // head centre and onset, each a 32nd
  };
  const std::vector<Case> cases = {
      {"the run read above", 0, 1, read_as_run, {{143, F(10, 32)}, {163, F(11, 32)}}},
      {"the upper part not read as cue notes", 0, 1, upper_bar({}), {}},
      {"the upper part read with other values",
       0,
       1,
       upper_bar({cue(103, F(1, 4), F(1, 16)), cue(123, F(5, 16), F(1, 16))}),
       {}},
      {"the upper part read out of step",
       0,
       1,
       upper_bar({cue(103, F(1, 4), F(1, 32)), cue(123, F(1, 2), F(1, 32))}),
       {}},
      {"a run that starts in the lower staff, for the lower staff", 1, 1, read_as_run, {}},
      // The upper staff is read first: the time of a run rising into it is not known yet.
      {"a run that starts in the lower staff, for the upper staff",
       1,
       0,
       {},
       {{143, std::nullopt}, {163, std::nullopt}}},
  };
  for (const Case& c : cases) {
    auto got = entering_cues({run(c.first_staff)}, c.staff, c.page, 200, 5);
    ASSERT_EQ(got.size(), c.timed.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_FLOAT_EQ(got[i].x, c.timed[i].first) << c.what;
      EXPECT_EQ(got[i].onset, c.timed[i].second) << c.what;
      EXPECT_EQ(got[i].dur, F(1, 32)) << c.what;
    }
  }
}

TEST(PageReadingCrossStaff, NoBeamsNoGroups) { EXPECT_TRUE(cross_groups({}, {}, {}, {}, {}, false).empty()); }

TEST(PageReadingCrossStaff, AnAccidentalOnAChordSetAcrossPutsTheOtherStaffsLaterNoteInDoubt) {
  // The group's two upper members (x 140 and 160) stand on staff 0; page width and height 200,
  // so a head at x 140 is at 0.7 of the page. Staff 0's chord at 140 holds step 24 at pitch 53;
  // the lower staff's bar holds the same step later, at the pitch the row gives.
  struct Row {
    const char* name;
    uint8_t later_midi;
    int32_t later_step;
    Frac later_onset;
    bool doubt;
  };
  const Row rows[] = {
      {"another pitch on the step later: in doubt", 54, 24, F(3, 4), true},
      {"the same pitch: no doubt", 53, 24, F(3, 4), false},
      {"another step: no doubt", 55, 25, F(3, 4), false},
      {"before the chord: no doubt", 54, 24, F(0, 1), false},
  };
  const std::vector<layout::StaffPt> staves(2, layout::StaffPt{0, 0, 0, 200, 2, 5});
  for (const Row& row : rows) {
    std::vector<notation::Measure> bars(2);
    for (uint64_t s = 0; s < 2; ++s) {
      bars[s].staff = s;
      bars[s].x0 = 0.1f;
      bars[s].x1 = 0.9f;
    }
    notation::MeasureMusic upper, lower;
    upper.length = lower.length = F(1, 1);
    upper.notes.push_back(notation::NoteEvent{53, F(1, 2), F(1, 8), 0});
    upper.heads.emplace_back(0.715f, 0.2f);
    upper.written.steps.push_back(24);
    lower.notes.push_back(notation::NoteEvent{50, F(0, 1), F(1, 8), 0});
    lower.heads.emplace_back(0.5f, 0.45f);
    lower.written.steps.push_back(22);
    lower.notes.push_back(notation::NoteEvent{row.later_midi, row.later_onset, F(1, 8), 0});
    lower.heads.emplace_back(0.8f, 0.4f);
    lower.written.steps.push_back(row.later_step);
    bars[0].music = notation::Ok{upper};
    bars[1].music = notation::Ok{lower};
    const CrossGroup groups[] = {group()};
    doubt_accidentals_across(bars, groups, staves, {200, 200});
    EXPECT_EQ(notation::is_refusal(bars[1].music, notation::Unplayable::Ambiguous), row.doubt) << row.name;
    EXPECT_EQ(bars[1].readings.size(), row.doubt ? 1u : 0u) << row.name;
    EXPECT_TRUE(notation::reading_of(bars[0].music)) << row.name;
  }
}

}  // namespace

namespace {

// A group of four sixteenths beamed between the staves of a grand staff, three below and one
// above; `foreign` lays another voice's beam across the first stem at another slope, between
// the group's two beams.
std::vector<CrossGroup> sixteenths_across(bool foreign) {
  using symbols::Symbol;
  const std::vector<layout::StaffPt> staves{layout::StaffPt{100, 140, 0, 600, 10, 5},
                                            layout::StaffPt{200, 240, 0, 600, 10, 5}};
  std::vector<std::vector<notation::G>> symbols(2);
  symbols[0].push_back(notation::G{10, 8, 130, 40, 0, Symbol::clef(symbols::Clef::G)});
  symbols[1].push_back(notation::G{10, 8, 210, 40, 0, Symbol::clef(symbols::Clef::F)});
  std::vector<layout::Plumb> stems;
  for (int n = 0; n < 3; ++n) {
    const float x = 100 + 20 * float(n);
    symbols[1].push_back(notation::G{x - 12, 12, 230, 10, 0, Symbol::head(symbols::Head::Black)});
    stems.push_back(layout::Plumb{x, 170, 230});
  }
  symbols[0].push_back(notation::G{160, 12, 125, 10, 0, Symbol::head(symbols::Head::Black)});
  stems.push_back(layout::Plumb{160, 125, 178});
  std::vector<page::Beam> beams{page::Beam{100, 170, 160, 170, 4}, page::Beam{100, 178, 160, 178, 4}};
  if (foreign) beams.push_back(page::Beam{95, 172, 135, 184, 4});
  return cross_groups(symbols, staves, {0, 0}, stems, beams, false);
}

}  // namespace

// The values of a group's notes come from its own beams: another voice's beam crossing a stem at
// another slope adds no beam to it.
TEST(PageReadingCrossStaff, ABeamCrossingAStemAtAnotherSlopeIsNotOneOfItsBeams) {
  for (bool foreign : {false, true}) {
    SCOPED_TRACE(foreign ? "another voice's beam across the first stem" : "the group alone");
    const auto groups = sixteenths_across(foreign);
    ASSERT_FALSE(groups.empty());
    ASSERT_EQ(groups[0].members.size(), 4u);
    for (const Member& m : groups[0].members) EXPECT_EQ(m.value, F(1, 16));
  }
}
