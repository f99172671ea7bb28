#pragma once
// The menus' chord key as the application tests press it: Control, with Command held too.
#include "platform/src/shell/input.hpp"

namespace client::chord_testing {

inline platform::shell::Modifiers ctrl(bool shift = false) {
  platform::shell::Modifiers m;
  m.ctrl = true;
  m.command = true;
  m.shift = shift;
  return m;
}

}  // namespace client::chord_testing
