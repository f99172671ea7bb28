#include "client/src/chrome/shell_chords.hpp"

#include <algorithm>

namespace client::chrome {

namespace {
using ShellKey = platform::shell::Key;
}  // namespace

int chord_key(ShellKey k) {
  const int v = static_cast<int>(k);
  if (k >= ShellKey::A && k <= ShellKey::Z) return keys::A + (v - static_cast<int>(ShellKey::A));
  if (k >= ShellKey::Num0 && k <= ShellKey::Num9) return keys::Zero + (v - static_cast<int>(ShellKey::Num0));
  if (k >= ShellKey::F1 && k <= ShellKey::F20) return keys::F11 - 10 + (v - static_cast<int>(ShellKey::F1));
  switch (k) {
    case ShellKey::Escape: return keys::Escape;
    case ShellKey::ArrowRight: return keys::Right;
    case ShellKey::ArrowLeft: return keys::Left;
    case ShellKey::Minus: return keys::Minus;
    case ShellKey::Equals: return keys::Equal;
    case ShellKey::Comma: return keys::Comma;
    case ShellKey::Space: return keys::Space;
    default: return 0;
  }
}

uint8_t chord_mods(const platform::shell::Modifiers& m) {
  uint8_t out = 0;
  if (m.shift) out |= mods::Shift;
  if (m.ctrl) out |= mods::Ctrl;
  if (m.alt) out |= mods::Alt;
  if (m.mac_cmd) out |= mods::Super;
  return out;
}

ShellChords chord_input_from(const platform::shell::RawInput& raw, bool text_focus) {
  ShellChords out;
  out.input.text_focus = text_focus;
  for (std::size_t i = 0; i < raw.events.size(); ++i) {
    const auto* k = std::get_if<platform::shell::KeyEvent>(&raw.events[i]);
    if (!k || !k->pressed) continue;
    const int code = chord_key(k->key);
    if (code == 0) continue;
    out.input.presses.push_back({code, chord_mods(k->modifiers), false});
    out.event_index.push_back(i);
  }
  return out;
}

}  // namespace client::chrome
