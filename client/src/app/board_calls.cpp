// The one file of the board that sees the whole application: it gathers what the board's steps
// read of the others, calls them over the board's state, and carries out what they queued as soon
// as they return, so that it lands in the frame that asked.
#include "client/src/app/board_calls.hpp"
#include "client/src/app/autosave.hpp"

#include <chrono>
#include <cstdio>
#include <span>
#include <utility>

#include <imgui.h>

#include "client/src/app/app.hpp"
#include "client/src/app/audio_takes_calls.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/app/bars_calls.hpp"
#include "client/src/app/window.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/ui/toolbar/bars.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_inputs.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/markup_menu/markup_menu.hpp"
#include "client/src/app/markup_menu_calls.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/app/menus_calls.hpp"
#include "client/src/ui/menu/menus.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays_frame_state.hpp"
#include "client/src/overlays/overlays_comment_window.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/rooms/comments.hpp"
#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/src/tools/placement.hpp"
#include "client/src/tools/voice.hpp"
#include "client/src/tools/pins.hpp"
#include "client/src/document_actions/markup_ops.hpp"
#include "client/src/audio/audio_state.hpp"
#include "client/src/audio/metronome_driver.hpp"
#include "client/src/audio/ruler_player.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/instrument_tools/finders.hpp"
#include "client/src/tools/chords.hpp"
#include "client/src/notation_tools/metric_ruler_tool.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/tools/staff.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/frame/state_free.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/modal_router/results.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/ui/toolbar/tips.hpp"
#include "client/src/ui/toolbar/tool_buttons.hpp"
#include "client/src/ui/toolbar/toolbox_strip.hpp"
#include "client/src/app/chrome_calls.hpp"
#include "client/src/chrome_frame/chrome_frame.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/fonts.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"

namespace client::app {

// The bar-fixer card's choice that erases the note in hand (its kind in the lowest byte, no payload).
constexpr std::uint32_t kFixerEraseChoice = 3;

namespace {

bool in_local_document(const PdfViewerApp& app) { return std::holds_alternative<mode::LocalDocument>(app.mode); }

document_actions::autosave::AutosaveInput autosave_input(PdfViewerApp& app) {
  document_actions::autosave::AutosaveInput in;
  in.local_document = in_local_document(app);
  in.path = app.document->path;
  in.pdf_bytes = &app.document->pdf_bytes;
  in.doc = app.annotations->doc.get();
  in.marks = app::autosave::marks_tests();
  return in;
}

// Where the autosave tells what it did: the failure's line on the standard error, its toast on the
// board, and the library's note of the sidecar written.
class AppAutosaveOutlets final : public document_actions::autosave::AutosaveOutlets {
 public:
  explicit AppAutosaveOutlets(PdfViewerApp& app) : app_(app) {}
  void error_line(const std::string& line) const override { std::fputs(line.c_str(), stderr); }
  void toast(const std::string& text) const override { app_.toast(text); }
  void annotations_saved(const std::filesystem::path& sidecar) const override {
    library_calls::note_annotations_saved(app_, sidecar);
  }

 private:
  PdfViewerApp& app_;
};

}  // namespace

void PdfViewerApp::toast(std::string text) {
  if (board) show_toast(*board, std::move(text));
}

void PdfViewerApp::autosave_annotations() {
  document_actions::autosave::autosave_annotations(board->autosave, autosave_input(*this), AppAutosaveOutlets(*this));
}

std::array<float, 4> PdfViewerApp::clear_color() const {
  return {9.0f / 255.0f, 9.0f / 255.0f, 9.0f / 255.0f, 180.0f / 255.0f};
}

tools::PeerPrivateFilter PdfViewerApp::peer_private_filter() const {
  tools::PeerPrivateFilter out;
  out.local_user = local_user();
  if (history) out.blocked_users = history->config.blocked_users;
  // The private comments, also those hidden from this user, whose marks the filters leave out.
  if (annotations && annotations->doc) {
    const auto* room = std::get_if<mode::Room>(&mode);
    const ::client::rooms::comments::PrivateComments* own = nullptr;
    if (room && rooms)
      if (const auto it = rooms->private_comments.find(room->code); it != rooms->private_comments.end())
        own = &it->second;
    out.private_ids = ::client::rooms::comments::private_comment_ids(*annotations->doc, own);
  }
  return out;
}

tools::MarkFilter PdfViewerApp::move_filter() const { return tools::move_filter(access_of(*this)); }
tools::MarkFilter PdfViewerApp::view_filter() const { return tools::view_filter(access_of(*this)); }

bool PdfViewerApp::may_move_selection(const tools::SelectedItem& item) const {
  return annotations && annotations->doc && tools::may_move_selection(access_of(*this), canvas::hit_test::searcher(), *annotations->doc, item);
}

tools::AccessContext access_of(const PdfViewerApp& app) {
  tools::AccessContext access;
  tools::PeerPrivateFilter peers = app.peer_private_filter();
  access.local_user = std::move(peers.local_user);
  access.blocked_users = std::move(peers.blocked_users);
  access.private_ids = std::move(peers.private_ids);
  const auto* room = std::get_if<mode::Room>(&app.mode);
  access.role = tools::role_for(room != nullptr, room && room->hosted);
  // A host who ticked "Don't show this again in this room" erases others' marks there unasked.
  if (app.history && room)
    access.muted = modal_router::erase_question_muted(app.history->config.erase_warning_muted_rooms,
                                                      modal_router::ModeKind::Room, room->code);
  access.now_s = tools::unix_now_s();
  if (app.chrome) access.filter = app.chrome->score_filter;  // the View menu's filters, the timeline's cut-off
  return access;
}

bool PdfViewerApp::shows_markup(std::string_view id, std::string_view author) const {
  return tools::shows_markup(access_of(*this), id, author);
}

namespace {

// The page tools' edits of whole marks, each carried out by the application's member.
class AppMarkEdits final : public tools::MarkEdits {
 public:
  explicit AppMarkEdits(PdfViewerApp& app) : app_(app) {}
  bool begin_text_edit(const std::string& id) const override { return app_.begin_text_edit(id); }
  bool place_voice_mark(std::uint16_t page, const std::vector<model::Point>& points) const override {
    return app_.place_voice_mark(page, points);
  }
  std::string place_ligado_returning_id(std::uint16_t page, std::optional<model::Point> end, model::Point start,
                                        float w, float h) const override {
    return app_.place_ligado_returning_id(page, end, start, w, h);
  }

 private:
  PdfViewerApp& app_;
};

}  // namespace

std::shared_ptr<const tools::MarkEdits> mark_edits(PdfViewerApp& app) {
  return std::make_shared<const AppMarkEdits>(app);
}

namespace {
// The bar fixer in hand keeps Backspace while its card can delete: a pick, note drafts or a slur
// in hand, with the printed original not shown.
bool fixer_keeps_backspace(const PdfViewerApp& app) {
  if (app.chrome->current_tool != tools::ToolType::BarFixer || !app.modals || !app.modals->bar_fixer) return false;
  const shared::bar_fixer::Session& s = app.modals->bar_fixer->session;
  return !s.original && (s.pick.kind != 2 || !s.drafts.empty() || s.slur_in_hand());
}
}  // namespace

bool delete_picked_or_selected(PdfViewerApp& app) {
  // The bar fixer in hand, engaged on its bar, takes the key as its card's "erase" choice.
  if (fixer_keeps_backspace(app)) {
    bar_fixer::bar_fixer_choose(bar_fixer::state(app), bar_fixer::deps(app), kFixerEraseChoice);
    if (app.repaint) app.repaint.request_repaint();
    return false;
  }
  return app.delete_selected_markup();
}

void erasure_to_room(PdfViewerApp& app) {
  const auto* room = std::get_if<mode::Room>(&app.mode);
  platform::crdt::Doc* doc = app.annotations ? app.annotations->doc.get() : nullptr;
  if (room && app.room && doc && sync::send_whole_document(*app.room, *doc, room->code)) return;
  if (app.board && app.board->frame) app.board->frame->document_changed = true;
}

void PdfViewerApp::page_basic_tools(tools::PageToolsApp& page, const tools::PageGui& gui, frame::FrameCtx& frame,
                                    const tools::PageToolInput& in) {
  tools::page_basic_tools(page, gui, frame, in);
}

void PdfViewerApp::erase_at(std::uint16_t page, const tools::HitPoint& at) {
  if (!annotations || !annotations->doc || !board || !board->tools) return;
  board::BoardTools& t = *board->tools;
  // What the Eraser acts on besides the document: the other modules' memories of an erased mark,
  // the room's comment list, and the room, which has every erasure at once.
  const canvas::hit_test::Searcher& hits = canvas::hit_test::searcher();
  tools::EraseTarget erase{*annotations->doc, *t.written};
  erase.hits = &hits;
  erase.forget_erased = [this](const tools::SelectedItem& gone) { forget_erased(gone); };
  erase.comments_changed = [this] { rooms::cache_current_room_comments(*this); };
  erase.room_update = [this] { erasure_to_room(*this); };
  erase.tape_down = [this](std::uint16_t p, const tools::HitPoint& h) {
    return tape_down_at(p, {h.x, h.y}, h.W, h.H, h.scale);
  };
  tools::erase_at(access_of(*this), t.owner_erase, erase, page, at);
}

void PdfViewerApp::forget_erased(const tools::SelectedItem& gone) {
  PdfViewerApp& app = *this;
  if (!app.board || !app.board->tools) return;
  overlays::OverlaysFrameState& o = overlays::frame_state(app);
  tools::ErasedRefs others;
  others.items = {&o.pen.target};
  others.ids = {&o.last_chord_diagram};
  if (app.overlays) others.flashes.push_back(&app.overlays->tapes);
  ::client::board::forget_erased(*app.board->tools, std::move(others), gone);
  // The inputs in place over a mark that went close: an edit saved after it would write it back.
  if (app.overlays) {
    if (app.overlays->text.editing_id == gone.id()) app.overlays->text = {};
    if (app.overlays->composer.editing_id == gone.id()) app.overlays->composer = {};
  }
  if (o.barre_dial && o.barre_dial->relabel_id == gone.id()) {
    o.barre_dial.reset();
    o.barre_dial_centre.reset();
  }
}

namespace board_calls {

namespace rm = shared::room_messages;

namespace {

// The calls one page's tools make into the others: the overlays' page input, the recording's and
// the instrument tools' parts of the page, and what an erased mark or the bar fixer asks.
class AppPageTools final : public ::client::board::PageToolsCalls {
 public:
  AppPageTools(PdfViewerApp& app, InstrumentTools& instruments) : app_(app), instruments_(instruments) {}
  tools::ToolType before_page_tools(tools::PageToolInput& page, const tools::HitSearch& hits) const override {
    return overlays::before_page_tools(app_, page, hits);
  }
  void reset_pie() const override { instruments_.dials.dial = {}; }
  void arm_audio(tools::PageToolInput& page, tools::InkTarget& ink, tools::PinTarget& pins) const override {
    audio_takes::arm_page_tools(app_, page, ink, pins);
  }
  bool tape_down_at(std::uint16_t page, std::array<float, 2> at, float screen_width, float screen_height,
                    float zoom) const override {
    return app_.tape_down_at(page, at, screen_width, screen_height, zoom);
  }
  void erase_at(std::uint16_t page, const tools::HitPoint& at) const override { app_.erase_at(page, at); }
  void page_basic_tools(tools::PageToolsApp& page, const tools::PageGui& gui, frame::FrameCtx& frame,
                        const tools::PageToolInput& in) const override {
    app_.page_basic_tools(page, gui, frame, in);
  }
  void arm_actions(tools::RubberBandActions& actions) const override {
    instrument_steps::arm_page_actions(app::instrument_calls::deps(app_), actions);
    // The tapes through the application's own operations.
    actions.masking_tape_at = [&app = app_](std::uint16_t page, tools::Vec2 at, float w, float h) {
      return app.masking_tape_at(page, at, w, h);
    };
    actions.place_masking_tape = [&app = app_](std::uint16_t page, std::optional<model::Point> end, model::Point start,
                                               float w, float h) { return app.place_masking_tape(page, end, start, w, h); };
    actions.tap_masking_tape = [&app = app_](const std::string& id) {
      if (!app.annotations || !app.annotations->doc) return false;
      notation_tools::TapeContext c = instrument_steps::tape_context(app::instrument_calls::deps(app));
      c.find = [&app](std::string_view tape) { return app.masking_tape(tape); };
      c.flash = [&app](std::string_view tape, std::uint32_t ms) { return app.flash_masking_tape(tape, ms); };
      c.write_state = [&app](std::string_view tape, const shared::masking_tape::MaskStateData& s) {
        app.write_mask_state(tape, s);
      };
      return notation_tools::tap_masking_tape(c, id) != notation_tools::TapOutcome::Nothing;
    };
  }
  void arm_blocks(tools::InstrumentBlocks& blocks) const override {
    instrument_steps::arm_page_blocks(app::instrument_calls::deps(app_), blocks);
    blocks.chord_diagram_click = [&app = app_](const tools::PageToolInput& page, const tools::HitSearch* hits,
                                               tools::ToolType tool) {
      overlays::chord_diagram_click(app, page, hits, tool);
    };
  }
  bool instrument_tools(const tools::PageToolInput& page, const tools::PageGui& gui, const tools::HitSearch& hits,
                        tools::ToolType tool) const override {
    return instrument_steps::run_instrument_tools(app::instrument_calls::deps(app_), page, gui, hits, tool);
  }
  void forget_erased(const tools::SelectedItem& gone) const override { app_.forget_erased(gone); }
  void comments_changed() const override { app::rooms::cache_current_room_comments(app_); }
  void erasure_to_room() const override { app::erasure_to_room(app_); }
  void open_bar_fixer_menu(float sx, float sy, std::size_t page, float x, float y) const override {
    modals::open_bar_fixer_menu(app_, {sx, sy}, page, x, y);
  }
  void middle_click() const override {
    if (app_.chrome) chrome_frame::middle_click_on_page(*app_.chrome, ui::chrome::deps(app_));
  }
  void notation_ghost(const canvas::paint::PagePlacement& placement, const theme::Rect& shown) const override {
    overlays::notation_ghost(app_, placement, shown);
  }
  bool notation_stamp(const tools::PageToolInput& page, tools::ToolType tool) const override {
    return instrument_steps::stamp_armed_notation(app::instrument_calls::deps(app_), page, tool);
  }
  bool magic_pen_hooks(const canvas::paint::PagePlacement& placement) const override {
    return overlays::magic_pen_hooks(app_, placement);
  }
  bool page_score_dial(const tools::PageToolInput& page, std::uint32_t area,
                       std::span<const theme::Rect> page_rects) const override {
    const tools::PageResponse& r = page.response;
    practice::score_playback::HandleArea a;
    a.area = area;
    a.page = page.page;
    a.full = theme::Rect{{page.page_rect.x, page.page_rect.y},
                         {page.page_rect.x + page.page_rect.w, page.page_rect.y + page.page_rect.h}};
    a.drag_started = r.drag_started;
    a.dragging = r.dragged;
    a.page_rects = page_rects;
    return score_playback::page_score_dial(app_, a);
  }

 private:
  PdfViewerApp& app_;
  InstrumentTools& instruments_;
};

// One page's tools with what they read of the others and the calls they make into them.
bool page_tools(PdfViewerApp& app, const canvas::paint::PagePlacement& placement, const theme::Rect& shown,
                std::span<const theme::Rect> page_rects, canvas::paint::MarksInProgress& drawing) {
  if (!app.annotations->doc || !app.board->tools) return false;
  instrument_audition::Ops audition(app);
  ::client::board::PageToolsInputs in;
  in.doc = app.annotations->doc.get();
  in.access = access_of(app);
  in.in_room = std::holds_alternative<mode::Room>(app.mode);
  in.me = app.local_user();
  in.styles = app.tool_styles.get();
  in.edits = mark_edits(app);
  in.tools_locked = app.chrome && app.chrome->timeline_open;
  in.writable = overlays::board_writable(app);
  InstrumentTools& instruments = *app.board->tools->instruments;
  in.audition = &audition;
  // The chrome drew before the board in this frame: the toolkit's memory holds this frame's
  // places. The page takes no press under an island, but for the tip pill, which hands a stroke
  // started on it to the page beneath wherever it has no key (its keys take their own presses).
  {
    ImGuiContext* const drawn = ImGui::GetCurrentContext();
    in.chrome_click_area = ui::chrome::rect_of(drawn, ui::toolbar::kTipClickArea);
    const ImVec2 m = ImGui::GetIO().MousePos;
    const theme::Vec2 pointer{m.x, m.y};
    const auto tip = ui::chrome::rect_of(drawn, ui::toolbar::kTipPill);
    in.under_island = ui::chrome::covers(drawn, pointer) && !(tip && tip->contains(pointer));
  }
  if (app.markup_menu && app.markup_menu->request) {
    const theme::Rect menu = app.markup_menu->layout.window;
    if (menu.width() > 0) in.markup_menu_area = theme::Rect{{menu.min.x - 2, menu.min.y - 2}, {menu.max.x + 2, menu.max.y + 2}};
  }
  return ::client::board::run_page_tools(*app.board, in, AppPageTools(app, instruments), placement, shown, page_rects,
                                         drawing);
}

// What the board's frame steps call into the others while they run: the pedal's settings saved,
// the room's link, the overlays' zoom span.
class AppBoardCalls final : public ::client::board::BoardCalls {
 public:
  explicit AppBoardCalls(PdfViewerApp& app) : app_(app) {}
  void save_pedal(const shared::pedal::PedalConfig& pedal) const override {
    if (!app_.history) return;
    app_.history->config.pedal = pedal;
    app_.history->save();
  }
  void send_to_room(const rm::MessagePayload& message) const override { sync::send_to_room(*app_.room, message); }
  void note_user_zoom_change() const override { app_.note_user_zoom_change(); }
  void write_viewer_zoom_span() const override { app_.write_viewer_zoom_span(); }
  void reset_room_scoped_state() const override { app_.reset_room_scoped_state(); }
  void step_page(bool forward) const override { app_.step_page(forward); }
  void report_crash(const std::string& text) const override { app_.report_crash(text); }
  void tick_room_page_layout() const override { app_.tick_room_page_layout(); }
  std::optional<std::pair<shared::metronome::MetronomeGlow, shared::metronome::Rgb>> metronome_glow()
      const override {
    if (!app_.audio || !app_.audio->metronome || !app_.audio->metronome->player()) return std::nullopt;
    audio::MetronomeDriver& m = *app_.audio->metronome;
    auto glow = m.metronome_glow_at(m.player()->phase());
    if (!glow || glow->strength <= 0) return std::nullopt;
    // Coloured for the theme the window draws with, the GUI context being current here.
    const shared::metronome::Rgb rgb = shared::metronome::glow_color_for(
        app_.history->config.metronome.sanitized(), theme::app_theme_name(theme::active_theme(nullptr)));
    return std::pair{*glow, rgb};
  }

 private:
  PdfViewerApp& app_;
};

// What the board's steps read of the application now; `calls` are their calls into the others,
// which live as long as the board's host.
BoardInputs inputs(PdfViewerApp& app, const ::client::board::BoardCalls& calls) {
  BoardInputs in;
  in.doc = app.annotations->doc.get();
  in.document = app.document.get();
  if (app.history) in.config = &app.history->config;
  in.calls = &calls;
  if (const auto* room = std::get_if<mode::Room>(&app.mode)) in.room_code = room->code;
  in.on_dashboard = std::holds_alternative<mode::Dashboard>(app.mode);
  in.room_messages_waiting = app.room && sync::messages_waiting(*app.room);
  in.modal_open = app.keyboard.blocked;
  in.first_screen_up = &app.first_screen_up;
  return in;
}

// What the central canvas calls into the others while it draws the board: the page tools, the
// overlays' and the instrument tools' layers, the cursors, the camera's
// hands-free scrolling (nothing without the bars) and the chrome's settling.
class AppCanvas final : public ::client::board::CanvasCalls {
 public:
  explicit AppCanvas(PdfViewerApp& app) : app_(app) {}
  // A mark the page's tools selected lends its look to its tool in this frame: the option rows
  // drew before the board (the window's full screen as this frame started).
  bool page_tools(const canvas::paint::PagePlacement& placement, const theme::Rect& shown,
                  std::span<const theme::Rect> page_rects, canvas::paint::MarksInProgress& drawing) const override {
    const std::optional<tools::SelectedItem> before = app_.board->tools ? app_.board->tools->selection : std::nullopt;
    const bool hovered = board_calls::page_tools(app_, placement, shown, page_rects, drawing);
    if (app_.board->tools && app_.board->tools->selection != before)
      ::client::ui::toolbar::lend_selection_look(bars_calls::deps(app_), app_.window->fullscreen);
    return hovered;
  }
  void page_layers(canvas::paint::MarkupInput& markup) const override {
    overlays::page(app_, markup);
    instrument_steps::install_instrument_layers(app::instrument_calls::deps(app_), markup);
    ticks::install_transposition_layer(app_, markup);
  }
  void off_board_page(std::size_t page, const std::function<canvas::paint::MarkupInput()>& markup) const override {
    overlays::off_board_page(app_, page, markup);
  }
  void page_cursors(const canvas::paint::PagePlacement& placement, const theme::Rect& shown,
                    ImDrawList* dl) const override {
    overlays::page_cursors(app_, placement, shown, dl);
  }
  void presenter_follow(std::size_t page, const theme::Rect& full, const theme::Rect& visible) const override {
    overlays::presenter_follow(app_, page, full, visible);
  }
  std::optional<float> steer(double now_s, std::span<const float> tops, float visible_top, float offset,
                             float viewport_height, float content_height) const override {
    if (!app_.bars) return std::nullopt;
    return hands_free::steer(app_, now_s, tops, visible_top, offset, viewport_height, content_height);
  }
  bool hands_free_scrolling() const override { return app_.bars && hands_free::of(app_).scroll().active; }
  void viewfinder_moved(double now, float x, float y) const override {
    if (app_.bars) hands_free::of(app_).viewfinder().update(now, x, y);
  }
  void render_board_page(canvas::BoardPageArea& area, std::size_t page, const theme::Rect& visible) const override {
    app_.render_board_page(area, page, visible);
  }
  void board_page_body(canvas::BoardPageArea& area, const canvas::BoardPageItem& item,
                       const theme::Rect& visible) const override {
    app_.board_page_body(area, item, visible);
  }
  void settle_top_clearance(ImGuiContext* gui, float clearance, canvas::BoardScroll& scroll) const override {
    app_.settle_top_clearance(gui, clearance, scroll);
  }
  std::optional<float> follow_fit(const theme::Rect& visible, platform::shell::Frame& f) const override {
    return overlays::follow_fit(app_, visible, f);
  }
  std::optional<std::size_t> presenter_band(const shared::score_map::layout::PartLayout& layout,
                                            platform::shell::Frame& f) const override {
    return overlays::presenter_band(app_, layout, f);
  }

 private:
  PdfViewerApp& app_;
};

// What the central canvas reads besides, for a frame that draws the board; `calls` are the
// canvas's calls into the others, which live as long as the board's host.
CanvasInputs canvas_inputs(PdfViewerApp& app, const ::client::board::CanvasCalls& calls, platform::shell::Frame& f) {
  CanvasInputs in;
  in.access = access_of(app);
  in.shows = app.view_filter();
  // The canvas colour of the theme the window draws with (the settings' theme is installed into
  // it as each frame begins, and at once when the user picks another).
  in.canvas_color = theme::tokens(f.imgui()).inset;
  in.viewfinder_pad = app.viewfinder_scroll_pad(app.board ? app.board->canvas.viewport : std::nullopt);
  in.clearance.read_only = std::holds_alternative<mode::Room>(app.mode) && sync::read_only(*app.room);
  in.clearance.scrubbing_timeline = ticks::timeline_locked(app);
  in.clearance.tool_settings_shown = app.history->config.show_tool_settings;
  in.clearance.tip_bar_open = app.tip_bar_open_here();
  in.keyboard_taken = !app.keyboard.board();
  in.calls = &calls;
  in.score_map = &app.ticks->score_map;
  in.search = app.modals ? &app.modals->windows.search : nullptr;
  if (app.start) in.reveal_comment = &app.start->reveal_comment;
  if (const auto& framing = overlays::state(app).room_view.presenter_viewport) in.presenter_page = framing->page;
  in.score_follow = score_playback::board_follow(app);
  in.audition_follow = instrument_audition::board_follow(app);
  return in;
}

}  // namespace

void seed(PdfViewerApp& app) {
  board::seed(*app.board, app.history->config);
}

std::optional<std::uint64_t> upload_picture(PdfViewerApp& app, const std::string& name, std::uint32_t width,
                                            std::uint32_t height, std::vector<std::uint8_t> rgba, bool linear) {
  if (!app.board || !app.board->textures) return std::nullopt;
  pdf::RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels = std::move(rgba);
  return app.board->textures->upload(name, image, linear);
}

bool metronome_takes_space(const PdfViewerApp& app, bool fullscreen) {
  return app.audio->metronome && app.audio->metronome->bar_open && app.history->config.show_metronome && !fullscreen;
}

canvas::pedal::KeyGate pedal_gate(const PdfViewerApp& app, bool fullscreen) {
  canvas::pedal::KeyGate g;
  g.keyboard_taken = !app.keyboard.board();
  const tools::ToolType tool = app.chrome->current_tool;
  // Under the rehearsal timeline's lock nothing is edited: Space and Backspace stay the pedal's.
  const bool locked = app.ticks && ticks::timeline_locked(app);
  const auto& selection = app.board->tools ? app.board->tools->selection : std::nullopt;
  const bool ruler_selected = selection && tools::whole_of(selection->kind()) == tools::SelKind::MetricRuler;
  // A ruler in hand or selected takes Space, but under the lock; while it is there the metronome
  // bar does not, so that under the lock Space turns the page.
  const bool ruler_edited =
      app.board->pages.page_count() > 0 && (tool == tools::ToolType::MetricRuler || ruler_selected);
  g.space_free = tool != tools::ToolType::PassageAudition && !(ruler_edited && !locked) &&
                 !(metronome_takes_space(app, fullscreen) && !ruler_edited);
  g.backspace_free = locked || !(selection || fixer_keeps_backspace(app));
  return g;
}

namespace {

// The application as the board's steps see it.
class AppBoard final : public board::Host {
 public:
  explicit AppBoard(PdfViewerApp& app)
      : app_(app), calls_(app), canvas_(app), menu_(markup_menu_calls::deps(app)) {}
  BoardInputs inputs() const override { return board_calls::inputs(app_, calls_); }
  std::string me() const override { return app_.local_participant_name(); }
  std::string user() const override { return app_.local_user(); }
  bool following_presenter() const override { return app_.rooms->presenter.follow.following; }
  bool presenter_viewport_pending() const override {
    return overlays::state(app_).room_view.presenter_viewport.has_value();
  }
  void listen_to_room(std::function<bool(const rm::MessagePayload&)> take) const override {
    app_.room->feature_messages.push_back(std::move(take));
  }
  CanvasInputs canvas_inputs(platform::shell::Frame& f) const override {
    return board_calls::canvas_inputs(app_, canvas_, f);
  }
  void toggle_page_view() const override { (void)app_.toggle_page_view_mode(); }
  void step_page(bool forward) const override { app_.step_page(forward); }
  bool delete_selection() const override { return delete_picked_or_selected(app_); }
  client::frame::commands::Commands& queue() const override { return *app_.commands; }
  void carry_out_asked(std::size_t from) const override { command_step::carry_out_asked(app_, from); }
  void set_comment_focus(const std::optional<std::string>& id) const override {
    overlays::state(app_).comment_focus = id;
  }
  void flash_comment(std::uint16_t page, float x, float y) const override {
    overlays::state(app_).comment_flash = ::client::overlays::PendingCommentFlash{page, x, y};
  }
  void apply_moderation_click(std::uint8_t kind, const sync::moderation::ReportTarget& target) const override {
    namespace md = ::client::rooms::moderation;
    if (!app_.rooms || !app_.rooms->moderation || kind > static_cast<std::uint8_t>(md::ModerationClick::Unblock)) return;
    app_.rooms->moderation->apply_moderation_click(static_cast<md::ModerationClick>(kind), target,
                                                   app::rooms::moderation_account(app_));
  }
  void open_comment(const frame::OpenCommentRequest& request) const override {
    if (!app_.annotations->doc || !app_.board->tools) return;
    tools::PinTarget target{*app_.annotations->doc, *app_.board->tools->written, app_.local_user(), access_of(app_)};
    target.selection = &app_.board->tools->selection;
    tools::open_comment(app_.board->tools->page.pins, target, request);
  }
  bool delete_comment(const std::string& id) const override {
    if (!app::rooms::delete_comment(app_, id)) return false;
    // What still names the comment lets go of it: its popup, its editor, the selection.
    app_.forget_erased(tools::SelectedItem{tools::selected::Comment{id}});
    return true;
  }
  void open_comment_editor(const model::CommentData& comment) const override {
    overlays::comment_window::open_editor(overlays::state(app_), comment);
  }
  void arm_comment_delete(const std::optional<std::string>& id) const override {
    overlays::state(app_).delete_armed = id;
  }
  void markup_menu(platform::shell::Frame& f) const override {
    ::client::markup_menu::step(*app_.markup_menu, menu_, f);
  }
  void frame_prologue(platform::shell::Frame& f) const override { (void)app_.frame_prologue(f); }
  void capture_zoom_input(platform::shell::Frame& f) const override { app_.capture_zoom_input(f); }
  void render_board(platform::shell::Frame& f, const theme::Rect& panel) const override {
    app_.render_board(f, panel);
  }

 private:
  PdfViewerApp& app_;
  const AppBoardCalls calls_;
  const AppCanvas canvas_;
  const ::client::markup_menu::Deps menu_;
};

}  // namespace

board::Deps deps(PdfViewerApp& app) { return {std::make_shared<AppBoard>(app)}; }

void with_inputs(PdfViewerApp& app, const std::function<void(BoardInputs&)>& use) {
  const AppBoardCalls calls(app);
  BoardInputs in = inputs(app, calls);
  use(in);
}

}  // namespace board_calls

frame::FrameCtx* PdfViewerApp::frame_prologue(platform::shell::Frame& f) {
  return ::client::board::frame_prologue(*board, board_calls::deps(*this), f);
}

void PdfViewerApp::capture_zoom_input(platform::shell::Frame& f) {
  ::client::board::capture_zoom_input(*board, board_calls::deps(*this), f);
}

void PdfViewerApp::render_board(platform::shell::Frame& f, const theme::Rect& panel) {
  ::client::board::render_board(*board, board_calls::deps(*this), f, panel);
}

void PdfViewerApp::render_board_page(canvas::BoardPageArea& area, std::size_t page, const theme::Rect& visible) {
  canvas::render_board_page(area, page, visible);
}

void PdfViewerApp::board_page_body(canvas::BoardPageArea& area, const canvas::BoardPageItem& item,
                                   const theme::Rect& visible) {
  canvas::board_page_body(area, item, visible);
}

// The chrome does not take the next two positions of the board, moved by the change, for the
// user's scrolling.
void PdfViewerApp::settle_top_clearance(ImGuiContext* gui, float clearance, canvas::BoardScroll& scroll) {
  if (canvas::settle_top_clearance(gui, clearance, scroll)) ui::chrome::settle_board_motion(gui);
}

}  // namespace client::app
