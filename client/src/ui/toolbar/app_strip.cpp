/*
 * Joins the top strip to the rest of the application, one frame at a time. toolbox_content first
 * copies the others' facts into the strip's state, then draws from that state, and last carries
 * out what the drawing reported. Everything outside is reached through StripDeps: pointers that
 * may be null for shared values, and a host that is called without a check and so must be set. The
 * drawing and the report each get their own set of callbacks from strip_calls.
 */
#include "client/src/ui/toolbar/app_strip.hpp"

#include <algorithm>
#include <variant>

#include "client/src/history/history.hpp"
#include "client/src/theme/style.hpp"

namespace client::ui::toolbar {

// Room and document fields are cleared or overwritten on each call, so leaving a room leaves
// nothing behind. Zoom, the playback menu flag and the settings block keep their last values when
// their source is null.
void read_others(const StripDeps& d, StripState& s) {
  s.room_code.reset();
  s.room_name.reset();
  // 1 marks the room's host; 0 stands for a guest as well as for no room, so tell those two apart
  // by room_code.
  s.room_role = 0;
  if (const model::mode::Room* room = d.mode ? model::room_of(*d.mode) : nullptr) {
    s.room_code = room->code;
    s.room_name = room->name;
    s.room_role = room->hosted ? 1 : 0;
  }
  s.pdf_path.reset();
  if (const auto path = d->document_path()) s.pdf_path = path->string();
  // Reads the pdf_path set just above, so the two lines must keep this order.
  s.loaded_pdf_path = d->pdf_loaded() ? s.pdf_path : std::nullopt;
  if (d.zoom) s.zoom = *d.zoom;
  s.preferences_keys = d->preferences_keys();
  s.page_count = d->page_count();
  s.guest_lesson_room = d->guest_lesson_room();
  const ExaminedReading examined = d->examined_reading();
  s.reading_present = examined.present;
  s.reading_is_examined = examined.examined;
  s.followable = examined.followable;
  s.close_prompt_offered = d->close_prompt_offered();
  if (const history::HistoryManager* h = d->history()) {
    const history::HistoryConfig& c = h->config;
    s.signed_in = d->signed_in();
    // A missing switch counts as off.
    s.acoustic_enabled = d.turning_enabled && *d.turning_enabled;
    s.hands_free_enabled = c.hands_free.enabled;
    s.acoustic_min_confidence = c.acoustic_turn.config.min_confidence;
    s.play_doubtful_bars = c.play_doubtful_bars;
    s.audition_bpm = c.audition_bpm;
    s.theme = c.theme;
  }
  // Score playback: the run, the reading and whether anything of it can sound.
  s.player_exists = d->playing();
  s.player_paused = d->paused();
  s.reading_job_running = d->reading_running();
  // Three values: 2 while it is not known yet, 1 when something can sound, 0 when nothing can.
  s.reading_playable = 2;
  if (const std::optional<bool> playable = d->playable()) s.reading_playable = *playable ? 1 : 0;
  s.hidden_bars_playing = d->hidden_bars_playing();
  if (d.playback_menu_open) s.playback_menu_open = *d.playback_menu_open;
}

namespace {

// The operations the strip's keys and the playback menu call, over the application.
ToolboxCalls strip_calls(const StripDeps& d, platform::shell::Instant now) {
  // Starts from the full default set and replaces the operations the application offers here. The
  // lambdas hold d by reference, so the result must not outlive the StripDeps it was built from.
  ToolboxCalls calls = unavailable_calls();
  calls.close_to_dashboard = [&d] { d->close_to_dashboard(); };
  calls.note_user_zoom_change = [&d, now](float zoom) {
    // Without an open document there is no zoom to write, and the host is not told of a change
    // either.
    if (!d.zoom) return;
    *d.zoom = zoom;
    d->zoom_changed(now);
  };
  calls.write_viewer_zoom_span = [&d](float span) { d->match_presenter_zoom(span); };
  calls.set_play_doubtful_bars = [&d](bool on) { d->set_play_doubtful_bars(on); };
  calls.toggle_score_playback = [&d]() -> base::Result<void> {
    d->toggle_playback();
    return {};
  };
  calls.set_score_tempo = [&d](std::uint16_t bpm) { d->set_tempo(bpm); };
  calls.jump_score_to_beginning = [&d] { d->jump_to_beginning(); };
  calls.request_repaint = [] { theme::request_repaint(); };
  calls.end_guest_lesson = [&d] { d->end_guest_lesson(); };
  // The counter is 64 bits wide and the strip takes 32, so large values stop at the maximum
  // instead of wrapping round to small ones.
  calls.lesson_activity = [&d] { return static_cast<uint32_t>(std::min<std::uint64_t>(d->lesson_activity(), UINT32_MAX)); };
  return calls;
}

}  // namespace

std::optional<std::string> apply_report(const StripDeps& d, ToolboxState& state, const ToolboxFrame& frame,
                                        platform::shell::Instant now, double now_s) {
  auto error = apply_strip_report(state.strip, frame.strip, state.hands_free, state.hub, strip_calls(d, now), now_s);
  // Has to follow apply_strip_report, which works on the strip's copy of the flag. read_others
  // copies the shared flag in again next frame, so a change not written back here would be lost.
  if (d.playback_menu_open) *d.playback_menu_open = state.strip.playback_menu_open;
  // The recap question the Close key raised is the dialogs' close prompt, with the room it recaps.
  if (state.strip.show_close_prompt) {
    // Cleared as it is handed over, so one press of Close raises the prompt once and not on each
    // later frame.
    state.strip.show_close_prompt = false;
    d->raise_close_prompt();
  }
  if (frame.repaint) theme::request_repaint();
  return error;
}

ToolboxFrame toolbox_content(ToolboxState& state, const StripDeps& d, platform::shell::Frame& f, chrome::Rect area) {
  // Must come first: the menu input below takes the host role from this state, and the drawing
  // reads it through in.state.
  read_others(d, state.strip);
  // The zoom badge: another participant presents and this follower keeps a zoom of its own.
  const ZoomBadge z = d->zoom_badge();
  state.strip.presenter_active = z.presenter_active;
  state.strip.own_zoom_span = z.own_span;
  state.strip.presenter_zoom_span = z.presenter_span;
  StripInput in;
  in.state = &state.strip;
  in.hands_free_paused = state.hands_free.paused();
  in.hub = state.hub.snapshot();
  in.bodies = d.host.get();
  const model::mode::Room* room = d.mode ? model::room_of(*d.mode) : nullptr;
  // No mode at all is treated as the dashboard, a room comes next, and whatever remains is a local
  // document.
  in.menus.menu.mode = !d.mode || std::holds_alternative<model::mode::Dashboard>(*d.mode) ? chrome::AppMode::Dashboard
                       : room                                                              ? chrome::AppMode::Room
                                                                                           : chrome::AppMode::LocalDocument;
  in.menus.menu.document_open = d->document_path().has_value();
  in.menus.menu.host = state.strip.room_role == 1;
  in.menus.about_open = d.about_open;
  d->fill_view_menus(in.menus, f.fullscreen());
  // A named local because the input keeps only its address; it has to live until
  // show_toolbox_content returns.
  const ToolboxCalls calls = strip_calls(d, f.now());
  in.calls = &calls;
  ToolboxFrame frame = show_toolbox_content(f.imgui(), in, area, theme::active_theme());
  // Runs after drawing with the same frame's clock. A returned sentence means a call failed, and
  // it goes to the user as a toast.
  if (auto error = apply_report(d, state, frame, f.now(), f.time()); error) d->toast("⚠️ " + *error);
  return frame;
}

}  // namespace client::ui::toolbar
