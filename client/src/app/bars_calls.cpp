// The bars' views of the application: what they read of it and what they ask of it, bound to it
// once when they are installed.
#include "client/src/app/bars_calls.hpp"

#include <variant>

#include "client/src/api/identity.hpp"
#include "client/src/app/account_calls.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/app/app.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/audio_takes_calls.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/app/menus_calls.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/overlays/overlays_frame_state.hpp"
#include "client/src/practice/score_playback.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/sync/room_session.hpp"

namespace client::app::bars_calls {

namespace ps = practice::score_playback;

toolbox::Deps toolbox_deps(PdfViewerApp& app) {
  toolbox::Deps d;
  d.mode = &app.mode;
  d.document_path = [&app] { return app.document_path(); };
  d.pdf_loaded = [&app] { return app.document && app.document->pdf_bytes; };
  d.zoom = app.document ? &app.document->zoom_factor : nullptr;
  d.page_count = [&app]() -> std::size_t { return app.board ? app.board->pages.sizes.size() : 0; };
  d.guest_lesson_room = [&app]() -> std::optional<std::string> {
    if (!app.rooms || !app.rooms->students || !app.rooms->students->guest) return std::nullopt;
    return app.rooms->students->guest->room_code;
  };
  d.close_prompt_offered = [&app] { return app.rooms && app.rooms->students && app.rooms->students->recap_prompt_offered; };
  d.raise_close_prompt = [&app] {
    if (!app.rooms || !app.rooms->students) return;
    app.rooms->students->recap_prompt = true;
    app.rooms->students->recap_prompt_offered = true;
    modals::set_recap_room(app, rooms::recap_room(app));
  };
  d.history = [&app] { return app.history.get(); };
  d.signed_in_with_name = [&app] {
    const api::Identity* id = account::identity(app);
    return account::signed_in(app) && id && !id->username.empty();
  };
  d.turning_enabled = app.chrome ? &app.chrome->turning_enabled : nullptr;
  d.playing = [&app] { return app.score_play && ps::running(*app.score_play); };
  d.paused = [&app] { return app.score_play && ps::paused(*app.score_play); };
  d.reading_running = [&app] { return app.modals && modals::score_reading_running(app); };
  d.playable = [&app]() -> std::optional<bool> {
    if (!app.score_play) return std::nullopt;
    return app.score_play->playable;
  };
  d.playback_menu_open = app.score_play ? &app.score_play->menu_open : nullptr;
  d.zoom_badge = [&app] {
    toolbox::ZoomBadge z;
    if (!app.board || !app.overlays) return z;
    const overlays::ZoomBadgeFacts facts = overlays::zoom_badge_facts(app);
    z.presenter_active = facts.presenter_active;
    z.own_span = facts.own_span;
    z.presenter_span = facts.presenter_span;
    return z;
  };
  d.fill_view_menus = [m = menus_calls::deps(app)](chrome::MenuBarInput& bar, bool fullscreen) {
    ::client::menus::fill_view_menus(m, bar, fullscreen);
  };
  d.registry = app.chrome ? &app.chrome->registry : nullptr;
  d.preferences_keys = [&app] {
    return commands::tip_keys(app.frame_slots.key_rows(), commands::Command::OpenPreferences);
  };
  d.close_to_dashboard = [&app] {
    if (std::holds_alternative<mode::Room>(app.mode)) app.leave_room();
    if (!std::holds_alternative<mode::Dashboard>(app.mode)) app.return_to_dashboard();
  };
  d.zoom_changed = [&app](platform::shell::Instant now) {
    if (!app.board) return;
    app.board->pages.zoom_timers.zoom_changed(now);
    // While following, the new zoom becomes this participant's own span of the page.
    if (app.document && app.overlays) overlays::note_user_zoom_change(app, now);
  };
  d.match_presenter_zoom = [&app](float span) {
    if (app.board && app.overlays) overlays::match_presenter_zoom(app, span);
  };
  d.replay_from_here = [&app] { ps::replay_score_from_here(*app.score_play, score_playback::deps(app)); };
  d.toggle_playback = [&app] { ps::toggle_score_playback(*app.score_play, score_playback::deps(app)); };
  d.set_tempo = [&app](std::uint16_t bpm) { ps::set_score_tempo(*app.score_play, score_playback::deps(app), bpm); };
  d.jump_to_beginning = [&app] { ps::jump_score_to_beginning(*app.score_play, score_playback::deps(app)); };
  d.end_guest_lesson = [&app] { rooms::end_guest_lesson(app); };
  d.lesson_activity = [&app] { return rooms::lesson_activity(app); };
  d.toast = [&app](std::string text) {
    if (app.board) show_toast(*app.board, std::move(text));
  };
  return d;
}

::client::bars::Deps deps(PdfViewerApp& app) {
  ::client::bars::Deps d;
  // The instrument tools' calls, over their views of the application.
  const instrument_steps::Deps tools = instrument_calls::deps(app);
  d.mode = &app.mode;
  d.history.get = [&app] { return app.history.get(); };
  d.tool_styles = app.tool_styles.get();
  d.board = app.board.get();
  d.doc = &app.annotations->doc;
  d.commands = app.commands.get();
  d.current_tool = &app.chrome->current_tool;
  d.timeline_past = &app.chrome->timeline_past;
  d.dim = &app.chrome->dim;
  d.rail_rect = &app.chrome->rail_rect;
  d.registry = &app.chrome->registry;
  d.notation = &app.chrome->notation;
  d.local_participant_name = [&app] { return app.local_participant_name(); };
  d.access = [&app] { return access_of(app); };
  d.room_read_only = [&app] {
    return std::holds_alternative<mode::Room>(app.mode) && app.room && sync::read_only(*app.room);
  };
  d.stamp_target = [tools] { return instrument_steps::stamp_target(tools); };
  d.ruler_context = [tools] { return instrument_steps::ruler_context(tools); };
  d.tape_context = [tools] { return instrument_steps::tape_context(tools); };
  d.staff_context = [tools] { return instrument_steps::staff_context(tools); };
  d.chord_context = [tools] { return instrument_steps::chord_context(tools); };
  d.toggle_ruler_playback = [tools] { return instrument_steps::toggle_ruler_playback(tools); };
  d.chord_sounding = [tools](std::string_view id) { return instrument_steps::chord_sounding(tools, id); };
  d.play_chord_stamp = [tools](std::string_view id) { return instrument_steps::play_chord_stamp(tools, id); };
  d.adopt_keyboard_arming = [tools] { instrument_steps::adopt_keyboard_arming(tools); };
  d.stored_hairpin = [tools](std::string_view id) { return instrument_steps::stored_hairpin(tools, id); };
  d.playing_tape = [tools] { return instrument_steps::instrument_audition::playing_tape(tools); };
  d.tape_notes = [tools](std::string_view id) { return instrument_steps::instrument_audition::tape_notes(tools, id); };
  d.toggle_tape_playback = [tools](std::string_view id) {
    return instrument_steps::instrument_audition::toggle_tape_playback(tools, id);
  };
  d.audition_row_state = [tools](toolbox::AuditionValues& v) { instrument_steps::audition_row_state(tools, v); };
  d.apply_audition_row = [tools](const toolbox::AuditionReport& r) { instrument_steps::apply_audition_row(tools, r); };
  d.audition_offers_mute = [tools] { return instrument_steps::audition_room::offers_mute(tools); };
  d.audition_peer_muted = [tools] { return instrument_steps::audition_room::peer_muted(tools); };
  d.set_audition_peer_muted = [tools](bool muted) {
    instrument_steps::audition_room::set_audition_peer_muted(tools, muted);
  };
  const ::client::menus::Deps m = menus_calls::deps(app);
  d.tip_bar_open_here = [m] { return ::client::menus::tip_bar_open_here(m); };
  d.new_tips_here = [m] { return ::client::menus::new_tips_here(m); };
  d.tip_deck = [m] { return ::client::menus::tip_deck_here(m); };
  d.current_tip_is_new = [m](std::uint32_t index) { return ::client::menus::current_tip_is_new(m, index); };
  d.close_tip_bar_here = [m] { ::client::menus::close_tip_bar_here(m); };
  d.take_pick = [&app](const chrome::MenuPick& pick) { ::client::menus::take_pick(*app.menus, pick); };
  d.toggle_page_view = [m] { return ::client::menus::toggle_page_view(m); };
  d.magic_pen_tool_ids = &app.magic_pen_tool_ids;
  d.magic_pen_target = &overlays::frame_state(app).pen.target;
  d.play_clip = [&app](const std::vector<std::uint8_t>& wav, const std::string& author) {
    return audio_takes::play_clip(app, wav, author);
  };
  d.active_presenter = [&app] { return app.rooms->presenter.active(rooms::presenter_room(app)); };
  d.presenter_command = [&app](commands::Command c) { rooms::carry_out_presenter_command(app, c); };
  d.metronome = [&app]() -> audio::MetronomeDriver& { return practice_calls::metronome(app); };
  d.setlist_controls = [&app] { return library_calls::setlist_controls(app); };
  d.press_setlist = [&app](const document_actions::SetlistPresses& presses) { library_calls::press_setlist(app, presses); };
  d.strip = toolbox_deps(app);
  return d;
}

}  // namespace client::app::bars_calls
