// Engraved pages read whole: braces and staff groups, ties and slurs, abcm2ps's shapes and rest
// hooks, prefatory bars, and pages drawn in their fonts' outlines, held to the engraver's own MIDI
// (the page-by-page driver is in page_reading_driver_test.cpp).
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include "score_reader/src/movements/movements.hpp"
#include "score_reader/src/page_reading/read_score.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"
#include "score_reader/src/staff_reading/page_seam.hpp"
#include "score_reader/src/symbols/classify.hpp"
#include "score_reader/tests/lilypond_support.hpp"
#include "tests/support/pdf_builder.hpp"
#include "tests/support/run_tool.hpp"

namespace {

using namespace score_reader;
using notation::Measure;
using notation::PageNotation;
using page_reading::Carry;

pdf::ScorePdf load(const std::vector<uint8_t>& bytes) {
  auto s = pdf::ScorePdf::load(bytes);
  EXPECT_TRUE(s.has_value());
  return std::move(*s);
}

std::vector<uint8_t> fixture(const std::string& name) { return test_pdf::read_file(test_pdf::fixture(name)); }

}  // namespace

namespace {

std::vector<PageNotation> read_corpus(const std::string& name) {
  auto bytes = test_pdf::read_file(std::string(TESSALINE_SOURCE_DIR) + "/score_reader/tests/corpus/" + name);
  return page_reading::read_score(load(bytes));
}

// The notes of a bar's cue line, as (pitch, onset, value).
std::vector<std::tuple<int, Frac, Frac>> cue_notes(const Measure& m) {
  std::vector<std::tuple<int, Frac, Frac>> out;
  if (const auto* r = notation::reading_of(m.music))
    for (const auto& c : r->cues) out.emplace_back(c.midi, c.onset, c.dur);
  return out;
}

using Notes = std::vector<std::tuple<int, Frac, Frac>>;

// The notes a bar reads as sorted (pitch, onset, value); none for a refused bar.
Notes sorted_notes(const Measure& m) {
  Notes out;
  if (const auto* r = notation::reading_of(m.music))
    for (const auto& n : r->notes) out.emplace_back(n.midi, n.onset, n.dur);
  std::sort(out.begin(), out.end());
  return out;
}

// The measures of one staff of a page, in order.
std::vector<const Measure*> staff_bars(const PageNotation& page, uint64_t staff) {
  std::vector<const Measure*> out;
  for (const Measure& m : page.measures)
    if (m.staff == staff) out.push_back(&m);
  return out;
}

TEST(PageReadingDriver, CueRunsSoundAnOctaveUpUnderTheirSignAndStemsFromTheStaffBelowAreNoBarLines) {
  // LilyPond engraves a run of teeny 32nds over a held chord: under "8va" all sixteen (c'''' down
  // to b'), and in the second piece four under the sign, six after it and six more beamed on into
  // the staff below, whose stems cross the upper staff whole.
  auto run = [](std::vector<int> pitches) {
    std::vector<std::tuple<int, Frac, Frac>> out;
    for (std::size_t i = 0; i < pitches.size(); ++i)
      out.emplace_back(pitches[i], Frac::make(uint32_t(i), 32), Frac::make(1, 32));
    return out;
  };
  const auto octave = read_corpus("lilypond-cue-octave.pdf");
  ASSERT_GE(octave.size(), 1u);
  const auto held = staff_bars(octave[0], 2);
  ASSERT_FALSE(held.empty());
  EXPECT_EQ(cue_notes(*held[0]), run({96, 95, 93, 91, 89, 88, 86, 84, 83, 81, 79, 77, 76, 74, 72, 71}));
  // MuseScore 3 sets the figure of its line in its text font; the chord held under the line's
  // start sounds an octave up with the cue notes.
  const auto flute = read_corpus("musescore-cue-octave-flute.pdf");
  ASSERT_GE(flute.size(), 1u);
  const auto second = staff_bars(flute[0], 0);
  ASSERT_GE(second.size(), 2u);
  EXPECT_EQ(cue_notes(*second[1]), run({96, 95, 93, 91, 89, 88, 86, 84}));
  const auto* chord = notation::reading_of(second[1]->music);
  ASSERT_NE(chord, nullptr);
  std::vector<int> sounding;
  for (const auto& n : chord->notes) sounding.push_back(n.midi);
  EXPECT_EQ(sounding, (std::vector<int>{60, 64}));

  const auto crossed = read_corpus("lilypond-cue-cross-staff.pdf");
  ASSERT_GE(crossed.size(), 1u);
  const auto upper = staff_bars(crossed[0], 2), lower = staff_bars(crossed[0], 3);
  ASSERT_EQ(upper.size(), lower.size());
  ASSERT_FALSE(upper.empty());
  EXPECT_EQ(cue_notes(*upper[0]), run({96, 95, 93, 91, 77, 76, 74, 72, 71, 69}));
  // The six beamed on from the staff above belong to the staff their heads sit in, at the time
  // the run gives them (their beam is the upper staff's, far over this one): the eleventh to the
  // sixteenth 32nd, kept out of the bar, whose held chord fills it.
  const auto tail = run({96, 95, 93, 91, 77, 76, 74, 72, 71, 69, 67, 65, 64, 62, 60, 59});
  EXPECT_EQ(cue_notes(*lower[0]), decltype(tail)(tail.begin() + 10, tail.end()));
  const auto* held_chord = notation::reading_of(lower[0]->music);
  ASSERT_NE(held_chord, nullptr);
  EXPECT_EQ(held_chord->length, Frac::make(1, 1));
  std::vector<int> chord_notes;
  for (const auto& n : held_chord->notes) chord_notes.push_back(n.midi);
  EXPECT_EQ(chord_notes, (std::vector<int>{48, 55}));
  // A run rising from the lower staff is beamed into the upper one, which is read first: its
  // notes there keep their bar refused rather than read from the bar's start.
  const auto rising = read_corpus("pages/cue-rising.pdf");
  ASSERT_GE(rising.size(), 1u);
  const auto above = staff_bars(rising[0], 2);
  ASSERT_FALSE(above.empty());
  EXPECT_TRUE(notation::is_refusal(above[0]->music, notation::Unplayable::GraceOrCue));
}

TEST(PageReadingDriver, TheUpbeatAfterARepeatOpeningALineReadsShort) {
  // An abc tune with an upbeat whose first part ends short at ":|" and whose second part opens
  // its line with "|:" and the upbeat again: abcm2ps draws the repeat dots as shapes, which the
  // form reads; the staff reads those bars short by them too, where the upbeat was refused.
  const auto piece = read_corpus("pages/abc-second-upbeat.pdf");
  ASSERT_EQ(piece.size(), 1u);
  auto notes_of = [](const Measure& m) {
    std::vector<std::tuple<int, Frac, Frac>> out;
    if (const auto* r = notation::reading_of(m.music))
      for (const auto& n : r->notes) out.emplace_back(n.midi, n.onset, n.dur);
    return out;
  };
  std::vector<const Measure*> read;
  for (const Measure& m : piece[0].measures)
    if (!notation::is_refusal(m.music, notation::Unplayable::Empty)) read.push_back(&m);
  ASSERT_EQ(read.size(), 10u);
  using Notes = std::vector<std::tuple<int, Frac, Frac>>;
  EXPECT_EQ(notes_of(*read[4]), (Notes{{67, Frac::make(0, 1), Frac::make(3, 4)}}));
  EXPECT_EQ(notes_of(*read[5]), (Notes{{74, Frac::make(0, 1), Frac::make(1, 4)}}));
  EXPECT_EQ(notes_of(*read[9]), (Notes{{67, Frac::make(0, 1), Frac::make(3, 4)}}));
}

TEST(PageReadingDriver, AUnisonHeadSharedByTwoVoicesIsANoteOfEach) {
  // MuseScore 3 prints one head with two stems where two voices strike the same note at once: it
  // is read once in each voice (the engraver's MIDI sounds it once, so no corpus truth holds it).
  const auto piece = read_corpus("pages/unison.pdf");
  ASSERT_EQ(piece.size(), 1u);
  std::vector<const Measure*> bars;
  for (const Measure& m : piece[0].measures)
    if (m.staff == 0) bars.push_back(&m);
  ASSERT_GE(bars.size(), 2u);
  auto struck = [](const Measure& m, int midi, Frac onset) {
    std::vector<std::pair<uint8_t, Frac>> out;  // (voice, duration)
    if (const auto* r = notation::reading_of(m.music))
      for (const auto& n : r->notes)
        if (n.midi == midi && n.onset == onset) out.emplace_back(n.voice, n.dur);
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto g = struck(*bars[0], 79, Frac::make(0, 1));
  ASSERT_EQ(g.size(), 2u);
  EXPECT_NE(g[0].first, g[1].first);
  EXPECT_EQ(g[0].second, Frac::make(1, 4));
  EXPECT_EQ(g[1].second, Frac::make(1, 4));
  const auto a = struck(*bars[1], 81, Frac::make(3, 4));
  ASSERT_EQ(a.size(), 2u);
  EXPECT_NE(a[0].first, a[1].first);
}

TEST(PageReadingDriver, TwoVoicesInUnisonOnOneStemPrintedSideBySideAreANoteOfEach) {
  // Two voices with the same notes and the same stem directions: MuseScore 3 shares the stem and
  // prints the second head beside the first. Each head is a note of its own; a bar of one voice
  // after them keeps its single notes.
  const auto piece = read_corpus("pages/unison-side-by-side.pdf");
  ASSERT_EQ(piece.size(), 1u);
  const auto bars = staff_bars(piece[0], 0);
  ASSERT_EQ(bars.size(), 4u);
  using Notes = std::vector<std::tuple<int, Frac, Frac>>;
  auto notes_of = [](const Measure& m) {
    Notes out;
    if (const auto* r = notation::reading_of(m.music))
      for (const auto& n : r->notes) out.emplace_back(n.midi, n.onset, n.dur);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
      return std::tie(std::get<1>(a), std::get<0>(a)) < std::tie(std::get<1>(b), std::get<0>(b));
    });
    return out;
  };
  const Frac q = Frac::make(1, 4), e = Frac::make(1, 8), h = Frac::make(1, 2), z = Frac::make(0, 1);
  EXPECT_EQ(notes_of(*bars[0]), (Notes{{67, z, q}, {67, z, q}, {69, q, e}, {69, q, e},
                                       {71, Frac::make(3, 8), e}, {71, Frac::make(3, 8), e}, {72, h, h}, {72, h, h}}));
  EXPECT_EQ(notes_of(*bars[2]), (Notes{{66, z, e}, {66, z, e}, {67, e, e}, {67, e, e},
                                       {69, q, q}, {69, q, q}, {67, h, h}, {67, h, h}}));
  EXPECT_EQ(notes_of(*bars[3]), (Notes{{67, z, q}, {71, q, q}, {74, h, h}}));
}

TEST(PageReadingDriver, BarsOfAStaffCutByThePageEdgeThatReadShortAreRefused) {
  // A system taller than its page: MuseScore 3 draws the cello's staff lines past the bottom edge
  // and leaves out its low notes, which lie wholly beyond it. A bar showing only the quarter rest
  // before such a note is refused, even the first one, which would otherwise pass for an upbeat;
  // its whole-bar rests still read, and so does the staff above.
  const auto piece = read_corpus("pages/cut-staff.pdf");
  ASSERT_EQ(piece.size(), 2u);
  const auto cello = staff_bars(piece[1], 1);
  ASSERT_EQ(cello.size(), 6u);
  for (std::size_t i : {0u, 2u, 3u})
    EXPECT_TRUE(notation::is_refusal(cello[i]->music, notation::Unplayable::DoesNotFill)) << "bar " << i;
  // The rest it did see is kept for the correction views.
  ASSERT_TRUE(cello[0]->partial);
  EXPECT_TRUE(cello[0]->partial->notes.empty());
  for (std::size_t i : {1u, 4u, 5u}) {
    const auto* r = notation::reading_of(cello[i]->music);
    ASSERT_TRUE(r) << "bar " << i;
    EXPECT_TRUE(r->notes.empty());
    EXPECT_EQ(r->length, cello[i]->expected);
  }
  const auto violin = staff_bars(piece[1], 0);
  ASSERT_EQ(violin.size(), 6u);
  for (const Measure* m : violin) EXPECT_TRUE(notation::reading_of(m->music));
}

TEST(PageReadingDriver, ASecondVoiceStoppingEarlyInAColumnOfAnUnmeteredBarSoundsWithTheFirst) {
  // No time signature: a half note stemmed up and a quarter chord stemmed down a head's width
  // to its left, the chord's voice ending there without rests. Both start the bar; read as one
  // voice the half note would follow the chord.
  const auto piece = read_corpus("pages/voice-stopping-early.pdf");
  ASSERT_EQ(piece.size(), 1u);
  const auto bars = staff_bars(piece[0], 0);
  ASSERT_EQ(bars.size(), 4u);
  const auto notes_of = sorted_notes;
  const Frac z = Frac::make(0, 1), q = Frac::make(1, 4), h = Frac::make(1, 2), e = Frac::make(1, 8);
  const Notes column{{73, z, q}, {76, z, q}, {81, z, q}, {85, z, h}};
  EXPECT_EQ(notes_of(*bars[0]), column);
  EXPECT_EQ(notes_of(*bars[2]), column);
  for (std::size_t i : {0u, 2u}) EXPECT_EQ(notation::reading_of(bars[i]->music)->length, h);
  EXPECT_EQ(notes_of(*bars[1]), (Notes{{71, Frac::make(3, 8), e}, {72, q, e}, {74, e, e}, {76, z, e}}));
}

TEST(PageReadingDriver, DiamondHeadsOfAMusicFontRefuseTheirBarsAsHarmonics) {
  // MuseScore 3's diamond heads carry no value of their own: the bars holding them are refused as
  // harmonics, and the plain bars after them keep their numbers and their timing.
  const auto piece = read_corpus("pages/diamond-heads.pdf");
  ASSERT_EQ(piece.size(), 1u);
  const auto bars = staff_bars(piece[0], 0);
  ASSERT_EQ(bars.size(), 4u);
  EXPECT_TRUE(notation::is_refusal(bars[0]->music, notation::Unplayable::Harmonic));
  EXPECT_TRUE(notation::is_refusal(bars[1]->music, notation::Unplayable::Harmonic));
  using Notes = std::vector<std::tuple<int, Frac, Frac>>;
  auto notes_of = [](const Measure& m) {
    Notes out;
    if (const auto* r = notation::reading_of(m.music))
      for (const auto& n : r->notes) out.emplace_back(n.midi, n.onset, n.dur);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return std::get<1>(a) < std::get<1>(b); });
    return out;
  };
  EXPECT_EQ(notes_of(*bars[2]), (Notes{{72, Frac::make(0, 1), Frac::make(1, 4)},
                                       {74, Frac::make(1, 4), Frac::make(1, 8)},
                                       {76, Frac::make(3, 8), Frac::make(1, 8)},
                                       {77, Frac::make(1, 2), Frac::make(1, 2)}}));
  EXPECT_EQ(notes_of(*bars[3]),
            (Notes{{67, Frac::make(0, 1), Frac::make(1, 2)}, {72, Frac::make(1, 2), Frac::make(1, 2)}}));
  for (const Measure* m : bars) EXPECT_EQ(m->expected, Frac::make(1, 1));
}

TEST(PageReadingDriver, ABrokenChordBeamedUpIntoTheUpperStaffFillsTheFirstBarOfBoth) {
  // "c8[ g' \change Staff = up g' c]" in 2/4, every stem down under one beam: each staff holds
  // half of the bar, which is no upbeat, since the group fills it.
  const auto piece = read_corpus("lilypond-cross-staff.pdf");
  ASSERT_GE(piece.size(), 1u);
  using Notes = std::vector<std::tuple<int, Frac, Frac>>;
  auto first_bar = [&](uint64_t staff) {
    Notes out;
    const auto bars = staff_bars(piece[0], staff);
    const auto* r = bars.empty() ? nullptr : notation::reading_of(bars[0]->music);
    if (!r) return out;
    EXPECT_EQ(r->length, Frac::make(1, 2)) << "staff " << staff;
    for (const auto& n : r->notes) out.emplace_back(n.midi, n.onset, n.dur);
    return out;
  };
  const Frac e = Frac::make(1, 8);
  EXPECT_EQ(first_bar(0), (Notes{{67, Frac::make(1, 4), e}, {72, Frac::make(3, 8), e}}));
  EXPECT_EQ(first_bar(1), (Notes{{48, Frac{}, e}, {55, e, e}}));
}

TEST(PageReadingDriver, ALowerStaffReadOutOfTimeWithACrossStaffRunIsRefused) {
  // Runs of eighths beamed from the upper staff down into the lower one, over the lower staff's
  // half notes: its bars are read in time with the runs or refused, never written at other times.
  const auto piece = read_corpus("pages/cross-staff-middle.pdf");
  ASSERT_EQ(piece.size(), 1u);
  using Notes = std::vector<std::tuple<int, Frac, Frac>>;
  auto notes_of = [](const notation::MeasureMusic& r) {
    Notes out;
    for (const auto& n : r.notes) out.emplace_back(n.midi, n.onset, n.dur);
    std::sort(out.begin(), out.end());
    return out;
  };
  const Frac half = Frac::make(1, 2), eighth = Frac::make(1, 8);
  const Notes lower[] = {
      {{53, Frac{}, half}, {55, half, eighth}, {57, half, half}, {60, Frac::make(3, 8), eighth}},
      {{48, Frac{}, half}, {55, half, eighth}, {55, half, half}, {59, Frac::make(3, 8), eighth}},
  };
  const auto bars = staff_bars(piece[0], 1);
  ASSERT_EQ(bars.size(), 3u);
  for (std::size_t b = 0; b < 2; ++b) {
    if (const auto* r = notation::reading_of(bars[b]->music))
      EXPECT_EQ(notes_of(*r), lower[b]) << "bar " << b;
    else
      EXPECT_TRUE(notation::is_refusal(bars[b]->music, notation::Unplayable::Ambiguous)) << "bar " << b;
  }
  const auto* last = notation::reading_of(bars[2]->music);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(notes_of(*last), (Notes{{53, Frac{}, Frac::make(1, 1)}}));
}

TEST(PageReadingDriver, RestsSetOnTheirVoicesSideGoToTheStaffAndVoiceTheirInkTells) {
  // A song's piano: the right hand's upper voice has its rests printed a ledger line over the
  // staff and higher, midway to the voice's staff above; the lower voice's rests sit low. Each
  // rest is the right hand's and its own voice's: the singer's bars hold their whole rests only.
  const auto piece = read_corpus("musescore-raised-rests.pdf");
  ASSERT_EQ(piece.size(), 1u);
  const auto voice = staff_bars(piece[0], 0), right = staff_bars(piece[0], 1);
  ASSERT_EQ(voice.size(), 6u);
  ASSERT_EQ(right.size(), 6u);
  for (std::size_t b : {1u, 2u, 4u, 5u}) {
    ASSERT_NE(notation::reading_of(voice[b]->music), nullptr) << "bar " << b;
    EXPECT_TRUE(sorted_notes(*voice[b]).empty()) << "bar " << b;
  }
  const Frac z{}, s = Frac::make(1, 16), e = Frac::make(1, 8), q = Frac::make(1, 4);
  // A quarter, a raised sixteenth rest, two notes; under it an eighth and a sixteenth rest, two notes.
  const Notes first{{65, Frac::make(3, 16), s}, {68, q, q}, {71, Frac::make(5, 16), s}, {74, Frac::make(3, 8), e}, {77, z, q}};
  // Sixteenths, a raised eighth and sixteenth rest, two notes; under them rests between notes.
  const Notes third{{64, e, e}, {66, q, s}, {69, Frac::make(3, 8), e}, {74, Frac::make(3, 8), e},
                    {76, Frac::make(5, 16), s}, {81, s, s}, {83, z, s}};
  for (std::size_t b : {0u, 3u}) EXPECT_EQ(sorted_notes(*right[b]), first) << "bar " << b;
  for (std::size_t b : {2u, 5u}) EXPECT_EQ(sorted_notes(*right[b]), third) << "bar " << b;
}

TEST(PageReadingDriver, SixteenthsRisingIntoTheUpperStaffFromAHeadADottedNoteSharesKeepTheirBeamsTime) {
  // The left hand's first sixteenth shares its head with a dotted quarter stemmed down, whose dot
  // stands beside it; the run rises into the right hand's staff, whose lower voice enters after
  // it. The dot is the quarter's: the run is sixteenths, and both staves read in time.
  const auto piece = read_corpus("pages/rising-cross-staff.pdf");
  ASSERT_EQ(piece.size(), 1u);
  const Frac z{}, s = Frac::make(1, 16), q = Frac::make(1, 4);
  const Frac s3 = Frac::make(3, 16), s5 = Frac::make(5, 16), s6 = Frac::make(3, 8), s7 = Frac::make(7, 16);
  // Per bar: the upper quarter, the rising run's last note, the lower voice's quarter, the upper
  // voice's three sixteenths; then the left hand's shared head, its two sixteenths and the last.
  const int upper[4][6] = {{76, 60, 65, 67, 72, 71}, {77, 65, 67, 69, 74, 72}, {74, 59, 64, 65, 71, 69}, {76, 64, 65, 67, 72, 71}};
  const int lower[4][3] = {{45, 52, 57}, {50, 57, 62}, {43, 50, 55}, {48, 55, 60}};
  const auto right = staff_bars(piece[0], 0), left = staff_bars(piece[0], 1);
  ASSERT_EQ(right.size(), 4u);
  ASSERT_EQ(left.size(), 4u);
  for (std::size_t b = 0; b < 4; ++b) {
    const int* u = upper[b];
    Notes r{{u[0], z, q}, {u[1], s3, s}, {u[2], q, q}, {u[3], s5, s}, {u[4], s6, s}, {u[5], s7, s}};
    std::sort(r.begin(), r.end());
    EXPECT_EQ(sorted_notes(*right[b]), r) << "bar " << b;
    const int* l = lower[b];
    Notes h{{l[0], z, s}, {l[0], z, Frac::make(3, 8)}, {l[1], s, s}, {l[2], Frac::make(1, 8), s}, {l[0], s7, s}};
    std::sort(h.begin(), h.end());
    EXPECT_EQ(sorted_notes(*left[b]), h) << "bar " << b;
  }
}

TEST(PageReadingDriver, APianoBraceMakesOneGroupAndUnbracedStavesNone) {
  auto piano = read_corpus("lilypond-piano.pdf");
  ASSERT_FALSE(piano.empty());
  ASSERT_GE(piano[0].staves.size(), 4u);
  const std::size_t systems = piano[0].staves.size() / 2;
  ASSERT_EQ(piano[0].groups.size(), systems);
  for (std::size_t s = 0; s < systems; ++s) EXPECT_EQ(piano[0].groups[s], (notation::IndexRange{2 * s, 2 * s + 2}));
  auto two = read_corpus("lilypond-two-staves.pdf");
  ASSERT_FALSE(two.empty());
  EXPECT_TRUE(two[0].groups.empty());
  EXPECT_EQ(two[0].staves[0].system, two[0].staves[1].system);
}

TEST(PageReadingDriver, TiesAndSlursOfAnEngravedPage) {
  auto ties = read_corpus("lilypond-ties-in-bar.pdf");
  ASSERT_FALSE(ties.empty());
  std::size_t tied = 0;
  for (const auto& m : ties[0].measures)
    if (const auto* r = notation::reading_of(m.music)) tied += r->tied.size();
  EXPECT_EQ(tied, 3u) << "three ties, each inside its bar";
  for (const auto& s : ties[0].slur_skips) EXPECT_EQ(s.why, notation::Why::Tie);
  EXPECT_TRUE(ties[0].slurs.empty());
  auto slurs = read_corpus("lilypond-slurs.pdf");
  ASSERT_FALSE(slurs.empty());
  // The page's primitives hold two of its slurs as arcs, each drawn twice: two slurs, each from
  // the first to the last note of its bar, under the notes.
  ASSERT_EQ(slurs[0].slurs.size(), 2u);
  for (const auto& s : slurs[0].slurs) {
    ASSERT_TRUE(s.from && s.to);
    EXPECT_EQ(s.from->measure, s.to->measure);
    EXPECT_EQ(s.from->note, 0u);
    EXPECT_EQ(s.to->note, 3u);
    EXPECT_FALSE(s.above);
  }
}

}  // namespace

namespace {

// abcm2ps draws a metronome mark's note as it draws the staff's notes: a head above the staff
// without ledger lines, which is no note of the staff (hung on the first note as a grace note, it
// was played in every tune with a tempo).
TEST(PageReadingDriver, TheNoteOfAnAbcm2psMetronomeMarkIsNoHeadOfTheStaff) {
  auto bytes =
      test_pdf::read_file(std::string(TESSALINE_SOURCE_DIR) + "/score_reader/tests/corpus/abcm2ps-tempo-mark.pdf");
  pdf::ScorePdf score = load(bytes);
  const primitives::PagePrimitives prims = score.page(0);
  const auto scene = page::PageScene::build(prims);
  const auto inputs = staff_reading::staff_inputs(scene);
  ASSERT_FALSE(inputs.empty());
  const auto& first = inputs[0];
  std::size_t heads = 0, above = 0;
  for (const auto& g : first.glyphs) {
    if (!g.symbol.is_note_head()) continue;
    ++heads;
    above += g.y < first.frame.top - 1.25f * first.frame.sp;
  }
  EXPECT_GT(heads, 20u);
  EXPECT_EQ(above, 0u);
  for (const auto& m : page_reading::read_score(score)[0].measures) {
    const auto* r = notation::reading_of(m.music);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->graces.empty());
  }
}

TEST(PageReadingDriver, ShapesOfAbcm2psReadOrRefuse) {
  // A plain tune: clef, heads and time signature drawn as shapes and text, every bar read.
  auto tune = read_corpus("abcm2ps-tune.pdf");
  ASSERT_FALSE(tune.empty());
  std::size_t read = 0;
  for (const auto& m : tune[0].measures) read += notation::reading_of(m.music) != nullptr;
  EXPECT_EQ(read, 6u);
  // Key signatures of sharps and flats drawn as shapes: D major's F sharp is played.
  auto keys = read_corpus("abcm2ps-keys.pdf");
  ASSERT_FALSE(keys.empty());
  ASSERT_FALSE(keys[0].measures.empty());
  const auto* first = notation::reading_of(keys[0].measures[0].music);
  ASSERT_NE(first, nullptr);
  std::vector<uint8_t> pitches;
  for (const auto& n : first->notes) pitches.push_back(n.midi);
  std::sort(pitches.begin(), pitches.end());
  EXPECT_EQ(pitches, (std::vector<uint8_t>{62, 66, 69}));
  // Rests drawn as shapes let their bars read whole: a quarter rest between chords, "[ce]2 z2
  // [FA]2" in 3/4 under G major, an eighth rest after a long note, "A7 z" in 4/4, and a half rest
  // drawn as a box sitting on the middle line, "G/A/B/c/ d2 z4".
  auto bars = page_reading::read_score(load(fixture("abcm2ps-staff-bars.pdf")));
  ASSERT_FALSE(bars.empty());
  std::size_t refused = 0;
  std::vector<std::vector<std::pair<uint8_t, Frac>>> read_bars;
  for (const auto& m : bars[0].measures) {
    refused += notation::is_refusal(m.music, notation::Unplayable::UnknownGlyph);
    const auto* r = notation::reading_of(m.music);
    if (r && (r->length == Frac::make(1, 1) || r->length == Frac::make(3, 4))) {
      read_bars.emplace_back();
      for (const auto& n : r->notes) read_bars.back().emplace_back(n.midi, n.dur);
    }
  }
  EXPECT_EQ(refused, 0u);
  const std::vector<std::pair<uint8_t, Frac>> chords = {
      {72, Frac::make(1, 4)}, {76, Frac::make(1, 4)}, {66, Frac::make(1, 4)}, {69, Frac::make(1, 4)}};
  EXPECT_NE(std::find(read_bars.begin(), read_bars.end(), chords), read_bars.end());
  const std::vector<std::pair<uint8_t, Frac>> held = {{69, Frac::make(7, 8)}};
  EXPECT_NE(std::find(read_bars.begin(), read_bars.end(), held), read_bars.end());
  const std::vector<std::pair<uint8_t, Frac>> run = {{67, Frac::make(1, 16)},
                                                      {69, Frac::make(1, 16)},
                                                      {71, Frac::make(1, 16)},
                                                      {72, Frac::make(1, 16)},
                                                      {74, Frac::make(1, 4)}};
  EXPECT_NE(std::find(read_bars.begin(), read_bars.end(), run), read_bars.end());
}

}  // namespace

namespace {

TEST(PageReadingDriver, PrefatoryBarsGoOnlyWhenTheirWholeSystemShowsThem) {
  using List = std::vector<std::pair<std::size_t, std::size_t>>;
  // Staves 0 and 1 form the first system, 2 and 3 the second; the second entry of each pair is
  // the staff's first bar on the page.
  const std::vector<uint64_t> systems = {0, 0, 1, 1};
  struct Case {
    const char* what;
    List prefatory, incipits;
    std::vector<std::size_t> dropped;
  };
  const std::vector<Case> cases = {
      {"nothing listed", {}, {}, {}},
      {"a whole system of prefatory bars", {{0, 0}, {1, 4}}, {}, {0, 4}},
      {"one staff of a system", {{0, 0}, {2, 8}}, {}, {}},
      {"the second system whole, the first in part", {{1, 4}, {2, 8}, {3, 12}}, {}, {8, 12}},
      {"incipits over the whole first system", {}, {{0, 0}, {1, 4}}, {0, 4}},
      {"incipits on part of the first system", {}, {{1, 4}}, {}},
      {"both lists naming one bar", {{0, 0}, {1, 4}}, {{0, 0}, {1, 4}}, {0, 4}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(page_reading::bars_to_drop(c.prefatory, c.incipits, systems), c.dropped) << c.what;
}

TEST(PageReadingDriver, APrefatoryBarWithTheOldClefsFirstNoteIsNoBar) {
  // Each staff opens with an alto or tenor clef, a 2/2 sign and one whole note, a bar line, then
  // the treble or bass clef and 4/4 with the music: four bars a staff, the first of c d e f.
  auto pages = page_reading::read_score(load(fixture("../corpus/lilypond-prefatory.pdf")));
  ASSERT_EQ(pages.size(), 1u);
  const auto& page = pages[0];
  for (std::size_t staff = 0; staff < 2; ++staff) {
    std::vector<const Measure*> bars;
    for (const Measure& m : page.measures)
      if (m.staff == staff) bars.push_back(&m);
    ASSERT_EQ(bars.size(), 4u) << staff;
    const auto* first = notation::reading_of(bars[0]->music);
    ASSERT_NE(first, nullptr) << staff;
    EXPECT_EQ(first->notes.size(), 4u) << staff;
    EXPECT_EQ(first->length, Frac::make(1, 1)) << staff;
  }
}

}  // namespace

namespace {

TEST(PageReadingDriver, APageDrawnInItsFontsOutlinesReadsAsItsGlyphs) {
  // LilyPond pages, and the same pages with every character turned into its outline by
  // Ghostscript: the shapes are named by the templates of the font the page votes for. The
  // rests page holds whole and half rests (a block hanging from a line or sitting on one); the
  // fingerings page digits over the notes that are no time signature's.
  auto notes = [](const PageNotation& p) {
    std::vector<std::vector<std::tuple<uint8_t, Frac, Frac>>> out;
    for (const Measure& m : p.measures) {
      out.emplace_back();
      if (const auto* r = notation::reading_of(m.music))
        for (const auto& n : r->notes) out.back().emplace_back(n.midi, n.onset, n.dur);
    }
    return out;
  };
  const std::pair<const char*, const char*> pages[] = {
      {"lilypond-tune.pdf", "lilypond-tune-outlined.pdf"},
      {"../corpus/lilypond-rests.pdf", "lilypond-rests-outlined.pdf"},
      {"../corpus/lilypond-fingerings.pdf", "lilypond-fingerings-outlined.pdf"},
      {"../corpus/lilypond-triplets.pdf", "lilypond-triplets-outlined.pdf"},
  };
  for (const auto& [glyph_page, outline_page] : pages) {
    auto glyphs = page_reading::read_score(load(fixture(glyph_page)));
    auto outlined = page_reading::read_score(load(fixture(outline_page)));
    ASSERT_EQ(glyphs.size(), 1u) << glyph_page;
    ASSERT_EQ(outlined.size(), 1u) << outline_page;
    const auto expected = notes(glyphs[0]);
    ASSERT_GE(expected.size(), 3u) << glyph_page;
    EXPECT_EQ(notes(outlined[0]), expected) << outline_page;
  }
}

}  // namespace

namespace {

// OpusStd and HelsinkiStd give their filled and half heads an advance wider than their ink, and
// set an up stem at the ink's right end. The same page with its filled heads in those fonts reads
// the same whether the heads' boxes end at their ink or half a staff space beyond it.
TEST(PageReadingDriver, AnOpusHeadsStemStandsAtItsInksRightEnd) {
  const auto engraved = load(fixture("lilypond-tune.pdf"));
  const primitives::PagePrimitives first = engraved.page(0);
  float across = 0, down = 0;  // a staff space, as fractions of the page's width and height
  {
    const auto scene = page::PageScene::build(first);
    ASSERT_FALSE(scene.staves.empty());
    across = scene.staves[0].space / scene.page_size.first;
    down = scene.staves[0].space / scene.page_size.second;
  }
  auto read = [&](const std::string& font, float wider) {
    primitives::PagePrimitives prims = first;
    prims.glyph_blobs.resize(prims.glyphs.size());
    for (std::size_t i = 0; i < prims.glyphs.size(); ++i) {
      primitives::MusicGlyph& g = prims.glyphs[i];
      if (!(symbols::classify_glyph(g) == symbols::Symbol::head(symbols::Head::Black))) continue;
      g.font = font;
      g.unicode = 0xE0A4;  // the SMuFL black note head; the layouts of Opus and Helsinki put one at 0xCF
      g.code = 0xCF;
      g.name.reset();
      // The ink the page's reader traces for these fonts' heads: where the box ended before.
      prims.glyph_blobs[i] = primitives::Blob{g.x, g.y - down / 2, g.x + g.width, g.y + down / 2};
      g.width += wider * across;
    }
    const auto scene = page::PageScene::build(prims);
    Carry carry;
    std::vector<std::vector<std::tuple<uint8_t, Frac, Frac>>> out;
    for (const Measure& m : page_reading::read_scene(scene, carry).measures) {
      out.emplace_back();
      if (const auto* r = notation::reading_of(m.music))
        for (const auto& n : r->notes) out.back().emplace_back(n.midi, n.onset, n.dur);
    }
    return out;
  };
  for (const char* font : {"OpusStd", "HelsinkiStd"}) {
    const auto as_drawn = read(font, 0);
    std::size_t notes = 0;
    for (const auto& bar : as_drawn) notes += bar.size();
    ASSERT_GE(notes, 8u) << font;
    EXPECT_EQ(read(font, 0.5f), as_drawn) << font;
  }
}

// MusiXTeX sets its slurs from pieces of a slur font: an arc that ends on a note with such a
// piece just before it may be the last piece of a slur broken at the line's end, and is read as a
// slur rather than as a tie. The other ties of the page stay.
TEST(PageReadingDriver, ATieEndingAtASlurFontsPieceIsNoTie) {
  const auto engraved = load(fixture("../corpus/lilypond-ties-over-bars.pdf"));
  const primitives::PagePrimitives first = engraved.page(0);
  auto read = [](const primitives::PagePrimitives& prims) {
    const auto scene = page::PageScene::build(prims);
    Carry carry;
    return page_reading::read_scene(scene, carry);
  };
  auto tied = [](const PageNotation& p) {
    std::size_t n = 0;
    for (const Measure& m : p.measures)
      if (const auto* r = notation::reading_of(m.music)) n += r->tied.size();
    return n;
  };
  const PageNotation plain = read(first);
  ASSERT_GE(tied(plain), 2u);
  // The note the page's first tie ends on, and its glyph.
  std::optional<std::pair<float, float>> end;
  for (const Measure& m : plain.measures) {
    const auto* r = notation::reading_of(m.music);
    if (!r || r->tied.empty() || end) continue;
    for (std::size_t j = 0; j < r->notes.size(); ++j)
      if (r->notes[j] == r->tied.front()) end = r->heads[j];
  }
  ASSERT_TRUE(end);
  const float W = plain.size_pts.first, space = plain.staves[0].bottom - plain.staves[0].top;
  std::optional<primitives::MusicGlyph> head;
  for (const auto& g : first.glyphs)
    if (std::fabs(g.x + g.width / 2 - end->first) < 0.002f && std::fabs(g.y - end->second) < 0.002f) head = g;
  ASSERT_TRUE(head);
  primitives::PagePrimitives pieced = first;
  primitives::MusicGlyph piece;
  piece.font = "texxsl10";
  piece.code = 0x41;
  piece.x = head->x - 0.25f * space * plain.size_pts.second / W;  // a space before the head
  piece.y = head->y;
  piece.size = head->size;
  piece.width = 0.1f * head->width;
  pieced.glyphs.push_back(piece);
  const PageNotation read_pieced = read(pieced);
  EXPECT_EQ(tied(read_pieced), tied(plain) - 1);
  for (const Measure& m : read_pieced.measures) {
    const auto* r = notation::reading_of(m.music);
    if (!r) continue;
    for (std::size_t j = 0; j < r->notes.size(); ++j)
      if (std::find(r->tied.begin(), r->tied.end(), r->notes[j]) != r->tied.end()) {
        EXPECT_NE(r->heads[j], *end) << "the note after the piece is tied";
      }
  }
}

TEST(PageReadingDriver, StackedRestHooksOfAbcm2psMakeOneShorterRest) {
  using symbols::Symbol;
  using symbols::Value;
  const float sp = 5;
  using notation::G;
  auto hook = [&](float x, float y) { return G{x, 4, y, 4 * sp, 0, Symbol::rest(Value::Eighth)}; };
  struct Case {
    const char* what;
    std::vector<G> in;
    std::vector<Symbol> want;
  };
  const Symbol eighth = Symbol::rest(Value::Eighth);
  const std::vector<Case> cases = {
      {"one hook stays", {hook(10, 50)}, {eighth}},
      {"two hooks", {hook(10, 50), hook(11, 45)}, {Symbol::rest(Value::Sixteenth)}},
      {"three hooks, the top one first",
       {hook(12, 40), hook(10, 50), hook(11, 45)},
       {Symbol::rest(Value::ThirtySecond)}},
      {"four hooks", {hook(10, 50), hook(11, 45), hook(12, 40), hook(13, 35)}, {Symbol::rest(Value::SixtyFourth)}},
      {"five hooks stay", {hook(10, 50), hook(11, 45), hook(12, 40), hook(13, 35), hook(14, 30)},
       {eighth, eighth, eighth, eighth, eighth}},
      {"too far up", {hook(10, 50), hook(11, 43.5f)}, {eighth, eighth}},
      {"too far right", {hook(10, 50), hook(13.5f, 45)}, {eighth, eighth}},
      {"just far enough right", {hook(10, 50), hook(13, 45)}, {Symbol::rest(Value::Sixteenth)}},
      {"left of the one below", {hook(10, 50), hook(9, 45)}, {eighth, eighth}},
  };
  for (const Case& c : cases) {
    std::vector<G> out = c.in;
    staff_reading::stacked_rest_hooks(sp, out);
    std::vector<Symbol> got;
    for (const G& g : out) got.push_back(g.symbol);
    EXPECT_EQ(got, c.want) << c.what;
    // The merged rest stands at the lowest hook.
    if (c.want.size() == 1 && c.in.size() > 1) {
      float lowest = 0;
      for (const G& g : c.in) lowest = std::max(lowest, g.y);
      EXPECT_EQ(out[0].y, lowest) << c.what;
    }
  }
}

// A page of abcm2ps whose producer words were taken out reads as the labelled page does: its heads
// then take their width from their own ink.
TEST(PageReadingDriver, AnUnlabelledAbcm2psPageReadsLikeTheLabelledOne) {
  auto bytes = test_pdf::read_file(test_pdf::fixture("abcm2ps-staff-bars.pdf"));
  QPDF q;
  q.processMemoryFile("abcm2ps-staff-bars.pdf", reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto info = q.getTrailer().getKey("/Info");
  if (info.isDictionary()) info.removeKey("/Producer"), info.removeKey("/Creator");
  q.getRoot().removeKey("/Metadata");
  QPDFWriter w(q);
  w.setOutputMemory();
  w.write();
  auto buffer = w.getBufferSharedPointer();
  std::vector<uint8_t> unlabelled(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
  auto notes_of = [](const std::vector<PageNotation>& pages) {
    std::vector<std::tuple<std::size_t, uint8_t, Frac, Frac>> out;
    for (const auto& p : pages)
      for (std::size_t m = 0; m < p.measures.size(); ++m)
        if (const auto* r = notation::reading_of(p.measures[m].music))
          for (const auto& n : r->notes) out.emplace_back(m, n.midi, n.onset, n.dur);
    return out;
  };
  const auto labelled = notes_of(page_reading::read_score(load(bytes)));
  ASSERT_EQ(labelled.size(), 34u);
  EXPECT_EQ(notes_of(page_reading::read_score(load(unlabelled))), labelled);
}

}  // namespace

namespace {

// A clef printed inside a bar is written as a change at the note it stands before; the bar keeps
// the clef it opens with, and the next bar opens in the new clef with no change of its own. A
// clef after a bar's last note, before its bar line, is the next bar's and changes nothing in it.
TEST(PageReadingDriver, AClefInsideABarIsItsChangeAtTheNoteAfterIt) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const auto engraved =
      lilypond_test::engrave("clef-inside", "{ \\clef treble \\time 4/4 c'4 d' \\clef bass c e | c1 }");
  const auto pages = page_reading::read_score(load(engraved.pdf));
  ASSERT_EQ(pages.size(), 1u);
  const auto bars = staff_bars(pages[0], 0);
  ASSERT_EQ(bars.size(), 2u);
  const auto* first = notation::reading_of(bars[0]->music);
  const auto* second = notation::reading_of(bars[1]->music);
  ASSERT_TRUE(first && second);
  std::vector<int> midi;
  for (const auto& n : first->notes) midi.push_back(n.midi);
  EXPECT_EQ(midi, (std::vector<int>{60, 62, 48, 52}));
  EXPECT_EQ(first->written.clef, (notation::ClefOnLine{symbols::Clef::G, 2}));
  EXPECT_EQ(first->written.clef_changes,
            (std::vector<std::pair<Frac, notation::ClefOnLine>>{{Frac::make(1, 2), {symbols::Clef::F, 4}}}));
  EXPECT_EQ(second->written.clef, (notation::ClefOnLine{symbols::Clef::F, 4}));
  EXPECT_TRUE(second->written.clef_changes.empty());

  std::size_t bars_read = 0;
  for (const PageNotation& page : read_corpus("lilypond-clef-change.pdf"))
    for (const Measure& m : page.measures)
      if (const auto* r = notation::reading_of(m.music)) {
        ++bars_read;
        EXPECT_TRUE(r->written.clef_changes.empty()) << "the bar at " << m.x0 << " of staff " << m.staff;
      }
  EXPECT_EQ(bars_read, 6u);
}

}  // namespace

namespace {

// A line whose last bar has no bar line of its own: the staff's right end closes it.
TEST(PageReadingDriver, TheStaffsEndClosesALastBarWithoutItsLine) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  const auto engraved = lilypond_test::engrave("open-end", "{ \\time 4/4 c'4 d' e' f' | g'1 \\bar \"\" }");
  const auto pages = page_reading::read_score(load(engraved.pdf));
  ASSERT_EQ(pages.size(), 1u);
  const auto bars = staff_bars(pages[0], 0);
  ASSERT_EQ(bars.size(), 2u);
  const auto* last = notation::reading_of(bars[1]->music);
  ASSERT_TRUE(last);
  ASSERT_EQ(last->notes.size(), 1u);
  EXPECT_EQ(last->notes[0].midi, 67);
  EXPECT_EQ(last->notes[0].dur, Frac::make(1, 1));
}

}  // namespace

namespace {

// The title printed above the first system, as the export names the work. abcm2ps sets its
// titles at 1.4 times its text, and MuseScore's song has two verses of lyrics under its tune.
TEST(PageReadingDriver, TheTitleIsTheOnePrintedAboveTheFirstSystem) {
  struct Case {
    const char* file;
    std::optional<std::string> title;
  } cases[] = {
      {"abcm2ps-tune.pdf", "Tune"},
      {"abcm2ps-hornpipe.pdf", "Hornpipe"},
      {"abcm2ps-page-turn-bar.pdf", "Page turn inside a bar"},
      {"musescore-lyrics.pdf", "Morning Song"},
      {"lilypond-song-tempo.pdf", std::nullopt},  // its source has no title
      {"lilypond-piano.pdf", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(movements::first_title(read_corpus(c.file)), c.title) << c.file;
}

}  // namespace

namespace {

// A guitar staff (written an octave above its sound) over its tablature in D-A-D-G-B-D, the
// tuning printed above the music in words. The first bar keeps to the four middle strings; the
// second opens on the open sixth string, D as the staff shows, and agrees with its tablature.
// Without the words the tablature sounds in standard tuning, and that bar cannot agree.
TEST(PageReadingDriver, ATuningPrintedInWordsTunesTheTablatureUnderTheStaff) {
  ASSERT_TRUE(test_support::require_tool("lilypond"));
  auto music = [](const char* words) {
    return std::string("<< \\new Staff { \\clef treble \\time 4/4 a4") + words +
           " d' g' b' | d fis' a' b' } \\new TabStaff \\with { stringTunings = \\stringTuning <d, a, d g b d'> } "
           "{ a,4\\5 d\\4 g\\3 b\\2 | d,\\6 fis\\4 a\\3 b\\2 } >>";
  };
  const auto engraved = lilypond_test::engrave_all(
      {{"tab-tuning-words", music("^\\markup \"Tuning D-A-D-G-B-D\"")}, {"tab-tuning-none", music("")}});
  ASSERT_EQ(engraved.size(), 2u);
  const auto named = page_reading::read_score(load(engraved[0].pdf));
  const auto plain = page_reading::read_score(load(engraved[1].pdf));
  ASSERT_EQ(named.size(), 1u);
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(named[0].tabs.size(), 1u);
  const auto bars = staff_bars(named[0], 0);
  ASSERT_EQ(bars.size(), 2u);
  ASSERT_TRUE(notation::reading_of(bars[0]->music));
  const auto* second = notation::reading_of(bars[1]->music);
  ASSERT_TRUE(second);
  std::vector<int> midi;
  for (const auto& n : second->notes) midi.push_back(n.midi);
  EXPECT_EQ(midi, (std::vector<int>{50, 66, 69, 71}));
  const auto unnamed = staff_bars(plain[0], 0);
  ASSERT_EQ(unnamed.size(), 2u);
  EXPECT_TRUE(notation::reading_of(unnamed[0]->music));
  EXPECT_TRUE(notation::is_refusal(unnamed[1]->music, notation::Unplayable::TabDisagrees));
}

}  // namespace
