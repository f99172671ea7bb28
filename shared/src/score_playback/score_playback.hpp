#pragma once
// The whole score (or a range of its bars) as a timed playback: the notes to synthesise in the
// order the music is played (repeats unrolled), a play point for every moment at which notes
// start, tying the playback's seconds to places on the pages (the on-page cursor, following the
// music with the view, seeking by pointing at a page), and the bars whose reading is in doubt.
// Pure computation on the page readings.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "shared/src/score_audio/score_synth.hpp"
#include "shared/src/score_patch/score_patch.hpp"
#include "shared/src/voice_playback/voice_playback.hpp"

namespace shared::score_playback {

using Pages = std::vector<score_reader::notation::PageNotation>;
using score_audio::PlaybackInstrument;
using score_audio::ScoreNote;
using score_reader::notation::Unplayable;

// The names of a moment's pitches, held once for every moment that names the same ones: a long
// score's moments are counted in hundreds of thousands, the chords they name in hundreds.
class PointNames {
 public:
  PointNames() = default;
  explicit PointNames(std::shared_ptr<const std::vector<std::string>> names) : names_(std::move(names)) {}
  const std::vector<std::string>& get() const;
  operator const std::vector<std::string>&() const { return get(); }  // NOLINT: read as the list it names
  bool operator==(const PointNames& o) const { return get() == o.get(); }

 private:
  std::shared_ptr<const std::vector<std::string>> names_;
};

// One moment of the playback and its place on a page (normalised to the unrotated page).
struct PlayPoint {
  PointNames names;  // the distinct written pitches starting here, highest first
  std::uint32_t page = 0;  // (a long score has hundreds of thousands of points: 48 bytes each)
  float t_secs = 0;
  float x = 0, y = 0;  // means of the notes starting here
  float y_top = 0, y_bottom = 0;
  float band_top = 0, band_bottom = 0;  // their system, widened to y_top … y_bottom
  bool operator==(const PlayPoint&) const = default;
};

// A played bar whose reading is not verified: its rectangle on one staff.
struct DoubtfulBar {
  std::uint64_t page = 0;
  std::uint32_t staff = 0;
  float x0 = 0, x1 = 0, top = 0, bottom = 0;
  bool operator==(const DoubtfulBar&) const = default;
};

struct ScorePlayback {
  std::vector<ScoreNote> notes;  // onsets from the start of the range, in time order
  std::vector<DoubtfulBar> doubtful;
  std::vector<PlayPoint> points;  // ascending t_secs
  std::uint64_t first_bar = 0, last_bar = 0;
  float total_secs = 0;
  std::uint16_t bpm = 100;
  bool play_doubtful = true;
  PlaybackInstrument instrument = PlaybackInstrument::Piano;

  // The last point at or before t; none before the first.
  std::optional<PlayPoint> point_at(float t) const;
  // The second at which a place on a page sounds: the line of music nearest to y, the last note
  // at or left of x (the line's first when x lies left of it), and of the passes of a repeated bar
  // the one nearest to `now`.
  std::optional<float> secs_at(std::uint64_t page, float x, float y, float now) const;
};

std::variant<ScorePlayback, Unplayable> score_playback_voiced_named(
    const Pages& pages, std::uint64_t first_bar, std::optional<std::uint64_t> last_bar,
    const std::vector<score_patch::ScorePatch>& patches, PlaybackInstrument instrument, std::uint16_t base_bpm,
    float speed, bool play_doubtful, const std::optional<voice_playback::VoiceSolo>& solo, bool solfege);
// With letter names.
std::variant<ScorePlayback, Unplayable> score_playback_voiced(
    const Pages& pages, std::uint64_t first_bar, std::optional<std::uint64_t> last_bar,
    const std::vector<score_patch::ScorePatch>& patches, PlaybackInstrument instrument, std::uint16_t base_bpm,
    float speed, bool play_doubtful, const std::optional<voice_playback::VoiceSolo>& solo);

// Works out, for a reading held shared, which staves sound away from their written notes (the
// parts of transposing instruments), and keeps that while the reading is held: the playbacks made
// from those very pages then take it rather than assemble the score's parts again, each from a
// copy of its pages. A reading's worker calls it once the reading is whole.
void keep_sounding_shifts(const std::shared_ptr<const Pages>& pages);

// The tempo the score prints first, in quarter notes a minute: the first metronome mark of the
// first page that has one (a dotted quarter at 60 is 90); none when the pages print none.
std::optional<double> printed_tempo(const Pages& pages);

// The smallest bar number of the first page from `page` on that has bars.
std::optional<std::uint64_t> first_bar_on_page(const Pages& pages, std::uint64_t page);
// Whether some bar has a reading with a note, or a partial reading.
bool is_score_playable(const Pages& pages);

}  // namespace shared::score_playback
