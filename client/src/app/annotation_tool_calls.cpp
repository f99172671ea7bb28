// The annotation tools' operations that are the application object's own: the metric ruler's
// (placing, writing with its rhythm, the armed settings applied, the rhythm editor's target and
// edits, the click track) and the staff tool's on stored bars. Each takes the tool's view of the
// application with the armed settings of the moment (client/src/instrument_steps/) and calls the
// tool's own functions (client/src/notation_tools/metric_ruler_tool.hpp and ruler_playback.hpp,
// client/src/tools/staff.hpp); and the chords tool's on its symbols, its player and a room peer's
// audition (client/src/tools/chords.hpp). The page tools, the options rows, the rhythm editor, the frame and
// the deletion of the selected mark reach them through the views the application binds once
// (app/instrument_calls.cpp, app/bars_calls.cpp).
#include <chrono>
#include <utility>

#include "client/src/app/app.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/instrument_steps/instrument_step.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"
#include "client/src/notation_tools/ruler_playback.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/tools/chords.hpp"
#include "client/src/tools/staff.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "shared/src/room_messages/chord_audition.hpp"
#include "shared/src/ruler_audio/ruler_audio.hpp"

namespace client::app {

namespace {

// The marks live in the annotation document and the board's tools, and the tools' armed settings
// are saved with the settings: nothing is placed, read, written or played before all three exist.
bool annotation_tools_ready(const PdfViewerApp& app) {
  // Evaluated from left to right, so each pointer is tested before it is followed. The chrome and
  // the tool styles are not part of the test; staff_cursor_glyph, which reads them, checks them
  // itself.
  return app.annotations && app.annotations->doc && app.history && app.board && app.board->tools;
}

// Built anew on each call, so it carries the armed settings as they are now; don't keep one across
// frames. Call it only after annotation_tools_ready has passed. It takes the application as const,
// which lets the const queries use it as well as the members that change marks.
notation_tools::RulerContext ruler_view(const PdfViewerApp& app) {
  return instrument_steps::ruler_context(instrument_calls::deps(app));
}
// The chord tool's counterpart of ruler_view, with the same precondition.
tools::chords::ChordContext chord_view(const PdfViewerApp& app) {
  return instrument_steps::chord_context(instrument_calls::deps(app));
}
// The staff tool's counterpart, again only for use after the readiness test.
tools::staff::StaffContext staff_view(const PdfViewerApp& app) {
  return instrument_steps::staff_context(instrument_calls::deps(app));
}

}  // namespace

// Note the order of the points: the optional end comes before the start, here and in the tool's
// function. Both are arrays of two floats, so a swap could go unnoticed. A missing end is passed
// on as it is.
void PdfViewerApp::place_metric_ruler(std::uint16_t page, std::optional<std::array<float, 2>> end,
                                      std::array<float, 2> start, float page_width) {
  if (!annotation_tools_ready(*this)) return;
  notation_tools::RulerContext c = ruler_view(*this);
  notation_tools::place_metric_ruler(c, page, end, start, page_width);
}

// Both arguments are taken by value and moved on, so a caller that is done with them can move them
// in and avoid copies.
void PdfViewerApp::write_metric_ruler_with_rhythm(shared::metric_ruler::MetricRulerData ruler,
                                                  notation_tools::RhythmUpdate update) {
  if (!annotation_tools_ready(*this)) return;
  notation_tools::RulerContext c = ruler_view(*this);
  notation_tools::write_metric_ruler_with_rhythm(c, std::move(ruler), std::move(update));
}

// False is also the answer before the tools exist, so it doesn't tell the caller why nothing was
// applied.
bool PdfViewerApp::apply_metric_ruler_arming() {
  if (!annotation_tools_ready(*this)) return false;
  notation_tools::RulerContext c = ruler_view(*this);
  return notation_tools::apply_metric_ruler_arming(c);
}

// An empty result can mean that there is no target or that the tools aren't there yet; callers
// treat the two alike.
std::optional<std::pair<std::string, shared::metric_ruler::CustomRhythm>> PdfViewerApp::metric_ruler_rhythm_target()
    const {
  if (!annotation_tools_ready(*this)) return std::nullopt;
  return notation_tools::metric_ruler_rhythm_target(ruler_view(*this));
}

// Kept apart from metric_ruler_rhythm_target although the result type is the same: this one asks
// for the editor's target, and the tool answers the two questions with different functions.
std::optional<std::pair<std::string, shared::metric_ruler::CustomRhythm>>
PdfViewerApp::metric_ruler_rhythm_editor_target() const {
  if (!annotation_tools_ready(*this)) return std::nullopt;
  return notation_tools::metric_ruler_rhythm_editor_target(ruler_view(*this));
}

// The rhythm target together with the ruler's configuration, read through one view so that the
// parts belong to the same moment.
std::optional<std::tuple<std::string, shared::metric_ruler::CustomRhythm, shared::metric_ruler::MetricRulerConfig>>
PdfViewerApp::metric_ruler_rhythm_target_config() const {
  if (!annotation_tools_ready(*this)) return std::nullopt;
  return notation_tools::metric_ruler_rhythm_target_config(ruler_view(*this));
}

// Goes through the ruler's context like an edit does, so it has no effect before the document,
// history and board tools exist.
void PdfViewerApp::close_metric_ruler_rhythm_editor() {
  if (!annotation_tools_ready(*this)) return;
  notation_tools::RulerContext c = ruler_view(*this);
  notation_tools::close_metric_ruler_rhythm_editor(c);
}

// The rail says which part of the rhythm the edit is for. The edit is only borrowed for the call.
bool PdfViewerApp::edit_metric_ruler_rhythm(shared::metric_ruler::Rail rail, const notation_tools::RhythmEdit& edit) {
  if (!annotation_tools_ready(*this)) return false;
  notation_tools::RulerContext c = ruler_view(*this);
  return notation_tools::edit_metric_ruler_rhythm(c, rail, edit);
}

// Runs the audio step each time, with or without a GUI, and without the readiness test used by
// most members here. The step gets a callback through which it can ask for a later frame.
void PdfViewerApp::metric_ruler_audio_frame(ImGuiContext* gui) {
  instrument_steps::ruler_audio_frame(instrument_calls::deps(*this), [this, gui](std::uint32_t ms) {
    // Without a GUI context there is nothing to redraw, so the request is dropped. Otherwise the
    // delay is in milliseconds: 40 asks for a frame 40 ms from now.
    if (gui) repaint.request_repaint_after(std::chrono::milliseconds(ms));
  });
}

// Hands the dependencies straight to the step, without testing readiness here.
void PdfViewerApp::sync_metric_ruler_playback() {
  instrument_steps::sync_ruler_playback(instrument_calls::deps(*this));
}

// The step's result is discarded on purpose; the cast to void says so. A caller that needs the
// playback state has to read it elsewhere.
void PdfViewerApp::toggle_metric_ruler_playback() {
  (void)instrument_steps::toggle_ruler_playback(instrument_calls::deps(*this));
}

// Before the tools exist the timeline is a default-constructed one, not an error.
shared::ruler_audio::AudioTimeline PdfViewerApp::metric_ruler_playback_timeline() const {
  if (!annotation_tools_ready(*this)) return {};
  return notation_tools::metric_ruler_playback_timeline(ruler_view(*this));
}

// Returns the bar by value, so changing the result leaves the document as it was. A change goes
// back through write_staff or update_staff.
std::optional<shared::staff_bar::StaffBarData> PdfViewerApp::stored_staff(std::string_view id) const {
  if (!annotation_tools_ready(*this)) return std::nullopt;
  return tools::staff::stored_staff(staff_view(*this), id);
}

// Changes one stored bar by an edit, where write_staff takes a whole bar.
bool PdfViewerApp::update_staff(std::string_view id, const shared::staff_bar::StaffEdit& edit) {
  if (!annotation_tools_ready(*this)) return false;
  tools::staff::StaffContext c = staff_view(*this);
  return tools::staff::update_staff(c, id, edit);
}

// An empty time is a value in its own right and reaches the tool; it isn't treated here as a
// missing argument.
bool PdfViewerApp::set_staff_time(std::optional<shared::staff_bar::TimeSig> time) {
  if (!annotation_tools_ready(*this)) return false;
  tools::staff::StaffContext c = staff_view(*this);
  return tools::staff::set_staff_time(c, time);
}

// Gives the picked note along with its bar, so a caller needs no second lookup by id.
std::optional<std::pair<tools::staff::StaffPick, shared::staff_bar::StaffBarData>> PdfViewerApp::staff_note() const {
  if (!annotation_tools_ready(*this)) return std::nullopt;
  return tools::staff::staff_note(staff_view(*this));
}

// The delta is signed and passed on unchecked; no range is applied here.
bool PdfViewerApp::shift_staff_note(int delta) {
  if (!annotation_tools_ready(*this)) return false;
  tools::staff::StaffContext c = staff_view(*this);
  return tools::staff::shift_staff_note(c, delta);
}

// Takes no id: the note concerned is found through the staff context.
bool PdfViewerApp::delete_staff_note() {
  if (!annotation_tools_ready(*this)) return false;
  tools::staff::StaffContext c = staff_view(*this);
  return tools::staff::delete_staff_note(c);
}

// Starting needs the full readiness test, while stop_staff asks for less.
void PdfViewerApp::play_staff(std::string_view id) {
  if (!annotation_tools_ready(*this)) return;
  tools::staff::StaffContext c = staff_view(*this);
  tools::staff::play_staff(c, id);
}

// An empty string means that no bar was placed because the tools weren't ready, so test the result
// before using it as an id.
std::string PdfViewerApp::place_staff(std::uint16_t page, std::optional<std::array<float, 2>> drag_end, float x,
                                      float y, float page_width, float page_height) {
  if (!annotation_tools_ready(*this)) return {};
  tools::staff::StaffContext c = staff_view(*this);
  return tools::staff::place_staff(c, page, drag_end, x, y, page_width, page_height);
}

// The id is a view and must stay valid until the call returns.
void PdfViewerApp::focus_staff(std::string_view id) {
  if (!annotation_tools_ready(*this)) return;
  tools::staff::StaffContext c = staff_view(*this);
  tools::staff::focus_staff(c, id);
}

// Takes the complete bar, so begin from a current one, such as stored_staff returns, or newer
// changes in its other fields may be overwritten.
void PdfViewerApp::write_staff(const shared::staff_bar::StaffBarData& bar) {
  if (!annotation_tools_ready(*this)) return;
  tools::staff::StaffContext c = staff_view(*this);
  tools::staff::write_staff(c, bar);
}

// Needs only the board's tools, not the document or the history, so playback can still be stopped
// when no document is open.
void PdfViewerApp::stop_staff() {
  if (board && board->tools) tools::staff::stop_staff(board->tools->instruments->staff);
}

// Works directly on the staff state, so a drag can be given up without a document too.
void PdfViewerApp::cancel_staff_drag() {
  if (board && board->tools) board->tools->instruments->staff.cancel_staff_drag();
}

// A const query: it works out where the drag would leave the bar and writes nothing. Storing the
// result is a separate call.
std::optional<shared::staff_bar::StaffBarData> PdfViewerApp::staff_drag_result(float nx, float ny, float view_width,
                                                                               float view_height, float zoom) const {
  if (!annotation_tools_ready(*this)) return std::nullopt;
  return tools::staff::staff_drag_result(staff_view(*this), nx, ny, view_width, view_height, zoom);
}

std::optional<std::string_view> PdfViewerApp::staff_cursor_glyph(bool over_staff) const {
  // A test of its own in place of annotation_tools_ready: the glyph depends on the tools, the
  // chrome and the armed style, and not on a document.
  if (!board || !board->tools || !chrome || !tool_styles) return std::nullopt;
  const tools::staff::StaffState& staff = board->tools->instruments->staff;
  // Whether the staff tool is current goes in as a flag, and note entry counts as being over a
  // staff. With over_staff false and note_entry true, the tool is told true, so the pointer keeps
  // its note glyph between bars.
  return tools::staff::staff_cursor_glyph(tool_styles->staff_armed, chrome->current_tool == tools::ToolType::Staff,
                                          over_staff || staff.note_entry);
}

// The point comes with the view's size and zoom, which should describe the same view at the moment
// of the click.
std::optional<std::string> PdfViewerApp::chords_click(std::uint16_t page, float nx, float ny, float view_width,
                                                      float view_height, float zoom) {
  if (!annotation_tools_ready(*this)) return std::nullopt;
  tools::chords::ChordContext c = chord_view(*this);
  return tools::chords::chords_click(c, page, nx, ny, view_width, view_height, zoom);
}

// Takes the id of a chord already on the page, whereas set_armed_chord works on the armed setting.
bool PdfViewerApp::edit_chord(std::string_view id) {
  if (!annotation_tools_ready(*this)) return false;
  tools::chords::ChordContext c = chord_view(*this);
  return tools::chords::edit_chord(c, id);
}

// Goes through the readiness test because armed settings are saved with the history's settings.
bool PdfViewerApp::set_armed_chord(const shared::chord_symbol::Chord& chord) {
  if (!annotation_tools_ready(*this)) return false;
  tools::chords::ChordContext c = chord_view(*this);
  return tools::chords::set_armed_chord(c, chord);
}

// Stores a whole chord stamp; the stamp is borrowed for the call.
void PdfViewerApp::write_chord(const shared::chord_symbol::ChordStampData& stamp) {
  if (!annotation_tools_ready(*this)) return;
  tools::chords::ChordContext c = chord_view(*this);
  tools::chords::write_chord(c, stamp);
}

// A copy of the stamp, or nothing for lack of tools; to change the stored one, pass an altered
// copy to write_chord.
std::optional<shared::chord_symbol::ChordStampData> PdfViewerApp::stored_chord(std::string_view id) const {
  if (!annotation_tools_ready(*this)) return std::nullopt;
  return tools::chords::stored_chord(chord_view(*this), id);
}

// Goes to the instrument step with the full dependencies, not through the chord view, since it
// plays notes and edits no symbol. The notes are moved on, so the caller's vector is used up if it
// was moved in.
bool PdfViewerApp::sound_chord(std::vector<shared::score_audio::ScoreNote> notes, std::uint8_t instrument,
                               bool muted) {
  if (!annotation_tools_ready(*this)) return false;
  return instrument_steps::sound_chord(instrument_calls::deps(*this), std::move(notes), instrument, muted);
}

// Copies the sender and the JSON into a message that owns its strings, so the caller's buffers
// needn't outlast the call. The JSON isn't parsed here. Before the tools exist the message is
// dropped and the answer is false.
bool PdfViewerApp::ingest_chord_audition(std::string_view sender, std::string_view json) {
  if (!annotation_tools_ready(*this)) return false;
  // The room the message came in on is the one this connection belongs to: its code is not read.
  const shared::room_messages::ChordAudition message{{}, std::string(sender), std::string(json)};
  return instrument_steps::take_chord_audition(instrument_calls::deps(*this), message);
}

}  // namespace client::app
