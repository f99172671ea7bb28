#pragma once
// What the instrument and notation tools keep between frames: the stamp dials, the tapes' and
// rulers' arming and flashes, the staff bars, the chord symbols and their player, the passage
// audition, the diagram inspectors, the notation palette and the guides dragged out.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/src/frame/frame_step.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/src/canvas/overlays/dials.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/instrument_inspectors/inspectors.hpp"
#include "client/src/instrument_tools/fingerboard_tool.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/instrument_tools/page_stamp_dials.hpp"
#include "client/src/instrument_tools/piano_guide_tool.hpp"
#include "client/src/instrument_tools/violin_guide_tool.hpp"
#include "client/src/tools/chords.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"
#include "client/src/tools/notation.hpp"
#include "client/src/notation_tools/ruler_playback.hpp"
#include "client/src/tools/staff.hpp"
#include "client/src/tools/hit_hooks.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"
#include "client/src/tools/page_input.hpp"
#include "client/src/tools/placement.hpp"

namespace client::instrument_frame {
// The passage audition's state (passage_audition_state.hpp), held apart: the passage and its
// notes are read from the score's notation, which few of the tools' files need.
struct PassageAudition;
}  // namespace client::instrument_frame

namespace client::frame {
extern template struct StateFree<instrument_frame::PassageAudition>;
}  // namespace client::frame

namespace client::instrument_frame {

using frame::OwnedState;

// The chord tool's state for the session (not stored, not synchronised): the chord player, the
// armed chord with its look, the chord editor's text and the stamp it works on, the stamp placed
// last, the stamp whose chord is sounding, and whether the options row shows the editor.
struct ChordsState {
  std::unique_ptr<audio::ScorePlayer> player;
  tools::chords::ChordArming armed;
  std::string editor_text;
  std::optional<std::string> edited;
  std::optional<std::string> last_placed;
  std::optional<std::string> sounding;
  bool editor_open = false;
};

struct InstrumentTools {
  // Made and freed where the passage audition's state is complete (instrument_tools_state.cpp).
  InstrumentTools();
  ~InstrumentTools();
  InstrumentTools(const InstrumentTools&) = delete;
  InstrumentTools& operator=(const InstrumentTools&) = delete;

  instrument_tools::StampDials dials;
  std::optional<tools::SelectedItem> last_placed;
  // Masking tape: the last tape laid (the flashes seen are the overlays', which paint the tapes).
  std::optional<std::string> last_tape;
  // Metric rulers and their click track.
  notation_tools::RulerArming ruler_arming;
  std::optional<std::string> last_ruler;
  std::optional<std::string> closed_ruler_editor;
  // The staff row's time-signature field: open, and its text (kept while the program runs).
  bool staff_time_open = false;
  std::string staff_time_text;
  notation_tools::RulerPlayback ruler_playback;
  // Staff bars and chord symbols.
  tools::staff::StaffState staff;
  ChordsState chords;
  // The passage audition: the passage selected and its player.
  OwnedState<PassageAudition> audition_passage;
  // Who hears the chords row's Play (kept for the session, not in the settings).
  std::uint8_t chord_audience = 0;  // 0 just me, 1 the room, 2 both
  bool takes_chord_auditions = false;  // the room's chord auditions come to this state
  // Who hears the passage audition (as the chords' audience).
  std::uint8_t audition_audience = 0;
  // The fingerboard tool with its editor, the state its inspector shows and changes.
  instrument_tools::FingerboardTool fingerboard;
  // The notation palette: where it is open (the symbols chosen lately are the settings').
  tools::notation::PaletteState palette;
  // A symbol armed from the row's recents (a click stamps it without the palette); 255: none.
  std::uint8_t notation_armed = 255;
  // The part of the palette's body in view in the last frame it was shown (screen points).
  theme::Rect palette_view;
  // The press that closed the palette: its release opens no new one.
  bool palette_press = false;
  // The guides dragged out: shift lines and bow rulers, pedal lines, substitutions and hands,
  // their armed looks those of the styles.
  instrument_tools::ViolinGuideTool violin_guides;
  instrument_tools::PianoGuideTool piano_guides;
  // The dial at the end of a substitution or hand distribution, open while the guide waits for
  // its mark; a press the dial took reaches no tool until every button is up again, and an
  // Escape it took puts no tool down.
  std::optional<canvas::overlays::dials::PianoGuideDial> guide_dial;
  bool guide_dial_press = false;
  bool guide_dial_escape = false;
  // The frame in which the last of those presses was taken.
  int taken_press_frame = -1;
  // The frame in which the page tools opened a diagram's editor: the stamp dials sit it out.
  int diagram_editor_frame = -1;
  // A barre double-clicked with the Mover: its dial opens for relabelling once the double
  // click's buttons are up (the dial would take their release for its pick).
  std::optional<std::pair<std::uint16_t, std::string>> barre_to_relabel;
  // Where the press of a tape, ruler or hairpin drag began (normalised, on its page).
  std::optional<std::pair<std::uint16_t, tools::Vec2>> drag_from;
};

}  // namespace client::instrument_frame
