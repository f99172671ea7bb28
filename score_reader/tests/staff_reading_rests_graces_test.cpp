// The later steps of staff reading one by one: bar rests, ornaments, faults, grace notes and
// triplets (the checks of a bar's items are in staff_reading_checks_test.cpp; stems, pitches,
// chords and rests in staff_reading_parts_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "score_reader/src/staff_reading/checks.hpp"
#include "score_reader/src/staff_reading/faults.hpp"
#include "score_reader/src/staff_reading/graces.hpp"
#include "score_reader/src/staff_reading/items.hpp"
#include "score_reader/src/staff_reading/marks.hpp"
#include "score_reader/src/staff_reading/pitch.hpp"
#include "score_reader/src/staff_reading/stems.hpp"
#include "score_reader/tests/staff_reading_builder.hpp"
#include "score_reader/tests/staff_reading_items.hpp"

using namespace staff_test;
using symbols::Head;

namespace {

Frac F(uint32_t n, uint32_t d) { return Frac::make(n, d); }

// A bar read as `m` after its small chords are settled on it.
struct Settled {
  // The field order is relied on: tests unpack the result by position as music, partial, culprit,
  // left_out, and settled() fills it by position too. Reordering the fields would mislabel them.
  notation::Music music;
  base::Boxed<notation::MeasureMusic> partial;
  // In the scale of the bar's heads, not of the items: a small chord at x 10 with a page scale of
  // 100 gives 0.1.
  std::optional<float> culprit;
  base::SlimList<notation::Point> left_out;
};

// By default head h stands at x 0.01 * (h + 1), so heads 0 to 4 lie at 0.01 to 0.05. Tests where
// the heads' place against the bar's columns decides the outcome pass their own pos.
Settled settled(const notation::MeasureMusic& m, const std::vector<Item>& smalls, const PitchMap& pitch,
                HeadPos pos = [](std::size_t h) { return notation::Point{0.01f * float(h + 1), 0.2f}; }) {
  // The bar starts out as read, and settle works on these four fields in place. A refusal seen
  // afterwards therefore comes from settle, and an untouched partial or culprit stays empty.
  Settled out{notation::Ok{m}, std::nullopt, std::nullopt, {}};
  settle(GraceBar{out.music, out.partial, out.culprit, out.left_out}, smalls, pitch, pos, 10, 100);
  return out;
}

}  // namespace

// The beam from x 100 to 140 with no notes is the printed bar rest, and digits 30 units above it
// are its number. Digits ten units apart join from left to right, 1 and 2 giving 12; thirty apart
// they give no number at all, not 1 or 2.
TEST(ReadingBarRests, CountsPrintedOverABarRest) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, uint8_t>> digits;
    std::optional<uint32_t> count;
  };
  const Case cases[] = {
      {"one and two, a space apart", {{110, 1}, {120, 2}}, 12},
      {"one and two, three spaces apart", {{110, 1}, {140, 2}}, std::nullopt},
      {"no number", {}, std::nullopt},
      {"nought", {{115, 0}}, std::nullopt},
  };
  for (const Case& c : cases) {
    Staff s;
    s.bars({300});
    s.beam(100, 120, 140, 120);
    for (auto [x, d] : c.digits) s.add(G{x, 8, 90, 12, 0, Symbol::digit(d)});
    auto r = bar_rests(s.in.glyphs, {}, s.in.beams, {}, s.in.bar_lines, frame());
    // The rest is listed even when its number is absent, nought or too widely spaced. Callers must
    // tell an entry without a count from having no entry.
    ASSERT_EQ(r.counts.size(), 1u) << c.what;
    EXPECT_EQ(r.counts[0].second, c.count) << c.what;
  }
}

TEST(ReadingBarRests, ManyBarsTurnsSilenceIntoARestOfThatManyBars) {
  BarRests four;
  // Each entry is the rest's x and its number; 150 lies within the bar's edges of 0 and 300 given
  // to many_bars.
  four.counts = {{150, 4}};
  notation::Music m = notation::Ok{notation::MeasureMusic{}};
  many_bars(m, four, 0, 300, F(3, 4));
  ASSERT_NE(notation::reading_of(m), nullptr);
  // Four bars of 3/4 become one reading of length 4 * 3/4 = 3/1, replacing the empty reading that
  // went in.
  EXPECT_EQ(notation::reading_of(m)->length, F(3, 1));

  BarRests unnumbered;
  unnumbered.counts = {{150, std::nullopt}};
  notation::Music e = notation::Ok{notation::MeasureMusic{}};
  many_bars(e, unnumbered, 0, 300, F(3, 4));
  // The bar went in as a reading without notes, so the refusal is set by many_bars: silence under
  // a rest with no number does not count as read.
  EXPECT_TRUE(notation::is_refusal(e, Unplayable::Empty));

  // Counts that disagree leave the bar refused.
  BarRests two;
  two.counts = {{100, 2}, {200, 3}};
  notation::Music d = notation::refusal(Unplayable::Empty);
  many_bars(d, two, 0, 300, F(3, 4));
  EXPECT_TRUE(notation::is_refusal(d, Unplayable::Empty));
}

TEST(ReadingOrnaments, AttachedOverOrAfterANoteWithItsAuxiliaryPitches) {
  Staff s;
  s.note(100, 4, false);  // B4
  std::size_t trill = s.add(G{100, 12, y_of(4) - 40, 10, 0, Symbol::ornament(symbols::Ornament::Trill)});
  // The helper places a sign by staff position, which cannot express a place above the trill, so
  // position 0 is only provisional and the next line overwrites y.
  std::size_t flat = s.accidental(103, 0, symbols::Accidental::Flat);
  s.in.glyphs[flat].y = y_of(4) - 55;  // above the trill
  auto l = items_of(s);
  std::vector<std::size_t> used;
  auto at = attach_ornaments(s.in.glyphs, l.items, kSp, used);
  ASSERT_EQ(at.size(), 1u);
  // The trill stands four spaces over its note and in the same column, so it sounds with the note.
  // The turn further down begins 25 units to the right of its note's x and is marked as delayed.
  EXPECT_FALSE(at.begin()->second.delayed);
  EXPECT_EQ(at.begin()->second.glyph, trill);
  std::vector<std::size_t> free_acc{flat};
  auto signs = ornament_signs(s.in.glyphs, free_acc, kSp);
  // A single default KeyAt acts as a key without signs, so the flat is the only thing that can
  // alter an auxiliary pitch here.
  std::vector<KeyAt> keys{KeyAt{}};
  int32_t b4 = head_step(y_of(4), frame(), symbols::Clef::G);
  auto o = auxiliary(at.begin()->second, b4, 100, signs, {}, keys, {});
  ASSERT_TRUE(o);
  // The neighbours of B4 are C5 (72) and A4 (69). The flat above the trill lowers only the upper
  // one, to 71; the lower stays at 69.
  EXPECT_EQ(o->upper, 72 - 1) << "C5 lowered by the flat";
  EXPECT_EQ(o->lower, 69);

  Staff after;
  after.note(100, 4, false);
  after.add(G{125, 10, y_of(4) - 20, 10, 0, Symbol::ornament(symbols::Ornament::Turn)});
  auto la = items_of(after);
  auto d = attach_ornaments(after.in.glyphs, la.items, kSp, used);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_TRUE(d.begin()->second.delayed);

  Staff high;
  high.note(100, 4, false);
  // At 90 units the trill is out of reach, while the one at 40 units above was attached. Without
  // an upper limit a mark belonging to something higher on the page could be hung on this note.
  high.add(G{100, 12, y_of(4) - 90, 10, 0, Symbol::ornament(symbols::Ornament::Trill)});
  auto lh = items_of(high);
  EXPECT_TRUE(attach_ornaments(high.in.glyphs, lh.items, kSp, used).empty()) << "nine spaces above";
}

TEST(ReadingFaults, UnusedGlyphsByKind) {
  struct Case {
    const char* what;
    G glyph;
    bool opus;
    std::optional<Unplayable> reason;
    bool point;
  };
  // The same unknown glyph is a fault or not by size and place: 12 units tall at y 120 it is
  // reported, 23 tall or at y 70 it is passed over. The parenthesis depends on the opus switch
  // alone.
  const Case cases[] = {
      {"stray digit", G{100, 8, 120, 12, 0, Symbol::digit(3)}, false, Unplayable::Tuplet, false},
      {"ottava figure", G{100, 8, 80, 12, 0, Symbol::ottava(1, std::nullopt)}, false, Unplayable::Ottava, false},
      {"parenthesis, switch off", G{100, 4, 120, 12, 0, Symbol::unit(SymbolKind::Paren)}, false, std::nullopt, false},
      {"parenthesis, switch on", G{100, 4, 120, 12, 0, Symbol::unit(SymbolKind::Paren)}, true, Unplayable::UnknownGlyph,
       true},
      {"grace head", G{100, 6, 120, 6, 0, Symbol::unit(SymbolKind::GraceHead)}, false, Unplayable::GraceOrCue, false},
      {"slash head", G{100, 12, 120, 10, 0, Symbol::slash_head(Head::Black)}, false, Unplayable::Unpitched, false},
      {"unknown glyph on the staff", G{100, 8, 120, 12, 0, Symbol{}}, false, Unplayable::UnknownGlyph, true},
      {"unknown glyph too tall", G{100, 8, 120, 23, 0, Symbol{}}, false, std::nullopt, false},
      {"unknown glyph high above", G{100, 8, 70, 12, 0, Symbol{}}, false, std::nullopt, false},
      {"a clef", G{100, 8, 120, 40, 0, Symbol::clef(symbols::Clef::G)}, false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    std::vector<G> gs{c.glyph};
    // The single false is the glyph's used flag, so the glyph counts as unexplained. Only the
    // first switch varies between the rows.
    auto faults = fault_pass(gs, {false}, {}, {}, frame(), FaultSwitches{c.opus, false, false});
    ASSERT_EQ(faults.size(), c.reason ? 1u : 0u) << c.what;
    // Rows without a reason yield an empty list, so the checks below, which index its first
    // element, must be skipped.
    if (!c.reason) continue;
    EXPECT_EQ(faults[0].reason, *c.reason) << c.what;
    // A fault is placed at the glyph's centre, not its left edge: a glyph 8 wide at x 100 is
    // reported at 104.
    EXPECT_EQ(faults[0].x, 100 + c.glyph.width / 2) << c.what;
    EXPECT_EQ(faults[0].point.has_value(), c.point) << c.what;
  }
}

// The slash spans 95 to 105, so distances run from its centre at 100. The limit of two spaces is
// strict: 18 units clears the slash, exactly 20 does not.
TEST(ReadingFaults, GraceSlashNearANoteIsNoFault) {
  std::vector<G> gs{G{95, 10, 120, 10, 0, Symbol::unit(SymbolKind::GraceSlash)}};
  Item near;
  near.x = 118;  // 18 points from the slash's centre
  Item at_two;
  at_two.x = 120;  // exactly two spaces
  EXPECT_TRUE(fault_pass(gs, {false}, std::vector<Item>{near}, {}, frame(), {}).empty());
  auto f = fault_pass(gs, {false}, std::vector<Item>{at_two}, {}, frame(), {});
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].reason, Unplayable::GraceOrCue);
  EXPECT_TRUE(f[0].point);
}

TEST(ReadingFaults, GraceSlashOnItsOwnGraceNoteIsNoFaultWhateverStandsBeforeTheMainNote) {
  // The main note stands past a meter printed between it and its grace note.
  std::vector<G> gs{G{95, 10, 120, 10, 0, Symbol::unit(SymbolKind::GraceSlash)}};
  Item main;
  main.x = 200;
  Item grace;
  grace.x = 99;
  Item far_grace;
  far_grace.x = 120;  // two spaces off: another grace's
  EXPECT_TRUE(fault_pass(gs, {false}, std::vector<Item>{main}, {}, frame(), {}, std::vector<Item>{grace}).empty());
  auto f = fault_pass(gs, {false}, std::vector<Item>{main}, {}, frame(), {}, std::vector<Item>{far_grace});
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].reason, Unplayable::GraceOrCue);
  // With no grace items passed, only the main note at 200 is left to explain the slash, and it is
  // 100 units away. The fault returns, which shows that the grace at 99 is what cleared it in the
  // first call.
  EXPECT_EQ(fault_pass(gs, {false}, std::vector<Item>{main}, {}, frame(), {}).size(), 1u);
}

TEST(ReadingGraces, AtMostFourGraceItemsOnOneSideOfANote) {
  for (int count : {4, 5}) {
    notation::MeasureMusic m;
    m.length = F(1, 4);
    m.notes = {NoteEvent{72, F(0, 1), F(1, 4), 0}};
    m.heads = {{0.5f, 0.2f}};
    std::vector<Item> graces;
    PitchMap pitch;
    for (int n = 0; n < count; ++n) {
      Item g;
      g.kind = notation::ChordItem{{std::size_t(n)}};
      // Five eighths last 5/8, more than the 1/4 bar holds, so the fifth chord cannot be saved by
      // reading the run as a cue line. That leaves the limit of four to decide.
      g.dur = F(1, 8);
      g.x = 10 + 5 * float(n);
      g.up = true;
      graces.push_back(g);
      // Pitches are looked up by head index, so the key must equal the index stored in the chord
      // item above.
      pitch[std::size_t(n)] = uint8_t(60 + n);
    }
    auto [music, partial, culprit, left_out] = settled(m, graces, pitch);
    if (count == 4) {
      ASSERT_NE(notation::reading_of(music), nullptr);
      EXPECT_EQ(notation::reading_of(music)->graces.size(), 4u);
      EXPECT_FALSE(partial);
    } else {
      EXPECT_TRUE(notation::is_refusal(music, Unplayable::GraceOrCue));
      EXPECT_EQ(culprit, 0.1f);
      // All five small chords are left out, not just the one over the limit. The culprit is the
      // first of them, at 10 / 100 = 0.1, and the partial reading keeps the bar's own note.
      EXPECT_EQ(left_out.size(), 5u);
      ASSERT_TRUE(partial);
      EXPECT_EQ(partial->notes.size(), 1u);
    }
  }
}

// Small chords that cannot be grace notes over a bar that fills without them: one line of cue
// notes entering with the bar's last note at or left of it, or the bar refused as before.
TEST(ReadingGraces, SmallNotesThatCannotBeGracesReadAsOneCueLine) {
  struct Row {
    const char* name;
    std::vector<float> xs;  // the small chords' x, page units before the scale of 100
    Frac dur;               // each one's printed value
    bool read;
    Frac first_onset;
  };
  // Each row has at least five chords, too many for grace notes on one side. Eight 16ths from 1/2
  // end exactly at the bar's end; eight 8ths from 1/2 would end at 3/2 and are refused. Chords at
  // 10 and 10.1 share a column, so they are not one line.
  const std::vector<Row> rows = {
      {"eight 32nds from the bar's start", {10, 15, 20, 25, 30, 35, 40, 45}, F(1, 32), true, F(0, 1)},
      {"eight 16ths entering with the second half note", {55, 60, 65, 70, 75, 80, 85, 90}, F(1, 16), true, F(1, 2)},
      {"a run longer than what is left of the bar", {55, 60, 65, 70, 75, 80, 85, 90}, F(1, 8), false, F(0, 1)},
      {"two small chords in one column", {10, 10.1f, 20, 25, 30}, F(1, 32), false, F(0, 1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    notation::MeasureMusic m;
    m.length = F(1, 1);
    m.notes = {NoteEvent{60, F(0, 1), F(1, 2), 0}, NoteEvent{64, F(1, 2), F(1, 2), 0}};
    m.heads = {{0.05f, 0.3f}, {0.5f, 0.3f}};
    std::vector<Item> smalls;
    PitchMap pitch;
    for (std::size_t n = 0; n < row.xs.size(); ++n) {
      Item g;
      g.kind = notation::ChordItem{{n}};
      g.dur = row.dur;
      g.x = row.xs[n];
      g.up = true;
      smalls.push_back(g);
      pitch[n] = uint8_t(76 - n);
    }
    // The default head positions, 0.01 to 0.08, do not follow xs. The second row still enters at
    // 1/2, so the entry is taken from the items' x: 55 / 100 lies right of the bar's head at 0.5.
    const notation::Music music = settled(m, smalls, pitch).music;
    if (!row.read) {
      EXPECT_TRUE(notation::is_refusal(music, Unplayable::GraceOrCue));
      continue;
    }
    const notation::MeasureMusic* r = notation::reading_of(music);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->graces.empty());
    EXPECT_EQ(r->notes, m.notes);
    EXPECT_EQ(r->length, F(1, 1));
    ASSERT_EQ(r->cues.size(), row.xs.size());
    for (std::size_t n = 0; n < r->cues.size(); ++n) {
      EXPECT_EQ(r->cues[n].midi, 76 - n);
      // Cues follow one another by printed value, whatever their spacing: in the second row the
      // fourth one starts at 1/2 + 3 * 1/16 = 11/16.
      EXPECT_EQ(r->cues[n].onset, row.first_onset + row.dur * F(uint32_t(n), 1));
      EXPECT_EQ(r->cues[n].dur, row.dur);
    }
  }
}

// Small notes whose heads stand in the columns of the bar's notes sound with them (a cue printed
// beside the player's part), as do small notes that fill the bar from its start and run on past
// its last note: never hung on those notes as grace notes, but read as a cue line, or the bar
// refused; standing before the columns, the same small notes are grace notes.
TEST(ReadingGraces, SmallNotesInTheColumnsOfTheBarsNotesAreNoGraceNotes) {
  struct Row {
    const char* name;
    std::vector<float> heads;  // the small heads' x, normalised as the bar's heads
    bool two_lines;            // the last two small chords share a column
    const char* outcome;       // "graces", "cues" or "refused"
  };
  const std::vector<Row> rows = {
      {"one in each column of the bar's notes", {0.2f, 0.4f, 0.6f, 0.8f}, false, "cues"},
      {"one a head's width beside the first column, the others in theirs", {0.3f, 0.4f, 0.6f, 0.8f}, false, "cues"},
      {"two lines in the columns", {0.2f, 0.4f, 0.6f, 0.6f}, true, "refused"},
      {"each a head's width before its column", {0.1f, 0.3f, 0.5f, 0.7f}, false, "graces"},
      {"between the columns, filling the bar, the last after its last note", {0.17f, 0.45f, 0.65f, 0.85f}, false,
       "cues"},
      {"all four before the first column", {0.02f, 0.06f, 0.1f, 0.14f}, false, "graces"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    notation::MeasureMusic m;
    m.length = F(1, 1);
    for (uint32_t n = 0; n < 4; ++n) {
      m.notes.push_back(NoteEvent{uint8_t(72 + n), F(n, 4), F(1, 4), 0});
      // The columns stand at 0.2, 0.4, 0.6 and 0.8, one for each beat. The small heads in the rows
      // are measured against these.
      m.heads.push_back({0.2f + 0.2f * float(n), 0.2f});
    }
    std::vector<Item> smalls;
    PitchMap pitch;
    for (std::size_t n = 0; n < row.heads.size(); ++n) {
      Item g;
      g.kind = notation::ChordItem{{n}};
      // Four quarters fill the 1/1 bar exactly, so a single line of them can be read as cues from
      // onset 0. With a shorter value the row that runs on past the last note would no longer fill
      // the bar.
      g.dur = F(1, 4);
      g.x = 100 * row.heads[n] - 0.6f;  // a stem down, left of its head
      g.up = false;
      smalls.push_back(g);
      pitch[n] = uint8_t(60 + n);
    }
    if (row.two_lines) smalls.back().x = smalls[smalls.size() - 2].x;
    // Small heads get the same normalised x scale as m.heads, so the two can be compared by
    // column. The different y keeps them off the bar's own heads.
    HeadPos pos = [&](std::size_t h) { return notation::Point{row.heads[h], 0.25f}; };
    auto [music, partial, culprit, left_out] = settled(m, smalls, pitch, pos);
    const std::string outcome = row.outcome;
    if (outcome == "refused") {
      EXPECT_TRUE(notation::is_refusal(music, Unplayable::GraceOrCue));
      ASSERT_TRUE(partial);
      EXPECT_EQ(partial->notes, m.notes);
      // A refusal must not leave some of the small notes hung on the bar: the partial reading has
      // the full-size notes and nothing else.
      EXPECT_TRUE(partial->graces.empty());
      continue;
    }
    const notation::MeasureMusic* r = notation::reading_of(music);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->notes, m.notes);
    if (outcome == "graces") {
      EXPECT_EQ(r->graces.size(), 4u);
      EXPECT_TRUE(r->cues.empty());
      continue;
    }
    EXPECT_TRUE(r->graces.empty());
    ASSERT_EQ(r->cues.size(), 4u);
    for (uint32_t n = 0; n < 4; ++n) {
      EXPECT_EQ(r->cues[n].midi, 60 + n);
      // Onsets step by the printed quarter even where heads stand between columns: the head at
      // 0.45 starts at 1/4, as does the one at 0.4.
      EXPECT_EQ(r->cues[n].onset, F(n, 4));
    }
  }
}

// Small notes over a bar of rests lead into no note: a cue line entering with the rest beside its
// first chord, or the bar refused when no rest of the bar's one line of rests stands there.
TEST(ReadingGraces, SmallNotesOverABarOfRestsEnterWithTheRestBesideThem) {
  struct Row {
    const char* name;
    std::vector<std::pair<float, Frac>> rests;  // x as the bar's heads, onset
    std::optional<Frac> entry;                  // none: refused
  };
  const std::vector<Row> rows = {
      {"two half rests, the line beside the second", {{0.05f, F(0, 1)}, {0.5f, F(1, 2)}}, F(1, 2)},
      {"a bar rest, the line entering with the bar", {{0.5f, F(0, 1)}}, F(0, 1)},
      {"no rest beside the line", {{0.05f, F(0, 1)}}, std::nullopt},
      {"rests in more than one line", {}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    notation::MeasureMusic m;
    m.length = F(1, 1);
    std::vector<Item> smalls;
    PitchMap pitch;
    for (std::size_t n = 0; n < 4; ++n) {
      Item g;
      g.kind = notation::ChordItem{{n}};
      // Four eighths last 1/2, so a line entering at 1/2 ends with the bar: the last cue starts at
      // 1/2 + 3/8 = 7/8.
      g.dur = F(1, 8);
      g.x = 50 + 5 * float(n);
      g.up = true;
      smalls.push_back(g);
      pitch[n] = uint8_t(65 + n);
    }
    Settled out{notation::Ok{m}, std::nullopt, std::nullopt, {}};
    HeadPos pos = [](std::size_t h) { return notation::Point{0.5f + 0.05f * float(h), 0.2f}; };
    // Called directly because settled() does not pass on the rests, the last argument. The first
    // small chord stands at 50 / 100 = 0.5, so a rest at 0.5 gives the entry and one at 0.05 does
    // not.
    settle(GraceBar{out.music, out.partial, out.culprit, out.left_out}, smalls, pitch, pos, 10, 100, {}, row.rests);
    if (!row.entry) {
      EXPECT_TRUE(notation::is_refusal(out.music, Unplayable::GraceOrCue));
      continue;
    }
    const notation::MeasureMusic* r = notation::reading_of(out.music);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->graces.empty());
    ASSERT_EQ(r->cues.size(), 4u);
    for (uint32_t n = 0; n < 4; ++n) EXPECT_EQ(r->cues[n].onset, *row.entry + F(n, 8));
  }
}

TEST(ReadingGraces, PlayedGraceNotesTakeTimeFromTheirNote) {
  notation::MeasureMusic m;
  m.notes = {NoteEvent{72, F(1, 2), F(1, 4), 0}, NoteEvent{76, F(1, 2), F(1, 4), 0}};
  // Both graces hang on note 0 and share x 0.3, so they sound together as one grace chord, both
  // before the note.
  m.graces = {notation::Grace{0, 74, false, {0.3f, 0.1f}}, notation::Grace{0, 77, false, {0.3f, 0.12f}}};
  auto p = played(m);
  ASSERT_EQ(p.graces.size(), 2u);
  EXPECT_EQ(p.graces[0].first.onset, F(1, 2));
  EXPECT_EQ(p.graces[0].first.dur, F(1, 32));
  // The grace chord takes 1/32 from the front of the quarter: 1/2 + 1/32 = 17/32, leaving 7/32.
  // The other note of the main chord is shortened as well, though no grace names it; otherwise the
  // chord would break apart.
  EXPECT_EQ(p.notes[0].onset, F(17, 32));
  EXPECT_EQ(p.notes[1].dur, F(7, 32));

  notation::MeasureMusic e;
  e.notes = {NoteEvent{72, F(0, 1), F(1, 8), 0}};
  e.graces = {notation::Grace{0, 74, false, {0.1f, 0.1f}}, notation::Grace{0, 76, false, {0.2f, 0.1f}},
              notation::Grace{0, 77, false, {0.3f, 0.1f}}};
  auto q = played(e);
  ASSERT_EQ(q.graces.size(), 3u);
  // Three graces at different x play in turn, 1/96 apart: 0, 1/96, then 2/96 = 1/48.
  EXPECT_EQ(q.graces[1].first.onset, F(1, 96));
  EXPECT_EQ(q.graces[2].first.onset, F(1, 48));
}

TEST(ReadingTriplets, AProposedSetMustAgreeWithTheBarsOtherChords) {
  // Two proposed triples of up-stem eighths at x 100 ... 200 in a bar from 50 to 400.
  auto chord = [](float x, Frac dur, std::optional<bool> up) {
    Item it;
    // All chords name head 0, as the rows differ only in x, value and stem direction.
    it.kind = notation::ChordItem{{0}};
    it.dur = dur;
    it.x = x;
    it.up = up;
    return it;
  };
  struct Case {
    const char* what;
    std::optional<Item> other;
    bool fits;
  };
  Item rest;
  rest.kind = notation::RestItem{false};
  rest.dur = F(1, 8);
  rest.x = 250;
  // The triples start at 100 and 160. A dotted quarter of the same voice matches three printed
  // eighths, 3 * 1/8 = 3/8, so it fits at a start, even 0.2 off, but not at 120. The eighth at 420
  // lies past the bar's end at 400 and has no say.
  const Case cases[] = {
      {"nothing else", std::nullopt, true},
      {"a half note of the other voice", chord(110, F(1, 2), false), true},
      {"a dotted quarter of the same voice at a triple's start", chord(160.2f, F(3, 8), true), true},
      {"a quarter of the same voice at a triple's start", chord(160, F(1, 4), true), false},
      {"a dotted quarter of the same voice between two starts", chord(120, F(3, 8), true), false},
      {"an eighth of the other voice", chord(300, F(1, 8), false), false},
      {"an eighth rest", rest, true},
      {"an eighth outside the bar", chord(420, F(1, 8), false), true},
  };
  for (const Case& c : cases) {
    std::vector<Item> items;
    for (float x : {100.f, 120.f, 140.f, 160.f, 180.f, 200.f}) items.push_back(chord(x, F(1, 8), true));
    if (c.other) items.push_back(*c.other);
    // These are indices into items. The other chord or rest is appended after the six eighths, at
    // index 6, so it stays outside the proposed set and is weighed against it.
    const std::vector<std::size_t> set{0, 1, 2, 3, 4, 5};
    EXPECT_EQ(triplet_set_fits(set, items, 50, 400, kSp), c.fits) << c.what;
  }
}
