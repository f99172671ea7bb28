/*
 * Turns a frame's key presses into board actions. read_shortcuts walks the events in order and
 * asks row_for for the first row whose keys and gate conditions both hold; a row whose gate fails
 * lets the press fall through to the later rows.
 */
#include "client/src/app/shortcuts.hpp"

#include <optional>

namespace client::app::shortcuts {

namespace {

using platform::shell::Key;
using platform::shell::KeyEvent;

// Any one of the three modifier flags is enough.
bool command(const KeyEvent& k) { return k.modifiers.command || k.modifiers.ctrl || k.modifiers.mac_cmd; }

// The first row of the table that this press fires, or nothing.
std::optional<Action> row_for(const KeyEvent& k, const Gate& g) {
  const bool cmd = command(k);
  const bool shift = k.modifiers.shift;
  const bool alt = k.modifiers.alt;
  const bool text_owned = g.text_entry_active;
  // Must stay above the plain T row, which ignores Shift and would take this press whenever
  // notation was read.
  if (cmd && shift && k.key == Key::T) return Action::ToggleTimeline;
  if (cmd && k.key == Key::T && g.notation_read) return Action::Transposition;
  if (cmd && k.key == Key::ArrowRight && !text_owned) return Action::NextPage;
  if (cmd && k.key == Key::ArrowLeft && !text_owned) return Action::PreviousPage;
  if (cmd && alt && k.key == Key::Num2) return Action::TogglePageView;
  if (cmd && shift && k.key == Key::H && (g.local_document || (g.in_room && g.hosting))) return Action::ShareRoom;
  if (cmd && shift && k.key == Key::R && g.in_room && !g.hosting && !g.presenting) return Action::RequestPresent;
  if (cmd && shift && k.key == Key::P && g.in_room && g.hosting && !g.presenting) return Action::CrownPresenter;
  if (cmd && shift && k.key == Key::D && g.in_room && g.presenting) return Action::StandDown;
  if (cmd && shift && k.key == Key::S && !text_owned) return Action::SaveAs;
  if (cmd && k.key == Key::S && !text_owned) return Action::Save;
  // Redo has two spellings, Shift with Z or Y alone, sharing one gate.
  const bool redo_keys = (cmd && shift && k.key == Key::Z) || (cmd && k.key == Key::Y);
  if (redo_keys && !g.timeline_locked && !text_owned) return Action::Redo;
  if (cmd && k.key == Key::Z && !shift && !g.timeline_locked && !text_owned) return Action::Undo;
  // Fires with any modifiers held, unlike F11 below, which needs a bare key.
  if (k.key == Key::Escape) return Action::Escape;
  const bool bare = !cmd && !shift && !alt;
  if (k.key == Key::F11 && bare) return Action::Fullscreen;
  return std::nullopt;
}

}  // namespace

std::vector<Action> read_shortcuts(std::vector<KeyEvent>& keys, const Gate& gate) {
  std::vector<Action> actions;
  // Under a modal every press stays in the list for other readers.
  if (gate.modal_open) return actions;
  for (auto it = keys.begin(); it != keys.end();) {
    // Releases are skipped and left in place.
    if (!it->pressed) {
      ++it;
      continue;
    }
    const std::optional<Action> a = row_for(*it, gate);
    if (!a) {
      ++it;
      continue;
    }
    actions.push_back(*a);
    // erase returns the element after the removed one, so no event is skipped; Escape stays in the
    // list and is stepped over.
    it = *a == Action::Escape ? std::next(it) : keys.erase(it);
  }
  return actions;
}

}  // namespace client::app::shortcuts
