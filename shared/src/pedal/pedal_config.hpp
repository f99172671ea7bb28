#pragma once
// Page-turn pedal settings: which key does what, debounce and feedback.
#include <cstdint>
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
};

}  // namespace shared::pedal
