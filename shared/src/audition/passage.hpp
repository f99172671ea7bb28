#pragma once
// A passage of the printed score to audition: the music the reading found under a rectangle
// dragged over one page (with the user's fixes, confirmations and voice pick), the notes to play
// with their places on the page, their seconds at the audition's tempo, the dial's keyframes and
// the summary line shown with the selection; or why it cannot be played. Pure computation on
// values: the application builds a passage whenever the selection or a setting that changes the
// music changes, and re-derives the times and names without reading the score again.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "shared/src/audition/dial_keyframe.hpp"
#include "shared/src/audition/unreadable_bar.hpp"
#include "shared/src/score_audio/score_synth.hpp"
#include "shared/src/score_patch/score_patch.hpp"
#include "shared/src/voice_playback/voice_playback.hpp"

namespace shared::hidden_bars {
struct ScorePages;
}

namespace shared::audition {

using score_reader::Frac;

// One played note where it is printed (page-normalised).
struct AuditionWaypoint {
  std::string name;  // "C#4", "Do#4"; empty until renamed
  float t_secs = 0, dur_secs = 0;
  float x = 0, y = 0;
  std::uint32_t staff = 0;
  Frac onset{0, 1}, dur{0, 1};  // whole notes from the passage's start; denominators at least 1
  float band_top = 0, band_bottom = 0;  // the system of its staff; 0 and 0 when that is unknown
  std::uint8_t midi = 0;                // written
  std::uint8_t voice = 0;
  // The key signature of the bar it stands in, which spells its name (B\u266d3 in F major).
  std::optional<std::array<std::int8_t, 7>> key;
  bool operator==(const AuditionWaypoint&) const = default;
};

// How doubtful bars are treated, in the order the settings give them.
enum class AuditionTolerance : std::uint8_t { Refuse = 0, PlayDoubtful = 1, SilenceDoubtful = 2 };

struct AuditionPassage {
  std::string label;
  std::vector<AuditionWaypoint> waypoints;
  std::vector<DialKeyframe> keyframes;
  std::vector<score_audio::ScoreNote> notes;  // what the player gets
  std::vector<UnreadableBar> unreadable;
  std::optional<std::string> refusal;  // a reason's name, when it cannot be played
  std::uint64_t page = 0;
  std::array<float, 4> rect{};  // left, top, right, bottom
  float speed = 1.0f;
  Frac length{0, 1};
  float total_secs = 0;
  std::uint32_t bar_count = 0;
  std::uint16_t base_bpm = 100;
  std::uint16_t bpm = 100;
  bool playable = false;
  std::uint8_t note_format = 0;  // 0 letter names, anything else solfège
  bool has_unreadable = false;
  bool confirmed = false;
  std::uint8_t instrument = 1;  // guitar 0, piano 1, violin 2
  std::uint8_t tolerance = 0;
  // Its player has played it since it was built; a rebuilt passage has not been heard.
  bool heard = false;
  bool operator==(const AuditionPassage&) const = default;

  // The rows where the user judges its doubtful bars. A passage that plays asks whether what it
  // played sounded right, so its rows are restricted: they show once it has been heard, and only
  // for the bars it played something in. A refused passage's bars offer their fix at once.
  bool verdict_rows_restricted() const { return playable; }
  bool verdict_rows_allowed() const { return heard; }

  // Copies at another base tempo, speed or name format, retimed (and renamed).
  AuditionPassage with_base_bpm(std::uint16_t bpm) const;
  AuditionPassage with_speed_multiplier(float speed) const;
  AuditionPassage with_note_format(std::uint8_t format) const;
  // Names every note, and says again what was played in each doubtful bar that plays.
  void rename();
  // The seconds, the length, the keyframes and the label at the passage's tempo.
  void retime();
  // What the passage played in a doubtful bar: the notes of its staff within its edges.
  void detect(UnreadableBar& bar) const;
};

inline constexpr const char* kUnreadableLabel = "Passage contains unreadable notation";

// What the audition row says of a passage beside its controls, and the lines of its tooltip: a
// passage that cannot play gives its own label; one that plays with bars the reader could not
// verify gives `unverified_note` and one `unreadable_detail` line per such bar, in order. A bar
// the user has mended (fixed) is no longer one of them: the note counts it out, and so do the
// lines. Nothing when there is nothing to say.
struct PassageNote {
  std::string text;
  std::vector<std::string> details;
  bool operator==(const PassageNote&) const = default;
};
std::optional<PassageNote> passage_note(const AuditionPassage& passage);

// The passage under `rect` (corners in any order) of a page. `tolerance` is an
// AuditionTolerance; `confirmed` the (staff, bar) pairs of the page the user confirmed by ear.
// Never fails: a selection that cannot be played has `playable` false and its `refusal`.
AuditionPassage build_audition_passage_voiced(const hidden_bars::ScorePages& reading, std::uint64_t page,
                                              std::array<float, 4> rect, std::uint16_t base_bpm,
                                              std::uint8_t instrument, std::uint8_t note_format,
                                              std::uint8_t tolerance, const std::vector<score_patch::ScorePatch>& patches,
                                              float speed, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& confirmed,
                                              const std::optional<voice_playback::VoiceSolo>& solo);

// Where the dial stands at `t` seconds: the sounding keyframe's index, its place gliding toward
// the next one just before it, and its band. None outside 0 … the last keyframe's end.
struct DialAt {
  std::size_t index = 0;
  std::array<float, 4> geometry{};  // x, y, y_top, y_bottom
  std::array<float, 2> band{};      // band_top, band_bottom
  bool operator==(const DialAt&) const = default;
};
std::optional<DialAt> dial_at(const std::vector<DialKeyframe>& keyframes, float t);
// The region to keep in view while the passage plays (left, top, right, bottom).
std::optional<std::array<float, 4>> active_playback_bounds(const AuditionPassage& passage, float t);
// The rectangle kept in view around a point or a dial: 0.04 either side, 0.03 above and below.
std::array<float, 4> view_box(float x, float y_top, float y_bottom);
// The note printed within `radius` of a point, the nearest, the earliest on a tie; none for a
// passage that cannot play. The page is the caller's to check.
std::optional<std::size_t> waypoint_index_at(const AuditionPassage& passage, std::uint64_t page, float x, float y,
                                             float radius);
const AuditionWaypoint* find_waypoint_at(const AuditionPassage& passage, std::uint64_t page, float x, float y,
                                         float radius);
// The pitch the player sounds for a written note (an octave below where the instrument does).
std::uint8_t sounding_midi(const AuditionPassage& passage, const AuditionWaypoint& waypoint);

}  // namespace shared::audition
