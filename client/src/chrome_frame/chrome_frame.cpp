// The chrome's step in the frame. The rail and the overlays it draws are in rail.cpp, the timeline
// bar and the participant toast in timeline.cpp, and the room's roster, markup pill and connection
// banner in room.cpp.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/board/board_state.hpp"
#include "client/src/canvas/board.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/chrome_frame/chrome_frame.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/history/history.hpp"
#include "client/src/theme/style.hpp"
#include "platform/src/shell/app.hpp"

namespace client::chrome_frame {

void middle_click_on_page(ChromeState& s, const Deps& d) {
  history::HistoryManager* const history = d->history();
  if (!history) return;
  seed_notation_toolbar(s, history->config);
  if (s.notation.shown || d->dialog_open()) return;
  s.notation.shown = true;
  history->config.show_notation_toolbar = true;
  history->save();
}

void step(ChromeState& s, const Deps& d, platform::shell::Frame& f) {
  ImGuiContext* const gui = f.imgui();
  begin_frame(gui);
  set_scrolling(gui);
  // The board reports its position after the chrome (a counted movement asks for the frame that
  // ends the hold), but a frame asked for after a time is forgotten once another frame comes
  // first: every frame within the hold asks again for the one that ends it, or the chrome would
  // stay dimmed until the next input.
  if (const auto left = motion_hold_left(gui))
    f.request_repaint_after(std::chrono::milliseconds(static_cast<int>(std::ceil(*left * 1000)) + 1));
  // The rail is drawn later in the frame, after the metronome bar and the toasts; the options
  // bar, drawn before it, places its pills beside the rail and the metronome key, so their places
  // in this frame are worked out now.
  lay_out_rail(s, d, f);
}

// Over the board, once the toolbox and its rows are laid out: the part pill, then the rehearsal
// timeline's bar and banner, whose lock the rails and the notation toolbar drawn after them obey.
void pill_and_timeline_step(ChromeState& s, const Deps& d, platform::shell::Frame& f) {
  if (std::holds_alternative<model::mode::Dashboard>(*d.mode) || !d->history()) return;
  draw_part_pill(d, f);
  const bool was_past = s.timeline_past;
  run_timeline(s, d, f);
  // The rows drawn before the timeline read its lock as the last frame left it: a lock taken or
  // let go here shows in them in the next frame, asked for at once.
  if (s.timeline_past != was_past) f.request_repaint();
}

// The tool rail with its companions, its favourites and its flyout.
void rail_step(const Deps& d, platform::shell::Frame& f) {
  // Without a rail (the start page) the favourites' picker closes, and no flyout is drawn.
  d->render_tool_rail(f);
  d->render_favorites_overlays();
  d->rail_flyout(f);
}

// The pending toast. What the board's steps posted (a failed load or save, a mark refused): the
// newest shows, for three seconds from the frame it was posted in (a step after this one posts it
// for the next).
void show_pending_toast(ChromeState& s, const Deps& d, platform::shell::Frame& f) {
  const double now = f.time();
  const auto& posted = d.board->toasts;
  if (posted.size() < s.board_toasts_seen) s.board_toasts_seen = 0;
  if (posted.size() > s.board_toasts_seen) {
    s.toast.message = posted.back();
    s.toast.posted_at = std::min(now, d.board->last_toast_at.value_or(now));
    s.board_toasts_seen = posted.size();
  }
  const std::optional<std::string> message = generic_toast_frame(s.toast, now);
  if (!message) return;
  theme::request_repaint();
  // A frame that leaves the start page for a score (a file opened from it) reaches the board's
  // overlays after the start page showed the toast: it is shown once a frame.
  const ImGuiWindow* shown = ImGui::FindWindowByName("##generic_toast");
  if (shown && shown->LastFrameActive == ImGui::GetFrameCount()) return;
  toast::show(ImGui::GetCurrentContext(), *message);
}

// After the rail and the notation toolbar: the room's banners, the pending toast, the room's markup
// pill, then the hands-free overlays.
void board_overlays_step(ChromeState& s, const Deps& d, platform::shell::Frame& f) {
  if (std::holds_alternative<model::mode::Room>(*d.mode)) render_status_banners(d, f);
  show_pending_toast(s, d, f);
  d->render_markup_loading_pill(f);
  if (!std::holds_alternative<model::mode::Dashboard>(*d.mode) && d->history()) d->render_hands_free_overlays(f);
}

// After the board's overlays: the listening page turn's count-in island, then its status pill
// (the island's place makes room for the pill without reading where it was drawn).
void page_turn_overlays_step(const Deps& d, platform::shell::Frame& f) {
  if (std::holds_alternative<model::mode::Dashboard>(*d.mode) || !d->history()) return;
  d->render_count_in(f);
  d->render_acoustic_turn_overlays(f);
}

namespace {

namespace commands = ::client::frame::commands;
using commands::Command;
using ShellKey = platform::shell::Key;
namespace gates = ::client::frame::commands::gates;

// The keys of undo and redo, Escape and full screen. While the timeline shows a past moment undo
// and redo still take their press and do nothing (the history step refuses it). Undo and redo are
// the document's whoever has the keyboard: they run before any window is laid out, so a text field
// (the search bar's) never sees them.
constexpr commands::Row kKeys[] = {
    {Command::Redo, {commands::cmd(ShellKey::Z, commands::kShift), commands::cmd(ShellKey::Y)}, 2, TESSALINE_COMMAND_KEY "+Y"},
    {Command::Undo, {commands::cmd(ShellKey::Z, commands::kNoShift)}, 1, TESSALINE_COMMAND_KEY "+Z"},
    {Command::Escape, {{ShellKey::Escape, commands::kAnyMods}}, 1, ""},
    {Command::ToggleFullScreen, {{ShellKey::F11, commands::kBare}}, 1, "F11"},
};

// Escape: a report dialog or a block question raised from the room window takes the press alone
// (the room window stays under it). Else the room window closes when it is open; the first Escape
// after the window was opened to share the room only lowers its guard; otherwise, unless a window
// took the press, the tool goes away, with the selection and the open comment's card, and full
// screen ends.
void escape(ChromeState& s, const Deps& d, platform::shell::Frame& f, bool taken) {
  if (d.board->frame) f.request_repaint();
  if (d->room_window_open()) {
    f.request_repaint();
    if (d->moderation_window_open()) return;
    d->close_room_window();
  }
  if (d->lower_escape_guard()) return;
  if (taken) return;
  if (d.board->frame && f.fullscreen()) f.set_fullscreen(false);
  s.current_tool = tools::ToolType::None;
  set_open_flyout(ImGui::GetCurrentContext(), std::nullopt);
  if (d.board->tools) d.board->tools->selection.reset();
  d->close_comment_window();
}

void hand_in_commands(ChromeState& s, const Deps& d, frame::Registry& slots) {
  slots.keys(kKeys);
  slots.handle(Command::ChooseTool, [&s](const commands::Queued& q, platform::shell::Frame&) {
    if (const auto* tool = std::get_if<tools::ToolType>(&q.payload)) s.current_tool = *tool;
  });
  slots.handle(Command::RecallTool, [&s, d](const commands::Queued& q, platform::shell::Frame&) {
    const auto* tool = std::get_if<tools::ToolType>(&q.payload);
    if (!tool) return;
    s.current_tool = *tool;
    d->note_tool_change();
  });
  // An Escape that closes a dial, an inspector, the palette or the chord editor (which see it
  // later in this frame) leaves the tool in hand.
  slots.handle(Command::Escape, [&s, d](const commands::Queued& q, platform::shell::Frame& f) {
    const bool window = d->window_takes_escape();
    escape(s, d, f, window || std::holds_alternative<commands::EscapeTaken>(q.payload));
  });
  // Through the rail's undo: with the Bar Fixer in hand it walks the fixer's history, and a
  // guest's undo keeps the crop. The step goes to the room as it is taken.
  for (Command c : {Command::Redo, Command::Undo})
    slots.handle(c, [d](const commands::Queued& q, platform::shell::Frame& f) {
      if (d->undo(q.command == Command::Undo)) f.request_repaint();
    });
  slots.handle(Command::ToggleFullScreen,
               [](const commands::Queued&, platform::shell::Frame& f) { f.set_fullscreen(!f.fullscreen()); });
}

}  // namespace

void install(ChromeState& s, const Deps& d, frame::Registry& slots) {
  slots.bind("chrome", d.host.get());
  // The notation toolbar's Escape and digits, read with the tool keys in the frame's prologue.
  slots.fill("notation keys", [&s, d](platform::shell::Frame& f) { apply_notation_keys(s, d, f); });
  slots.fill("chrome", [&s, d](platform::shell::Frame& f) { step(s, d, f); });
  slots.fill("part pill and timeline", [&s, d](platform::shell::Frame& f) { pill_and_timeline_step(s, d, f); });
  slots.fill("tool rail", [d](platform::shell::Frame& f) { rail_step(d, f); });
  slots.fill("board overlays", [&s, d](platform::shell::Frame& f) { board_overlays_step(s, d, f); });
  // The start page ends the frame before the board's overlays: its toast shows before the page.
  slots.fill("start page toast", [&s, d](platform::shell::Frame& f) {
    if (std::holds_alternative<model::mode::Dashboard>(*d.mode)) show_pending_toast(s, d, f);
  });
  slots.fill("notation toolbar", [d](platform::shell::Frame& f) { d->render_notation_toolbar(f); });
  slots.fill("page-turn overlays", [d](platform::shell::Frame& f) { page_turn_overlays_step(d, f); });
  // The participant toast stands above the room pill the bottom bar drew in this frame.
  slots.fill("metronome bar", [d](platform::shell::Frame& f) {
    draw_metronome_bar(d, f);
    d->render_participant_toast(f);
  });
  hand_in_commands(s, d, slots);
}

}  // namespace client::chrome_frame
