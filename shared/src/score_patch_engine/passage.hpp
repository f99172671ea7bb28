#pragma once
// The sounding music of a passage of bars with the user's fixes in force: the played notes as one
// piece (onsets from the passage's start, notes tied over a line break joined, in page or in
// played order), the trail of where it is printed at each onset, and the passages the bar fixer
// plays: a run of bars, or one note under a head.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "score_reader/src/hidden/hidden.hpp"
#include "score_reader/src/musicxml/quality.hpp"
#include "score_reader/src/patch_engine/bar_index.hpp"
#include "shared/src/score_audio/score_synth.hpp"
#include "shared/src/audition/dial_keyframe.hpp"
#include "shared/src/note_name/note_name.hpp"
#include "shared/src/score_patch_engine/score_patch_engine.hpp"

namespace shared::score_patch_engine {

struct SpanRequest {
  std::vector<score_reader::musicxml::PitchEdit> edits;
  std::vector<score_reader::musicxml::AddedNote> added;
  std::vector<HeardSlur> slurs;
  std::size_t first = 0;
  std::size_t last = 0;
  std::uint8_t tolerance = 0;
};

// A moment of the passage. Its pitches are a run of the passage's `trail_midis`, not a list of
// their own: a long score's moments are counted in hundreds of thousands.
struct TrailPoint {
  double at = 0;  // whole notes from the passage's start
  std::uint32_t page = 0;
  std::uint32_t first = 0;  // its pitches: trail_midis[first, first + count)
  std::uint32_t count = 0;
  std::pair<float, float> head{0, 0};     // the mean of the heads starting here
  std::pair<float, float> y_range{0, 0};  // their smallest and largest y
  bool operator==(const TrailPoint&) const = default;
};

// From this many notes (some 250 pages of piano music) working out a passage frees megabytes at
// each of its steps, which go back to the system before the next step writes its lists; under it
// what is freed is small and soon reused, and a pass over the allocator's free lists would only
// add to the wait.
inline constexpr std::size_t kLongPassageNotes = 50'000;

struct SpanMusic {
  std::vector<score_reader::hidden::HiddenNote> notes;
  std::vector<score_reader::hidden::UnverifiedBar> unverified;
  std::vector<TrailPoint> trail;
  std::vector<std::uint8_t> trail_midis;  // the points' pitches as written, before any staff shift
  score_reader::Frac length;

  std::span<const std::uint8_t> midis(const TrailPoint& t) const {
    return std::span<const std::uint8_t>(trail_midis).subspan(t.first, t.count);
  }
};

// Semitones added to the notes of one staff of one page (page, staff).
using StaffShifts = std::map<std::pair<std::size_t, std::size_t>, int32_t>;

using SpanResult = std::variant<SpanMusic, score_reader::notation::Unplayable>;

// Bars `first` to `last` in page order.
SpanResult span_music(const Pages& pages, const score_reader::patch_engine::BarIndex& bars, const SpanRequest& r);
SpanResult span_music_sounding(const Pages& pages, const score_reader::patch_engine::BarIndex& bars,
                               const SpanRequest& r, const StaffShifts& shifts);
// The same bars in played order, repeats and endings taken.
SpanResult played_music_sounding(const Pages& pages, const score_reader::patch_engine::BarIndex& bars,
                                 const SpanRequest& r, const StaffShifts& shifts);

namespace passage {

// What the fixer plays: the voiced notes and where the dial stands.
struct DialPoint {
  std::vector<std::uint8_t> midis;
  double at = 0;
  std::size_t page = 0;
  float x = 0, y = 0, y_top = 0, y_bottom = 0;
  bool operator==(const DialPoint&) const = default;
};

struct SpanPassage {
  std::vector<shared::score_audio::ScoreNote> notes;
  std::vector<DialPoint> trail;
  double length = 0;  // whole notes

  // The dial's positions at a tempo (quarter notes a minute), the notes named in a format.
  std::vector<shared::audition::DialKeyframe> dial_frames(std::uint16_t bpm,
                                                          shared::note_name::NoteNameFormat format) const;
};

// The note printed at a head of a bar (its onset, written length and sounding pitch), the head
// moves of the patches left out (pitch changes kept).
std::optional<score_reader::hidden::HiddenNote> head_note(
    const Pages& pages, const score_reader::patch_engine::BarIndex& bars, std::size_t number,
    const std::vector<ScorePatch>& patches, float x, float y);
// A new written length for the note at a head of the target bar: the length patch (replacing an
// earlier one of that head), whether it is the note's length already, and whether the bar's voices
// then run past its end.
struct LengthTry {
  ScorePatch patch;
  bool unchanged = false;
  bool overruns = false;
};
std::optional<LengthTry> length_try(const Pages& pages, const score_reader::patch_engine::BarIndex& bars,
                                    const score_reader::patch_engine::BarRef& target, std::uint32_t num,
                                    std::uint32_t den, const std::vector<ScorePatch>& patches, const std::string& id,
                                    float x, float y);
// Whether a note of the bar ends past the bar's length.
bool bar_overruns(const Pages& pages, const score_reader::patch_engine::BarIndex& bars, std::size_t number,
                  const std::vector<ScorePatch>& patches);

// The note head after the one at (x, y) of bar `number`, in time order, looking on into the
// following bars: its bar number, page and head.
struct NextHead {
  std::size_t bar = 0;
  std::size_t page = 0;
  float x = 0, y = 0;
};
std::optional<NextHead> next_head(const Pages& pages, const score_reader::patch_engine::BarIndex& bars,
                                  std::size_t number, const std::vector<ScorePatch>& patches, float x, float y);

// The bars first..last with the patches' fixes and slurs, voiced for an instrument.
std::variant<SpanPassage, score_reader::notation::Unplayable> span_passage(
    const Pages& pages, const score_reader::patch_engine::BarIndex& bars, std::size_t focus, std::size_t first,
    std::size_t last, const std::vector<ScorePatch>& patches, std::uint32_t instrument);
// One note under a head, at least a quarter long, at the height its head is drawn at now.
std::optional<SpanPassage> head_passage(const Pages& pages, const score_reader::patch_engine::BarIndex& bars,
                                        std::size_t number, std::size_t page, const std::vector<ScorePatch>& patches,
                                        std::uint32_t instrument, float x, float y);

}  // namespace passage

}  // namespace shared::score_patch_engine
