// The frame's commands as the application composes them: read off the key presses before the
// frame (the gates of the keyboard's rows and of the tool keys), and the handlers and key rows of
// the commands whose features are still composed here; the registry carries every command out,
// whatever asked for it, in the one step of the frame before the board is drawn.
#include "client/src/app/commands_step.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <variant>

#include "client/src/app/account_session.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/board_tools.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/app/menus.hpp"
#include "client/src/app/modals.hpp"
#include "client/src/app/modals_switches.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/app/preferences_calls.hpp"
#include "client/src/app/room_share.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/app/start_step_calls.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/tools/tool_keys.hpp"
#include "client/src/app/bar_fixer_calls.hpp"
#include "client/src/bar_fixer/bar_fixer_state.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/app/window.hpp"
#include "client/src/audio/audio_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/viewport.hpp"
#include "client/src/audio/metronome_driver.hpp"
#include "client/src/app/chrome_calls.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/chrome/launch.hpp"
#include "client/src/chrome/shell_chords.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/start_page/start_page.hpp"
#include "client/src/widgets/menu_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/rooms/presenter.hpp"
#include "client/src/app/annotation_document.hpp"

namespace client::app::command_step {

namespace {

using platform::shell::KeyEvent;

// The commands of the features still composed here, carried out by the commands step.
void hand_in_handlers(PdfViewerApp& app, frame::Registry& slots) {
  slots.handle(Command::ToggleTimeline, [&app](const Queued&, platform::shell::Frame&) {
    // The timeline walks the annotation document's history: without one there is none.
    if (app.annotations->doc) ticks::toggle_rehearsal_timeline(app);
  });
  slots.handle(Command::ToggleTransposition,
               [&app](const Queued&, platform::shell::Frame&) { ticks::toggle_transposition(app); });
  slots.handle(Command::ToggleHandsFreePause, [&app](const Queued&, platform::shell::Frame& f) {
    if (app.ticks && app.ticks->hooks.toggle_hands_free_pause)
      app.ticks->hooks.toggle_hands_free_pause(app, std::chrono::duration<double>(f.now().time_since_epoch()).count());
  });
}

// Whether this client is the room's active presenter.
bool presenting(const PdfViewerApp& app) {
  if (!std::holds_alternative<mode::Room>(app.mode) || !app.annotations->doc) return false;
  const std::optional<std::string> who = ::client::rooms::stored_presenter(*app.annotations->doc);
  return who && *who == app.local_participant_name();
}

}  // namespace

KeyGate key_gate(const PdfViewerApp& app, ImGuiContext* imgui) {
  KeyGate g;
  g.text_entry_active = app.text_entry_active(imgui);
  g.modal_open = app.modals && modals::any_open(app);
  g.local_document = std::holds_alternative<mode::LocalDocument>(app.mode);
  if (const auto* room = std::get_if<mode::Room>(&app.mode)) {
    g.in_room = true;
    g.hosting = room->hosted;
  }
  g.presenting = presenting(app);
  g.timeline_locked = app.ticks && ticks::timeline_locked(app);
  g.notation_read = app.ticks && ticks::notation_read(app);
  g.preferences_open = app.ticks && preferences::is_open(app);
  return g;
}

tools::tool_keys::Gate tool_key_gate(const PdfViewerApp& app, ImGuiContext* imgui) {
  tools::tool_keys::Gate gate;
  const KeyGate keys = key_gate(app, imgui);
  // A dialog that holds the board, or Preferences, has the keyboard: P must not pick the pen behind
  // it, nor Delete take the selected mark.
  gate.blocked = keys.modal_open || keys.preferences_open;
  gate.text_entry_active = keys.text_entry_active;
  gate.has_pages = app.board->pages.page_count() > 0;
  gate.timeline_shown = app.chrome->timeline_open;
  const auto& selection = app.board->tools->selection;
  gate.metric_ruler_selected = selection && tools::whole_of(selection->kind) == tools::SelKind::MetricRuler;
  gate.metronome_bar_open = board_calls::metronome_takes_space(app, app.window->fullscreen);
  gate.experimental_audition = app.history->config.enable_experimental_audition;
  return gate;
}

namespace {

// The tool keys, over the presses the table left: each queues its command. Their conditions are
// read as the last frame left them (full screen as it started).
void take_tool_keys(PdfViewerApp& app, ImGuiContext* imgui, const std::vector<KeyEvent>& keys, Commands& queue) {
  if (std::holds_alternative<mode::Dashboard>(app.mode) || !app.history || !app.audio) return;
  const tools::tool_keys::Gate gate = tool_key_gate(app, imgui);
  // The tool in hand is the one the frame's earlier keys asked for, when they did.
  tools::ToolType current = app.chrome->current_tool;
  for (const Queued& q : queue.queued)
    if (const auto* tool = std::get_if<tools::ToolType>(&q.payload); tool && q.command == Command::ChooseTool)
      current = *tool;
  const tools::tool_keys::Outcome keyed = tools::tool_keys::read_tool_keys(keys, current, gate);
  if (keyed.changed) queue.push(Command::ChooseTool, keyed.tool);
  if (keyed.toggle_metronome) queue.push(Command::ToggleMetronome);
  if (keyed.toggle_audition_playback) queue.push(Command::ToggleAuditionPlayback);
  if (keyed.toggle_ruler_playback) queue.push(Command::ToggleRulerPlayback);
  if (keyed.put_staff_down) queue.push(Command::PutStaffDown);
  if (keyed.delete_selected) queue.push(Command::DeleteSelection);
  if (app.modals) {
    if (keyed.fixer_next) (void)bar_fixer::step_problem(app, true);
    if (keyed.fixer_previous) (void)bar_fixer::step_problem(app, false);
    if (keyed.fixer_flip_original) bar_fixer::set_original(app, !app.modals->bar_fixer->session.original);
  }
}

}  // namespace

void take_keys(PdfViewerApp& app, ImGuiContext* imgui, std::vector<KeyEvent>& keys) {
  if (!app.commands) return;
  Commands& queue = *app.commands;
  // The notation toolbar reads every press of the frame, those the rows take among them.
  const std::vector<KeyEvent> frame_keys = keys;
  read_keys(keys, key_gate(app, imgui), app.frame_slots.key_rows(), queue);
  if (!app.chrome) return;
  take_tool_keys(app, imgui, keys, queue);
  // While a menu is open, Escape is the menu's: it closes the menu, and puts nothing away.
  const bool menu_open = theme::bar_menu_open(imgui);
  if (menu_open) escape_taken(queue);
  // The notation toolbar's keys: Escape gives back the tool kept for an armed mark (and then puts
  // nothing away), the digits pick the bar's marks.
  chrome::ChordInput chords = chrome::chord_input_from(frame_keys, app.text_entry_active(imgui));
  if (menu_open)
    std::erase_if(chords.presses, [](const chrome::KeyPress& p) { return p.key == platform::shell::Key::Escape; });
  if (chords.presses.empty()) return;
  chrome::ChromeState& s = *app.chrome;
  if (app.history) chrome::seed_notation_toolbar(s, app.history->config);
  const bool modal = app.modals && modals::any_open(app);
  const chrome::NotationKeys nk =
      chrome::notation_toolbar_keys(chords, {modal, s.timeline_open, s.notation.shown, s.notation.armed_now()});
  s.notation_keys.give_back = s.notation_keys.give_back || nk.give_back;
  if (nk.digit) s.notation_keys.digit = nk.digit;
  if (nk.give_back) escape_taken(queue);
}

void carry_out_asked(PdfViewerApp& app, std::size_t from) {
  if (app.commands) app.frame_slots.carry_out_asked(*app.commands, from);
}

namespace {

using platform::shell::Key;
using namespace ::client::frame::commands::gates;

// The keys of the commands this step carries out itself: the timeline, the transposition and the
// hands-free pause.
constexpr Row kKeys[] = {
    {Command::ToggleTimeline, {cmd(Key::T, kShift)}, 1, TESSALINE_COMMAND_KEY "+Shift+T"},
    {Command::ToggleTransposition, {cmd(Key::T)}, 1, "Ctrl+T", score_read},
    {Command::ToggleHandsFreePause, {cmd(Key::A, kShift)}, 1, "", not_modal, true, true},
};

}  // namespace

void install(PdfViewerApp& app, frame::Registry& slots) {
  slots.keys(kKeys);
  hand_in_handlers(app, slots);
  slots.fill("commands", [&app](platform::shell::Frame& f) { carry_out(app, f, app.services); });
}

void carry_out(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  if (!app.commands || !app.board) return;
  // The menu row the user clicked in the last frame's menus.
  if (app.menus && app.menus->picked) menus::carry_out(app, f, *std::exchange(app.menus->picked, std::nullopt));
  app.frame_slots.carry_out_queued(*app.commands, f, app.board->frame.has_value());
}

}  // namespace client::app::command_step
