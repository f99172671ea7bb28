// What the instrument tools' application tests read and set of the instrument tools' own state,
// declared in app_instrument_marks_support.hpp: only this file reads that state.
#include "client/tests/app_instrument_marks_support.hpp"

#include "client/src/app/app.hpp"

#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"

namespace client::app::instrument_testing {

namespace {

// Gives tests direct access to the live state of the instrument tools, with nothing written to the
// document. Every accessor goes through instruments(), which hands out a mutable reference even
// from a const app, so a setter takes effect on the running tools at once. Several accessors need
// an open editor or an existing chord player, which a test has to bring about first.
InstrumentTools& instruments(const PdfViewerApp& app) { return *app.board->tools->instruments; }

}  // namespace

bool ruler_playing(const PdfViewerApp& app) { return instruments(app).ruler_playback.running(); }
std::optional<std::string> playing_ruler(const PdfViewerApp& app) {
  return instruments(app).ruler_playback.playing_ruler;
}
bool palette_open(const PdfViewerApp& app) { return instruments(app).palette.open(); }
std::uint8_t armed_notation_symbol(const PdfViewerApp& app) { return instruments(app).notation_armed; }
void arm_notation_symbol(PdfViewerApp& app, std::uint8_t symbol) { instruments(app).notation_armed = symbol; }
bool staff_note_picked(const PdfViewerApp& app) { return instruments(app).staff.pick.has_value(); }
// The name is copied out of the palette, so the result stays valid when the palette changes; a
// null pointer becomes nullopt.
std::optional<std::string> palette_stamp(const PdfViewerApp& app) {
  const std::string* const on = instruments(app).palette.stamp();
  return on ? std::optional<std::string>(*on) : std::nullopt;
}
theme::Rect palette_view(const PdfViewerApp& app) { return instruments(app).palette_view; }
std::optional<std::string> keyboard_editor_id(const PdfViewerApp& app) {
  const auto& editor = instruments(app).dials.keyboard.editor;
  if (!editor) return std::nullopt;
  return editor->id;
}
// Needs an open editor, as value() throws on an empty optional; keyboard_editor_id tells
// beforehand.
std::uint8_t keyboard_editor_octaves(const PdfViewerApp& app) {
  return instruments(app).dials.keyboard.editor.value().working.octaves;
}
// Empties the editor's working data only, so stored_piano_keyboards does not change through this
// call.
void clear_keyboard_editor_keys(PdfViewerApp& app) {
  instruments(app).dials.keyboard.editor.value().working.keys.clear();
}
bool fingerboard_panel_open(const PdfViewerApp& app) { return instruments(app).fingerboard.editor.has_value(); }
shared::violin_fingerboard::ViolinFingerboardData fingerboard_panel_data(const PdfViewerApp& app) {
  return instruments(app).fingerboard.editor.value().working;
}
// Replaces the whole dot list of one string, counted from 0: string 2 sets the third list. The
// index has to lie within string_dots.
void set_fingerboard_panel_dots(PdfViewerApp& app, std::size_t string,
                                std::vector<shared::violin_fingerboard::FingerboardDot> dots) {
  instruments(app).fingerboard.editor.value().working.string_dots[string] = std::move(dots);
}
bool piano_guide_pending(const PdfViewerApp& app) { return instruments(app).piano_guides.pending.has_value(); }
bool chord_player_running(const PdfViewerApp& app) { return instruments(app).chords.player != nullptr; }
// Dereferences the player, so chord_player_running has to be true first; a muted player still
// counts as running.
bool chord_player_muted(PdfViewerApp& app) { return instruments(app).chords.player->snapshot().muted; }
void set_chord_audience(PdfViewerApp& app, std::uint8_t audience) { instruments(app).chord_audience = audience; }
// Drops the player itself, after which chord_player_running gives false.
void stop_chord(PdfViewerApp& app) { instruments(app).chords.player.reset(); }

}  // namespace client::app::instrument_testing
