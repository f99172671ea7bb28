// The players' voicing of a reading's notes and the refused bars the fixer and audition name.
#include <gtest/gtest.h>

#include "shared/src/hidden_bars/score_pages.hpp"
#include "shared/src/hidden_bars/voiced.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"
#include "shared/src/score_patch_engine/score_patch_engine.hpp"

namespace {

namespace hb = shared::hidden_bars;
namespace nt = score_reader::notation;
using score_reader::Frac;
using score_reader::symbols::Clef;
using score_reader::symbols::Ornament;

// Holds just pitch and timing, with the fractions rebuilt as Frac, so a test can compare notes
// without their slur and ornament fields.
struct Entry {
  std::uint8_t midi;
  Frac onset, dur;
};

// Keeps the order of the notes, which the sorting test relies on when it compares entry by entry.
std::vector<Entry> entries_of(const std::vector<hb::ScoreNote>& notes) {
  std::vector<Entry> out;
  for (const auto& n : notes) out.push_back({n.midi, Frac::make(n.onset_num, n.onset_den), Frac::make(n.dur_num, n.dur_den)});
  return out;
}

// Splits each fraction into the numerator and denominator fields that ScoreNote stores; slur and
// ornament fields keep their defaults until a test sets them.
hb::ScoreNote note_of(std::uint8_t midi, Frac onset, Frac dur) {
  hb::ScoreNote n;
  n.midi = midi;
  n.onset_num = onset.num;
  n.onset_den = onset.den;
  n.dur_num = dur.num;
  n.dur_den = dur.den;
  return n;
}

// Rows are realized from an onset of 1/2, not 0, so onsets counted from the start of the bar
// instead of from the note would fail.
TEST(Realize, OrnamentsBecomeTheShortNotesTheyStandFor) {
  struct Row {
    const char* what;
    Ornament kind;
    bool delayed;
    Frac dur;
    std::vector<std::pair<std::uint8_t, Frac>> want;  // pitch, length
  };
  // The auxiliaries are handed in as pitches, here a whole tone above and a semitone below, so
  // realize needs no key to find them.
  const std::uint8_t m = 60, up = 62, lo = 59;
  // A quarter holds eight units of 1/32. An even count would end on the upper note, so seven
  // entries are written and the last takes two units: 6/32 + 2/32 = 1/4. For 5/64 two units fit
  // and leave 1/64, which becomes a closing main note. Mordent, prall and turn play their first
  // notes at 1/32 and leave the rest to the last main one, 1 - 2/32 = 15/16; at 1/64 the prall's
  // unit shrinks to 1/256. The delayed turn holds the main note for half the length.
  const Row rows[] = {
      {"trill on a quarter: seven entries, the last main lengthened", Ornament::Trill, false, {1, 4},
       {{m, {1, 32}}, {up, {1, 32}}, {m, {1, 32}}, {up, {1, 32}}, {m, {1, 32}}, {up, {1, 32}}, {m, {1, 16}}}},
      {"trill on a sixteenth: unit 1/64, three entries", Ornament::Trill, false, {1, 16},
       {{m, {1, 64}}, {up, {1, 64}}, {m, {1, 32}}}},
      {"trill on a dotted sixteenth: three of 1/32", Ornament::Trill, false, {3, 32},
       {{m, {1, 32}}, {up, {1, 32}}, {m, {1, 32}}}},
      {"trill shorter than its unit: one main note", Ornament::Trill, false, {1, 128}, {{m, {1, 128}}}},
      {"trill with a remainder after an even count ends on an added main", Ornament::Trill, false, {5, 64},
       {{m, {1, 32}}, {up, {1, 32}}, {m, {1, 64}}}},
      {"mordent on a whole note", Ornament::Mordent, false, {1, 1}, {{m, {1, 32}}, {lo, {1, 32}}, {m, {15, 16}}}},
      {"prall on an eighth", Ornament::Prall, false, {1, 8}, {{m, {1, 32}}, {up, {1, 32}}, {m, {1, 16}}}},
      {"prall on a sixty-fourth: quarter units", Ornament::Prall, false, {1, 64},
       {{m, {1, 256}}, {up, {1, 256}}, {m, {1, 128}}}},
      {"turn on a half note", Ornament::Turn, false, {1, 2},
       {{up, {1, 32}}, {m, {1, 32}}, {lo, {1, 32}}, {m, {13, 32}}}},
      {"reverse turn begins below", Ornament::ReverseTurn, false, {1, 2},
       {{lo, {1, 32}}, {m, {1, 32}}, {up, {1, 32}}, {m, {13, 32}}}},
      {"delayed turn on a quarter", Ornament::Turn, true, {1, 4},
       {{m, {1, 8}}, {up, {1, 32}}, {m, {1, 32}}, {lo, {1, 32}}, {m, {1, 32}}}},
  };
  for (const Row& r : rows) {
    auto base = note_of(m, {1, 2}, r.dur);
    auto got = hb::realize(base, r.kind, r.delayed, up, lo);
    // Stops the test on a wrong count, because the loop below indexes want by the positions of
    // got.
    ASSERT_EQ(got.size(), r.want.size()) << r.what;
    Frac at{1, 2};
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].midi, r.want[i].first) << r.what << " #" << i;
      EXPECT_EQ(Frac::make(got[i].dur_num, got[i].dur_den), r.want[i].second) << r.what << " #" << i;
      EXPECT_EQ(Frac::make(got[i].onset_num, got[i].onset_den), at) << r.what << " #" << i;
      // The first entry carries no ornament mark and the later ones do, which tells the struck
      // note from those written out of its ornament.
      EXPECT_EQ(got[i].ornament != 0, i != 0) << r.what << " #" << i;
      // The next note must start exactly where this one ends, so a gap or an overlap shows up at
      // the following onset.
      at += r.want[i].second;
    }
    // An ornament must not change the time its note takes: for the quarter, 1/2 + 1/4 = 3/4.
    EXPECT_EQ(at, (Frac{1, 2} + r.dur)) << r.what;
  }
}

// The three mordent notes share one written note's slurs. Copying both flags to each would slur
// the ornament's own notes to one another, so the middle one has neither.
TEST(Realize, OnlyTheFirstNoteKeepsTheSlurInAndOnlyTheLastTheSlurOut) {
  auto base = note_of(67, {0, 1}, {1, 4});
  base.slur_in = base.slur_out = true;
  auto got = hb::realize(base, Ornament::Mordent, false, 69, 66);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(got[0].slur_in);
  EXPECT_FALSE(got[0].slur_out);
  EXPECT_FALSE(got[1].slur_in || got[1].slur_out);
  EXPECT_FALSE(got[2].slur_in);
  EXPECT_TRUE(got[2].slur_out);
}

// An octave is twelve semitones: 64 - 12 = 52. The pitch is an unsigned byte, so 5 - 12 has to
// stop at 0 or it would wrap to 249. The drop needs a clef known to be the plain G; a missing clef
// leaves the pitch as it stands.
TEST(Voiced, APlainTrebleClefSoundsAnOctaveLowerUnlessItsOctaveIsKept) {
  struct Row {
    const char* what;
    std::optional<Clef> clef;
    std::uint8_t midi;
    bool keep;
    std::uint8_t want;
  };
  const Row rows[] = {
      {"plain G, dropped", Clef::G, 64, false, 52}, {"plain G, stops at 0", Clef::G, 5, false, 0},
      {"plain G, kept", Clef::G, 64, true, 64},     {"G with an octave sign", Clef::G8vb, 64, false, 64},
      {"F clef", Clef::F, 48, false, 48},           {"no clef known", std::nullopt, 64, false, 64},
  };
  for (const Row& r : rows) {
    score_reader::hidden::HiddenNote n;
    n.midi = r.midi;
    n.dur = {1, 4};
    n.clef = r.clef;
    auto got = hb::voiced({n}, r.keep);
    ASSERT_EQ(got.size(), 1u) << r.what;
    EXPECT_EQ(got[0].midi, r.want) << r.what;
  }
}

// The notes go in out of order. The trilled 76 under a G clef drops to 64 and its upper auxiliary
// 77 to 65, and its 1/16 becomes entries at 0, 1/64 and 1/32. Both 40 and 64 begin at onset 0,
// where the lower pitch comes first.
TEST(Voiced, OrnamentsAreWrittenOutWithLoweredAuxiliariesAndAllIsSortedByOnsetThenPitch) {
  score_reader::hidden::HiddenNote late, trilled, low;
  // No clef is set here or on low, so 72 and 40 come out unlowered.
  late.midi = 72, late.onset = {1, 2}, late.dur = {1, 4};
  trilled.midi = 76, trilled.onset = {0, 1}, trilled.dur = {1, 16}, trilled.clef = Clef::G;
  trilled.ornament = nt::Ornamentation{Ornament::Trill, false, 77, 74};
  low.midi = 40, low.onset = {0, 1}, low.dur = {1, 2};
  const std::vector<score_reader::hidden::HiddenNote> played{late, trilled, low};
  // Voiced from notes it may let go of, or from notes the caller keeps: the same notes.
  std::vector<score_reader::hidden::HiddenNote> given = played;
  // The moved vector is a copy of its own, so played is still whole for the second call.
  const auto from_given = hb::voiced(std::move(given), false);
  EXPECT_EQ(from_given, hb::voiced(played, false));
  auto got = entries_of(from_given);
  // The lower auxiliary 74 leaves no trace here, since a trill alternates with the upper one.
  const std::vector<std::tuple<int, Frac, Frac>> want = {
      {40, {0, 1}, {1, 2}}, {64, {0, 1}, {1, 64}}, {65, {1, 64}, {1, 64}}, {64, {1, 32}, {1, 32}}, {72, {1, 2}, {1, 4}}};
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].midi, std::get<0>(want[i])) << i;
    EXPECT_EQ(got[i].onset, std::get<1>(want[i])) << i;
    EXPECT_EQ(got[i].dur, std::get<2>(want[i])) << i;
  }
}

// Bars are numbered from 1 within their staff, and readable ones count too: measures 0 and 2 lie
// on staff 0, so measure 2 is bar 2, while measure 1 is the first on staff 1.
TEST(RefusedBar, NamesARefusalWithItsStaffOrdinalAndReason) {
  hb::Pages pages(1);
  auto& p = pages[0];
  p.staves.resize(2);
  p.staves[0].top = 0.1f, p.staves[0].bottom = 0.15f;
  p.staves[1].top = 0.3f, p.staves[1].bottom = 0.35f;
  auto measure = [](std::uint64_t staff, float x0, nt::Music music) {
    nt::Measure m;
    m.staff = staff;
    m.x0 = x0;
    m.x1 = x0 + 0.2f;
    m.music = std::move(music);
    return m;
  };
  p.measures.push_back(measure(0, 0.1f, nt::Ok{}));
  p.measures.push_back(measure(1, 0.1f, nt::Err{nt::Unplayable::Tuplet}));
  p.measures.push_back(measure(0, 0.3f, nt::Err{nt::Unplayable::DoesNotFill}));
  p.measures.push_back(measure(0, 0.5f, nt::Err{nt::Unplayable::Empty}));
  // Staff 7 is outside the two staves above, so this refusal has no staff edges to report.
  p.measures.push_back(measure(7, 0.5f, nt::Err{nt::Unplayable::Tuplet}));
  // The indices follow the push_back order above; a measure inserted earlier would shift the ones
  // used from here on.
  p.measures[2].partial = nt::MeasureMusic{};
  p.measures[2].partial->length = score_reader::Frac{1, 2};
  p.measures[2].partial->notes = {{65, score_reader::Frac{0, 1}, score_reader::Frac{1, 2}, 0}};
  p.measures[2].culprit_x = 0.35f;
  p.measures[2].expected = score_reader::Frac{1, 1};
  p.measures[2].left_out = {{0.32f, 0.12f}};
  // A tuplet with a partial reading still rests: only some reasons play what was read.
  p.measures[1].partial = nt::MeasureMusic{};
  p.measures[1].expected = score_reader::Frac{1, 1};

  auto b = hb::refused_bar(pages, 0, 2);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->reason, "does_not_fill");
  EXPECT_EQ(b->staff, 0u);
  EXPECT_EQ(b->bar, 2u);
  // Read short of its length (half of a whole bar), so padded.
  EXPECT_EQ(b->fill, "partial_notes");
  EXPECT_TRUE(b->partial);
  EXPECT_FLOAT_EQ(b->staff_top, 0.1f);
  EXPECT_FLOAT_EQ(b->staff_bottom, 0.15f);
  EXPECT_EQ(b->culprit_x, 0.35f);
  EXPECT_EQ(b->left_out, (std::vector<score_reader::notation::Point>{{0.32f, 0.12f}}));
  auto t = hb::refused_bar(pages, 0, 1);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->bar, 1u);
  EXPECT_EQ(t->staff, 1u);
  EXPECT_EQ(t->fill, "measured_rest");
  EXPECT_FALSE(t->partial);
  struct Row {
    const char* what;
    std::size_t page, measure;
  };
  // Measure 5 is one past the last of the five and page 1 one past the sole page, so both bounds
  // are tested at their edge. The empty bar is an Err as well, yet it isn't named as refused.
  const Row none[] = {{"read bar", 0, 0}, {"empty bar", 0, 3}, {"unknown staff", 0, 4}, {"past the measures", 0, 5},
                      {"past the pages", 1, 0}};
  for (const Row& r : none) EXPECT_FALSE(hb::refused_bar(pages, r.page, r.measure)) << r.what;
}

}  // namespace

namespace {

using score_reader::hidden::HiddenNote;

// The defaults put a head at height 0.3, close to the slur drawn at 0.28, and in voice 0; cases
// pass y or voice where these decide the outcome.
HiddenNote played(std::uint8_t midi, Frac onset, Frac dur, float x, float y = 0.3f, std::uint8_t voice = 0) {
  HiddenNote n;
  n.midi = midi;
  n.onset = onset;
  n.dur = dur;
  n.x = x;
  n.y = y;
  n.voice = voice;
  return n;
}

// Each pair is slur_in then slur_out, in the order of the notes.
std::vector<std::pair<bool, bool>> flags_of(const score_reader::hidden::HiddenMusic& m) {
  std::vector<std::pair<bool, bool>> out;
  for (const auto& n : m.notes) out.emplace_back(n.slur_in, n.slur_out);
  return out;
}

TEST(ApplySlurs, TiesMergeAndOtherSlursMarkTheirNotes) {
  namespace eng = shared::score_patch_engine;
  // Runs from x 0.1 to x 0.4, and each case below has heads at both of those positions for the
  // slur's ends to find.
  const eng::HeardSlur over{0, 0, {0.1f, 0.28f}, {0.4f, 0.28f}};
  {
    score_reader::hidden::HiddenMusic m;
    m.notes = {played(72, {0, 1}, {1, 4}, 0.1f), played(72, {1, 4}, {1, 4}, 0.4f)};
    eng::slur::apply_slurs(0, m, {over});
    ASSERT_EQ(m.notes.size(), 1u) << "two equal pitches end to end are one tied note";
    // The first note ends at 1/4, where the second begins, so the merged length is 1/4 + 1/4 =
    // 1/2.
    EXPECT_EQ(m.notes[0].dur, (Frac{1, 2}));
  }
  {
    score_reader::hidden::HiddenMusic m;
    m.notes = {played(72, {0, 1}, {1, 4}, 0.1f), played(72, {1, 4}, {1, 4}, 0.4f)};
    // An ornament with default values is enough to keep the notes apart; the same pitches and
    // times as above then get slur marks instead.
    m.notes[0].ornament = nt::Ornamentation{};
    eng::slur::apply_slurs(0, m, {over});
    EXPECT_EQ(flags_of(m), (std::vector<std::pair<bool, bool>>{{false, true}, {true, false}})) << "a trill: no tie";
  }
  {
    score_reader::hidden::HiddenMusic m;
    // In voice 0 each eighth ends where the next begins, at 1/8, 1/4 and 3/8, so the inner two are
    // joined on both sides and the outer two on one.
    m.notes = {played(60, {0, 1}, {1, 8}, 0.1f), played(62, {1, 8}, {1, 8}, 0.2f), played(64, {1, 4}, {1, 8}, 0.3f),
               played(65, {3, 8}, {1, 8}, 0.4f), played(48, {1, 8}, {1, 8}, 0.25f, 0.35f, 1)};
    eng::slur::apply_slurs(0, m, {over});
    // The other voice's eighth lies under the slur between two of its notes and would be slurred
    // on both sides, were it of the slur's voice.
    EXPECT_EQ(flags_of(m), (std::vector<std::pair<bool, bool>>{
                               {false, true}, {true, true}, {true, true}, {true, false}, {false, false}}))
        << "four eighths in one voice; the other voice's note is not marked";
  }
  {
    score_reader::hidden::HiddenMusic m;
    // The first note ends at 1/8 and the next begins at 1/4, so it has nothing to run into and
    // gets no slur_out; the last note still takes its slur_in.
    m.notes = {played(60, {0, 1}, {1, 8}, 0.1f), played(62, {1, 4}, {1, 8}, 0.4f)};
    eng::slur::apply_slurs(0, m, {over});
    EXPECT_EQ(flags_of(m), (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}})) << "a rest between";
  }
  {
    // A chord at the start: the head nearest the slur end's height is the end note.
    score_reader::hidden::HiddenMusic m;
    // From the slur's height of 0.28 the heads lie 0.04 and 0.01 away, so the 67 gets slur_out and
    // the 60 stays unmarked.
    m.notes = {played(60, {0, 1}, {1, 4}, 0.1f, 0.32f), played(67, {0, 1}, {1, 4}, 0.1f, 0.29f),
               played(69, {1, 4}, {1, 4}, 0.4f)};
    eng::slur::apply_slurs(0, m, {over});
    EXPECT_EQ(flags_of(m), (std::vector<std::pair<bool, bool>>{{false, false}, {false, true}, {true, false}}));
  }
}

TEST(ScorePagesMusic, ATapeEitherWayCoversTheSameNotesAndNothingHeardIsNone) {
  hb::Pages pages(1);
  auto& p = pages[0];
  // The staff lies between heights 0.4 and 0.45; the first tape reaches past both, from 0.38 to
  // 0.47.
  p.staves.push_back({0.4f, 0.45f, 0.1f, 0.9f, 0, std::nullopt});
  nt::Measure m;
  m.x0 = 0.1f;
  m.x1 = 0.5f;
  m.clef = Clef::G;
  nt::MeasureMusic music;
  music.length = {1, 1};
  music.notes = {{64, {0, 1}, {1, 2}, 0}, {67, {1, 2}, {1, 2}, 0}};
  // One head for each note, in the same order, so the first head belongs to pitch 64.
  music.heads = {{0.2f, 0.45f}, {0.4f, 0.44f}};
  m.music = nt::Ok{music};
  p.measures.push_back(m);
  const auto s = hb::ScorePages::from_pages(std::make_shared<const hb::Pages>(pages));
  shared::masking_tape::MaskingTapeData tape;
  tape.start = {0.1f, 0.38f};
  tape.end = {0.52f, 0.47f};
  auto forward = s.notes_under(tape, 1);
  // The same rectangle drawn from its other corner; unless the corners are put in order first, its
  // width and height would be negative.
  std::swap(tape.start, tape.end);
  auto back = s.notes_under(tape, 1);
  ASSERT_TRUE(forward);
  EXPECT_EQ(forward, back);
  ASSERT_EQ(forward->size(), 2u);
  EXPECT_EQ((*forward)[0].midi, 64);
  EXPECT_EQ((*s.notes_under(tape, 0))[0].midi, 52) << "the guitar sounds its treble staff an octave down";
  // Heights 0.7 to 0.8 lie below the staff, so nothing is covered and the result is an empty
  // optional, not an empty list.
  tape.start = {0.1f, 0.7f};
  tape.end = {0.9f, 0.8f};
  EXPECT_FALSE(s.notes_under(tape, 1));
  tape.page_index = 3;
  EXPECT_FALSE(s.notes_under(tape, 1));
  // The fixes of the bar heard with it: the E raised a semitone.
  score_reader::musicxml::PitchEdit raise;
  // The edit finds its note by position: these are the coordinates of the first head, so 64 + 1 =
  // 65.
  raise.x = 0.2f;
  raise.y = 0.45f;
  raise.semitones = 1;
  auto fixed = s.music_with_fixes(0, {0.1f, 0.38f, 0.52f, 0.47f}, 1, 0, {raise}, {}, {});
  // The result is a variant, so the alternative is asserted before std::get, which would throw on
  // another.
  ASSERT_TRUE(std::holds_alternative<hb::VoicedMusic>(fixed));
  EXPECT_EQ(std::get<hb::VoicedMusic>(fixed).notes[0].midi, 65);
}

}  // namespace
