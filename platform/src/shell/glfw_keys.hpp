#pragma once
// Translating GLFW's key codes, modifier bits and characters into the shell's raw events.
#include <optional>
#include <string>

#include "platform/src/shell/input.hpp"

namespace platform::shell {

std::optional<Key> key_from_glfw(int glfw_key);
Modifiers modifiers_from_glfw(int glfw_mods);
bool is_glfw_modifier_key(int glfw_key);
// The modifiers once a modifier key has gone down or up (GLFW's mods for that very event may
// still describe the state before it).
Modifiers modifiers_after_glfw_key(int glfw_key, bool down, int glfw_mods);
// UTF-8 for a code point; empty for surrogates, values beyond U+10FFFF and control characters
// (those arrive as keys).
std::string utf8_of(unsigned int codepoint);

}  // namespace platform::shell
