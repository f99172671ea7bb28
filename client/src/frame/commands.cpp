#include "client/src/frame/commands.hpp"

#include <algorithm>
#include <iterator>
#include <string>

namespace client::frame::commands {

namespace {

using platform::shell::Key;
using platform::shell::KeyEvent;
using C = Command;

// The platform's command key as the labels name it: "Cmd" on macOS, "Ctrl" on systems without a
// Command key, where Control is the command key (the rows take it either way).
#ifdef __APPLE__
#define TESSALINE_CMD "Cmd+"
#else
#define TESSALINE_CMD "Ctrl+"
#endif

constexpr Chord cmd(Key k, std::uint8_t extra = 0) { return {k, static_cast<std::uint8_t>(kCommand | extra)}; }

constexpr bool not_modal(const KeyGate& g) { return !g.modal_open; }
constexpr bool no_text(const KeyGate& g) { return !g.text_entry_active; }
constexpr bool free_history(const KeyGate& g) { return !g.timeline_locked && !g.text_entry_active; }
constexpr bool score_read(const KeyGate& g) { return g.notation_read; }
constexpr bool may_share(const KeyGate& g) { return g.local_document || (g.in_room && g.hosting); }
constexpr bool may_ask(const KeyGate& g) { return g.in_room && !g.hosting && !g.presenting; }
constexpr bool may_crown(const KeyGate& g) { return g.in_room && g.hosting && !g.presenting; }
constexpr bool presents(const KeyGate& g) { return g.in_room && g.presenting; }
constexpr bool preferences_closed(const KeyGate& g) { return !g.preferences_open; }

// {command, chords, chord count, label, gate, read under a dialog, taken when the gate is shut}
constexpr Row kRows[] = {
    {C::ToggleSearch, {cmd(Key::F)}, 1, TESSALINE_CMD "F", nullptr, true},
    {C::OpenFile, {cmd(Key::O)}, 1, TESSALINE_CMD "O", not_modal, true, true},
    {C::Quit, {cmd(Key::Q)}, 1, TESSALINE_CMD "Q", nullptr, true},
    {C::OpenCrop, {cmd(Key::M, kShift)}, 1, TESSALINE_CMD "Shift+M", not_modal, true, true},
    {C::ToggleComments, {cmd(Key::M)}, 1, TESSALINE_CMD "M", nullptr, true},
    {C::ToggleTimeline, {cmd(Key::T, kShift)}, 1, TESSALINE_CMD "Shift+T"},
    {C::ToggleTransposition, {cmd(Key::T)}, 1, "Ctrl+T", score_read},
    {C::NextPage, {cmd(Key::ArrowRight)}, 1, TESSALINE_CMD "Right", no_text},
    {C::PreviousPage, {cmd(Key::ArrowLeft)}, 1, TESSALINE_CMD "Left", no_text},
    {C::TogglePageView, {cmd(Key::Num2, kAlt)}, 1, TESSALINE_CMD "Alt+2"},
    {C::ShareRoom, {cmd(Key::H, kShift)}, 1, TESSALINE_CMD "Shift+H", may_share},
    {C::RequestPresent, {cmd(Key::R, kShift)}, 1, TESSALINE_CMD "Shift+R", may_ask},
    {C::CrownPresenter, {cmd(Key::P, kShift)}, 1, TESSALINE_CMD "Shift+P", may_crown},
    {C::StandDown, {cmd(Key::D, kShift)}, 1, TESSALINE_CMD "Shift+D", presents},
    {C::SaveAs, {cmd(Key::S, kShift)}, 1, TESSALINE_CMD "Shift+S", no_text},
    {C::Save, {cmd(Key::S)}, 1, TESSALINE_CMD "S", no_text},
    {C::Redo, {cmd(Key::Z, kShift), cmd(Key::Y)}, 2, TESSALINE_CMD "Y", free_history},
    {C::Undo, {cmd(Key::Z, kNoShift)}, 1, TESSALINE_CMD "Z", free_history},
    {C::Escape, {{Key::Escape, kAnyMods}}, 1, ""},
    {C::ToggleFullScreen, {{Key::F11, kBare}}, 1, "F11"},
    {C::ImportForscore, {cmd(Key::I, kShift | kPlatform)}, 1, TESSALINE_CMD "Shift+I", nullptr, true},
    {C::OpenPreferences, {cmd(Key::Comma)}, 1, TESSALINE_CMD ",", preferences_closed, true, true},
    {C::ToggleHandsFreePause, {cmd(Key::A, kShift)}, 1, "", not_modal, true, true},
    // The zoom keys are read under a dialog and in a text field too.
    {C::ZoomIn, {cmd(Key::Equals)}, 1, TESSALINE_CMD "+", nullptr, true},
    {C::ZoomOut, {cmd(Key::Minus)}, 1, TESSALINE_CMD "-", nullptr, true},
    {C::ResetZoom, {cmd(Key::Num0)}, 1, TESSALINE_CMD "0", nullptr, true},
};

constexpr std::string_view kCommandText = TESSALINE_CMD;

#undef TESSALINE_CMD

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

const Row* row_of(Command c) {
  for (const Row& r : kRows)
    if (r.command == c) return &r;
  return nullptr;
}

bool chord_matches(const Chord& c, const KeyEvent& k) {
  if (k.key != c.key) return false;
  if (c.mods & kAnyMods) return true;
  const bool cmd_held = command_held(k.modifiers);
  if (c.mods & kBare) return !cmd_held && !k.modifiers.shift && !k.modifiers.alt;
  if ((c.mods & kCommand) && !cmd_held) return false;
  if ((c.mods & kPlatform) && !k.modifiers.command) return false;
  if ((c.mods & kShift) && !k.modifiers.shift) return false;
  if ((c.mods & kNoShift) && k.modifiers.shift) return false;
  if ((c.mods & kAlt) && !k.modifiers.alt) return false;
  return true;
}

void escape_taken(Commands& commands) {
  for (Queued& q : commands.queued)
    if (q.command == Command::Escape) q.payload = EscapeTaken{};
}

void read_keys(std::vector<KeyEvent>& keys, const KeyGate& gate, Commands& out) {
  for (auto it = keys.begin(); it != keys.end();) {
    if (!it->pressed) {
      ++it;
      continue;
    }
    const Row* fired = nullptr;
    bool taken = false;
    for (const Row& r : kRows) {
      if (gate.modal_open && !r.under_modal) continue;
      const bool matches =
          std::any_of(r.chords, r.chords + r.chord_count, [&](const Chord& c) { return chord_matches(c, *it); });
      if (!matches) continue;
      if (!r.gate || r.gate(gate)) {
        fired = &r;
        break;
      }
      if (r.taken_when_shut) {
        taken = true;
        break;
      }
    }
    if (fired) out.push(fired->command);
    const bool consumed = taken || (fired && fired->command != Command::Escape);
    it = consumed ? keys.erase(it) : std::next(it);
  }
}

std::string tip_keys(Command c) {
  const Row* r = row_of(c);
  if (!r) return {};
  const Chord& chord = r->chords[0];
  std::string out;
  if (chord.mods & kCommand) out += kCommandText;
  if (chord.mods & kShift) out += "Shift+";
  if (chord.mods & kAlt) out += "Alt+";
  out += key_text(chord.key);
  return out;
}

}  // namespace client::frame::commands
