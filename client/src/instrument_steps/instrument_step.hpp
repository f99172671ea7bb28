#pragma once
// The instrument and notation tools on the pages: the guitar fingering and string dials, the
// piano and bowed-string stamps, keyboard diagrams, harmonics, chord symbols and staff bars
// through the stamp dials; masking tape (laid by a drag, peeked by a tap) and metric rulers
// (laid by a drag, heard through their click track); hairpins dragged out. What each keeps
// between frames lives here; every write goes into the annotation document.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "client/src/instrument_steps/instrument_deps.hpp"
#include "client/src/model/tool_type.hpp"
#include "shared/src/score_audio/instrument_choice.hpp"

namespace client::canvas::paint {
struct MarkupInput;
struct PagePlacement;
}
namespace client::canvas::overlays::editors {
enum class Overlay : std::uint8_t;
}
namespace client::instrument_tools {
struct StampTarget;
struct KeyboardTool;
struct PianoGuideTool;
struct ViolinGuideTool;
struct HarmonicTool;
}
namespace client::tools::notation {
struct NotationContext;
}
namespace client::tools::staff {
struct StaffContext;
}
namespace client::notation_tools {
struct RulerContext;
struct TapeContext;
}  // namespace client::notation_tools
namespace client::tools::chords {
struct ChordContext;
}  // namespace client::tools::chords
namespace shared::room_messages {
struct ChordAudition;
}
namespace shared::hairpin_guide {
struct HairpinGuideData;
}
namespace client::ui::toolbar {
struct AuditionValues;
struct AuditionReport;
}  // namespace client::ui::toolbar
namespace client::tools {
struct PageToolInput;
struct PageGui;
class HitSearch;
struct RubberBandActions;
struct InstrumentBlocks;
using model::ToolType;
}  // namespace client::tools

namespace client::frame {
class Registry;
}
namespace platform::shell {
class Frame;
}

namespace client::instrument_steps {

// Fills the "instrument tools" and "ruler audio" slots and carries out ToggleAuditionPlayback.
// The tools' state is not bound here: it is the board's tools', made again for each document, and
// each call reaches it through the board.
void install(const Deps& d, frame::Registry& slots);

// The stamp tools' view of the document, with the armed stamp colour and size and the move rule.
instrument_tools::StampTarget stamp_target(const Deps& d);
// The notation stamps' view: the armed stamp style and the recents (seeded from the settings,
// saved there on a change).
tools::notation::NotationContext notation_context(const Deps& d);

// The ruler and tape operations' view of the application, with the armed settings of the moment.
notation_tools::RulerContext ruler_context(const Deps& d);
notation_tools::TapeContext tape_context(const Deps& d);
// The staff tool's view, its armed values those of the styles (a change saved to the settings).
tools::staff::StaffContext staff_context(const Deps& d);
// The chord tool's view: armed with the styles' chord, style, colour and size, and a change of
// them (from the tool, the row or the builder) kept in the styles and saved to the settings.
tools::chords::ChordContext chord_context(const Deps& d);
// The keyboard tool, its armed values those of the styles: a preset picked on its dial is saved
// to the settings and kept in the styles, so the options row shows it and the next diagram gets it.
instrument_tools::KeyboardTool& keyboard_tool(const Deps& d);
// The armed keyboard values the tool took from the diagram it opened become the styles' too.
void adopt_keyboard_arming(const Deps& d);
// The piano guide, string guide and harmonic tools, their armed style, colour and width (or
// colour) those of the styles.
instrument_tools::PianoGuideTool& piano_guide_tool(const Deps& d);
instrument_tools::ViolinGuideTool& violin_guide_tool(const Deps& d);
instrument_tools::HarmonicTool& harmonic_tool(const Deps& d);
// The editor opened on the stored keyboard diagram `id`: the diagram's octaves, labels, hand,
// scale and colour become the armed values (the styles' too). Nothing when it is not stored.
void open_keyboard_editor(const Deps& d, std::string_view id);
// The editor opened on the stored fingerboard diagram `id`, with a fresh inspector over it: the
// diagram's scale, colour and instrument become the armed ones. Nothing when it is not stored.
void open_fingerboard_editor(const Deps& d, std::string_view id);
// The fingerboard editor and its inspector closed, the diagram written or removed; true when the
// document changed.
bool commit_fingerboard_editor(const Deps& d);

// A stored hairpin, read back from the document.
std::optional<shared::hairpin_guide::HairpinGuideData> stored_hairpin(const Deps& d, std::string_view id);


// Whether the tool is one this step runs.
bool instrument_tool(tools::ToolType tool);

// The page tools' ruler and tape placements, carried out with the armed settings.
void arm_page_actions(const Deps& d, tools::RubberBandActions& actions);
// The page tools' blocks that are these tools': the diagram editors and the guides.
void arm_page_blocks(const Deps& d, tools::InstrumentBlocks& blocks);

// The notation tool's click on the page with a symbol in hand: the symbol is stamped there (the
// selection let go of); true when it was written, when no other tool sees the click.
bool stamp_armed_notation(const Deps& d, const tools::PageToolInput& in, tools::ToolType tool);

// One page's frame for the tool in hand; true when the document changed.
bool run_instrument_tools(const Deps& d, const tools::PageToolInput& in, const tools::PageGui& gui,
                          const tools::HitSearch& hits, tools::ToolType tool);

// A step of a page's overlay pass that belongs to the instrument tools, over that page: the
// fingerboard's and the keyboard's inspectors, the piano guide dial and the notation palette
// (the pass's other steps do nothing here). Each is shown only over the page its state names.
void page_overlay(const Deps& d, canvas::overlays::editors::Overlay which, const canvas::paint::PagePlacement& p);

// The frame step after the canvas: shows the notation palette where it was opened (a chosen
// symbol is stamped at its anchor), carries out Space's and Escape's calls for the ruler and the
// staff.
void step(const Deps& d, platform::shell::Frame& f);

// The ruler's click track once a frame, between the options bar and the bottom bar: kept in step
// with the document while a document with pages is open and the ruler tool is in hand or a ruler
// selected (the next frame asked within 16 ms through `ask_frame_within_ms`), else stopped.
void ruler_audio_frame(const Deps& d, const std::function<void(std::uint32_t)>& ask_frame_within_ms);

// Delete with the staff tool in hand and a note of a bar picked: that note (or head) goes, the
// bar stays. False when there is no picked note (the selected mark is deleted instead).
bool delete_picked_staff_note(const Deps& d);

// The page layers of the stored guides, chord symbols, staff bars, fingerboards, keyboards and
// harmonics, painted from their laid-out shapes.
// A room guest's own peeks are drawn lifted on this screen.
void install_instrument_layers(const Deps& d, canvas::paint::MarkupInput& in);

// The click track of the selected or last laid ruler, started or stopped; whether it runs after.
bool toggle_ruler_playback(const Deps& d);
// The running click track handed the target ruler's fresh timeline and the armed tempo, after a
// change in an options row; nothing when it does not run.
void sync_ruler_playback(const Deps& d);
// Whether a window of the instrument tools is open that closes on Escape by itself (the piano
// guide dial, the notation palette, a diagram's inspector): that Escape then leaves the tool in
// hand.
bool window_takes_escape(const Deps& d);
// The staff tool's placing put down: no bar picked, no note focused.
void put_staff_down(const Deps& d);

// The audition row's play, stop, clear and audience: what it shows of the selected passage, and
// its reports carried out by the passage audition (which answers nothing while it is not
// available: the selection is still put away by Clear).
void audition_row_state(const Deps& d, ui::toolbar::AuditionValues& v);
void apply_audition_row(const Deps& d, const ui::toolbar::AuditionReport& r);
// The passage audition's instrument: kept in the settings (saved when it changed), and the
// passage built again for it on the next frame, for a pick of the same instrument too.
void set_audition_instrument(const Deps& d, const shared::score_audio::InstrumentChoice& choice);
// Whether doubtful bars sound: kept in the settings (saved when it changed), the passage built
// again for it, and the score's own playback played again from where it is.
void set_play_doubtful_bars(const Deps& d, bool on);

// Whether the chord of this stamp is the one sounding and has not finished.
bool chord_sounding(const Deps& d, std::string_view id);
// The chords row's Play on a stamp: stops its chord while it sounds; else sounds its voiced notes
// with the audition instrument, anyone in a connected room sending it there first when the room
// is among the audience (with the room alone, this device stays silent in a room, sent or not).
// True when a chord sounds after.
bool play_chord_stamp(const Deps& d, std::string_view id);
// The room a chord is played to: the one open, while its connection reports itself up.
const model::mode::Room* chord_room(const Deps& d);

// Every other player goes quiet before one starts: the tape's notes (and which tape), the
// passage's, the chord's (and which chord), and the staff bar's unless `keep_staff`.
void silence_players(const Deps& d, bool keep_staff);
// The chord sounding and the staff bar playing stop (another player starts).
void stop_tool_players(const Deps& d);
// A chord a participant played to the room, played here (not one's own, not on the host's
// device); true when it sounds.
bool take_chord_audition(const Deps& d, const shared::room_messages::ChordAudition& message);
// Notes played on the chord player (muted: it keeps time silently), every other player but the
// staff bar's quieted first; a player that cannot start is told in a toast. True when it sounds.
bool sound_chord(const Deps& d, std::vector<shared::score_audio::ScoreNote> notes, std::uint8_t instrument,
                 bool muted);

// The players the board's tools own, moved on by a frame: the staff tool's bar (at its end the
// bar's label and copy go with it), then the chords row's chord (at its end the player goes and
// the row's button reads Play again).
struct InstrumentPlayers {
  bool staff_playing = false;   // the bar still plays
  bool chord_sounding = false;  // the chord still sounds
  bool chord_ended = false;     // the chord sounded before and has ended now
};
InstrumentPlayers advance_instrument_players(const Deps& d);

}  // namespace client::instrument_steps
