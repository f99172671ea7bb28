#pragma once
// A passage of the printed score to audition: the music the reading found under a rectangle
// dragged over one page, the notes to play with their places on the page, their seconds at the
// audition's tempo, the dial's keyframes and the summary line above the selection; or why it
// cannot be played. Pure computation on the page readings: the application builds a passage
// whenever the selection or a setting that changes the music changes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/notation_tools/audition_painters.hpp"
#include "client/src/notation_tools/passage_pages.hpp"
#include "score_reader/src/notation/page.hpp"
#include "shared/src/score_audio/score_synth.hpp"
#include "shared/src/audition/dial_keyframe.hpp"
#include "shared/src/audition/unreadable_bar.hpp"

namespace client::notation_tools::passage {

using score_reader::Frac;

// One played note where it is printed (page-normalised), in whole notes from the passage's
// start, with the vertical band of its system (0 and 0 when its staff is not known).
struct Waypoint {
  float x = 0, y = 0;
  std::uint64_t staff = 0;
  Frac onset, dur;
  std::uint8_t midi = 0, voice = 0;
  float band_top = 0, band_bottom = 0;
  std::string name;  // "C4", "Do4"
  float t_secs = 0, dur_secs = 0;
};

// One dial position: the notes struck together, from their onset to the next one.
using Keyframe = shared::audition::DialKeyframe;

struct Passage {
  std::uint16_t page = 0;
  std::array<float, 4> rect{};  // left, top, right, bottom
  std::uint16_t bpm = 100;      // already at the audition's speed
  std::uint8_t instrument = 1;  // guitar 0, piano 1, violin 2
  bool solfege = false;
  bool playable = false;
  std::optional<std::string> refusal;  // a reason's code word: "does_not_fill", "empty"
  Frac length{0, 1};
  std::uint64_t bar_count = 0;
  std::vector<Waypoint> waypoints;
  std::vector<shared::score_audio::ScoreNote> notes;  // voiced for the instrument
  std::vector<audition::UnreadableBar> unreadable;
  float total_secs = 0;
  std::vector<Keyframe> keyframes;
  std::string label;
};

inline constexpr const char* kUnreadableLabel = "Passage contains unreadable notation";

// The passage under `rect` (corners in any order) of page `page`. Doubtful bars are played from
// what could be read of them (or as rests of their length) when `play_doubtful`, else they
// refuse the passage. Never fails: a selection that cannot be played has `playable` false.
Passage build_passage(const Pages& pages, std::uint16_t page, std::array<float, 4> rect, std::uint16_t bpm,
                      std::uint8_t instrument, bool solfege, bool play_doubtful);

// The note names, then the seconds, keyframes and label, at the passage's tempo and format.
// Renaming also says again what was played in each doubtful bar that has a stand-in.
void rename(Passage& p);
// What the passage played in a doubtful bar: the notes of its staff within its edges, by onset
// and then pitch, and their label.
void detect(const Passage& p, audition::UnreadableBar& bar);
// The notes by onset: the names struck together joined by "+" (each once), the first 12 onsets
// two blanks apart and an ellipsis after them when there are more; a bar without notes rests.
std::string detected_label(const std::vector<shared::bar_verdict::DetectedNote>& notes);
void retime(Passage& p);

using shared::audition::reason_word;

// The dial at `t` seconds: the sounding keyframe, gliding toward the next one over the last
// eighth of a second before it (at most a quarter of the gap). None outside the passage.
std::optional<audition::DialRecord> dial_at(const Passage& p, float t);
// The note printed within `radius` of a point (page-normalised), the nearest, the earliest on
// a tie; none for a passage that cannot be played.
std::optional<std::size_t> waypoint_at(const Passage& p, float x, float y, float radius);

}  // namespace client::notation_tools::passage
