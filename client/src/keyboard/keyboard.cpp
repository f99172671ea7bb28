#include "client/src/keyboard/keyboard.hpp"

#include <imgui.h>

#include <algorithm>
#include <utility>

#include "client/src/ui/chrome/chords.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/shell_chords.hpp"
#include "client/src/theme/menu_state.hpp"
#include "platform/src/shell/imgui_input.hpp"

namespace client::keyboard {

namespace commands = ::client::frame::commands;
using commands::Command;
using platform::shell::KeyEvent;

void hide_taken_presses(ImGuiContext* imgui, const std::vector<KeyEvent>& before, const std::vector<KeyEvent>& after) {
  if (!imgui || before.size() == after.size()) return;
  std::size_t kept = 0;
  for (const KeyEvent& k : before) {
    if (kept < after.size() && after[kept].key == k.key && after[kept].pressed == k.pressed) {
      ++kept;
      continue;
    }
    if (k.pressed) platform::shell::take_key_press(imgui, k.key);
  }
}

tools::tool_keys::Outcome take_tool_keys(const std::vector<KeyEvent>& keys, tools::ToolType in_hand,
                                         const tools::tool_keys::Gate& gate, commands::Commands& queue,
                                         tools::tool_keys::Steps steps) {
  for (const commands::Queued& q : queue.queued)
    if (const auto* tool = std::get_if<tools::ToolType>(&q.payload);
        tool && (q.command == Command::ChooseTool || q.command == Command::RecallTool))
      in_hand = *tool;
  const tools::tool_keys::Outcome keyed = tools::tool_keys::read_tool_keys(keys, in_hand, gate, steps);
  // Ctrl+R's change is its own, noted before the letters change the tool again.
  if (keyed.recalled) queue.push(Command::RecallTool, *keyed.recalled);
  if (keyed.changed) queue.push(Command::ChooseTool, keyed.tool);
  if (keyed.toggle_metronome) queue.push(Command::ToggleMetronome);
  if (keyed.toggle_audition_playback) queue.push(Command::ToggleAuditionPlayback);
  if (keyed.toggle_ruler_playback) queue.push(Command::ToggleRulerPlayback);
  if (keyed.put_staff_down) queue.push(Command::PutStaffDown);
  if (keyed.delete_selected) queue.push(Command::DeleteSelection);
  if (keyed.fixer_next) queue.push(Command::NextBarInDoubt);
  if (keyed.fixer_previous) queue.push(Command::PreviousBarInDoubt);
  if (keyed.fixer_flip_original) queue.push(Command::FlipBarAsPrinted);
  return keyed;
}

namespace {

// What the keys ask is marked as theirs, so that the frame carries it out where the key's step has
// its place.
struct MarkKeyed {
  commands::Commands& queue;
  std::size_t from;
  ~MarkKeyed() {
    for (std::size_t i = from; i < queue.queued.size(); ++i) queue.queued[i].keyed = true;
  }
};

// One group of rows over `keys`, with the gate of this input.
void read_group(ImGuiContext* imgui, const commands::KeyGate& gate, std::span<const commands::Row> rows,
                commands::KeyGroup group, std::vector<KeyEvent>& keys, commands::Commands& queue) {
  if (group == commands::KeyGroup::Board && gate.modal_open) return;
  const std::vector<KeyEvent> before = keys;
  commands::read_keys(keys, gate, commands::group_rows(rows, group), queue);
  if (gate.text_entry_active) hide_taken_presses(imgui, before, keys);
}

}  // namespace

void take_shortcuts(const Deps& d, ImGuiContext* imgui, commands::KeyGroup group, std::vector<KeyEvent>& keys) {
  commands::Commands* const to = d->queue();
  if (!to) return;
  const MarkKeyed mark{*to, to->queued.size()};
  read_group(imgui, d->gates(imgui).keys, d->rows(), group, keys, *to);
}

void take_keys(const Deps& d, ImGuiContext* imgui, const std::vector<KeyEvent>& frame_keys, std::vector<KeyEvent>& keys) {
  commands::Commands* const to = d->queue();
  if (!to) return;
  commands::Commands& queue = *to;
  const MarkKeyed mark{queue, queue.queued.size()};
  const Gates gates = d->gates(imgui);
  read_group(imgui, gates.keys, d->rows(), commands::KeyGroup::Beside, keys, queue);
  ui::chrome::ChromeState* const chrome = d->chrome();
  if (!chrome) return;
  ui::chrome::ChromeState& s = *chrome;
  // Their conditions are read as the last frame left them (full screen as it started).
  // A press consumed by the keys below goes out of the input and out of the widgets' sight.
  const auto consume = [&](platform::shell::Key key, const platform::shell::Modifiers& mods) {
    const auto it = std::find_if(keys.begin(), keys.end(),
                                 [&](const KeyEvent& k) { return k.pressed && k.key == key && k.modifiers == mods; });
    if (it == keys.end()) return;
    keys.erase(it);
    platform::shell::take_key_press(imgui, key);
  };
  // The bar fixer's, the passage audition's and the metronome's keys come before the toolbar's.
  if (gates.tools)
    for (const KeyEvent& gone :
         take_tool_keys(keys, s.current_tool, *gates.tools, queue, tools::tool_keys::Steps::Practice).consumed)
      consume(gone.key, gone.modifiers);
  // While a menu is open, Escape is the menu's: it closes the menu, and puts nothing away.
  const bool menu_open = theme::bar_menu_open(imgui);
  if (menu_open) commands::escape_taken(queue);
  // The notation toolbar's keys before the tool letters: Escape gives back the tool kept for an
  // armed mark and is taken (so the staff tool's Escape does not also put its placing down), the
  // digits pick the bar's marks. The frame carries them out at their own step.
  ui::chrome::ChordInput chords = ui::chrome::chord_input_from(frame_keys, gates.keys.text_entry_active);
  if (menu_open)
    std::erase_if(chords.presses, [](const ui::chrome::KeyPress& p) { return p.key == platform::shell::Key::Escape; });
  if (!chords.presses.empty()) {
    if (const history::HistoryConfig* config = d->settings()) ui::chrome::seed_notation_toolbar(s, *config);
    const ui::chrome::NotationKeys nk = ui::chrome::notation_toolbar_keys(
        chords, {gates.keys.modal_open, s.timeline_open, s.notation.shown, s.notation.armed_now(), gates.fullscreen});
    for (const ui::chrome::KeyPress& p : chords.presses)
      if (p.consumed) consume(p.key, p.mods);
    s.notation_keys.give_back = s.notation_keys.give_back || nk.give_back;
    if (nk.digit) s.notation_keys.digit = nk.digit;
    if (nk.give_back) commands::escape_taken(queue);
  }
  // Ctrl+R and the tool letters act after the toolbar's keys, on the tool those leave: the presses
  // are kept for the frame's step that reads them. Ctrl+R is taken out of the input now (whatever
  // it then does), so that no widget sees it.
  if (gates.tools) {
    s.tool_presses.insert(s.tool_presses.end(), keys.begin(), keys.end());
    const tools::tool_keys::Outcome letters =
        tools::tool_keys::read_tool_keys(keys, s.current_tool, *gates.tools, tools::tool_keys::Steps::Tools);
    for (const KeyEvent& gone : letters.consumed) consume(gone.key, gone.modifiers);
  }
}

void take_tool_letters(const Deps& d, ImGuiContext* imgui) {
  commands::Commands* const to = d->queue();
  ui::chrome::ChromeState* const chrome = d->chrome();
  if (!to || !chrome) return;
  const std::vector<KeyEvent> presses = std::exchange(chrome->tool_presses, {});
  if (presses.empty()) return;
  const Gates gates = d->gates(imgui);
  if (!gates.tools) return;
  const MarkKeyed mark{*to, to->queued.size()};
  take_tool_keys(presses, chrome->current_tool, *gates.tools, *to, tools::tool_keys::Steps::Tools);
}

}  // namespace client::keyboard
