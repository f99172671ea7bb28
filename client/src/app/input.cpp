// Keyboard input before the frame: composition in input methods, and whether text entry has the
// keys.
#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/src/app/app.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/app/ime.hpp"
#include "client/src/app/library_window_calls.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/app/window.hpp"
#include "client/src/theme/text_edit_widget.hpp"
#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/keyboard/keyboard.hpp"
#include "client/src/theme/dropdown.hpp"
#include "client/src/canvas/board_draw.hpp"

namespace client::app {

namespace {

// Whether a text field has the keyboard in the frame about to begin. The widgets of the last frame
// asked for text input, and the toolkit takes that as its flag only when the next frame begins:
// read before the frame, the request itself is the fresh answer, so that a field that took the
// focus in the last frame has the keys of this one (the flag would still say no).
bool text_input_asked(ImGuiContext* imgui) {
  if (!imgui) return false;
  return imgui->WantTextInputNextFrame > 0;
}

}  // namespace

void PdfViewerApp::raw_input_hook(ImGuiContext* imgui, platform::shell::RawInput& input) {
  window::apply_theme(*this, imgui);
  // A composition ends in the first batch after its field gave the keyboard up.
  const ime::FilterState s =
      ime::filter_events(input.events, ime_composing, ime_committed, text_input_asked(imgui));
  ime_composing = s.composing;
  ime_committed = s.committed;
  // Several Backspace or Delete presses can arrive within one frame; the text editors take them
  // one by one, in order, from this list (the toolkit's key state only shows that a key went down).
  std::vector<theme::DeletionPress> deletions;
  for (const auto& e : input.events) {
    const auto* k = std::get_if<platform::shell::KeyEvent>(&e);
    if (!k || !k->pressed || (k->key != platform::shell::Key::Backspace && k->key != platform::shell::Key::Delete))
      continue;
    deletions.push_back({.forward = k->key == platform::shell::Key::Delete,
                         .alt = k->modifiers.alt,
                         .command = k->modifiers.command || k->modifiers.ctrl || k->modifiers.mac_cmd,
                         .repeat = k->repeat});
  }
  theme::set_coming_deletion_presses(imgui, std::move(deletions));
  library_calls::follow_focus(*this, input);
  // The one reading of who has the keyboard in this frame, before any key is read; the modal
  // windows' order is kept first, so that a window opened last frame lies over those before it.
  frame_slots.restack();
  keyboard = keyboard_owner(imgui);
  // Tab takes the keyboard to the controls beside the board (the rail first, then the strip, when
  // the toolkit's focus is on none of them); Escape or a click gives it back.
  static const std::vector<std::string_view> kEntered{"tool_rail", "##toolbox_strip"};
  const bool control_keys =
      client::frame::follow_control_focus(imgui, control_focus, input.events, keyboard, canvas::kBoardWindow, kEntered);
  client::frame::set_frame_keyboard(imgui, keyboard);
  // A dropdown inside a modal window that another modal window covers closes on the Escape but
  // leaves it to the window on top; any other dropdown takes it (in another toolkit context
  // nothing is refused).
  theme::set_dropdown_escape_gate(
      [imgui, top = keyboard.top_window, open = frame_slots.modal_windows_open()](std::string_view window) {
        if (ImGui::GetCurrentContext() != imgui || top.empty() || window == top) return true;
        return std::find(open.begin(), open.end(), window) == open.end();
      });

  // The presses of this input are read for the pedal, commands and tool keys once, here; what
  // they leave stays for the board's zoom and key scroll.
  const std::size_t kept = board->keys.size();
  board::gather_zoom_input(*board, input);
  std::vector<platform::shell::KeyEvent> fresh(board->keys.begin() + static_cast<std::ptrdiff_t>(kept),
                                               board->keys.end());
  board->keys.resize(kept);
  // A control beside the board that holds the focus takes its keys from the pedal and the board.
  if (control_keys) client::frame::drop_control_keys(fresh);
  // The pedal reads first: a key bound to it (or the key it is learning) reaches no chord, tool
  // letter, digit or widget after it.
  if (history && chrome && audio) {
    const std::vector<platform::shell::KeyEvent> before = fresh;
    board::take_pedal_keys(*board, fresh, history->config.pedal,
                           board_calls::pedal_gate(*this, window && window->fullscreen),
                           static_cast<std::uint64_t>(input.time * 1000.0));
    ::client::keyboard::hide_taken_presses(imgui, before, fresh);
  }
  const std::vector<platform::shell::KeyEvent> frame_keys = fresh;
  // The frame's chords, then the board's (their actions carried out at their steps of the frame),
  // then the rows beside other features and the tool keys. All are read before the frame begins,
  // so that no text field of the frame sees a chord they take.
  menu_shortcuts(imgui, commands::KeyGroup::Frame, fresh);
  menu_shortcuts(imgui, commands::KeyGroup::Board, fresh);
  ::client::keyboard::take_keys(command_step::keyboard_deps(*this), imgui, frame_keys, fresh);
  board->keys.insert(board->keys.end(), fresh.begin(), fresh.end());
}

void PdfViewerApp::menu_shortcuts(ImGuiContext* imgui, commands::KeyGroup group,
                                  std::vector<platform::shell::KeyEvent>& keys) {
  ::client::keyboard::take_shortcuts(command_step::keyboard_deps(*this), imgui, group, keys);
}

// The editors of the board that edit a stored mark, and the comment inputs, stay text entry while
// they are open, even in a frame where their field has not (or no longer) the toolkit's focus: a
// click on one of their own controls must not turn the next letter into a tool. A new text's
// input has no controls of its own and commits when its field loses the focus, so its field holds
// the keys while it is open.
bool PdfViewerApp::text_entry_active(ImGuiContext* imgui) const {
  if (text_input_asked(imgui)) return true;
  const tools::PinState* pins = board && board->tools ? &board->tools->page.pins : nullptr;
  // A stored text mark being edited on the page, from the edit's start until it is committed (the
  // page tools' request becomes the input in place within the same frame).
  if (overlays && overlays->text.open && overlays->text.editing_id) return true;
  if (pins && pins->text_editing) return true;
  // A comment reopened for editing where it stands.
  if (overlays && overlays->composer.editing_id) return true;
  if (pins && pins->comment_editing) return true;
  // A new comment's input, opened by the page tools.
  if (overlays && overlays->composer.open) return true;
  if (pins && pins->comment_entry) return true;
  // A card of the comments panel being edited.
  if (rooms && rooms->comments_panel.editing) return true;
  return ime_composing;
}

client::frame::KeyboardOwner PdfViewerApp::keyboard_owner(ImGuiContext* imgui) const {
  std::string top = frame_slots.modal_window_on_top();
  const bool modal = !top.empty();
  return {.text_field = text_entry_active(imgui),
          .modal_window = modal,
          .blocked = frame_slots.frame_blocked(),
          .top_window = std::move(top)};
}

}  // namespace client::app
