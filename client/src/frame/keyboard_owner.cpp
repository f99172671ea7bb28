#include "client/src/frame/keyboard_owner.hpp"

#include <algorithm>

#include "imgui.h"
#include "imgui_internal.h"

namespace client::frame {

namespace {
const KeyboardOwner board_owner;
KeyboardOwner frame_owner;
const void* frame_toolkit = nullptr;

bool pressed(ImGuiKey key) { return ImGui::GetCurrentContext() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }
using platform::shell::Key;
using platform::shell::KeyEvent;
using platform::shell::Modifiers;

bool bare(const Modifiers& m) { return !m.alt && !m.ctrl && !m.shift && !m.mac_cmd && !m.command; }

bool control_key(Key k) {
  switch (k) {
    case Key::Space:
    case Key::Enter:
    case Key::ArrowLeft:
    case Key::ArrowRight:
    case Key::ArrowUp:
    case Key::ArrowDown:
    case Key::Escape: return true;
    default: return false;
  }
}

// A window beside the board that the traversal may enter: shown, taking the pointer and the
// keyboard's navigation, and neither the board's own window nor a tooltip.
bool enterable(const ImGuiWindow* w, std::string_view board_window) {
  if (!w || !w->WasActive || w->Hidden) return false;
  const ImGuiWindow* root = w->RootWindow ? w->RootWindow : w;
  if (root->Name && std::string_view(root->Name) == board_window) return false;
  return !(w->Flags & (ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_Tooltip));
}
}  // namespace

bool follow_control_focus(ImGuiContext* imgui, ControlFocus& focus, const std::vector<platform::shell::Event>& events,
                          KeyboardOwner& owner, std::string_view board_window,
                          const std::vector<std::string_view>& entry_windows) {
  bool tab = false, escape = false, pointer = false, window_left = false;
  for (const platform::shell::Event& e : events) {
    if (const auto* k = std::get_if<KeyEvent>(&e); k && k->pressed) {
      const Modifiers& m = k->modifiers;
      if (k->key == Key::Tab && !m.alt && !m.ctrl && !m.command && !m.mac_cmd) tab = true;
      if (k->key == Key::Escape && bare(m)) escape = true;
    } else if (const auto* b = std::get_if<platform::shell::PointerButtonEvent>(&e); b && b->pressed) {
      pointer = true;
    } else if (const auto* f = std::get_if<platform::shell::FocusChanged>(&e); f && !f->focused) {
      window_left = true;
    }
  }
  const bool was_held = focus.held;
  if (focus.held) {
    if (escape || pointer || window_left || owner.modal_window || owner.text_field)
      focus = {};
    else if (imgui && imgui->NavId == 0 && ++focus.unfocused > 1)
      focus = {};
    else if (imgui && imgui->NavId != 0)
      focus.unfocused = 0;
  }
  if (!focus.held && !was_held && tab && imgui && owner.board() && !owner.modal_window) {
    ImGuiWindow* into = imgui->NavWindow && enterable(imgui->NavWindow, board_window) ? imgui->NavWindow : nullptr;
    for (std::string_view name : entry_windows) {
      if (into) break;
      ImGuiWindow* w = ImGui::FindWindowByName(std::string(name).c_str());
      if (enterable(w, board_window)) into = w;
    }
    if (into) {
      if (into != imgui->NavWindow) ImGui::FocusWindow(into);
      focus = {.held = true, .unfocused = 0};
    }
  }
  if (was_held && !focus.held && imgui) {
    // The focus frame goes with the keys, and the pointer hovers again at once.
    imgui->NavId = 0;
    imgui->NavDisableHighlight = true;
    imgui->NavDisableMouseHover = false;
  }
  owner.control = focus.held;
  const bool took = was_held || focus.held;
  if (!imgui) return took;
  // The toolkit's navigation (Tab and the arrows move the focus between a window's controls,
  // Space presses the focused one) is on only where nothing else reads those keys: under a window
  // that blocks the frame, or while a control beside the board holds the focus. No text field has
  // the keys then.
  if ((owner.blocked || focus.held) && !owner.text_field)
    imgui->IO.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  else
    imgui->IO.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
  return took;
}

void drop_control_keys(std::vector<KeyEvent>& keys) {
  std::erase_if(keys, [](const KeyEvent& k) { return k.pressed && bare(k.modifiers) && control_key(k.key); });
}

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
