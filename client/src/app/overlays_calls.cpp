// The overlays as the rest of the application calls them: their frame steps, the steps on each
// page, and the small entry points. Each call gathers what the part reads of the application, calls
// it over the overlays' state, and carries out at once what it asked the other modules to do, so
// that it lands in the frame that asked; what a part reads or writes of another module at a moment
// of its own comes as a function object made here.
#include "client/src/app/app.hpp"

#include <imgui.h>

#include "client/src/ui/rails.hpp"

#include "client/src/app/practice_calls.hpp"
#include "client/src/app/audio_takes_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays.hpp"
#include "client/src/overlays/overlays_comment_window.hpp"
#include "client/src/overlays/overlays_cursors.hpp"
#include "client/src/overlays/overlays_layers.hpp"
#include "client/src/overlays/overlays_page.hpp"
#include "client/src/overlays/overlays_page_tools.hpp"
#include "client/src/overlays/overlays_pen.hpp"
#include "client/src/overlays/overlays_room.hpp"
#include "client/src/overlays/overlays_room_inputs.hpp"
#include "client/src/canvas/overlays/viewport_share.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/tools/ink.hpp"
#include "client/src/app/platform_services.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/app/room_network_calls.hpp"
#include "client/src/room_network/room_network.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/hands_free/hands_free.hpp"
#include "client/src/history/history.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/rooms/presenter.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "shared/src/room_messages/room_messages.hpp"

namespace client::overlays {

using app::AppServices;
using app::PdfViewerApp;

namespace mp = tools::magic_pen;
namespace rm = shared::room_messages;

// The overlays' parts that reach into the application, as this file's calls share them.
namespace parts {

// The result is a pointer that is null outside a room, and callers in this file rely on that: they
// test it before reading the room's code or touching the room session.
const app::mode::Room* room_of(const PdfViewerApp& app) { return app::room_of(app.mode); }

// The open comment's window over its badge at `at`, its choices left in the board's action slots.
void show_window(PdfViewerApp& app, const model::CommentData& c, theme::Vec2 at, canvas::overlays::ActionSlots* slots);
// Once a frame before the board, the magic pen's pointer, the press its hold watches and its stages.
void pen_frame(PdfViewerApp& app, platform::shell::Frame& f);

// The tool in hand, as the chrome holds it.
tools::ToolType tool_in_hand(const PdfViewerApp& app) { return app.chrome->current_tool; }

// The board's frame learns that the document changed.
void mark_changed(PdfViewerApp& app) {
  // The frame is optional, so a change reported while no board frame exists leaves nothing
  // flagged.
  if (app.board->frame) app.board->frame->document_changed = true;
}

}  // namespace parts

bool board_writable(PdfViewerApp& app) {
  const app::mode::Room* room = parts::room_of(app);
  // The room test must come first, because the session behind app.room is dereferenced only when
  // the mode says there is a room. The timeline lock is tested separately, so it makes the board
  // unwritable outside a room as well.
  return !(room && sync::read_only(*app.room)) && !app::ticks::timeline_locked(app);
}

OverlaysState& state(PdfViewerApp& app) { return *app.overlays; }
// This is the same object that state() returns, seen through its narrower type. A write through
// one is at once visible through the other, so a step holding both must not treat them as separate
// copies.
OverlaysFrameState& frame_state(PdfViewerApp& app) { return *app.overlays; }

void note_rush(PdfViewerApp& app, std::string comment_id, double at) {
  // Entries are appended without looking for an earlier one, so two rushes past the same comment
  // leave two entries, each with its own time.
  app.overlays->rushes.push_back({std::move(comment_id), at});
}
bool text_input_open(const PdfViewerApp& app) { return app.overlays->text.open; }
// The whole input state is replaced by a fresh one rather than just its open flag cleared, so the
// page and the typed text go too and cannot show up in the next input.
void close_text_input(PdfViewerApp& app) { app.overlays->text = {}; }
// The open comment is the board's pin popup, which the layers read again every frame: closing
// only their copy would bring the window back in the next frame.
void close_comment_window(PdfViewerApp& app) {
  // The overlays and the board are tested separately, so closing works while either is absent. The
  // armed delete is dropped with the open id, otherwise it would stay set after the window it
  // belonged to has gone.
  if (app.overlays) {
    app.overlays->comments.open_id.reset();
    app.overlays->delete_armed.reset();
  }
  if (app.board && app.board->tools) app.board->tools->page.pins.popup.reset();
}
void ask_pen_repaint(PdfViewerApp& app) { app.overlays->pen_repaint = true; }

// This overload takes the application and forwards to the one that takes the overlays' state and
// their deps. The differing parameter lists are what keep the call from coming back to itself.
void jump_to_comment(PdfViewerApp& app, std::uint16_t page, float x, float y) {
  ::client::overlays::jump_to_comment(state(app), deps(app), page, x, y);
}

namespace {

// What the room part reads of the application now.
OverlaysRoomInputs room_inputs(PdfViewerApp& app) {
  // A fresh snapshot is built on each call. Parts of the application that do not exist are skipped
  // and leave their fields at the defaults. The blocked list, drawn pages, document, session and
  // viewfinder are handed over as pointers into the application, so the snapshot must not outlive
  // the call it was made for.
  OverlaysRoomInputs in;
  if (const app::mode::Room* r = app::room_of(app.mode)) in.room_code = r->code;
  in.me = app.local_participant_name();
  in.local_user = app.local_user();
  if (app.rooms) {
    const ::client::rooms::Presenter& p = app.rooms->presenter;
    // This flag is read whether or not there is a room, while presenter.following below is filled
    // only inside one. Outside a room the two can therefore differ.
    in.follow_flag = p.follow.following;
    if (in.room_code) {
      // Both tests must pass before the presenter is asked anything: the mode must carry a room
      // code and the presenter's own view of the room must say it is in one. Otherwise the
      // presenter fields keep their defaults.
      const ::client::rooms::PresenterRoom room = app::rooms::presenter_room(app);
      if (room.in_room()) {
        in.presenter.active = p.get_active_presenter(room);
        in.presenter.presenting = p.actively_presenting(room);
        in.presenter.is_active = room.is_local(in.presenter.active);
        in.presenter.following = p.follow.following;
      }
    }
  }
  if (app.history) {
    in.blocked = &app.history->config.blocked_users;
    in.settings_user = app.history->config.username;
    in.dark_rosewood = app.history->config.theme == theme::AppTheme::DarkRosewood;
  }
  if (app.chrome) {
    in.markup_view = app.chrome->score_filter.view;
  }
  if (app.board) {
    const app::BoardState& b = *app.board;
    in.board_frame = b.frame.has_value();
    // This is the viewport the canvas holds now. Callers that are handed a rectangle of their own,
    // such as follow_fit and own_viewport_span, overwrite this field after gathering.
    in.viewport = b.canvas.viewport;
    in.current_page = b.canvas.current_page;
    in.page_count = b.pages.page_count();
    in.page_sizes = b.pages.sizes;
    in.crop = b.crop;
    in.view = b.view;
    in.drawn = &b.drawn;
  }
  if (app.document) in.zoom = app.document->zoom_factor;
  if (app.annotations) in.doc = app.annotations->doc.get();
  in.session = app.room.get();
  if (app.bars) in.viewfinder = &app::hands_free::of(app).viewfinder();
  in.repaint = app.repaint;
  in.viewport_debug = app::viewport_debug_enabled();
  // These three must stay function objects and not become values computed here. Each of the
  // methods they call gathers room_inputs itself, so calling one while gathering would recurse
  // without end. They also hold the application by reference and read it at the moment they are
  // run.
  in.read_viewer_zoom_span = [&app] { return app.read_viewer_zoom_span(); };
  in.own_viewport_span = [&app](const theme::Rect& visible) { return app.own_viewport_span(visible); };
  in.compute_viewfinder_box = [&app](const theme::Rect& visible) { return app.compute_viewfinder_box(visible); };
  return in;
}

// One call of the room part, then what it asked of the others.
template <class Call>
auto with_room(PdfViewerApp& app, Call&& call) {
  OverlaysState& o = state(app);
  // The inputs are taken before the call, so they do not show what the call's own commands change.
  // A step that needs the result has to gather again, as match_presenter_zoom does by calling
  // write_viewer_zoom_span afterwards.
  const OverlaysRoomInputs in = room_inputs(app);
  return app::command_step::asking(app, *app.commands, [&](commands::Commands& out) { return call(o, in, out); });
}

// What the layers' step reads of the application now; the comments shown only for the step's
// comments' part, which alone reads them.
OverlaysLayersInputs layers_inputs(PdfViewerApp& app, bool comments) {
  OverlaysLayersInputs in;
  in.room = room_inputs(app);
  // Two conditions spare the work of collecting the comments: the step must want them and there
  // must be a document. Without either, the shown list stays empty.
  if (comments && in.room.doc) in.shown = app::rooms::shown_comments(app);
  in.tool = parts::tool_in_hand(app);
  if (app.board) {
    // The popup is copied out of the board's pins on each gathering, so the board's value is the
    // one that decides which comment is open.
    if (app.board->tools) in.popup = app.board->tools->page.pins.popup;
    in.scroll_requested = app.board->canvas.scroll_request.has_value();
  }
  if (in.room.doc) {
    // User and role are looked up only when there is a document; without one the viewer keeps its
    // default values.
    in.viewer.user = app::audio_echo::user(app);
    in.viewer.role = app::audio_echo::role(app);
  }
  if (app.ticks) {
    in.score_map = &app.ticks->score_map;
    in.full_score_shown = app::ticks::full_score_shown(app);
  }
  return in;
}

// What the cursors over a page read of the application now.
OverlaysCursorInputs cursor_inputs(PdfViewerApp& app) {
  // Unlike room_inputs, this reads the chrome, board, annotations and history without testing
  // them, so they must exist when it is called. Only the board's tools may be absent, and
  // board_tools then stays at its default.
  OverlaysCursorInputs in;
  in.tool = parts::tool_in_hand(app);
  in.styles = app.tool_styles.get();
  in.writable = board_writable(app);
  // The toolbar's mark is passed only while the notation panel reports it as armed now; a mark
  // merely left in the field is not handed on.
  if (app.chrome->notation.armed_now()) in.toolbar_mark = app.chrome->notation.armed;
  if (app.board->tools) {
    in.board_tools = true;
    in.notation_armed = app.board->tools->instruments->notation_armed;
    in.staff = &app.board->tools->instruments->staff;
    // Both function objects capture the application by reference, so the lookups read its state
    // when a cursor step runs them, not when the inputs were gathered.
    in.stored_staff = [&app](std::string_view id) { return app.stored_staff(id); };
    in.staff_cursor_glyph = [&app](bool over_staff) { return app.staff_cursor_glyph(over_staff); };
  }
  in.doc = app.annotations->doc.get();
  // The ImGui context is fetched when the test runs, so it has to be called while the right
  // context is current.
  in.covered = [](theme::Vec2 p) { return ui::chrome::covers(ImGui::GetCurrentContext(), p); };
  in.tool_cursor = app.history->config.tool_cursor;
  // This is whether the timeline is open, a different fact from the timeline lock that
  // board_writable tests above. The two must not be merged.
  in.tools_locked = app.chrome->timeline_open;
  return in;
}

// What the step before a page's tools reads of the application now.
OverlaysPageToolsInputs page_tools_inputs(PdfViewerApp& app) {
  OverlaysPageToolsInputs in;
  in.tool = parts::tool_in_hand(app);
  in.doc = app.annotations->doc.get();
  // Only the Text and chord-diagram tools look for the user's own mark under a press.
  if (in.tool == tools::ToolType::Text || in.tool == tools::ToolType::FretboardDiagram) {
    // For the other tools these two fields stay at their defaults, so the step must not rely on
    // them there.
    in.access = access_of(app);
    in.me = app.local_user();
  }
  return in;
}

}  // namespace

namespace parts {

namespace {


// What the magic pen reads of the application on a page.
OverlaysPenInputs pen_inputs(PdfViewerApp& app) {
  OverlaysPenInputs in;
  in.tool = app.chrome->current_tool;
  in.dial_tools = app.active_magic_pen_tools();
  in.viewport = app.board->canvas.viewport;
  in.doc = app.annotations->doc.get();
  // Without board tools this pointer stays unset, while the rest of the inputs are still filled.
  // The board, chrome and annotations themselves must exist.
  if (app.board->tools) in.written = app.board->tools->written.get();
  in.styles = app.tool_styles.get();
  in.in_room = room_of(app) != nullptr;
  in.me = app.local_user();
  in.edits = mark_edits(app);
  return in;
}

}  // namespace

// What the magic pen asks of the application.
class AppPenHost final : public mp::PenCalls {
 public:
  // The host keeps a reference and no copies, so its answers follow the application as the pen
  // changes it within one step. Its methods are const yet change the application, because they
  // write through that reference.
  explicit AppPenHost(PdfViewerApp& app) : app_(app) {}
  tools::ToolType current_tool() const override { return app_.chrome->current_tool; }
  void set_tool(tools::ToolType tool) const override { app_.chrome->current_tool = tool; }
  bool has_selection() const override { return board_tools().selection.has_value(); }
  void clear_selection() const override { board_tools().selection.reset(); }
  // The answer tells whether the document changed, not whether a stroke was dropped. Outside a
  // room a live stroke is still thrown away, but the answer is false, since nothing was removed
  // from the document.
  bool drop_live_stroke() const override {
    ::client::board::BoardTools& t = board_tools();
    if (!t.page.ink.stroke) return false;
    // The id has to be copied before the reset, because the reset destroys the stroke that holds
    // it and the id is needed below to find the stroke in the document.
    const std::string id = t.page.ink.stroke->id;
    t.page.ink.stroke.reset();
    t.page.ink.smart.reset();
    // In a room the stroke is drawn live into the document: the others must not keep it. It goes
    // as live drawing goes, so that no undo step brings it back.
    if (!room_of(app_) || !app_.annotations->doc) return false;
    auto txn = app_.annotations->doc->transact_mut(tools::kLiveDrawOrigin);
    if (!txn) return false;
    auto strokes = txn->get_or_insert_map(tools::kinds::stroke.map);
    // A stroke that has not reached the document counts as no change, so the caller is not told of
    // an edit that did not happen.
    if (!strokes.get(*txn, id)) return false;
    strokes.remove(*txn, id);
    return true;
  }
  void open_text(std::uint16_t page, std::array<float, 2> at) const override {
    board_tools().page.pins.text_entry = tools::PagePoint{page, at};
    // The buffer is emptied along with setting the point, otherwise the new entry would open with
    // the text of an earlier one.
    board_tools().page.pins.text_buffer.clear();
  }
  void open_comment(std::uint16_t page, std::array<float, 2> at) const override {
    tools::open_new_comment(board_tools().page.pins, tools::PagePoint{page, at});
  }
  void open_fretboard_editor(std::uint16_t page, std::array<float, 2> at) const override {
    app_.open_fretboard_editor(page, at);
  }
  void open_notation_palette(std::uint16_t page, std::array<float, 2> at) const override {
    pen::open_pen_palette(board_tools(), page, at);
  }
  // An audio note picked on the dial records at the hold point, as the Audio tool's click does.
  std::optional<std::string> start_recording() const override {
    auto started = app::audio_takes::start_recording(app_);
    // The sense is turned round here: a returned string is the failure's message, and an empty
    // result means that recording started.
    if (!started) return started.error();
    return std::nullopt;
  }
  bool recording() const override { return app::audio_takes::recording(app_); }
  void pend_audio_pin(std::uint16_t page, std::array<float, 2> at) const override {
    board_tools().page.pins.pending_audio_note = tools::PagePoint{page, {at[0], at[1]}};
  }
  // There is one notice slot, so a second text set before the first is shown replaces it.
  void toast(const std::string& text) const override { board_tools().page.pins.notice = text; }
  void clear_drag_points() const override {
    board_tools().page.bands.barre.clear();
    board_tools().page.bands.ligado.clear();
  }
  std::string place_stamp(tools::ToolType kind, std::uint8_t finger, std::uint16_t page,
                          std::array<float, 2> at) const override {
    // The pen's inputs are gathered afresh for the stamp, and the host passes itself along, so
    // that the placing step can ask the application for more through the same object.
    return pen::place_pen_stamp(pen_inputs(app_), board_tools(), *this, kind, finger, page, at);
  }
  void pend_barre_dial(std::uint16_t page, std::array<float, 2> at, std::array<float, 2> release) const override {
    // Of the release point only the x coordinate is kept, while the hold point is kept whole. A
    // release at {0.4, 0.7}, for example, stores 0.4. A dial already pending is overwritten.
    frame_state(app_).barre_dial = OpenBarreDial{page, {at[0], at[1]}, release[0], std::nullopt};
  }
  void request_repaint() const override {
    // The repaint handle may be empty, so it is tested before it is called.
    if (app_.repaint) app_.repaint.request_repaint();
  }
  void mark_changed() const override { parts::mark_changed(app_); }
  std::optional<std::array<float, 2>> barre_press_point() const override { return frame_state(app_).barre_release; }

  bool open_magic_pen_dial(std::uint16_t page, float x, float y) const override {
    return app_.open_magic_pen_dial(page, x, y);
  }
  void pick_magic_pen_tool(tools::ToolType tool) const override { app_.pick_magic_pen_tool(tool); }
  bool place_magic_pen_stamp(std::size_t slot) const override { return app_.place_magic_pen_stamp(slot); }
  bool finish_magic_pen(tools::ToolType tool, std::optional<tools::SelectedItem> target) const override {
    return app_.finish_magic_pen(tool, std::move(target));
  }
  void magic_pen_frame() const override { app_.magic_pen_frame(); }

 private:
  ::client::board::BoardTools& board_tools() const { return *app_.board->tools; }
  PdfViewerApp& app_;
};

bool with_magic_pen(PdfViewerApp& app, const PenStep& step) {
  // The host lives on the stack for this one step. The step may use it and the session while it
  // runs, but must not keep a reference to the host afterwards.
  AppPenHost host(app);
  return step(frame_state(app).pen, host);
}

void show_window(PdfViewerApp& app, const model::CommentData& c, theme::Vec2 at, canvas::overlays::ActionSlots* slots) {
  OverlaysCommentWindowInputs in;
  in.me = app.local_user();
  in.blocked = &app.history->config.blocked_users;
  // Outside a room the code stays unset, and without the rooms module the moderation pointer stays
  // at its default. The window has to cope with both being missing.
  if (const app::mode::Room* r = room_of(app)) in.room_code = r->code;
  if (app.rooms) in.moderation = app.rooms->moderation.get();
  in.account = app::rooms::moderation_account(app);
  in.slots = slots;
  comment_window::show_window(state(app), in, app.board->tools->page.pins, c, at);
}

void pen_frame(PdfViewerApp& app, platform::shell::Frame& f) {
  AppPenHost host(app);
  pen::pen_frame(frame_state(app), host, app.keyboard, f);
}

}  // namespace parts

namespace {

// What the page's overlays read or write of the others: the listening and the hidden bars, the
// instrument tools' tape playing, the score's reading, and the rooms' comments.
class AppPageCalls final : public OverlaysPageCalls {
 public:
  // The object keeps just a reference to the application and is handed out through a shared
  // pointer. Whoever keeps a copy keeps this object alive, but not the application, which must
  // outlive it.
  explicit AppPageCalls(PdfViewerApp& app) : app_(app) {}
  bool commit_text_edit(const std::string& text) const override { return app_.commit_text_edit(text); }
  bool commit_fretboard_editor() const override { return app_.commit_fretboard_editor(); }
  std::optional<canvas::overlays::ListenerPage> listener(std::uint16_t p) const override {
    return app::acoustic::listener_page(app_, p);
  }
  std::vector<std::array<float, 4>> fingering_masks(std::uint16_t p) const override {
    return app::hidden_bars::fingering_masks(app_, p);
  }
  std::optional<std::string> playing_tape() const override {
    // Without board tools there is no instrument step to ask, so the answer is that no tape plays.
    if (!app_.board->tools) return std::nullopt;
    return instrument_steps::instrument_audition::playing_tape(app::instrument_calls::deps(app_));
  }
  shared::masking_tape::Cover mask_cover(std::string_view id, std::uint64_t now_ms) const override {
    return app_.mask_cover(id, now_ms);
  }
  bool has_hidden_notes(const shared::masking_tape::MaskingTapeData& t) const override {
    const auto reading = modals::score_reading(app_);
    // With no score reading the answer is false, so a caller cannot tell that case from a tape
    // that hides no notes.
    return reading && !notation_tools::hidden_notes_under(reading.get(), t, 1).empty();
  }
  void write_comment(const model::CommentData& c, bool is_private,
                     const canvas::overlays::CommentContext::Sign& sign) const override {
    app::rooms::write_comment(app_, c, is_private, sign);
  }
  bool edit_comment(const std::string& id, std::string_view text, bool is_private,
                    const canvas::overlays::CommentContext::Sign& sign) const override {
    return app::rooms::edit_comment(app_, id, text, is_private, sign);
  }
  std::optional<model::CommentData> find_comment(std::string_view id) const override {
    // The shown comments are gathered on each lookup and searched in order, so a comment that is
    // not shown to this user is not found even if its id exists. The match is returned as a copy
    // and stays valid after the list has gone.
    for (const auto& shown : app::rooms::shown_comments(app_))
      if (shown.comment.id == id) return shown.comment;
    return std::nullopt;
  }
  void instrument_overlay(canvas::overlays::editors::Overlay which,
                          const canvas::paint::PagePlacement& placement) const override {
    if (!app_.board->tools) return;
    instrument_steps::page_overlay(app::instrument_calls::deps(app_), which, placement);
  }

 private:
  PdfViewerApp& app_;
};

// The chord-diagram editor the step before a page's tools opens.
class AppPageToolsCalls final : public OverlaysPageToolsCalls {
 public:
  explicit AppPageToolsCalls(PdfViewerApp& app) : app_(app) {}
  void open_fretboard_editor(std::uint16_t page, std::array<float, 2> at) const override {
    app_.open_fretboard_editor(page, at);
  }
  bool tape_down_at(std::uint16_t page, std::array<float, 2> at, float screen_width, float screen_height,
                    float zoom) const override {
    return app_.tape_down_at(page, at, screen_width, screen_height, zoom);
  }

 private:
  PdfViewerApp& app_;
};

// The application as the overlays' steps see it, and the parts the layers call.
class AppOverlays final : public Host, public OverlaysLayersCalls {
 public:
  // The bar-fix layers are built once with this object and owned by it. The reference given by
  // bar_fix_layers is therefore good only as long as this object lives.
  explicit AppOverlays(PdfViewerApp& app) : app_(app), bar_fixes_(modals::bar_fix_layers(app)) {}
  // The full qualification is needed here and in the next method: inside the class the bare name
  // would find the member itself instead of the free function that does the gathering.
  OverlaysRoomInputs room_inputs() const override { return ::client::overlays::room_inputs(app_); }
  OverlaysLayersInputs layers_inputs(bool comments) const override { return ::client::overlays::layers_inputs(app_, comments); }
  // This object is also the set of calls the layers use, so what is returned lives exactly as long
  // as the host does.
  const OverlaysLayersCalls& layers_calls() const override { return *this; }
  void pen_frame(platform::shell::Frame& f) const override { parts::pen_frame(app_, f); }
  void watch_local_marks() const override {
    // The watch runs only when a session exists; without one the call does nothing. The room()
    // accessor below makes no such test, so its callers must know that there is a session.
    if (app_.room) room_network::watch_own_marks(app::room_network_calls::deps(app_));
  }
  commands::Commands& queue() const override { return *app_.commands; }
  void carry_out_asked(std::size_t from) const override { app::command_step::carry_out_asked(app_, from); }
  sync::RoomSession& room() const override { return *app_.room; }
  const board::BoardState& board() const override { return *app_.board; }
  void apply_viewport_update(const rm::ViewportUpdate& u) const override { app_.apply_viewport_update(u); }

  void open_window(const model::CommentData& c, theme::Vec2 at, canvas::overlays::ActionSlots* slots) const override {
    parts::show_window(app_, c, at, slots);
  }
  const canvas::overlays::BarFixerLayers& bar_fix_layers() const override { return *bar_fixes_; }

 private:
  PdfViewerApp& app_;
  std::unique_ptr<const canvas::overlays::BarFixerLayers> bar_fixes_;
};

}  // namespace

namespace {

OverlaysPageInputs page_inputs(PdfViewerApp& app) {
  OverlaysPageInputs in;
  in.pen = parts::pen_inputs(app);
  in.crop = app.board->crop.rect();
  in.viewport_debug = app::viewport_debug_enabled();
  if (app.document) in.zoom = app.document->zoom_factor;
  if (app.board->part_view) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The area is set in the part view alone. When the canvas has no viewport yet, the whole
    // display stands in: on a display of 1280 by 800 the rectangle is {0, 0}, {1280, 800}.
    in.bands_area = app.board->canvas.viewport.value_or(theme::Rect{{0, 0}, {display.x, display.y}});
  }
  return in;
}

}  // namespace

void page(PdfViewerApp& app, canvas::paint::MarkupInput& markup) {
  // These inputs serve the page's steps only. The pass called further down gathers its own, so it
  // sees what those steps have just changed.
  const OverlaysPageInputs in = page_inputs(app);
  const PageCalls calls = std::make_shared<AppPageCalls>(app);
  app::command_step::asking(app, *app.commands, [&](commands::Commands&) {
    page_step::page(state(app), in, calls, *app.board->tools, markup);
    // What the pass asks is carried out with what the page's steps before it asked.
    app.page_overlays(markup);
  });
}

void off_board_page(PdfViewerApp& app, std::size_t page, const std::function<canvas::paint::MarkupInput()>& markup) {
  // Only a text, a new comment or the edit of a stored comment being typed acts on a page off the
  // board; with none open on it the pass would do nothing there, so it is not set up for every
  // page the board lays out. The edit knows its comment's page from its own state, so no page
  // reads the shown comments to find out.
  const OverlaysState& o = state(app);
  // The page must match the open text, the open composer or the comment being edited. With a text
  // open on page 3 and nothing else, a call for page 3 goes on and a call for page 4 returns here.
  if (!(o.text.open && o.text.page == page) && !(o.composer.open && o.composer.page == page) &&
      !(o.composer.editing_id && o.composer.editing_page == page))
    return;
  // The input is made only after the test above has passed, so pages with nothing open on them do
  // not pay for building it.
  canvas::paint::MarkupInput m = markup();
  app::command_step::asking(app, *app.commands, [&](commands::Commands&) { app.page_overlays(m); });
}

void notation_ghost(PdfViewerApp& app, const canvas::paint::PagePlacement& placement, const theme::Rect& shown) {
  // Only the notation tool has a mark to show: the other tools read nothing here.
  if (parts::tool_in_hand(app) != tools::ToolType::NotationStamp) return;
  cursors::notation_ghost(frame_state(app), cursor_inputs(app), placement, shown);
}

bool magic_pen_hooks(PdfViewerApp& app, const canvas::paint::PagePlacement& placement) {
  parts::AppPenHost host(app);
  page_step::pen_hooks(state(app), page_inputs(app), host, *app.board->tools, placement);
  // The hooks' outcome is read from the flag they leave in the shared frame state, so it has to be
  // read after they have run.
  return frame_state(app).pen_page.consumed.set;
}

void presenter_follow(PdfViewerApp& app, std::size_t page, const theme::Rect& full, const theme::Rect& visible) {
  const OverlaysPageInputs in = page_inputs(app);
  app::command_step::asking(app, *app.commands, [&](commands::Commands& out) {
    page_step::presenter_follow(state(app), in, page, full, visible, out);
  });
}

void overlay_pass(PdfViewerApp& app, canvas::paint::MarkupInput& page) {
  const PageCalls calls = std::make_shared<AppPageCalls>(app);
  // Unlike the other page steps, the pass is not wrapped in command_step::asking here. Both
  // callers in this file, page and off_board_page, wrap it themselves, and a new caller has to do
  // the same for its commands to be carried out at once.
  parts::AppPenHost host(app);
  page_step::overlay_pass(state(app), page_inputs(app), calls, host, *app.board->tools, *app.tool_styles, page);
}

bool flash_tape(PdfViewerApp& app, const std::string& id, std::uint32_t length_ms) {
  // The frame is flagged only when the flash changed the document, so a refused flash causes no
  // work for those who watch that flag.
  if (!app.flash_masking_tape(id, length_ms)) return false;
  parts::mark_changed(app);
  return true;
}

void open_chord_editor(PdfViewerApp& app, std::uint16_t page, std::array<float, 2> at) {
  // Storing comes first because there is one editor state: opening over it would lose the diagram
  // still being edited. The inputs for the new editor are gathered after the store and so include
  // it.
  app.commit_fretboard_editor();
  pen::open_chord_editor(frame_state(app), parts::pen_inputs(app), page, at);
}

bool commit_chord_editor(PdfViewerApp& app) {
  // The tools go in as a plain pointer that may be null, unlike in the page steps, which
  // dereference them. The temporary host lives until this call returns.
  return pen::commit_chord_editor(frame_state(app), parts::pen_inputs(app), app.board->tools.get(),
                                  parts::AppPenHost(app));
}

bool commit_chord_editor_at_tool_change(PdfViewerApp& app) {
  // The order with chord_editor_seen matters. While the flag is set a tool change stores nothing;
  // chord_editor_seen then clears it, and the next change does store. Clearing the flag first
  // would store and close the editor in the frame that opened it.
  if (frame_state(app).chord_editor_unseen) return false;
  return app.commit_fretboard_editor();
}

void chord_editor_seen(PdfViewerApp& app) { frame_state(app).chord_editor_unseen = false; }

bool hand_pen_back(PdfViewerApp& app, tools::ToolType tool, std::optional<tools::SelectedItem> placed) {
  return app.finish_magic_pen(tool, std::move(placed));
}

void page_cursors(PdfViewerApp& app, const canvas::paint::PagePlacement& placement, const theme::Rect& shown,
                  ImDrawList* dl) {
  cursors::page_cursors(frame_state(app), cursor_inputs(app), placement, shown, dl);
}

tools::ToolType before_page_tools(PdfViewerApp& app, tools::PageToolInput& in, const tools::HitSearch& hits) {
  return page_tools::before_page_tools(frame_state(app), page_tools_inputs(app), *app.board->tools, hits, in);
}

void chord_diagram_click(PdfViewerApp& app, const tools::PageToolInput& in, const tools::HitSearch* hits,
                         tools::ToolType tool) {
  // The page tools may run this whatever the tool, so the others leave before anything is
  // gathered. The hit search comes as a pointer and is passed on as it is, null included.
  if (tool != tools::ToolType::FretboardDiagram) return;
  page_tools::chord_diagram_click(frame_state(app), page_tools_inputs(app), AppPageToolsCalls(app),
                                  *app.board->tools, hits, in);
}

// A new host is made on each call, bar-fix layers included, so a reference obtained through one
// Deps must not be kept once that Deps and its copies are gone.
Deps deps(PdfViewerApp& app) { return {std::make_shared<AppOverlays>(app)}; }

std::optional<float> follow_fit(PdfViewerApp& app, const theme::Rect& visible, platform::shell::Frame& f) {
  if (!app.document) return std::nullopt;
  // The zoom is noted before the step so that the outcome can be told by comparing, since the step
  // itself reports nothing.
  const float before = app.document->zoom_factor;
  OverlaysState& o = state(app);
  OverlaysRoomInputs in = room_inputs(app);
  // The caller's rectangle for this frame replaces the one the canvas holds, so the fit is worked
  // out for the space the board has now.
  in.viewport = visible;
  app::command_step::asking(app, *app.commands,
                            [&](commands::Commands& out) { room::follow_zoom(o, in, out, f); });
  // This comparison works because the commands have been carried out by now; left queued, they
  // would make the zoom look unchanged. Exact equality is enough, since an untouched value stays
  // identical. Going from 1.0 to 1.25 returns 1.25, and staying at 1.0 returns nothing.
  if (app.document->zoom_factor == before) return std::nullopt;
  return app.document->zoom_factor;
}

std::optional<std::size_t> presenter_band(PdfViewerApp& app, const shared::score_map::layout::PartLayout& layout,
                                          platform::shell::Frame& f) {
  // This step is given no command queue, so it can act only on the overlays' state and the frame
  // it is handed.
  return room::presenter_band(state(app), room_inputs(app), layout, f);
}

ZoomBadgeFacts zoom_badge_facts(PdfViewerApp& app) {
  return with_room(app, [](OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands&) {
    return room::zoom_badge_facts(o, in);
  });
}

void match_presenter_zoom(PdfViewerApp& app, float span) {
  // The span is taken over first and its commands carried out, and only then is the span written
  // to the room. The write gathers its inputs anew; done first, it would send the state from
  // before the match.
  with_room(app, [&](OverlaysState& o, const OverlaysRoomInputs&, commands::Commands& out) {
    room::match_presenter_zoom(o, out, span);
  });
  app.write_viewer_zoom_span();
}

}  // namespace client::overlays

namespace client::app {

void PdfViewerApp::page_overlays(canvas::paint::MarkupInput& page) { ::client::overlays::overlay_pass(*this, page); }

void PdfViewerApp::note_user_zoom_change() {
  // During a board frame the frame's own time is used, so that steps of one frame agree on the
  // moment. The clock is read only when there is no board or no frame time.
  const platform::shell::Instant now = board && board->frame_at ? *board->frame_at : services.clock();
  overlays::with_room(*this, [&](overlays::OverlaysState& o, const overlays::OverlaysRoomInputs& in,
                                 client::frame::commands::Commands& out) { overlays::room::note_user_zoom_change(o, in, out, now); });
}

void PdfViewerApp::write_viewer_zoom_span() {
  overlays::with_room(*this, [](overlays::OverlaysState& o, const overlays::OverlaysRoomInputs& in,
                                client::frame::commands::Commands&) { overlays::room::write_viewer_zoom_span(o, in); });
}

std::optional<float> PdfViewerApp::read_viewer_zoom_span() {
  // This is a plain read, made without the command queue. It may therefore be run from inside
  // another overlay step, through the function object in the room inputs.
  return overlays::room::read_own_zoom_span(overlays::room_inputs(*this));
}

std::optional<theme::Vec2> PdfViewerApp::own_viewport_span(const theme::Rect& visible) {
  overlays::OverlaysRoomInputs in = overlays::room_inputs(*this);
  // The rectangle handed in wins over the canvas viewport, so the span is measured for the area
  // the caller is laying out.
  in.viewport = visible;
  return overlays::room::own_span(in);
}

std::optional<canvas::overlays::viewport_share::ViewfinderBox> PdfViewerApp::compute_viewfinder_box(
    const theme::Rect& visible) {
  overlays::OverlaysRoomInputs in = overlays::room_inputs(*this);
  in.viewport = visible;
  return overlays::room::viewfinder_box(overlays::state(*this), in);
}

void PdfViewerApp::apply_viewport_update(const shared::room_messages::ViewportUpdate& u) {
  overlays::with_room(*this, [&](overlays::OverlaysState& o, const overlays::OverlaysRoomInputs& in,
                                 client::frame::commands::Commands& out) { overlays::room::take_viewport(o, in, out, u); });
}

float PdfViewerApp::viewfinder_scroll_pad(const std::optional<theme::Rect>& visible) {
  overlays::OverlaysRoomInputs in = overlays::room_inputs(*this);
  // An empty rectangle is assigned as well: it clears the gathered viewport and does not fall back
  // to the one the canvas holds. The pad is then worked out with no viewport known.
  in.viewport = visible;
  return overlays::room::viewfinder_pad(overlays::state(*this), in);
}

}  // namespace client::app
