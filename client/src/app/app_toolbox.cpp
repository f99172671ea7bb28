/*
 * Moves one frame of the top strip between the application and the strip's own state.
 * toolbox_content first has read_app copy the application's fields into StripState, then draws the
 * strip from that copy and hands the resulting report to apply_to_app, which changes the
 * application through a set of callbacks. The copy is refreshed at the start of the next frame, so
 * a strip field that read_app fills keeps a new value only if that value was also written to the
 * application.
 */
#include "client/src/app/app_toolbox.hpp"

#include <variant>

#include "client/src/api/identity.hpp"
#include "client/src/app/account_session.hpp"
#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/menus.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/score_playback_calls.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/theme/style.hpp"

namespace client::toolbox {

// Room, path and lesson fields are cleared before they are filled, so nothing of a room or
// document that has gone stays in the strip. Zoom, page count and the settings are written only
// while their source exists and otherwise keep their last value.
void read_app(const app::PdfViewerApp& app, StripState& s) {
  s.room_code.reset();
  s.room_name.reset();
  s.room_role = 0;
  if (const auto* room = std::get_if<app::mode::Room>(&app.mode)) {
    s.room_code = room->code;
    s.room_name = room->name;
    // 1 is a hosted room and 0 a joined one. Outside a room it is 0 as well, so room_code has to
    // tell those two cases apart.
    s.room_role = room->hosted ? 1 : 0;
  }
  s.pdf_path.reset();
  if (const auto path = app.document_path()) s.pdf_path = path->string();
  // The path counts as loaded only once the document holds its bytes; until then pdf_path can be
  // set while this one is empty.
  s.loaded_pdf_path = app.document && app.document->pdf_bytes ? s.pdf_path : std::nullopt;
  if (app.document) s.zoom = app.document->zoom_factor;
  s.preferences_keys = app::commands::tip_keys(app.frame_slots.key_rows(), app::commands::Command::OpenPreferences);
  if (app.board) s.page_count = app.board->pages.sizes.size();
  // The guest lesson the user is in, and whether the recap question was already asked in this
  // room: the student controller keeps both.
  s.guest_lesson_room.reset();
  if (app.rooms && app.rooms->students) {
    const auto& students = *app.rooms->students;
    if (students.guest) s.guest_lesson_room = students.guest->room_code;
    s.close_prompt_offered = students.recap_prompt_offered;
  }
  if (app.history) {
    const history::HistoryConfig& c = app.history->config;
    // The recap is sent through the account: only a signed-in user is asked about it.
    const api::Identity* id = app::account::identity(app);
    s.signed_in = app::account::signed_in(app) && id && !id->username.empty();
    s.acoustic_enabled = app.chrome->turning_enabled;
    s.hands_free_enabled = c.hands_free.enabled;
    s.acoustic_min_confidence = c.acoustic_turn.config.min_confidence;
    s.play_doubtful_bars = c.play_doubtful_bars;
    s.audition_bpm = c.audition_bpm;
    s.theme = c.theme;
  }
  // Score playback: the run, the reading and whether anything of it can sound.
  s.player_exists = app::score_playback::running(app);
  s.player_paused = app::score_playback::paused(app);
  s.reading_job_running = app.modals && modals::score_reading_running(app);
  // Three values: 2 while there is no verdict on the reading, 1 when it can sound, 0 when it
  // cannot.
  s.reading_playable = 2;
  if (app.score_play && app.score_play->playable) s.reading_playable = *app.score_play->playable ? 1 : 0;
  if (app.score_play) s.playback_menu_open = app.score_play->menu_open;
}

// Starts from unavailable_calls and replaces the entries this module can serve; an entry not
// assigned below keeps what unavailable_calls put there.
std::optional<std::string> apply_to_app(app::PdfViewerApp& app, ToolboxState& state, const ToolboxFrame& frame,
                                        platform::shell::Instant now, double now_s) {
  ToolboxCalls calls = unavailable_calls();
  calls.close_to_dashboard = [&app] {
    if (std::holds_alternative<app::mode::Room>(app.mode)) app.leave_room();
    // The mode is read afresh here, so return_to_dashboard runs only if leaving the room has not
    // already led to the dashboard.
    if (!std::holds_alternative<app::mode::Dashboard>(app.mode)) app.return_to_dashboard();
  };
  calls.note_user_zoom_change = [&app, now](float zoom) {
    if (app.document) app.document->zoom_factor = zoom;
    if (!app.board) return;
    app.board->pages.zoom_timers.zoom_changed(now);
    // While following, the new zoom becomes this participant's own span of the page.
    if (app.document && app.overlays) overlays::note_user_zoom_change(app, now);
  };
  calls.write_viewer_zoom_span = [&app](float span) {
    if (app.board && app.overlays) overlays::match_presenter_zoom(app, span);
  };
  calls.set_play_doubtful_bars = [&app](bool on) {
    if (!app.history) return;
    // The settings are saved only when the value really changes, but the replay below follows in
    // either case.
    if (app.history->config.play_doubtful_bars != on) {
      app.history->config.play_doubtful_bars = on;
      app.history->save();
    }
    app::score_playback::replay_score_from_here(app);
  };
  calls.toggle_score_playback = [&app]() -> base::Result<void> {
    app::score_playback::toggle_score_playback(app);
    return {};
  };
  calls.set_score_tempo = [&app](uint16_t bpm) { app::score_playback::set_score_tempo(app, bpm); };
  calls.jump_score_to_beginning = [&app] { app::score_playback::jump_score_to_beginning(app); };
  calls.request_repaint = [] { theme::request_repaint(); };
  calls.end_guest_lesson = [&app] { app::rooms::end_guest_lesson(app); };
  calls.lesson_activity = [&app] {
    // Clamped before narrowing: a count of 4294967296 would wrap to 0 in a plain cast, and here it
    // becomes UINT32_MAX.
    return static_cast<uint32_t>(std::min<std::uint64_t>(app::rooms::lesson_activity(app), UINT32_MAX));
  };
  auto error = apply_strip_report(state.strip, frame.strip, state.hands_free, state.hub, calls, now_s);
  // Without this write the next read_app would put the old menu state back over what the user just
  // opened or closed.
  if (app.score_play) app.score_play->menu_open = state.strip.playback_menu_open;
  // The recap question the Close key raised is the dialogs' close prompt, with the room it recaps.
  if (state.strip.show_close_prompt && app.rooms && app.rooms->students) {
    // The strip's flag is used up here, so one press raises one prompt. recap_prompt_offered stays
    // with the student controller, and read_app brings it back as close_prompt_offered.
    state.strip.show_close_prompt = false;
    app.rooms->students->recap_prompt = true;
    app.rooms->students->recap_prompt_offered = true;
    modals::set_recap_room(app, app::rooms::recap_room(app));
  }
  if (frame.repaint) theme::request_repaint();
  return error;
}

ToolboxFrame toolbox_content(app::PdfViewerApp& app, ToolboxState& state, platform::shell::Frame& f,
                             chrome::Rect area) {
  read_app(app, state.strip);
  // The zoom badge: another participant presents and this follower keeps a zoom of its own.
  state.strip.presenter_active = false;
  // Cleared first, so that without a board or overlays the badge has no spans left from an earlier
  // frame.
  state.strip.own_zoom_span.reset();
  state.strip.presenter_zoom_span.reset();
  if (app.board && app.overlays) {
    const overlays::ZoomBadgeFacts z = overlays::zoom_badge_facts(app);
    state.strip.presenter_active = z.presenter_active;
    state.strip.own_zoom_span = z.own_span;
    state.strip.presenter_zoom_span = z.presenter_span;
  }
  StripInput in;
  in.state = &state.strip;
  in.hands_free_paused = state.hands_free.paused();
  in.hub = state.hub.snapshot();
  // A mode that is neither Dashboard nor Room is shown as a local document.
  in.menus.menu.mode = std::holds_alternative<app::mode::Dashboard>(app.mode) ? chrome::AppMode::Dashboard
                       : std::holds_alternative<app::mode::Room>(app.mode)    ? chrome::AppMode::Room
                                                                               : chrome::AppMode::LocalDocument;
  in.menus.menu.document_open = app.document_path().has_value();
  // Relies on read_app having set room_role earlier in this call.
  in.menus.menu.host = state.strip.room_role == 1;
  if (app.history) in.menus.menu.username = app.history->config.username;
  app::menus::fill_view_menus(app, in.menus, f.fullscreen());
  chrome::ChromeRegistry scratch;
  // Without chrome the strip still needs a registry to draw with; what it registers in the scratch
  // one is gone when this function returns.
  chrome::ChromeRegistry& reg = app.chrome ? app.chrome->registry : scratch;
  ToolboxFrame frame = show_toolbox_content(reg, in, area, theme::active_theme());
  // The toast needs a board to show on, so without one the error text is dropped.
  if (auto error = apply_to_app(app, state, frame, f.now(), f.time()); error && app.board)
    app::show_toast(*app.board, "⚠️ " + *error);
  return frame;
}

}  // namespace client::toolbox
