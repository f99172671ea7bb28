// The bars' views of the application: what they read of it and what they ask of it, bound to it
// once when they are installed.
#include "client/src/app/bars_calls.hpp"

#include <chrono>
#include <utility>
#include <variant>

#include "client/src/api/identity.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/app.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/audio_takes_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/app/menus_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/ui/toolbar/bars_mark_rows.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/ui/toolbar/bars_styles.hpp"
#include "client/src/ui/toolbar/bars_tool_rows.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/ui/toolbar/options_bar.hpp"
#include "client/src/ui/toolbar/bars_options_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/overlays/overlays_frame_state.hpp"
#include "client/src/practice/audio_step_state.hpp"
#include "client/src/practice/score_playback.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/sync/room_session.hpp"

namespace client::app::bars_calls {

namespace ps = practice::score_playback;

namespace {

// What the top strip asks of the application each frame.
class AppStrip final : public ui::toolbar::StripHost {
 public:
  // Only the menus' views are bound here; the rest is looked up through app_ at each call, so a
  // document, board or room that appears or goes between calls is seen. The host keeps a bare
  // reference and must not outlive the application.
  explicit AppStrip(PdfViewerApp& app) : app_(app), menus_(menus_calls::deps(app)) {}

  std::optional<std::filesystem::path> document_path() const override { return app_.document_path(); }
  bool pdf_loaded() const override { return app_.document && app_.document->pdf_bytes; }
  std::size_t page_count() const override { return app_.board ? app_.board->pages.sizes.size() : 0; }
  // Empty for anyone who is not a guest in a lesson, and also while the rooms or their student
  // side are not there; the two cases look the same to the strip.
  std::optional<std::string> guest_lesson_room() const override {
    if (!app_.rooms || !app_.rooms->students || !app_.rooms->students->guest) return std::nullopt;
    return app_.rooms->students->guest->room_code;
  }
  bool close_prompt_offered() const override {
    return app_.rooms && app_.rooms->students && app_.rooms->students->recap_prompt_offered;
  }
  // Raises the prompt and records in the same step that it was offered. close_prompt_offered reads
  // the second flag alone, so its answer doesn't depend on whether the prompt is still up. Without
  // rooms nothing is raised and the record stays as it was.
  void raise_close_prompt() const override {
    if (!app_.rooms || !app_.rooms->students) return;
    app_.rooms->students->recap_prompt = true;
    app_.rooms->students->recap_prompt_offered = true;
    modals::set_recap_room(app_, rooms::recap_room(app_));
  }
  history::HistoryManager* history() const override { return app_.history.get(); }
  // Both have to hold: an account reported as signed in but without an identity counts as signed
  // out here.
  bool signed_in() const override { return account::signed_in(app_) && account::identity(app_); }
  bool playing() const override { return app_.score_play && ps::running(*app_.score_play); }
  bool paused() const override { return app_.score_play && ps::paused(*app_.score_play); }
  bool reading_running() const override { return app_.modals && modals::score_reading_running(app_); }
  // Empty while there is no score playback at all, otherwise what the playback says of the score.
  // A caller has to tell empty from false, since false is a verdict and empty is none.
  std::optional<bool> playable() const override {
    if (!app_.score_play) return std::nullopt;
    return app_.score_play->playable;
  }
  // The board's tools are tested first because the question goes through the instrument tools'
  // views, bound afresh for it. The tape's id is reduced to yes or no; AppBars::playing_tape gives
  // the id itself.
  bool hidden_bars_playing() const override {
    return app_.board && app_.board->tools &&
           instrument_steps::instrument_audition::playing_tape(instrument_calls::deps(app_)).has_value();
  }
  ui::toolbar::ExaminedReading examined_reading() const override {
    ui::toolbar::ExaminedReading out;
    // The turn is asked for only once the chrome is there; without one the default answer goes
    // back unchanged.
    const practice::acoustic::AcousticTurn* turn = app_.chrome ? acoustic::of(app_) : nullptr;
    if (!turn) return out;
    const practice::acoustic::ExaminedReading e = practice::acoustic::examined_reading(*turn);
    out.present = e.present;
    out.examined = e.examined;
    // followable is filled in only for an examined reading, and otherwise keeps its default:
    // examined true with followable false gives No, while examined false sets neither Yes nor No.
    if (e.examined) out.followable = e.followable ? ui::toolbar::Followable::Yes : ui::toolbar::Followable::No;
    return out;
  }
  ui::toolbar::ZoomBadge zoom_badge() const override {
    ui::toolbar::ZoomBadge z;
    // Board and overlays must both exist before the facts are gathered; until then a default badge
    // is returned. The copy, field by field, keeps the strip's type apart from the overlays' own,
    // so a new fact has to be added to both types and to the copy.
    if (!app_.board || !app_.overlays) return z;
    const overlays::ZoomBadgeFacts facts = overlays::zoom_badge_facts(app_);
    z.presenter_active = facts.presenter_active;
    z.own_span = facts.own_span;
    z.presenter_span = facts.presenter_span;
    return z;
  }
  // Goes out to PdfViewerApp::render_menu_items and not straight to the chrome, since that method
  // supplies the callbacks which fill in the library's and the view menu's items.
  void render_menu_items(std::size_t index, bool& menu_open, const ui::chrome::MenuBarInput& in,
                         ui::chrome::MenuPick& pick) const override {
    app_.render_menu_items(index, menu_open, in, pick);
  }
  void fill_view_menus(ui::chrome::MenuBarInput& bar, bool fullscreen) const override {
    ::client::ui::menu::fill_view_menus(menus_, bar, fullscreen);
  }
  std::string preferences_keys() const override {
    return commands::tip_keys(app_.frame_slots.key_rows(), commands::Command::OpenPreferences);
  }
  // The close saves what a local document holds and only then leaves a room: left first, the
  // room's marks would be saved into the score's own file as a local document's.
  void close_to_dashboard() const override {
    if (!std::holds_alternative<mode::Dashboard>(app_.mode)) app_.close_to_dashboard();
  }
  void zoom_changed(platform::shell::Instant now) const override {
    if (!app_.board) return;
    app_.board->pages.zoom_timers.zoom_changed(now);
    // While following, the new zoom becomes this participant's own span of the page.
    if (app_.document && app_.overlays) app_.note_user_zoom_change();
  }
  void match_presenter_zoom(float span) const override {
    if (app_.board && app_.overlays) overlays::match_presenter_zoom(app_, span);
  }
  void set_play_doubtful_bars(bool on) const override {
    instrument_steps::set_play_doubtful_bars(instrument_calls::deps(app_), on);
  }
  // This call, set_tempo and jump_to_beginning use the playback without a test, so they are for a
  // strip that has found it there: playback_menu_open is not null.
  void toggle_playback() const override { ps::toggle_score_playback(*app_.score_play, score_playback::deps(app_)); }
  void set_tempo(std::uint16_t bpm) const override {
    ps::set_score_tempo(*app_.score_play, score_playback::deps(app_), bpm);
  }
  void jump_to_beginning() const override { ps::jump_score_to_beginning(*app_.score_play, score_playback::deps(app_)); }
  void end_guest_lesson() const override { rooms::end_guest_lesson(app_); }
  std::uint64_t lesson_activity() const override { return rooms::lesson_activity(app_); }
  void toast(std::string text) const override {
    app_.toast(std::move(text));
  }

 private:
  // The host's methods are const, yet they change the application: const covers the host's own
  // members and doesn't reach through a reference.
  PdfViewerApp& app_;
  const ::client::ui::menu::Deps menus_;
};

// What the options bar and the bottom bar ask of the application each frame: the instrument
// tools' calls over their views of it, the menus' and the rest of the application's own.
class AppBars final : public ::client::ui::toolbar::Host {
 public:
  // Binds the tools' and the menus' views once for the life of this host, so a frame's many small
  // questions don't bind them again. deps() makes a new host each time, so these views are as
  // fresh as the deps() call they came from.
  explicit AppBars(PdfViewerApp& app)
      : app_(app), tools_(instrument_calls::deps(app)), menus_(menus_calls::deps(app)) {}

  history::HistoryManager* history() const override { return app_.history.get(); }
  std::string local_participant_name() const override { return app_.local_participant_name(); }
  std::string local_user() const override { return app_.local_user(); }
  tools::AccessContext access() const override { return access_of(app_); }
  tools::MarkFilter move_filter() const override { return app_.move_filter(); }
  void apply_piano_stamp_style(ui::toolbar::BarContext& ctx) const override { app_.apply_piano_stamp_style(ctx); }
  void apply_piano_mark_style(ui::toolbar::BarContext& ctx) const override { app_.apply_piano_mark_style(ctx); }
  void apply_violin_stamp_style(ui::toolbar::BarContext& ctx) const override { app_.apply_violin_stamp_style(ctx); }
  bool restyle_placed(const tools::SelectedItem& item, std::array<std::uint8_t, 4> colour,
                      float size) const override {
    return app_.restyle_placed(item, colour, size);
  }
  void restyle_selected_voice_mark() const override { app_.restyle_selected_voice_mark(); }
  bool arm_fretboard_style() const override { return app_.arm_fretboard_style(); }

  // The rows the application draws.
  bool draw_tool_options(ui::toolbar::BarContext& ctx, ui::toolbar::Row& row,
                         ui::toolbar::BarServices& services) const override {
    return app_.draw_tool_options(ctx, row, services);
  }
  // Host, application and toolbar form a chain: this calls PdfViewerApp::render_options_bar, which
  // calls the toolbar's options_bar with views holding a new host. The toolbar's options_bar must
  // therefore not call this method itself, or the three would go round without end. The same holds
  // for the row methods below that pass through the application.
  void render_options_bar(platform::shell::Frame& f) const override { app_.render_options_bar(f); }
  void render_bottom_bar(platform::shell::Frame& f) const override { app_.render_bottom_bar(f); }
  void draw_staff_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                      const std::optional<std::string>& selected) const override {
    app_.draw_staff_row(row, ctx, selected);
  }
  bool draw_selection_options(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx, tools::ToolType tool,
                              tools::SelectedItem selection) const override {
    return app_.draw_selection_options(row, ctx, tool, std::move(selection));
  }
  void draw_magic_pen_base(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx) const override {
    app_.draw_magic_pen_base(row, ctx);
  }
  void note_tool_change() const override { app_.note_tool_change(); }
  bool commit_fretboard_editor() const override {
    return ::client::overlays::commit_chord_editor_at_tool_change(app_);
  }
  void broadcast_crdt_update() const override { app_.broadcast_crdt_update(); }
  std::string notation_hint() const override { return app_.notation_hint(); }
  std::vector<shared::notation_stamp::NotationSymbol> notation_recents() const override {
    return app_.notation_recents();
  }
  void pick_notation_tool_symbol(shared::notation_stamp::NotationSymbol symbol) const override {
    app_.pick_notation_tool_symbol(symbol);
  }
  void draw_piano_keyboard_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                               const std::optional<std::string>& selected) const override {
    app_.draw_piano_keyboard_row(row, ctx, selected);
  }
  void draw_masking_tape_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                             const std::optional<std::string>& selected) const override {
    app_.draw_masking_tape_row(row, ctx, selected);
  }
  void draw_hairpin_guide_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                              const std::optional<std::string>& selected) const override {
    app_.draw_hairpin_guide_row(row, ctx, selected);
  }
  // The host takes selected before ctx and the application takes ctx first; the order is turned
  // here and turned back when the application calls the toolbar. selected can't bind to a
  // BarContext&, so a slip in the order does not compile.
  void draw_chords_row(ui::toolbar::Row& row, const std::optional<std::string>& selected,
                       ui::toolbar::BarContext& ctx) const override {
    app_.draw_chords_row(row, ctx, selected);
  }
  void draw_violin_stamp_row(ui::toolbar::Row& row, std::uint8_t kind, const std::optional<std::string>& selected,
                             ui::toolbar::BarContext& ctx) const override {
    app_.draw_violin_stamp_row(row, ctx, kind, selected);
  }
  void draw_violin_guide_row(ui::toolbar::Row& row, shared::violin_guide::ViolinGuideKind kind,
                             const std::optional<std::string>& selected,
                             ui::toolbar::BarContext& ctx) const override {
    app_.draw_violin_guide_row(row, ctx, kind, selected);
  }
  void draw_violin_fingerboard_row(ui::toolbar::Row& row, const std::optional<std::string>& selected,
                                   ui::toolbar::BarContext& ctx) const override {
    app_.draw_violin_fingerboard_row(row, ctx, selected);
  }
  void draw_violin_harmonic_row(ui::toolbar::Row& row, const std::optional<std::string>& selected,
                                ui::toolbar::BarContext& ctx) const override {
    app_.draw_violin_harmonic_row(row, ctx, selected);
  }
  void draw_piano_stamp_row(ui::toolbar::Row& row, std::uint8_t kind, const std::optional<std::string>& selected,
                            ui::toolbar::BarContext& ctx) const override {
    app_.draw_piano_stamp_row(row, ctx, kind, selected);
  }
  void draw_piano_guide_row(ui::toolbar::Row& row, shared::piano_guide::PianoGuideKind kind,
                            const std::optional<std::string>& selected, ui::toolbar::BarContext& ctx) const override {
    app_.draw_piano_guide_row(row, ctx, kind, selected);
  }
  void draw_piano_mark_row(ui::toolbar::Row& row, tools::ToolType tool, const std::optional<std::string>& selected,
                           ui::toolbar::BarContext& ctx) const override {
    app_.draw_piano_mark_row(row, ctx, tool, selected);
  }
  bool room_read_only() const override {
    // Three things together make the room read-only: the mode is Room, a session is there, and the
    // session says so. If the first or second fails the answer is false, so a session still
    // standing outside the room mode doesn't lock the bars.
    return std::holds_alternative<mode::Room>(app_.mode) && app_.room && sync::read_only(*app_.room);
  }
  instrument_tools::StampTarget stamp_target() const override { return instrument_steps::stamp_target(tools_); }
  bool apply_metric_ruler_arming() const override { return app_.apply_metric_ruler_arming(); }
  const instrument_tools::InstrumentEdits& instrument_edits() const override { return tools_->instrument_edits(); }
  notation_tools::TapeContext tape_context() const override { return instrument_steps::tape_context(tools_); }
  std::optional<shared::masking_tape::MaskingTapeData> masking_tape(std::string_view id) const override {
    return app_.masking_tape(id);
  }
  void write_masking_tape(const shared::masking_tape::MaskingTapeData& tape) const override {
    app_.write_masking_tape(tape);
  }
  bool mask_all_masks() const override { return app_.mask_all_masks(); }
  bool peek_all_masks(bool instant) const override { return app_.peek_all_masks(instant); }
  tools::staff::StaffContext staff_context() const override { return instrument_steps::staff_context(tools_); }
  std::optional<shared::staff_bar::StaffBarData> stored_staff(std::string_view id) const override {
    return app_.stored_staff(id);
  }
  bool update_staff(std::string_view id, const shared::staff_bar::StaffEdit& edit) const override {
    return app_.update_staff(id, edit);
  }
  bool set_staff_time(std::optional<shared::staff_bar::TimeSig> time) const override {
    return app_.set_staff_time(time);
  }
  std::optional<std::pair<tools::staff::StaffPick, shared::staff_bar::StaffBarData>> staff_note() const override {
    return app_.staff_note();
  }
  bool shift_staff_note(int delta) const override { return app_.shift_staff_note(delta); }
  bool delete_staff_note() const override { return app_.delete_staff_note(); }
  void play_staff(std::string_view id) const override { app_.play_staff(id); }
  tools::chords::ChordContext chord_context() const override { return instrument_steps::chord_context(tools_); }
  bool edit_chord(std::string_view id) const override { return app_.edit_chord(id); }
  bool set_armed_chord(const shared::chord_symbol::Chord& chord) const override { return app_.set_armed_chord(chord); }
  void write_chord(const shared::chord_symbol::ChordStampData& stamp) const override { app_.write_chord(stamp); }
  std::optional<shared::chord_symbol::ChordStampData> stored_chord(std::string_view id) const override {
    return app_.stored_chord(id);
  }
  void toggle_metric_ruler_playback() const override { app_.toggle_metric_ruler_playback(); }
  void sync_metric_ruler_playback() const override { app_.sync_metric_ruler_playback(); }
  void set_magic_pen_tools(const std::vector<tools::ToolType>& list) const override {
    app_.set_magic_pen_tools(list);
  }
  std::vector<tools::ToolType> active_magic_pen_tools() const override { return app_.active_magic_pen_tools(); }
  bool chord_sounding(std::string_view id) const override { return instrument_steps::chord_sounding(tools_, id); }
  // Only whether there is a chord room matters to the bars, so the pointer is reduced to yes or no
  // and isn't handed out.
  bool chord_room_up() const override { return instrument_steps::chord_room(tools_) != nullptr; }
  bool play_chord_stamp(std::string_view id) const override { return instrument_steps::play_chord_stamp(tools_, id); }
  void adopt_keyboard_arming() const override { instrument_steps::adopt_keyboard_arming(tools_); }
  std::optional<shared::hairpin_guide::HairpinGuideData> stored_hairpin(std::string_view id) const override {
    return instrument_steps::stored_hairpin(tools_, id);
  }
  std::optional<std::string> playing_tape() const override {
    return instrument_steps::instrument_audition::playing_tape(tools_);
  }
  std::vector<shared::score_audio::ScoreNote> tape_notes(std::string_view id) const override {
    return instrument_steps::instrument_audition::tape_notes(tools_, id);
  }
  bool toggle_tape_playback(std::string_view id) const override {
    return instrument_steps::instrument_audition::toggle_tape_playback(tools_, id);
  }
  void audition_row_state(ui::toolbar::AuditionValues& v) const override { instrument_steps::audition_row_state(tools_, v); }
  void apply_audition_row(const ui::toolbar::AuditionReport& r) const override {
    instrument_steps::apply_audition_row(tools_, r);
  }
  bool audition_offers_mute() const override { return instrument_steps::audition_room::offers_mute(tools_); }
  bool audition_peer_muted() const override { return instrument_steps::audition_room::peer_muted(tools_); }
  void set_audition_peer_muted(bool muted) const override {
    instrument_steps::audition_room::set_audition_peer_muted(tools_, muted);
  }
  bool tip_bar_open_here() const override { return app_.tip_bar_open_here(); }
  std::vector<std::string> new_tips_here() const override { return app_.new_tips_here(); }
  std::vector<std::string> tip_deck() const override { return app_.tip_deck(); }
  bool current_tip_is_new(std::uint32_t index) const override { return app_.current_tip_is_new(index); }
  void close_tip_bar_here() const override { app_.close_tip_bar_here(); }
  void take_pick(const ui::chrome::MenuPick& pick) const override { ::client::ui::menu::take_pick(*app_.menus, pick); }
  void toggle_page_view() const override { ::client::ui::menu::toggle_page_view(menus_); }
  ui::toolbar::PageViewInput page_view_key_input() const override {
    namespace pv = canvas::page_view;
    const pv::PageViewState& s = app_.board->page_view;
    const pv::RoomView room = ::client::ui::menu::room_view(menus_);
    ui::toolbar::PageViewInput in;
    const pv::PageViewRole role = app_.page_view_role();
    // Follower and presenter are named cases, and whatever other role the variant holds counts as
    // free.
    in.role = std::holds_alternative<pv::role::Follower>(role)    ? ui::toolbar::PageViewRole::Following
              : std::holds_alternative<pv::role::Presenter>(role) ? ui::toolbar::PageViewRole::Presenting
                                                                   : ui::toolbar::PageViewRole::Free;
    // Every mode but Single counts as facing, so a new page view mode would be taken as facing
    // unless it is tested for here.
    in.own_facing = s.own_page_view_mode != canvas::PageViewMode::Single;
    // The presenter's view is known only with both an active presenter and a layout for them;
    // otherwise presenter_facing keeps its default. Two pages or a book both count: is_two_page
    // false with is_book_mode true gives true.
    if (room.active_presenter && room.presenter_layout)
      in.presenter_facing = room.presenter_layout->is_two_page || room.presenter_layout->is_book_mode;
    in.presentation_facing = s.presenting_two_page;
    // The gate is a variant, and just its Allow alternative means that every viewer can face
    // pages; any other alternative reads as no.
    in.every_viewer_can_face = std::holds_alternative<canvas::Allow>(s.two_page_gate);
    return in;
  }
  base::Result<void> play_voice_note(std::string_view pin_id, const std::vector<std::uint8_t>& wav,
                                     const std::string& author) const override {
    // A failure is returned to the caller as a Result and not reported here; set_audio_status is
    // the separate call that leaves a status text.
    return audio_takes::play_pin(app_, pin_id, wav, author);
  }
  void set_audio_status(std::string text) const override {
    // The text is stored with the time it was set, replacing the line before it, so whoever reads
    // it can judge its age. Needs the audio takes to exist.
    app_.audio_takes->status = practice::audio_takes::AudioTakesState::StatusLine{std::move(text),
                                                                                 std::chrono::system_clock::now()};
  }
  std::optional<std::string> active_presenter() const override {
    // The presenter is looked up for the room presenter_room gives at this moment, so the answer
    // follows a change of room. Needs the rooms to exist.
    return app_.rooms->presenter.get_active_presenter(rooms::presenter_room(app_));
  }
  void presenter_command(commands::Command c) const override { rooms::carry_out_presenter_command(app_, c); }
  audio::MetronomeDriver& metronome() const override { return practice_calls::metronome(app_); }
  std::optional<document_actions::SetlistControls> setlist_controls() const override {
    return library_calls::setlist_controls(app_);
  }
  // ImGui answers with the draw list of the window being built, so the call belongs between that
  // window's Begin and End; the controls are drawn into whichever window is current.
  bool render_setlist_controls() const override { return app_.render_setlist_controls(ImGui::GetWindowDrawList(), ImGui::GetCurrentContext()); }

 private:
  PdfViewerApp& app_;
  const instrument_steps::Deps tools_;
  const ::client::ui::menu::Deps menus_;
};

}  // namespace

ui::toolbar::StripDeps toolbox_deps(PdfViewerApp& app) {
  // These are bare pointers into the application, not copies, so the strip sees the present
  // values. They last only as long as the parts they point into: views made before a document was
  // closed must not be used after it.
  ui::toolbar::StripDeps d;
  d.mode = &app.mode;
  // Null stands for a part that isn't there: with no document zoom is null, with no chrome
  // turning_enabled is. The strip has to test zoom, turning_enabled, playback_menu_open and
  // about_open before use; mode lives in the application itself and is always set.
  d.zoom = app.document ? &app.document->zoom_factor : nullptr;
  d.turning_enabled = app.chrome ? &app.chrome->turning_enabled : nullptr;
  d.playback_menu_open = app.score_play ? &app.score_play->menu_open : nullptr;
  d.about_open = app.modals ? &app.modals->windows.show_about_window : nullptr;
  d.host = std::make_shared<AppStrip>(app);
  return d;
}

::client::ui::toolbar::Deps deps(PdfViewerApp& app) {
  ::client::ui::toolbar::Deps d;
  // Stricter than toolbox_deps: annotations and chrome are used without a test, so both must
  // exist, and the overlays' frame state is asked for too. tool_styles, board and commands are
  // passed as they are and may be null.
  d.mode = &app.mode;
  d.tool_styles = app.tool_styles.get();
  d.board = app.board.get();
  d.doc = &app.annotations->doc;
  d.commands = app.commands.get();
  d.current_tool = &app.chrome->current_tool;
  d.timeline_past = &app.chrome->timeline_past;
  d.rail_rect = &app.chrome->rail_rect;
  d.metronome_key_place = &app.chrome->metronome_key_place;
  d.notation = &app.chrome->notation;
  d.magic_pen_tools = &app.magic_pen_tools;
  // The pen's target lives in the overlays' frame state, not in the chrome with the other tool
  // values, so the bars and the overlays work on one and the same target.
  d.magic_pen_target = &overlays::frame_state(app).pen.target;
  // The strip's own views travel inside the bars' views, with a second host for the strip's
  // questions; they bring their nulls for missing parts along.
  d.strip = toolbox_deps(app);
  d.host = std::make_shared<AppBars>(app);
  return d;
}

}  // namespace client::app::bars_calls

namespace client::app {

// The rows over the bars' views of this object; the masking tape's row keeps the press held on
// Peek All in the options bar's state between frames.
bool PdfViewerApp::draw_tool_options(ui::toolbar::BarContext& ctx, ui::toolbar::Row& row,
                                     ui::toolbar::BarServices& services) {
  // No views are bound for this one: the toolbar's function works from the context and services it
  // is given. The call is qualified because the plain name would find this method again and call
  // it without end.
  return ui::toolbar::draw_tool_options(ctx, row, services);
}

void PdfViewerApp::render_options_bar(platform::shell::Frame& f) {
  // The views are bound again each time the bar is drawn, so a document or board replaced since
  // the last frame is picked up. Until the bars' state is made, nothing is drawn.
  if (bars) ::client::ui::toolbar::options_bar(*bars, bars_calls::deps(*this), f);
}

void PdfViewerApp::render_bottom_bar(platform::shell::Frame& f) {
  if (bars) ::client::ui::toolbar::bottom_bar(*bars, bars_calls::deps(*this), f);
}

void PdfViewerApp::apply_piano_stamp_style(ui::toolbar::BarContext& ctx) {
  ::client::ui::toolbar::apply_piano_stamp_style(bars_calls::deps(*this), ctx);
}
void PdfViewerApp::apply_piano_mark_style(ui::toolbar::BarContext& ctx) {
  ::client::ui::toolbar::apply_piano_mark_style(bars_calls::deps(*this), ctx);
}
void PdfViewerApp::apply_violin_stamp_style(ui::toolbar::BarContext& ctx) {
  ::client::ui::toolbar::apply_violin_stamp_style(bars_calls::deps(*this), ctx);
}

void PdfViewerApp::render_menu_items(std::size_t index, bool& menu_open, const ui::chrome::MenuBarInput& in,
                                     ui::chrome::MenuPick& pick) {
  // Each callback captures this and calls the matching method below, which passes the menu area on
  // to the chrome's function for those items. The chrome is thus given the items to place and
  // doesn't need to know the application. view_items is local, so it and the callbacks are made
  // for this one call.
  ui::chrome::ViewMenuItems view_items;
  view_items.page_view = [this](ui::chrome::MenuArea& area) { page_view_menu_items(area); };
  view_items.score_map = [this](ui::chrome::MenuArea& area) { view_menu_score_map_items(area); };
  view_items.highlight_bar = [this](ui::chrome::MenuArea& area) { view_menu_highlight_bar_item(area); };
  view_items.transposition = [this](ui::chrome::MenuArea& area) { view_menu_transposition_item(area); };
  view_items.score_filters = [this](ui::chrome::MenuArea& area) { view_menu_score_filter_items(area); };
  ::client::ui::chrome::render_menu_items(
      index, menu_open, in, pick, [this](ui::chrome::MenuArea& area) { file_menu_library_items(area); }, view_items);
}

// The full name is needed: inside the class the bare name means this method, which would then call
// itself without end. The same goes for the other menu methods here.
void PdfViewerApp::page_view_menu_items(ui::chrome::MenuArea& area) { ::client::ui::chrome::page_view_menu_items(area); }

void PdfViewerApp::view_menu_highlight_bar_item(ui::chrome::MenuArea& area) {
  ::client::ui::chrome::view_menu_highlight_bar_item(area);
}

void PdfViewerApp::view_menu_transposition_item(ui::chrome::MenuArea& area) {
  ::client::ui::chrome::view_menu_transposition_item(area);
}

void PdfViewerApp::view_menu_score_filter_items(ui::chrome::MenuArea& area) {
  ::client::ui::chrome::view_menu_score_filter_items(area);
}

void PdfViewerApp::file_menu_library_items(ui::chrome::MenuArea& area) { ::client::ui::chrome::file_menu_library_items(area); }

void PdfViewerApp::view_menu_score_map_items(ui::chrome::MenuArea& area) {
  ::client::ui::chrome::view_menu_score_map_items(area);
}

bool PdfViewerApp::draw_selection_options(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx, tools::ToolType tool,
                                          tools::SelectedItem selection) {
  // The bars' state is passed on without a test, unlike in the two render methods, so this and
  // draw_magic_pen_base may be called only when bars is set. That holds when the call comes from
  // within a bar's drawing, since the render methods test it first.
  return ::client::ui::toolbar::draw_selection_options(*bars, bars_calls::deps(*this), row, ctx, tool, selection);
}

void PdfViewerApp::draw_magic_pen_base(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx) {
  ::client::ui::toolbar::draw_magic_pen_base(*bars, bars_calls::deps(*this), row, ctx);
}

void PdfViewerApp::note_tool_change() {
  // deps() uses the chrome without a test, so it is checked here along with the bars and their
  // options state; before they exist a tool change goes unnoticed.
  if (!bars || !bars->options || !chrome) return;
  // A change closes the tools' editors: the board is drawn again without them.
  const bool changed = ::client::ui::toolbar::note_tool_change(*bars, bars_calls::deps(*this));
  ::client::overlays::chord_editor_seen(*this);
  // chord_editor_seen runs whether or not the tool changed; only the repaint waits for a change,
  // so calling this every frame doesn't by itself keep the screen redrawing. repaint is tested
  // first because it may be unset.
  if (changed && repaint) repaint.request_repaint();
}

// The row methods from here on share one pattern: bind the views, then call the toolbar's function
// of the same name, which does the drawing. None of them tests its parts first, so they need what
// deps() needs.
void PdfViewerApp::draw_staff_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                                  const std::optional<std::string>& selected) {
  ::client::ui::toolbar::draw_staff_row(bars_calls::deps(*this), row, ctx, selected);
}
// selected goes before ctx in the toolbar's function, the reverse of the order here; the staff,
// masking tape, hairpin and keyboard rows keep ctx first.
void PdfViewerApp::draw_chords_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                                   const std::optional<std::string>& selected) {
  ::client::ui::toolbar::draw_chords_row(bars_calls::deps(*this), row, selected, ctx);
}
// Among these rows, the one with state to carry: peek_hold lies in the bars' options state, so
// both bars and its options must exist here. A hold kept in a local would be lost when the method
// returns.
void PdfViewerApp::draw_masking_tape_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                                         const std::optional<std::string>& selected) {
  ::client::ui::toolbar::draw_masking_tape_row(bars_calls::deps(*this), row, ctx, bars->options->peek_hold, selected);
}
void PdfViewerApp::draw_hairpin_guide_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                                          const std::optional<std::string>& selected) {
  ::client::ui::toolbar::draw_hairpin_guide_row(bars_calls::deps(*this), row, ctx, selected);
}
// kind may be any std::uint8_t as far as this method goes; it isn't checked against a range here.
void PdfViewerApp::draw_violin_stamp_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx, std::uint8_t kind,
                                         const std::optional<std::string>& selected) {
  ::client::ui::toolbar::draw_violin_stamp_row(bars_calls::deps(*this), row, kind, selected, ctx);
}
void PdfViewerApp::draw_violin_guide_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                                         shared::violin_guide::ViolinGuideKind kind,
                                         const std::optional<std::string>& selected) {
  ::client::ui::toolbar::draw_violin_guide_row(bars_calls::deps(*this), row, kind, selected, ctx);
}
void PdfViewerApp::draw_violin_fingerboard_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                                               const std::optional<std::string>& selected) {
  ::client::ui::toolbar::draw_violin_fingerboard_row(bars_calls::deps(*this), row, selected, ctx);
}
void PdfViewerApp::draw_violin_harmonic_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                                            const std::optional<std::string>& selected) {
  ::client::ui::toolbar::draw_violin_harmonic_row(bars_calls::deps(*this), row, selected, ctx);
}
void PdfViewerApp::draw_piano_stamp_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx, std::uint8_t kind,
                                        const std::optional<std::string>& selected) {
  ::client::ui::toolbar::draw_piano_stamp_row(bars_calls::deps(*this), row, kind, selected, ctx);
}
void PdfViewerApp::draw_piano_guide_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                                        shared::piano_guide::PianoGuideKind kind,
                                        const std::optional<std::string>& selected) {
  ::client::ui::toolbar::draw_piano_guide_row(bars_calls::deps(*this), row, kind, selected, ctx);
}
// tool takes the place that kind has in the stamp and guide rows: (row, ctx, tool, selected)
// becomes (row, tool, selected, ctx).
void PdfViewerApp::draw_piano_mark_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx, model::ToolType tool,
                                       const std::optional<std::string>& selected) {
  ::client::ui::toolbar::draw_piano_mark_row(bars_calls::deps(*this), row, tool, selected, ctx);
}
void PdfViewerApp::draw_piano_keyboard_row(ui::toolbar::Row& row, ui::toolbar::BarContext& ctx,
                                           const std::optional<std::string>& selected) {
  ::client::ui::toolbar::draw_piano_keyboard_row(bars_calls::deps(*this), row, ctx, selected);
}

}  // namespace client::app
