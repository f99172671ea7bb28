#include "client/src/frame/keyboard_owner.hpp"

#include "imgui.h"

namespace client::frame {

namespace {
const KeyboardOwner board_owner;
KeyboardOwner frame_owner;
const void* frame_toolkit = nullptr;

bool pressed(ImGuiKey key) { return ImGui::GetCurrentContext() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }
}  // namespace

const KeyboardOwner& frame_keyboard() {
  return frame_toolkit && frame_toolkit == ImGui::GetCurrentContext() ? frame_owner : board_owner;
}

void set_frame_keyboard(const void* toolkit, const KeyboardOwner& owner) {
  frame_toolkit = toolkit;
  frame_owner = owner;
}

bool escape_for(std::string_view window) { return frame_keyboard().keys_for(window) && pressed(ImGuiKey_Escape); }

bool escape_beside_board() { return frame_keyboard().beside_board() && pressed(ImGuiKey_Escape); }

bool escape_pressed() { return pressed(ImGuiKey_Escape); }

}  // namespace client::frame
