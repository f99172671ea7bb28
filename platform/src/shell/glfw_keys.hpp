#pragma once
// Translating GLFW's key codes, modifier bits and characters into the shell's raw events.
#include <optional>
#include <string>

#include "platform/src/shell/input.hpp"

namespace platform::shell {

std::optional<Key> key_from_glfw(int glfw_key);
// A printable key by the character the keyboard's layout gives it (`layout_name`, the window
// system's name for the key: "+" for the German layout's plus key, "a" for the AZERTY key where
// a US keyboard has Q), so that a shortcut named by its character is found where the user's
// keyboard has that character; a key whose character names no key of ours (a letter of another
// script, a dead key), and a key without a name, go by their place on a US keyboard.
std::optional<Key> key_from_glfw(int glfw_key, const char* layout_name);
Modifiers modifiers_from_glfw(int glfw_mods);
bool is_glfw_modifier_key(int glfw_key);
// The modifiers once a modifier key has gone down or up (GLFW's mods for that very event may
// still describe the state before it).
Modifiers modifiers_after_glfw_key(int glfw_key, bool down, int glfw_mods);
// UTF-8 for a code point; empty for surrogates, values beyond U+10FFFF and control characters
// (those arrive as keys).
std::string utf8_of(unsigned int codepoint);

}  // namespace platform::shell
