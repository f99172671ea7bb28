#include "client/src/frame/commands.hpp"

#include <algorithm>
#include <iterator>
#include <string>

namespace client::frame::commands {

namespace {

using platform::shell::Key;
using platform::shell::KeyEvent;

constexpr std::string_view kCommandText = TESSALINE_COMMAND_KEY "+";

// A key as the shortcut texts name it: the digits and signs as printed, the arrows by direction.
std::string_view key_text(Key k) {
  switch (k) {
    case Key::ArrowLeft: return "Left";
    case Key::ArrowRight: return "Right";
    case Key::ArrowUp: return "Up";
    case Key::ArrowDown: return "Down";
    case Key::Comma: return ",";
    case Key::Period: return ".";
    case Key::Equals: return "+";
    case Key::Minus: return "-";
    default: break;
  }
  if (k >= Key::Num0 && k <= Key::Num9) return platform::shell::key_name(k).substr(3);
  return platform::shell::key_name(k);
}

bool command_held(const platform::shell::Modifiers& m) { return m.command || m.ctrl || m.mac_cmd; }

}  // namespace

const Row* row_of(std::span<const Row> rows, Command c) {
  for (const Row& r : rows)
    if (r.command == c) return &r;
  return nullptr;
}

std::string_view zoom_key_label(Command c) {
  for (const ZoomKey& k : kZoomKeys)
    if (k.command == c) return k.label;
  return {};
}

bool chord_matches(const Chord& c, const KeyEvent& k) {
  if (k.key != c.key) return false;
  if (c.mods & kAnyMods) return true;
  const bool cmd_held = command_held(k.modifiers);
  if (c.mods & kBare) return !cmd_held && !k.modifiers.shift && !k.modifiers.alt;
  if ((c.mods & kCommand) && !cmd_held) return false;
  if ((c.mods & kPlatform) && !k.modifiers.command) return false;
  if ((c.mods & kCtrl) && !k.modifiers.ctrl) return false;
  if ((c.mods & kShift) && !k.modifiers.shift) return false;
  if ((c.mods & kNoShift) && k.modifiers.shift) return false;
  if ((c.mods & kAlt) && !k.modifiers.alt) return false;
  return true;
}

bool row_matches(const Row& r, const KeyEvent& k) {
  if (r.test) return r.test(k);
  return std::any_of(r.chords, r.chords + r.chord_count, [&](const Chord& c) { return chord_matches(c, k); });
}

KeyGroup group_of(Command c) {
  if (c <= Command::ToggleComments) return KeyGroup::Frame;
  if (c <= Command::ToggleFullScreen) return KeyGroup::Board;
  return KeyGroup::Beside;
}

std::span<const Row> group_rows(std::span<const Row> rows, KeyGroup group) {
  const auto first =
      std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return group_of(r.command) >= group; });
  const auto last = std::find_if(first, rows.end(), [&](const Row& r) { return group_of(r.command) > group; });
  return {first, last};
}

bool needs_board(Command c) {
  switch (c) {
    case Command::ToggleTimeline:
    case Command::ToggleTransposition:
    case Command::NextPage:
    case Command::PreviousPage:
    case Command::TogglePageView:
    case Command::SaveAs:
    case Command::Save:
    case Command::Redo:
    case Command::Undo:
    case Command::ToggleFullScreen:
    case Command::ChooseTool:
    case Command::RecallTool:
    case Command::ToggleMetronome:
    case Command::ToggleAuditionPlayback:
    case Command::ToggleRulerPlayback:
    case Command::PutStaffDown:
    case Command::DeleteSelection:
    case Command::ZoomIn:
    case Command::ZoomOut:
    case Command::ResetZoom: return true;
    default: return false;
  }
}

void escape_taken(Commands& commands) {
  for (Queued& q : commands.queued)
    if (q.command == Command::Escape) q.payload = EscapeTaken{};
}

// Each row is tested once a frame, in the rows' order (not in the order of the presses), on the
// first press that is its own: a press belongs to the first row that matches it and either fires
// or takes it shut, so a shifted press is the Shift row's and never its plain row's. Two presses
// of one chord in one input act once; the second stays in the input for later readers.
void read_keys(std::vector<KeyEvent>& keys, const KeyGate& gate, std::span<const Row> rows, Commands& out) {
  const auto read = [&](const Row& r) { return !gate.modal_open || r.under_modal; };
  const auto matches = [](const Row& r, const KeyEvent& k) { return row_matches(r, k); };
  const auto owner = [&](const KeyEvent& k) -> const Row* {
    for (const Row& r : rows)
      if (read(r) && matches(r, k) && (!r.gate || r.gate(gate) || r.taken_when_shut)) return &r;
    return nullptr;
  };
  std::vector<Command> fired;
  for (const Row& r : rows) {
    if (!read(r)) continue;
    if (r.untested_after && std::find(fired.begin(), fired.end(), *r.untested_after) != fired.end()) continue;
    const auto it =
        std::find_if(keys.begin(), keys.end(), [&](const KeyEvent& k) { return k.pressed && owner(k) == &r; });
    if (it == keys.end()) continue;
    if (r.gate && !r.gate(gate)) {
      keys.erase(it);  // taken while shut
      continue;
    }
    out.push(r.command);
    fired.push_back(r.command);
    if (r.opens_modal) {
      // The window's presses: those after this one in the input. The releases stay, so that no
      // key is left held down.
      const auto after = std::remove_if(std::next(it), keys.end(), [](const KeyEvent& k) { return k.pressed; });
      keys.erase(after, keys.end());
    }
    if (r.command != Command::Escape) keys.erase(it);
  }
}

std::string tip_keys(std::span<const Row> rows, Command c) {
  const Row* r = row_of(rows, c);
  if (!r) return {};
  const Chord& chord = r->chords[0];
  std::string out;
  if (chord.mods & kCommand) out += kCommandText;
  else if (chord.mods & kCtrl) out += "Ctrl+";
  if (chord.mods & kShift) out += "Shift+";
  if (chord.mods & kAlt) out += "Alt+";
  out += key_text(chord.key);
  return out;
}

}  // namespace client::frame::commands
