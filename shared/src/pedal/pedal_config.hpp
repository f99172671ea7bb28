#pragma once
// Page-turn pedal settings: which key does what, debounce and feedback.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/fields.hpp"

namespace shared::pedal {

namespace key {
#define TESSALINE_PEDAL_UNIT_KEY(Name)            \
  struct Name {                                   \
    TESSALINE_RECORD(Name)                        \
    bool operator==(const Name&) const = default; \
  };
TESSALINE_PEDAL_UNIT_KEY(PageDown)
TESSALINE_PEDAL_UNIT_KEY(PageUp)
TESSALINE_PEDAL_UNIT_KEY(ArrowDown)
TESSALINE_PEDAL_UNIT_KEY(ArrowUp)
TESSALINE_PEDAL_UNIT_KEY(ArrowRight)
TESSALINE_PEDAL_UNIT_KEY(ArrowLeft)
TESSALINE_PEDAL_UNIT_KEY(Space)
TESSALINE_PEDAL_UNIT_KEY(Enter)
TESSALINE_PEDAL_UNIT_KEY(Backspace)
#undef TESSALINE_PEDAL_UNIT_KEY
// One character, written as a one-character string.
struct Char {
  char32_t ch = U' ';
  TESSALINE_NEWTYPE(Char, ch)
  bool operator==(const Char&) const = default;
};
struct RawKeyCode {
  std::uint32_t code = 0;
  TESSALINE_NEWTYPE(RawKeyCode, code)
  bool operator==(const RawKeyCode&) const = default;
};
}  // namespace key

using StandardPedalKey =
    std::variant<key::PageDown, key::PageUp, key::ArrowDown, key::ArrowUp, key::ArrowRight, key::ArrowLeft, key::Space,
                 key::Enter, key::Backspace, key::Char, key::RawKeyCode>;

enum class PedalAction {
  NextPage,
  PreviousPage,
  NextHalfPage,
  PreviousHalfPage,
  FirstPage,
  LastPage,
  ToggleMetronome,
  None
};
TESSALINE_ENUM(PedalAction, NextPage, PreviousPage, NextHalfPage, PreviousHalfPage, FirstPage, LastPage,
               ToggleMetronome, None)

// "Next Page", "Previous Half-Page", "Metronome", "Nothing".
std::string_view label(PedalAction action);

// "Page Down", "Key 'Q'" (the character in full upper case, so ß shows as 'SS'), "Key code 70".
std::string label(const StandardPedalKey& key);

struct PedalKeyHash {
  std::size_t operator()(const StandardPedalKey& key) const;
};

using PedalBinding = std::pair<StandardPedalKey, PedalAction>;

// Page Down, Right, Down, Enter and Space turn forward; Page Up, Left, Up and Backspace back.
std::vector<PedalBinding> standard_key_bindings();

struct PedalConfig {
  bool enabled = true;
  std::uint64_t debounce_ms = 450;
  bool suppress_key_repeat = true;
  bool visual_feedback = true;
  bool haptic_feedback = true;
  // The first binding of a key wins. The default list is made in pedal_config.cpp.
  std::vector<PedalBinding> key_bindings = standard_key_bindings();
  TESSALINE_RECORD(PedalConfig, enabled, debounce_ms, suppress_key_repeat, visual_feedback, haptic_feedback,
                   key_bindings)
  TESSALINE_FIELD_OPTIONS(base::every_field_defaulted())
  bool operator==(const PedalConfig&) const = default;

  // The desktop application's default: the plain default without the up and down arrows.
  static PedalConfig desktop_default();
  // Debounce clamped to 100..1500 ms; later bindings of a key already bound are dropped.
  PedalConfig normalized() const;

  // The action of the key's first binding; empty when the key has none (a binding to None gives None).
  std::optional<PedalAction> action_for(const StandardPedalKey& key) const;
  // The key's first binding takes the action in its place; a key without one is bound at the end.
  void bind(const StandardPedalKey& key, PedalAction action);
  void unbind(const StandardPedalKey& key);
};

// Turns key-downs and key-ups into page actions: a held key fires once (unless repeats are
// allowed), and two actions are at least the debounce time apart, whichever keys fired them.
// Lives as long as the application and is never stored.
struct PedalFilterState {
  std::optional<std::uint64_t> last_fire_ms;
  std::unordered_set<StandardPedalKey, PedalKeyHash> held_keys;

  std::optional<PedalAction> process_event(const StandardPedalKey& key, bool pressed, bool repeat, std::uint64_t now_ms,
                                           const PedalConfig& config);
  // Forgets the held keys (focus lost, settings changed); the debounce clock stays.
  void release_all() { held_keys.clear(); }
};

}  // namespace shared::pedal
