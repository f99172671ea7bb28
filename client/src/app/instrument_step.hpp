#pragma once
// The instrument and notation tools on the pages: the guitar fingering and string dials, the
// piano and bowed-string stamps, keyboard diagrams, harmonics, chord symbols and staff bars
// through the stamp dials; masking tape (laid by a drag, peeked by a tap) and metric rulers
// (laid by a drag, heard through their click track); hairpins dragged out. What each keeps
// between frames lives here; every write goes into the annotation document.
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "client/src/app/instrument_step_audition.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/src/canvas/overlays/dials.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/instrument_inspectors/inspectors.hpp"
#include "client/src/instrument_tools/fingerboard_tool.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/instrument_tools/page_stamp_dials.hpp"
#include "client/src/instrument_tools/piano_guide_tool.hpp"
#include "client/src/instrument_tools/violin_guide_tool.hpp"
#include "client/src/notation_tools/chord_tool.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"
#include "client/src/notation_tools/notation_palette_tool.hpp"
#include "client/src/notation_tools/ruler_playback.hpp"
#include "client/src/notation_tools/staff_tool.hpp"
#include "client/src/tools/hit_test.hpp"
#include "shared/src/hairpin_guide/hairpin_guide.hpp"
#include "client/src/tools/page_input.hpp"
#include "client/src/tools/placement.hpp"
#include "client/src/toolbox/audition_row.hpp"

namespace platform::shell {
class Frame;
}

namespace client::app {

class PdfViewerApp;
struct AppServices;

struct InstrumentTools {
  instrument_tools::StampDials dials;
  std::optional<tools::SelectedItem> last_placed;
  tools::HitFinders finders;
  bool finders_filled = false;
  // Masking tape: the flashes seen, a room guest's own peeks (never written), the last tape laid.
  shared::masking_tape::FlashTracker tape_flashes;
  std::set<std::string> local_peeks;
  shared::masking_tape::FlashTracker peek_flashes;  // the flashes as the guest's own tape layer saw them
  std::optional<std::string> last_tape;
  // Metric rulers and their click track.
  notation_tools::RulerArming ruler_arming;
  std::optional<std::string> last_ruler;
  std::optional<std::string> closed_ruler_editor;
  notation_tools::RulerPlayback ruler_playback;
  // Staff bars and chord symbols.
  notation_tools::StaffState staff;
  notation_tools::ChordArming chord_arming;
  // The passage audition: the passage selected and its player.
  PassageAudition audition_passage;
  std::optional<std::string> last_chord;
  std::optional<std::string> edited_chord;
  std::string chord_editor_text;
  bool chord_editor_open = false;
  // The chord player, the stamp whose chord it sounds, and who hears the chords row's Play (kept
  // for the session, not in the settings).
  std::unique_ptr<audio::ScorePlayer> chord_player;
  std::optional<std::string> sounding_chord;
  std::uint8_t chord_audience = 0;  // 0 just me, 1 the room, 2 both
  // Who hears the passage audition (as the chords' audience).
  std::uint8_t audition_audience = 0;
  // The diagram inspectors: the fingerboard tool with its editor, and the panels' own state.
  instrument_tools::FingerboardTool fingerboard;
  std::optional<instrument_inspectors::ViolinFingerboardEditor> fingerboard_panel;
  bool keyboard_panel_shown = false;
  // The notation palette: where it is open, and the symbols chosen lately.
  notation_tools::PaletteState palette;
  std::vector<shared::notation_stamp::NotationSymbol> notation_recent;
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
  // A barre double-clicked with the Mover: its dial opens for relabelling once the double
  // click's buttons are up (the dial would take their release for its pick).
  std::optional<std::pair<std::uint16_t, std::string>> barre_to_relabel;
  // Where the press of a tape, ruler or hairpin drag began (normalised, on its page).
  std::optional<std::pair<std::uint16_t, tools::Vec2>> drag_from;
};

// The stamp tools' view of the document, with the armed stamp colour and size and the move rule.
instrument_tools::StampTarget stamp_target(PdfViewerApp& app);
// The notation stamps' view: the armed stamp style and the recents (seeded from the settings,
// saved there on a change).
notation_tools::NotationContext notation_context(PdfViewerApp& app);

// The ruler and tape operations' view of the application, with the armed settings of the moment.
notation_tools::RulerContext ruler_context(PdfViewerApp& app);
notation_tools::TapeContext tape_context(PdfViewerApp& app);
// The staff tool's view, its armed values those of the styles (a change saved to the settings).
notation_tools::StaffContext staff_context(PdfViewerApp& app);

// A stored hairpin, read back from the document.
std::optional<shared::hairpin_guide::HairpinGuideData> stored_hairpin(PdfViewerApp& app, std::string_view id);


// Whether the tool is one this step runs.
bool instrument_tool(tools::ToolType tool);

// The page tools' ruler and tape placements, carried out with the armed settings.
void arm_page_actions(PdfViewerApp& app, tools::RubberBandActions& actions);

// One page's frame for the tool in hand; true when the document changed.
bool run_instrument_tools(PdfViewerApp& app, const tools::PageToolInput& in, tools::ToolType tool);

// The frame step after the canvas: shows the notation palette where it was opened (a chosen
// symbol is stamped at its anchor), carries out Space's and Escape's calls for the ruler and the
// staff, and keeps the click track in step with the document (or stops it).
void instrument_frame(PdfViewerApp& app, platform::shell::Frame& f, AppServices& services);

// A room guest's tap on a tape peeks under it on this screen alone (nothing shared is written);
// true when it did.
bool guest_tape_peek(PdfViewerApp& app, const tools::PageToolInput& in, tools::ToolType tool);

// Delete with the staff tool in hand and a note of a bar picked: that note (or head) goes, the
// bar stays. False when there is no picked note (the selected mark is deleted instead).
bool delete_picked_staff_note(PdfViewerApp& app);

// The page layers of the stored guides, chord symbols, staff bars, fingerboards, keyboards and
// harmonics, painted from their laid-out shapes.
// A room guest's own peeks are drawn lifted on this screen.
void install_instrument_layers(PdfViewerApp& app, canvas::paint::MarkupInput& in);

// The click track of the selected or last laid ruler, started or stopped; whether it runs after.
bool toggle_ruler_playback(PdfViewerApp& app);

// The audition row's play, stop, clear and audience: what it shows of the selected passage, and
// its reports carried out by the passage audition (which answers nothing while it is not
// available: the selection is still put away by Clear).
void audition_row_state(PdfViewerApp& app, toolbox::AuditionValues& v);
void apply_audition_row(PdfViewerApp& app, const toolbox::AuditionReport& r);

// Whether the chord of this stamp is the one sounding and has not finished.
bool chord_sounding(PdfViewerApp& app, std::string_view id);
// The chords row's Play on a stamp: stops its chord while it sounds; else sounds its voiced notes
// with the audition instrument, a room host with the room among the audience sending it to the
// room first (with the room alone, this device stays silent). True when a chord sounds after.
bool play_chord_stamp(PdfViewerApp& app, std::string_view id);

}  // namespace client::app
