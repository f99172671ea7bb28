#include "client/src/ui/menu/menus.hpp"

#include <utility>

#include "client/src/board/board_state.hpp"
#include "client/src/ui/chrome/menu_commands.hpp"
#include "client/src/ui/chrome/rail.hpp"
#include "platform/src/shell/app.hpp"

namespace client::ui::menu {

using chrome::MenuAction;

namespace {

// A command: queued for the frame's commands step.
void queue(commands::Commands& out, std::optional<commands::Queued> q) {
  if (q) out.queued.push_back(std::move(*q));
}

}  // namespace

void take_pick(MenusState& m, const chrome::MenuPick& pick) {
  if (pick.row) m.picked = pick.row;
  if (pick.view) m.picked_view = pick.view;
  if (pick.score_view) m.score_view = pick.score_view;
  if (pick.recency) m.recency = pick.recency;
  if (pick.fingering) m.fingering = pick.fingering;
  if (pick.voice) m.voice = pick.voice;
  if (pick.score_map) m.score_map = pick.score_map;
}

void carry_out(commands::Commands& out, platform::shell::Frame& f, const chrome::MenuRow& row) {
  if (!row.enabled) return;
  f.request_repaint();
  // A tool row is selected while its tool is in hand; choosing it again puts the tool away.
  const bool take_up = row.action == MenuAction::ChooseTool && !row.selected;
  queue(out, chrome::command_of(row.action, take_up ? chrome::tool_of_name(row.tool) : tools::ToolType::None));
}

void carry_out_view(commands::Commands& out, platform::shell::Frame& f, const chrome::ViewRow& row) {
  if (!row.row.enabled) return;
  f.request_repaint();
  queue(out, chrome::command_of(row.action, row.index));
}

void step(MenusState& m, const Deps& deps, platform::shell::Frame& f) {
  // The View menu's choices are queued for the next commands step.
  commands::Commands& out = *deps.queue;
  using commands::Command;
  if (m.score_view) queue(out, commands::Queued{Command::SetScoreView, *m.score_view});
  if (m.recency) queue(out, commands::Queued{Command::SetRecency, *m.recency});
  if (m.fingering) queue(out, commands::Queued{Command::ClickFingering, *m.fingering});
  if (m.voice) queue(out, commands::Queued{Command::SoloVoice, *m.voice});
  if (m.score_view || m.recency || m.fingering || m.voice) f.request_repaint();
  read_stored_score_map(deps);
  if (m.score_map) {
    const chrome::ScoreMapPick pick = *m.score_map;
    m.score_map.reset();
    carry_out_score_map(deps, f, pick);
  }
  m.voice.reset();
  m.score_view.reset();
  m.recency.reset();
  m.fingering.reset();
  if (m.picked_view) {
    const chrome::ViewRow row = std::move(*m.picked_view);
    m.picked_view.reset();
    carry_out_view(out, f, row);
  }
  // A clicked row of the other menus is carried out in the frame of the click, by the handler of
  // its command, as the commands step would.
  if (m.picked) {
    const std::size_t from = out.queued.size();
    carry_out(out, f, *std::exchange(m.picked, std::nullopt));
    if (deps.slots) deps.slots->carry_out_queued(out, f, deps.board && deps.board->frame.has_value(), from);
  }
}

void install(MenusState& m, const Deps& deps, frame::Registry& slots) {
  slots.bind("menus", deps.host.get());
  slots.fill("menu choices", [&m, deps](platform::shell::Frame& f) { step(m, deps, f); });
  for (commands::Command c : kViewSettings)
    slots.handle(c, [deps](const commands::Queued& q, platform::shell::Frame& f) { carry_out_view_setting(deps, f, q); });
}

}  // namespace client::ui::menu
