// The frame's commands as the application composes them: the handlers and key rows of the
// commands whose features are still composed here (the ticks'), and the one step of the frame,
// before the board is drawn, in which the registry carries every queued command out, whatever
// asked for it.
#include "client/src/app/commands_step.hpp"

#include <chrono>
#include <optional>
#include <utility>

#include "client/src/app/annotation_document.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/menus.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/board/board_state.hpp"

namespace client::app::command_step {

namespace {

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

}  // namespace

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
