#include "platform/src/shell/imgui_input.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <bitset>
#include <cfloat>
#include <cstddef>

namespace platform::shell {

void install_key_map(ImGuiIO& io) {
  auto map = [&](ImGuiKey_ imgui_key, Key key) { io.KeyMap[imgui_key] = static_cast<int>(key); };
  map(ImGuiKey_Tab, Key::Tab);
  map(ImGuiKey_LeftArrow, Key::ArrowLeft);
  map(ImGuiKey_RightArrow, Key::ArrowRight);
  map(ImGuiKey_UpArrow, Key::ArrowUp);
  map(ImGuiKey_DownArrow, Key::ArrowDown);
  map(ImGuiKey_PageUp, Key::PageUp);
  map(ImGuiKey_PageDown, Key::PageDown);
  map(ImGuiKey_Home, Key::Home);
  map(ImGuiKey_End, Key::End);
  map(ImGuiKey_Insert, Key::Insert);
  map(ImGuiKey_Delete, Key::Delete);
  map(ImGuiKey_Backspace, Key::Backspace);
  map(ImGuiKey_Space, Key::Space);
  map(ImGuiKey_Enter, Key::Enter);
  map(ImGuiKey_Escape, Key::Escape);
  map(ImGuiKey_KeyPadEnter, Key::Enter);
  map(ImGuiKey_A, Key::A);
  map(ImGuiKey_C, Key::C);
  map(ImGuiKey_V, Key::V);
  map(ImGuiKey_X, Key::X);
  map(ImGuiKey_Y, Key::Y);
  map(ImGuiKey_Z, Key::Z);
}

namespace {

void set_modifiers(ImGuiIO& io, InputState& state, const Modifiers& m) {
  state.modifiers = m;
  io.KeyCtrl = m.ctrl;
  io.KeyShift = m.shift;
  io.KeyAlt = m.alt;
  io.KeySuper = m.mac_cmd;
}

// A key whose press types a character, with no modifier that makes it a chord.
bool types_character(const KeyEvent& e) {
  if (e.modifiers.ctrl || e.modifiers.alt || e.modifiers.mac_cmd || e.modifiers.command) return false;
  const auto k = static_cast<int>(e.key);
  return e.key == Key::Space || (k >= static_cast<int>(Key::Minus) && k <= static_cast<int>(Key::Z));
}

}  // namespace

bool apply_events(ImGuiIO& io, InputState& state, std::deque<Event>& queue, std::vector<FileDropped>& dropped,
                  bool typing) {
  std::bitset<kMouseButtonCount> buttons_changed;
  std::bitset<kKeyCount> keys_changed;
  bool key_acted = false;  // a press of a key that is not typed text went in this frame
  bool moved = false;
  float wheel_x = 0.0f;
  float wheel_y = 0.0f;
  state.trail.clear();

  while (!queue.empty()) {
    Event& event = queue.front();
    bool defer = false;
    if (auto* e = std::get_if<PointerMoved>(&event)) {
      // After a press or release the pointer stays put for this frame, so that the button
      // change happens where it was made.
      if (buttons_changed.any()) {
        defer = true;
      } else {
        state.pointer = e->pos;
        state.trail.push_back(e->pos);
        moved = true;
      }
    } else if (auto* e = std::get_if<PointerButtonEvent>(&event)) {
      auto b = static_cast<size_t>(e->button);
      if (b < state.buttons.size() && state.buttons[b] != e->pressed) {
        // A release after a move waits one frame, so a drag is seen held at its end point.
        if (buttons_changed[b] || (moved && !e->pressed)) {
          defer = true;
        } else {
          buttons_changed[b] = true;
          state.buttons[b] = e->pressed;
          state.pointer = e->pos;
          set_modifiers(io, state, e->modifiers);
        }
      }
    } else if (std::holds_alternative<PointerGone>(event)) {
      state.pointer = InputState{}.pointer;
    } else if (auto* e = std::get_if<ScrollEvent>(&event)) {
      wheel_x += e->delta.x;
      wheel_y += e->delta.y;
      set_modifiers(io, state, e->modifiers);
    } else if (auto* e = std::get_if<KeyEvent>(&event)) {
      auto k = static_cast<size_t>(e->key);
      const bool text_key = typing && types_character(*e);
      if (k < state.keys.size() && state.keys[k] != e->pressed) {
        if (keys_changed[k] && !text_key) {
          defer = true;
        } else {
          keys_changed[k] = true;
          state.keys[k] = e->pressed;
        }
      }
      if (!defer) {
        set_modifiers(io, state, e->modifiers);
        if (e->pressed && !types_character(*e)) key_acted = true;
      }
    } else if (auto* e = std::get_if<ModifiersChanged>(&event)) {
      // A chord's key is seen with the modifiers it was pressed with: Control let go before the
      // key itself (as X reports a quick Control+A) waits for the next frame.
      if (key_acted && !(e->modifiers == state.modifiers)) break;
      set_modifiers(io, state, e->modifiers);
    } else if (auto* e = std::get_if<TextEvent>(&event)) {
      // A text field reads this frame's text before its keys: text typed after such a key waits
      // for the frame after it, so the two keep their order. Text typed after a press waits too:
      // the field a click takes the keyboard from takes the letters typed before the click.
      if (key_acted || buttons_changed.any()) break;
      io.AddInputCharactersUTF8(e->text.c_str());
    } else if (auto* e = std::get_if<ImeCommitted>(&event)) {
      // A composition's result is typed text; the preedit itself is not shown by ImGui 1.86.
      if (key_acted || buttons_changed.any()) break;
      io.AddInputCharactersUTF8(e->text.c_str());
    } else if (auto* e = std::get_if<FileDropped>(&event)) {
      dropped.push_back(std::move(*e));
    } else if (auto* e = std::get_if<FocusChanged>(&event)) {
      if (state.focused != e->focused) {
        state.focused = e->focused;
        io.AddFocusEvent(e->focused);
        if (!e->focused) {
          // Keys and buttons released while another window had the focus never reach us.
          state.keys = {};
          state.buttons = {};
          set_modifiers(io, state, Modifiers{});
        }
      }
    }
    if (defer) break;
    queue.pop_front();
  }

  io.MousePos = ImVec2(state.pointer.x, state.pointer.y);
  for (size_t b = 0; b < state.buttons.size(); ++b) io.MouseDown[b] = state.buttons[b];
  for (size_t k = 0; k < state.keys.size(); ++k) io.KeysDown[k] = state.keys[k];
  io.MouseWheel += wheel_y;
  io.MouseWheelH += wheel_x;
  return !queue.empty();
}

bool text_field_has_keys() {
  const ImGuiContext* g = ImGui::GetCurrentContext();
  return g && g->WantTextInputNextFrame > 0;
}

bool key_down(Key key) { return ImGui::IsKeyDown(static_cast<int>(key)); }

void take_key_press(ImGuiContext* imgui, Key key) {
  if (!imgui) return;
  ImGuiContext* const current = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui);
  ImGuiIO& io = ImGui::GetIO();
  const auto index = static_cast<std::size_t>(key);
  if (index < IM_ARRAYSIZE(io.KeysDownDuration) && io.KeysDownDuration[index] <= 0.0f)
    io.KeysDownDuration[index] = FLT_MIN;
  ImGui::SetCurrentContext(current);
}

bool key_pressed(Key key, bool repeat) { return ImGui::IsKeyPressed(static_cast<int>(key), repeat); }

}  // namespace platform::shell
