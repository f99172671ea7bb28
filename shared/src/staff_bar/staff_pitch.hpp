#pragma once
// What a staff bar sounds like: steps read as pitches under the clef, accidentals carried to the
// end of the bar, where bars begin under the time signature, and the timing of its events.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/src/score_audio/score_synth.hpp"
#include "shared/src/score_audio/instrument_choice.hpp"
#include "shared/src/staff_bar/staff_bar.hpp"

namespace shared::staff_bar {

inline constexpr std::uint32_t kTicksPerQuarter = 3360;

namespace pitch {

// The even steps from -2 down to the step, or from 10 up to it; empty on the staff.
std::vector<std::int8_t> ledger_steps(std::int8_t step);
// The diatonic number of the bottom line (E4 = 30 for treble, and for a bar without clef).
int clef_base(Clef clef);
// Indices of the events a bar line stands before; empty without a valid time signature.
std::vector<std::size_t> bar_starts(const StaffBarData& bar);
// Per event, per head: -1, 0 or +1 semitones, written or carried from earlier in the bar.
std::vector<std::vector<int>> alterations(const StaffBarData& bar);
// Per event, per head: "F♯4", "B♭3", "C5".
std::vector<std::vector<std::string>> pitch_names(const StaffBarData& bar);
// Per event, per head: the MIDI number, 0..127.
std::vector<std::vector<std::uint8_t>> sounding_midis(const StaffBarData& bar);
}  // namespace pitch

namespace play {

// Per event: onset and duration in ticks.
std::vector<std::pair<std::uint32_t, std::uint32_t>> spans(const StaffBarData& bar);
// The tempo every function here plays at: 30..240 quarters a minute.
std::uint16_t clamp_tempo(std::uint16_t tempo);
float total_secs(const StaffBarData& bar, std::uint16_t tempo);
std::vector<score_audio::ScoreNote> staff_notes(const StaffBarData& bar, score_audio::PlaybackInstrument instrument);
// The event sounding at a moment from the bar's start; none before 0, at or after the end, or for
// a time that is not a finite number.
std::optional<std::size_t> sounding_event_at(const StaffBarData& bar, std::uint16_t tempo, float time);

}  // namespace play

}  // namespace shared::staff_bar
