// The tool keys of the frame, over the presses the commands' table left: each queues its command.
#include <variant>
#include <vector>

#include "client/src/app/app.hpp"
#include "client/src/app/board.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/app/commands.hpp"
#include "client/src/app/tool_keys.hpp"
#include "client/src/audio/audio_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"

namespace client::app::board {

// Nothing is carried out here. The tool in hand, the metronome and the marks stay as they are, and
// the queue receives one command for each outcome that is set.
void tool_keys(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  BoardState& b = *app.board;
  if (!b.frame || !app.commands) return;
  if (std::holds_alternative<mode::Dashboard>(app.mode)) return;
  tool_keys::Gate gate;
  gate.text_entry_active = app.text_entry_active(f.imgui());
  gate.has_pages = b.pages.page_count() > 0;
  gate.timeline_shown = app.chrome->timeline_open;
  // The pointers are tested from the outside in, so missing audio or a missing metronome reads as
  // a closed bar.
  gate.metronome_bar_open =
      app.audio->metronome && app.audio->metronome->bar_open && app.history->config.show_metronome && !f.fullscreen();
  gate.experimental_audition = app.history->config.enable_experimental_audition;
  const tool_keys::Outcome keyed = tool_keys::read_tool_keys(b.keys, app.chrome->current_tool, gate);
  commands::Commands& out = *app.commands;
  using commands::Command;
  // This is the one command that carries a value, the tool chosen. It is pushed first, so it
  // stands ahead of any other command from the same frame's keys.
  if (keyed.changed) out.push(Command::ChooseTool, keyed.tool);
  if (keyed.toggle_metronome) out.push(Command::ToggleMetronome);
  if (keyed.toggle_audition_playback) out.push(Command::ToggleAuditionPlayback);
  if (keyed.toggle_ruler_playback) out.push(Command::ToggleRulerPlayback);
  if (keyed.put_staff_down) out.push(Command::PutStaffDown);
  if (keyed.delete_selected) out.push(Command::DeleteSelection);
}

}  // namespace client::app::board
