// The timed playback of a reading: the range and tempo rules, the play points and their names,
// one voice alone, the second at which a place sounds, and the questions about the reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "score_reader/src/notation/page.hpp"
#include "shared/src/audition/tempo.hpp"
#include "shared/src/hidden_bars/score_pages.hpp"
#include "shared/src/score_playback/score_playback.hpp"
#include "tests/support/lilypond_cache.hpp"
#include "tests/support/mido_notes.hpp"

namespace timeline = shared::score_playback;
namespace nt = score_reader::notation;
namespace solo_geom = shared::voice_playback;
using score_reader::Frac;

namespace {

// One staff of 4/4 bars; each bar's notes as (midi, onset, length, x).
struct Note {
  std::uint8_t midi;
  Frac onset, dur;
  float x;
};
nt::PageNotation page_of(const std::vector<std::vector<Note>>& bars) {
  nt::PageNotation page;
  page.size_pts = {300, 400};
  page.staves.push_back(nt::Staff{0.40f, 0.45f, 0.1f, 0.9f, 0, std::nullopt});
  float x0 = 0.1f;
  for (const auto& notes : bars) {
    nt::MeasureMusic m;
    m.length = Frac::make(1, 1);
    for (const Note& n : notes) {
      m.notes.push_back({n.midi, n.onset, n.dur, 0});
      m.heads.push_back({n.x, 0.42f});
    }
    nt::Measure out;
    out.x0 = x0;
    out.x1 = x0 + 0.2f;
    x0 += 0.2f;
    out.music = nt::Ok{std::move(m)};
    page.measures.push_back(std::move(out));
  }
  return page;
}

const std::vector<std::vector<Note>> kTwoBars = {
    {{60, Frac::make(0, 1), Frac::make(1, 2), 0.15f}, {64, Frac::make(0, 1), Frac::make(1, 2), 0.15f},
     {67, Frac::make(0, 1), Frac::make(1, 2), 0.15f}, {62, Frac::make(1, 2), Frac::make(1, 2), 0.22f}},
    {{72, Frac::make(0, 1), Frac::make(1, 1), 0.35f}}};

timeline::ScorePlayback built(const timeline::Pages& pages, std::uint64_t first, std::optional<std::uint64_t> last,
                        std::uint16_t bpm = 60, float speed = 1.0f,
                        const std::optional<solo_geom::VoiceSolo>& solo = std::nullopt) {
  auto r = timeline::score_playback_voiced(pages, first, last, {}, timeline::PlaybackInstrument::Piano, bpm, speed, true, solo);
  EXPECT_TRUE(std::holds_alternative<timeline::ScorePlayback>(r));
  return std::holds_alternative<timeline::ScorePlayback>(r) ? std::get<timeline::ScorePlayback>(r) : timeline::ScorePlayback{};
}

TEST(ScorePlaybackTimeline, RangesRefuseOrAreCutAndPointsNameTheirPitchesHighestFirst) {
  const timeline::Pages pages = {nt::PageNotation{}, page_of(kTwoBars)};
  for (auto [first, last] : std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>>{
           {0, std::nullopt}, {3, std::nullopt}, {2, 1}}) {
    const auto r = timeline::score_playback_voiced(pages, first, last, {}, timeline::PlaybackInstrument::Piano, 100, 1.0f, true,
                                             std::nullopt);
    ASSERT_TRUE(std::holds_alternative<nt::Unplayable>(r)) << first;
    EXPECT_EQ(std::get<nt::Unplayable>(r), nt::Unplayable::Empty);
  }
  const auto p = built(pages, 1, 9);  // a last bar beyond the count is cut to it
  EXPECT_EQ(p.last_bar, 2u);
  EXPECT_FLOAT_EQ(p.total_secs, 8.0f);
  ASSERT_EQ(p.points.size(), 3u);
  EXPECT_EQ(p.points[0].names.get(), (std::vector<std::string>{"G4", "E4", "C4"}));
  EXPECT_EQ(p.points[0].page, 1u);
  EXPECT_FLOAT_EQ(p.points[1].t_secs, 2.0f);
  EXPECT_FLOAT_EQ(p.points[2].t_secs, 4.0f);
  EXPECT_FLOAT_EQ(p.points[0].band_top, 0.40f);
  EXPECT_FLOAT_EQ(p.points[0].band_bottom, 0.45f);
  EXPECT_EQ(p.notes.size(), 5u);
  const auto one = built(pages, 2, 2);
  ASSERT_EQ(one.notes.size(), 1u);
  EXPECT_EQ(one.notes[0].onset_num, 0u);
  EXPECT_EQ(timeline::first_bar_on_page(pages, 0), std::optional<std::uint64_t>(1));
  EXPECT_EQ(timeline::first_bar_on_page(pages, 2), std::nullopt);
  EXPECT_TRUE(timeline::is_score_playable(pages));
  EXPECT_FALSE(timeline::is_score_playable({nt::PageNotation{}}));
}

TEST(ScorePlaybackTimeline, TempoFollowsTheSpeedRules) {
  struct Case {
    std::uint16_t base;
    float speed;
    std::uint16_t bpm;
  } cases[] = {{100, NAN, 100}, {100, 10.0f, 300}, {200, 3.0f, 360}, {20, 0.25f, 30},
               {100, 0.333f, 33}, {201, 0.5f, 101}, {100, 0.2f, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    EXPECT_EQ(shared::audition::effective_bpm(c.base, c.speed), c.bpm);
  }
  const timeline::Pages pages = {page_of(kTwoBars)};
  EXPECT_EQ(built(pages, 1, std::nullopt, 200, 3.0f).bpm, 360);
  EXPECT_EQ(shared::audition::speed_label(0.75f), "0.75x");
  EXPECT_EQ(shared::audition::speed_label(1.0f), "1.0x");
  EXPECT_EQ(shared::audition::speed_label(0.1f), "0.1x");
}

TEST(ScorePlaybackTimeline, AVoiceAlonePlaysTheNotesUnderItsMarksAndKeepsTheirMoments) {
  const timeline::Pages pages = {page_of(kTwoBars)};
  solo_geom::VoiceSolo solo;
  solo.voice = 2;
  solo_geom::VoiceMark over_d;
  over_d.points = {{0.22f, 0.42f}};
  over_d.voice = 2;
  solo.marks = {over_d};
  const auto p = built(pages, 1, std::nullopt, 60, 1.0f, solo);
  ASSERT_EQ(p.notes.size(), 1u);
  EXPECT_EQ(p.notes[0].midi, 62);
  ASSERT_EQ(p.points.size(), 1u);
  EXPECT_EQ(p.points[0].names.get(), std::vector<std::string>{"D4"});
  EXPECT_FLOAT_EQ(p.total_secs, 8.0f);  // the range keeps its length
  // A mark of another voice, or none under any note, leaves the playback whole.
  solo.marks[0].voice = 3;
  EXPECT_EQ(built(pages, 1, std::nullopt, 60, 1.0f, solo).notes.size(), 5u);
}

TEST(VoicePlayback, UnderAMarkWithinItsStrokeAndThreePoints) {
  solo_geom::VoiceMark dot;
  dot.points = {{0.5f, 0.5f}};
  dot.page_pts = {128, 128};  // page fractions of 1/128 are whole points, exactly
  dot.size_pts = 2;
  solo_geom::VoiceMark line = dot;
  line.points = {{0.1f, 0.1f}, {0.1f, 0.1f}, {0.9f, 0.1f}};
  line.size_pts = -4;  // counts as 0
  struct Case {
    const char* name;
    const solo_geom::VoiceMark& mark;
    std::uint64_t page;
    float x, y;
    bool under;
  } cases[] = {
      {"5 points away: the stroke and 3", dot, 0, 0.5f + 5.0f / 128, 0.5f, true},
      {"a hair further", dot, 0, 0.5f + 5.0f / 128 + 1.0f / 4096, 0.5f, false},
      {"another page", dot, 1, 0.5f, 0.5f, false},
      {"beside the line, 3 points off", line, 0, 0.5f, 0.1f + 3.0f / 128, true},
      {"past its end", line, 0, 0.9f + 4.0f / 128, 0.1f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(solo_geom::under_mark(c.mark, c.page, c.x, c.y), c.under);
  }
  EXPECT_EQ(solo_geom::voice_or_melody(7), 1);
  EXPECT_EQ(solo_geom::voice_or_melody(0), 1);
  EXPECT_NE(solo_geom::solo_stamp(solo_geom::VoiceSolo{{dot}, 1}), solo_geom::solo_stamp(solo_geom::VoiceSolo{{line}, 1}));
  EXPECT_NE(solo_geom::solo_stamp(std::nullopt), solo_geom::solo_stamp(solo_geom::VoiceSolo{}));
}

TEST(ScorePlaybackTimeline, PointAtAndTheSecondOfAPlaceOnARepeatedLine) {
  // Two passes over one line of three notes (a repeat unrolled), and a second line below.
  timeline::ScorePlayback p;
  const auto point = [](float t, float x, float top) {
    timeline::PlayPoint pt;
    pt.t_secs = t;
    pt.x = x;
    pt.y = top + 0.02f;
    pt.band_top = top;
    pt.band_bottom = top + 0.05f;
    return pt;
  };
  p.points = {point(0, 0.2f, 0.1f), point(1, 0.4f, 0.1f), point(2, 0.6f, 0.1f),
              point(3, 0.2f, 0.1f), point(4, 0.4f, 0.1f), point(5, 0.6f, 0.1f), point(6, 0.3f, 0.5f)};
  EXPECT_FALSE(p.point_at(-0.1f));
  EXPECT_FLOAT_EQ(p.point_at(1.0f)->t_secs, 1.0f);
  EXPECT_FLOAT_EQ(p.point_at(4.5f)->t_secs, 4.0f);
  struct Case {
    const char* name;
    float x, y, now;
    std::optional<float> secs;
  } cases[] = {
      {"the second note, near the first pass", 0.45f, 0.12f, 0.5f, 1.0f},
      {"the second note, near the second pass", 0.45f, 0.12f, 4.2f, 4.0f},
      {"left of the line's first note", 0.05f, 0.12f, 0.0f, 0.0f},
      {"the lower line, from above its band", 0.9f, 0.45f, 0.0f, 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(p.secs_at(0, c.x, c.y, c.now), c.secs);
  }
  EXPECT_FALSE(p.secs_at(1, 0.5f, 0.5f, 0));
}

}  // namespace

namespace {

// MuseScore's orchestra page (flute, clarinet in B flat, horn in F, violin, cello) read by the
// score reader.
shared::hidden_bars::ScorePages read_orchestra() {
  std::ifstream in(std::filesystem::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/fixtures/musescore-orchestra.pdf",
                   std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return shared::hidden_bars::ScorePages::read_with(std::make_shared<const std::vector<std::uint8_t>>(bytes), {}, {});
}

// A transposing part sounds away from its written notes: MuseScore's orchestra page (flute,
// clarinet in B flat, horn in F, violin, cello) read by the score reader. At the first moment the
// parts write F5, G4, C5, A4 and F3 (its MusicXML source says so); the clarinet sounds its G4 two
// semitones down and the horn its C5 seven down, both as F4, while the cursor names what is
// printed.
TEST(ScorePlaybackTimeline, ATransposingPartSoundsItsShiftWhileItsPointNamesTheWrittenNote) {
  const auto read = read_orchestra();
  ASSERT_FALSE(read.pages->empty());
  const auto made = timeline::score_playback_voiced(*read.pages, 1, 1, {}, timeline::PlaybackInstrument::Piano, 120,
                                                    1.0f, true, std::nullopt);
  ASSERT_TRUE(std::holds_alternative<timeline::ScorePlayback>(made));
  const auto& p = std::get<timeline::ScorePlayback>(made);
  std::vector<std::uint8_t> first;
  for (const auto& n : p.notes)
    if (n.onset_num == 0) first.push_back(n.midi);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<std::uint8_t>{53, 65, 65, 69, 77}));
  ASSERT_FALSE(p.points.empty());
  EXPECT_EQ(p.points[0].names.get(), (std::vector<std::string>{"F5", "C5", "A4", "G4", "F3"}));

  // The clarinet alone (a melody mark on its first head): it sounds F4 and its moment keeps G4.
  const nt::PageNotation& page = (*read.pages)[0];
  const auto clarinet = std::find_if(page.measures.begin(), page.measures.end(), [](const nt::Measure& m) {
    const nt::MeasureMusic* music = nt::reading_of(m.music);
    return m.staff == 1 && music && !music->heads.empty();
  });
  ASSERT_NE(clarinet, page.measures.end());
  const auto head = nt::reading_of(clarinet->music)->heads[0];
  solo_geom::VoiceSolo solo;
  solo_geom::VoiceMark mark;
  mark.points = {{head.first, head.second}};
  solo.marks = {mark};
  const auto alone = std::get<timeline::ScorePlayback>(timeline::score_playback_voiced(
      *read.pages, 1, 1, {}, timeline::PlaybackInstrument::Piano, 120, 1.0f, true, solo));
  ASSERT_FALSE(alone.notes.empty());
  EXPECT_EQ(alone.notes[0].midi, 65);
  ASSERT_FALSE(alone.points.empty());
  EXPECT_EQ(alone.points[0].names.get(), std::vector<std::string>{"G4"});
}

// The shifts worked out once for a reading held shared are the ones its playback hears, and only
// that reading's: the same pages without the parts' names, another reading, sound as written.
TEST(ScorePlaybackTimeline, ShiftsKeptForAReadingAreHeardInItsPlaybackAndNoOtherReadings) {
  const auto read = read_orchestra();
  ASSERT_FALSE(read.pages->empty());
  const auto first_notes = [](const timeline::Pages& pages) {
    const auto made = timeline::score_playback_voiced(pages, 1, 1, {}, timeline::PlaybackInstrument::Piano, 120, 1.0f,
                                                      true, std::nullopt);
    std::vector<std::uint8_t> first;
    if (const auto* p = std::get_if<timeline::ScorePlayback>(&made))
      for (const auto& n : p->notes)
        if (n.onset_num == 0) first.push_back(n.midi);
    std::sort(first.begin(), first.end());
    return first;
  };
  const std::vector<std::uint8_t> sounding{53, 65, 65, 69, 77};
  const std::vector<std::uint8_t> written{53, 67, 69, 72, 77};  // the clarinet's G4, the horn's C5
  timeline::keep_sounding_shifts(read.pages);
  EXPECT_EQ(first_notes(*read.pages), sounding);
  auto unnamed = std::make_shared<timeline::Pages>(*read.pages);
  for (nt::PageNotation& page : *unnamed)
    for (nt::Staff& staff : page.staves) staff.name.reset();
  EXPECT_EQ(first_notes(*unnamed), written);
  // Kept for the unnamed reading in its turn: the first is worked out again, as it was.
  timeline::keep_sounding_shifts(unnamed);
  EXPECT_EQ(first_notes(*unnamed), written);
  EXPECT_EQ(first_notes(*read.pages), sounding);
}

// A LilyPond song with a repeat, two endings and a second tempo mark, read by the score reader:
// the window's playback sounds every note of LilyPond's own unfolded MIDI of the song, in its
// order and at its second, the second tempo from its mark on; the user's tempo stands for the
// first mark.
TEST(ScorePlaybackTimeline, ALilyPondSongPlaysItsRepeatEndingsAndEveryTempoMark) {
  std::ifstream source(std::filesystem::path(TESSALINE_SOURCE_DIR) / "score_reader/tests/fixtures/round-song.ly");
  const auto e = test_support::engraved("playback-round-song",
                                        {std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()});
  ASSERT_EQ(e.run.status, 0) << e.run.err;
  std::ifstream in(e.prefix.string() + ".pdf", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto read = shared::hidden_bars::ScorePages::read_with(std::make_shared<const std::vector<std::uint8_t>>(bytes), {}, {});
  ASSERT_EQ(read.pages->size(), 1u);
  EXPECT_EQ(timeline::printed_tempo(*read.pages), std::optional<double>(88));
  const auto theirs = test_support::mido_timed_note_ons(e.prefix.string() + ".midi");
  ASSERT_EQ(theirs.run.status, 0) << theirs.run.err;
  ASSERT_EQ(theirs.notes.size(), 40u);
  struct Case {
    const char* name;
    std::uint16_t bpm;
    double scale;  // their seconds to ours
  } cases[] = {{"at the printed tempo", 88, 1.0}, {"at the user's faster tempo", 110, 88.0 / 110.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const timeline::ScorePlayback p = built(*read.pages, 1, std::nullopt, c.bpm);
    ASSERT_EQ(p.notes.size(), theirs.notes.size());
    const double whole = 240.0 / p.bpm;
    for (std::size_t i = 0; i < p.notes.size(); ++i) {
      EXPECT_EQ(p.notes[i].midi, theirs.notes[i].pitch) << "note " << i;
      EXPECT_NEAR(double(p.notes[i].onset_num) / p.notes[i].onset_den * whole, theirs.notes[i].secs * c.scale, 0.01)
          << "note " << i;
    }
    // The last note, a whole note at 132, ends the playback.
    EXPECT_NEAR(p.total_secs, (theirs.notes.back().secs + 4 * 60.0 / 132) * c.scale, 0.01);
    ASSERT_EQ(p.points.size(), 40u);
    EXPECT_NEAR(p.points.back().t_secs, theirs.notes.back().secs * c.scale, 0.01);
  }
}

// The cursor spells a moment's pitches by the key of their bar, as the audition's labels do: B♭
// in F major, F♯ in D major, the bass's B♭2 as well.
TEST(ScorePlaybackTimeline, ThePointsSpellTheirPitchesByTheKey) {
  const auto e = test_support::engraved("playback-spelled-by-key", R"(\version "2.24.0"
\header { tagline = ##f }
\score { \new PianoStaff <<
  \new Staff { \clef treble \key f \major \time 4/4 \tempo 4 = 100 f'4 g' a' bes' | \key d \major fis'4 a' d'' fis'' | d''1 \bar "|." }
  \new Staff { \clef bass \key f \major bes,1 | \key d \major d1 | d1 } >>
  \layout { } })");
  ASSERT_EQ(e.run.status, 0) << e.run.err;
  std::ifstream in(e.prefix.string() + ".pdf", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto read = shared::hidden_bars::ScorePages::read_with(std::make_shared<const std::vector<std::uint8_t>>(bytes), {}, {});
  ASSERT_FALSE(read.pages->empty());
  const timeline::ScorePlayback p = built(*read.pages, 1, std::nullopt, 100);
  std::vector<std::vector<std::string>> names;
  for (const auto& pt : p.points) names.push_back(pt.names);
  EXPECT_EQ(names, (std::vector<std::vector<std::string>>{{"F4", "Bb2"}, {"G4"}, {"A4"}, {"Bb4"},
                                                          {"F#4", "D3"}, {"A4"}, {"D5"}, {"F#5"}, {"D5", "D3"}}));
}

}  // namespace
