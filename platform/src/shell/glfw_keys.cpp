/*
 * Maps GLFW's integer key codes, modifier bits and code points to the shell's Key, Modifiers and
 * UTF-8 text. The lookup with a layout name tries the name first and falls back on the lookup by
 * code, which goes by US positions. modifiers_after_glfw_key corrects the bit mask for one key and
 * passes it to modifiers_from_glfw, so both agree on what the bits mean. Nothing here holds state;
 * GLFW supplies constants alone, and no call into it is made.
 */
#include "platform/src/shell/glfw_keys.hpp"

#include <GLFW/glfw3.h>

#include "base/src/utf8.hpp"

namespace platform::shell {

std::optional<Key> key_from_glfw(int k) {
  if (k >= GLFW_KEY_A && k <= GLFW_KEY_Z) {
    // The offset works because GLFW numbers its letters in one run and relies on Key doing the
    // same: GLFW_KEY_C is 2 past GLFW_KEY_A and gives Key::A + 2. An enumerator put inside Key's
    // run would shift the letters after it; the digits and function keys below have the same
    // condition.
    return static_cast<Key>(static_cast<int>(Key::A) + (k - GLFW_KEY_A));
  }
  if (k >= GLFW_KEY_0 && k <= GLFW_KEY_9) {
    return static_cast<Key>(static_cast<int>(Key::Num0) + (k - GLFW_KEY_0));
  }
  // Keypad digits give the same Key as the main row, so a caller cannot tell the two apart.
  if (k >= GLFW_KEY_KP_0 && k <= GLFW_KEY_KP_9) {
    return static_cast<Key>(static_cast<int>(Key::Num0) + (k - GLFW_KEY_KP_0));
  }
  // GLFW's function keys go on to F25; those past F20 reach the switch's default and give nothing.
  if (k >= GLFW_KEY_F1 && k <= GLFW_KEY_F20) {
    return static_cast<Key>(static_cast<int>(Key::F1) + (k - GLFW_KEY_F1));
  }
  switch (k) {
    case GLFW_KEY_DOWN: return Key::ArrowDown;
    case GLFW_KEY_LEFT: return Key::ArrowLeft;
    case GLFW_KEY_RIGHT: return Key::ArrowRight;
    case GLFW_KEY_UP: return Key::ArrowUp;
    case GLFW_KEY_ESCAPE: return Key::Escape;
    case GLFW_KEY_TAB: return Key::Tab;
    case GLFW_KEY_BACKSPACE: return Key::Backspace;
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER: return Key::Enter;
    case GLFW_KEY_SPACE: return Key::Space;
    case GLFW_KEY_INSERT: return Key::Insert;
    case GLFW_KEY_DELETE: return Key::Delete;
    case GLFW_KEY_HOME: return Key::Home;
    case GLFW_KEY_END: return Key::End;
    case GLFW_KEY_PAGE_UP: return Key::PageUp;
    case GLFW_KEY_PAGE_DOWN: return Key::PageDown;
    case GLFW_KEY_MINUS:
    case GLFW_KEY_KP_SUBTRACT: return Key::Minus;
    case GLFW_KEY_EQUAL:
    case GLFW_KEY_KP_ADD: return Key::Equals;
    case GLFW_KEY_COMMA: return Key::Comma;
    case GLFW_KEY_PERIOD:
    case GLFW_KEY_KP_DECIMAL: return Key::Period;
    case GLFW_KEY_SLASH:
    case GLFW_KEY_KP_DIVIDE: return Key::Slash;
    case GLFW_KEY_SEMICOLON: return Key::Semicolon;
    case GLFW_KEY_APOSTROPHE: return Key::Quote;
    case GLFW_KEY_LEFT_BRACKET: return Key::LeftBracket;
    case GLFW_KEY_RIGHT_BRACKET: return Key::RightBracket;
    case GLFW_KEY_BACKSLASH: return Key::Backslash;
    case GLFW_KEY_GRAVE_ACCENT: return Key::Backtick;
    default: return std::nullopt;
  }
}

// The name counts only when it is exactly one byte long. "ü" takes two bytes in UTF-8, so that key
// goes by its code, and where a US keyboard has the left bracket it becomes LeftBracket.
std::optional<Key> key_from_glfw(int k, const char* name) {
  // Keypad keys keep their own meaning whatever the layout's main keys are.
  if (name && name[0] != '\0' && name[1] == '\0' && !(k >= GLFW_KEY_KP_0 && k <= GLFW_KEY_KP_EQUAL)) {
    const char c = name[0];
    if (c >= 'a' && c <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
    switch (c) {
      case '-': return Key::Minus;
      // A plus key and an equals key share one Key, as in the lookup by code.
      case '=':
      case '+': return Key::Equals;
      case ',': return Key::Comma;
      case '.': return Key::Period;
      case '/': return Key::Slash;
      case ';': return Key::Semicolon;
      case '\'': return Key::Quote;
      case '[': return Key::LeftBracket;
      case ']': return Key::RightBracket;
      case '\\': return Key::Backslash;
      case '`': return Key::Backtick;
      // A one-byte name with no case here, such as "#", is not an error: it leaves the switch and
      // the code decides.
      default: break;
    }
  }
  return key_from_glfw(k);
}

// The command flag follows Ctrl and mac_cmd stays false. The Super bit is not carried over, so
// Super alone yields no modifiers.
Modifiers modifiers_from_glfw(int mods) {
  Modifiers m;
  m.alt = (mods & GLFW_MOD_ALT) != 0;
  m.ctrl = (mods & GLFW_MOD_CONTROL) != 0;
  m.shift = (mods & GLFW_MOD_SHIFT) != 0;
  m.mac_cmd = false;
  m.command = m.ctrl;
  return m;
}

bool is_glfw_modifier_key(int k) {
  switch (k) {
    case GLFW_KEY_LEFT_SHIFT:
    case GLFW_KEY_RIGHT_SHIFT:
    case GLFW_KEY_LEFT_CONTROL:
    case GLFW_KEY_RIGHT_CONTROL:
    case GLFW_KEY_LEFT_ALT:
    case GLFW_KEY_RIGHT_ALT:
    case GLFW_KEY_LEFT_SUPER:
    case GLFW_KEY_RIGHT_SUPER: return true;
    default: return false;
  }
}

// Setting or clearing the key's own bit gives the right state whether or not GLFW had already
// counted it: Shift going down with mods 0 yields shift on, Shift going up with GLFW_MOD_SHIFT
// still set yields shift off. For a key that is no modifier, bit stays 0 and mods pass unchanged.
Modifiers modifiers_after_glfw_key(int k, bool down, int mods) {
  int bit = 0;
  switch (k) {
    case GLFW_KEY_LEFT_SHIFT:
    case GLFW_KEY_RIGHT_SHIFT: bit = GLFW_MOD_SHIFT; break;
    case GLFW_KEY_LEFT_CONTROL:
    case GLFW_KEY_RIGHT_CONTROL: bit = GLFW_MOD_CONTROL; break;
    case GLFW_KEY_LEFT_ALT:
    case GLFW_KEY_RIGHT_ALT: bit = GLFW_MOD_ALT; break;
    case GLFW_KEY_LEFT_SUPER:
    case GLFW_KEY_RIGHT_SUPER: bit = GLFW_MOD_SUPER; break;
    default: break;
  }
  return modifiers_from_glfw(down ? (mods | bit) : (mods & ~bit));
}

std::string utf8_of(unsigned int c) {
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return {};  // control characters
  // Surrogates are UTF-16 halves without a valid UTF-8 form. Testing before the cast means
  // base::utf8_of receives Unicode scalar values only.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return {};
  return base::utf8_of(static_cast<char32_t>(c));
}

}  // namespace platform::shell
