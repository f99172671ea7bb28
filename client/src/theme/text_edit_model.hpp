#pragma once
// The editing model shared by every text field: a UTF-8 buffer with a caret and a selection
// (character indices), moves by grapheme cluster and by word, undo and redo. No drawing here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/bidi/caret.hpp"

namespace client::theme {

using CursorRange = bidi::CursorRange;

enum class EditKind : uint8_t { None, Typing, Deleting, Other };

struct EditorState {
  std::optional<CursorRange> cursor;
  struct Snapshot {
    std::string text;
    CursorRange cursor;
  };
  std::vector<Snapshot> undo, redo;
  EditKind last_kind = EditKind::None;
  double last_edit_time = -1;
  float scroll_x = 0, scroll_y = 0;
  double caret_blink_origin = 0;
};

// Typing within this many seconds of the previous keystroke joins the same undo step.
inline constexpr double kUndoGroupSeconds = 1.0;
inline constexpr std::size_t kUndoLimit = 100;

class Editor {
 public:
  Editor(std::string& text, EditorState& state, double now = 0) : text_(text), st_(state), now_(now) {}

  std::size_t length() const;
  CursorRange cursor() const;
  void set_cursor(CursorRange c);
  std::string selected_text() const;

  // Replaces the selection by `s` (typing, paste, an input-method commit).
  void insert(std::string_view s);
  bool erase_selection();
  // Removes the grapheme cluster before / after the caret, or the selection.
  void backspace();
  void delete_forward();
  // Word deletion (Alt or Control with Backspace / Delete).
  void delete_word_back();
  void delete_word_forward();

  void move_left(bool extend);  // one grapheme cluster, logical order
  void move_right(bool extend);
  void move_word_left(bool extend);
  void move_word_right(bool extend);
  void move_to(std::size_t index, bool extend);
  void select_all();

  bool undo();
  bool redo();

 private:
  void snapshot(EditKind kind);
  std::size_t clamp(std::size_t i) const;
  std::string& text_;
  EditorState& st_;
  double now_;
};

}  // namespace client::theme
