#pragma once
// The passage audition in the application: a rectangle dragged over the printed music becomes a
// passage of the score's reading (the reading is started when it is not there yet, and the
// passage is built once it arrives), played through the score player with the dial following
// the notes; a tap on a note plays from it. The passage and its player live here.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/instrument_steps/instrument_deps.hpp"
#include "client/src/tools/audition_input.hpp"
#include "shared/src/bar_verdict/verdict.hpp"
#include "shared/src/score_audio/score_synth.hpp"

namespace client::canvas::paint {
struct LayerContext;
}
namespace shared::audio_engine {
struct ScoreNote;
}

namespace client::instrument_frame {
struct PassageAudition;
}

namespace client::instrument_steps {

using ::client::instrument_frame::PassageAudition;

namespace instrument_audition {

// The audition's answers to the page input of one frame (the application's tools::AuditionOps
// carries them out through these): a selection made or cleared, Play, a tapped note, a doubtful
// bar opened in the bar fixer, a verdict's thumb.
// The instrument the user's notes play in (0 guitar, 1 piano, 2 violin): the audition's choice,
// or on Auto the one the rails shown suggest.
std::uint8_t played_instrument(const Deps& d);
void select_audition(const Deps& d, tools::Vec2 anchor, tools::Vec2 end, std::uint16_t page);
void clear_audition(const Deps& d);
void toggle_audition_playback(const Deps& d);
bool click_audition_note(const Deps& d, std::uint16_t page, tools::Vec2 point, float tolerance);
bool open_fixer_on(const Deps& d, std::uint16_t page, std::uint32_t staff, std::uint32_t bar);
void verdict_thumb(const Deps& d, const tools::VerdictThumb& thumb);
// A click in the selection away from its notes: a doubtful bar the passage plays under it is
// marked (or, marked already, unmarked); anywhere else the passage plays or pauses.
void audition_click(const Deps& d, std::uint16_t page, tools::Vec2 point);

// The region of a page the board keeps in sight for the audition, first match wins: a tapped
// note for its hold (keyed by the tap's serial), the room host's dial (by its keyframe), the
// passage's sounding notes while a player is there (by the keyframe under the dial, none past
// the keyframes). The rectangle is page-normalised: left, top, right, bottom.
struct AuditionFollow {
  enum class Kind : std::uint8_t { Tap = 1, Remote, Playing };
  Kind kind = Kind::Tap;
  std::optional<std::uint64_t> key;
  std::uint64_t page = 0;
  std::array<float, 4> rect{};
  bool operator==(const AuditionFollow&) const = default;
};
std::optional<AuditionFollow> audition_follow(const Deps& d);

// Builds the passage that waits for one and starts it when it was to sound again; true when one
// was waiting.
bool refresh_audition_passage(const Deps& d);
// One frame of the audition; true while a repaint is wanted.
bool frame(const Deps& d);
// The tape's player moved on, let go at its end; true while it sounded this frame.
bool tape_frame(PassageAudition& a);
// The passage audition's layer of a page while its tool is in hand.
void paint_layer(const Deps& d, canvas::paint::LayerContext& ctx);
// The notes hidden under a tape (voiced for the hidden bars' instrument), from the score's
// reading; none without one. The reading is started when it is not there yet.
std::vector<shared::score_audio::ScoreNote> tape_notes(const Deps& d, std::string_view tape_id);
// Plays the notes under a tape (cut to the hidden bars' notes limit, at the metronome's tempo),
// or stops them when that tape is the one sounding; another tape's notes or the passage stop.
// False when nothing plays afterwards.
bool toggle_tape_playback(const Deps& d, std::string_view tape_id);

// The staves of the score's reading on a page, as boxes (none while there is no reading), for
// the chord symbols to sit above.
std::vector<std::array<float, 4>> staff_boxes(const Deps& d, std::uint16_t page);

// The tape whose hidden notes are sounding, if any.
std::optional<std::string> playing_tape(const Deps& d);

// Whether the passage is sounding (a player that is neither paused nor finished).
bool playing(const Deps& d);
// Stops the passage's player and puts its position back to the start; the room hears of it when
// a player was there.
void stop_passage_player(const Deps& d);
// The passage's player stopped as above, and the masking tape's with it: the audition falls silent
// for another player of the application.
void stop_audition_players(const Deps& d);
// One note alone for at most `secs` (the player caps it at 1.5 s), in place of the one before.
void sound_audition_note(const Deps& d, std::uint8_t midi, std::uint8_t instrument, float secs);
// The passage at the audition's tempo and speed settings, the dial kept on the same note.
void retime_audition(const Deps& d);

// Stores whether the passage audition is offered, saving when it changed; turning it off stops
// any audition and puts its tool (and the bar fixer's) down.
void set_audition_enabled(const Deps& d, bool enabled);
// The open passage, if any, is built again on the next frame from the settings as they stand
// (its speed, tempo and note names), and plays from its start.
void rebuild_audition(const Deps& d);

// A document closed or another loaded: the audition of the one before ends and every part of it
// is as at the start (no selection or drag, no players, no passage, no tap, position 0, heard by
// this user alone, the verdict card and its word gone). The verdicts still being sent, and where
// they go, are kept: they belong to no document.
void reset_audition_scoped_state(const Deps& d);

// The passage audition's state (passage_audition_state.hpp), for the files that need no other
// instrument tool's.
PassageAudition& audition_state(const Deps& d);
// The verdict remembered for a bar of the passage's page (audition_verdict::verdict_for), for the
// files that need no other part of the verdicts.
std::optional<shared::bar_verdict::Verdict> audition_verdict_for(const Deps& d, std::uint32_t staff,
                                                                  std::uint32_t bar);
// The same for a bar of a page: none when the passage is on another page.
std::optional<shared::bar_verdict::Verdict> audition_verdict_on(const Deps& d, std::uint32_t page,
                                                                 std::uint32_t staff, std::uint32_t bar);

}  // namespace instrument_audition
}  // namespace client::instrument_steps
