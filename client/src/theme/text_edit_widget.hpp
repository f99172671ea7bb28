#pragma once
// The text editor widget every field draws with: single or multi-line, caret and selection by
// grapheme cluster, mouse selection (click, drag, double and triple click), clipboard, undo,
// input-method commits, and a replaceable layout (the right-to-left caret layout by default).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/bidi/caret.hpp"
#include "client/src/bidi/galley.hpp"
#include "client/src/text_graphemes/text_graphemes.hpp"
#include "client/src/theme/text_edit_model.hpp"
#include "client/src/theme/shapes.hpp"

struct ImGuiContext;

namespace client::theme {

// Lays the edited text out for a wrap width.
using Layouter = bidi::Layouter;

struct FieldLook {
  Color32 background, outline_idle, outline_hovered, outline_focused;
  float outline_width = 1, rounding = 6;
};

struct EditorOptions {
  std::string hint;
  Color32 hint_color;
  float hint_size = 0;  // 0: the text's size
  bool hint_italic = false;
  float font_size = 14;
  Family family = Family::Proportional;
  Color32 text_color;
  Color32 selection;  // the fill behind selected text (transparent: none)
  Color32 caret_color;
  bool multiline = false;
  int rows = 1;  // visible rows of a multi-line editor
  float width = 200;
  float height = 0;  // 0: from the rows
  Vec2 margin{4, 2};
  bool align_right = false;
  // Where the rows end for the text as it stands after this frame's typing, from the field's left
  // edge: right-aligned there when it gives a place, laid out from the left when it gives none.
  // Unset: `align_right` decides, at the field's right edge less the margin.
  std::function<std::optional<float>(std::string_view)> rows_end_for;
  // Whether the text is cut at the field's left and right edges (it always is at its top and
  // bottom).
  bool clip_sides = true;
  bool enter_submits = true;  // single-line: Enter ends editing
  // A password: every character shown as a bullet, nothing copied or cut out of it, and no word
  // inside it found by a double click or a word step.
  bool password = false;
  FieldLook look;
  bool frame = true;
  Layouter layouter;  // empty: the caret layout of the text in the font
};

struct EditorOutput {
  uint32_t id = 0;
  Rect rect;
  bool hovered = false, clicked = false, focused = false, changed = false, submitted = false, lost_focus = false;
  bool dragged = false;
  int click_count = 0;
  Vec2 pointer;  // where the pointer pressed, clicked or dragged this frame
  bool has_pointer = false;
  bidi::Galley galley;
  Vec2 galley_pos;
};

// Draws and runs the editor at the cursor position of the current window.
EditorOutput text_editor(const char* id, std::string& text, const EditorOptions& options);
EditorOutput text_editor(uint32_t id, std::string& text, const EditorOptions& options);

// The stored state of an editor (created on first use).
EditorState& editor_state(uint32_t id);
EditorState* find_editor_state(uint32_t id);
bool has_focus(uint32_t id);
void request_focus(uint32_t id);
void surrender_focus(uint32_t id);

// Keys an earlier pass of this frame has already acted on; the editor then ignores them.
void consume_key(int key_index);
bool key_consumed(int key_index);

// The character index nearest to a point of a laid-out block (x, y relative to the block).
std::size_t hit_index(const bidi::Galley& g, Vec2 p);
// The caret's x and row for a character index.
struct CaretPos {
  float x;
  std::size_t row;
};
CaretPos caret_position(const bidi::Galley& g, std::size_t index);

}  // namespace client::theme

namespace client::theme {

// A Backspace or Delete press of the coming frame, with the modifiers held, as the window
// delivered it.
using DeletionPress = text_graphemes::DeletionPress;

// Hands the coming frame's Backspace and Delete presses, in the order they were made, to the
// editors of `context`; called before the frame begins. Without it an editor sees at most one
// press of each key per frame.
void set_coming_deletion_presses(ImGuiContext* context, std::vector<DeletionPress> presses);

// The current window's region as the grapheme pass before an editor reads it: the editors'
// focus and stored state, and this frame's presses, from the window's list of them when it
// handed one, else from the keys' state. Made for one pass, just before the editor runs.
class ToolkitEditorRegion final : public text_graphemes::EditorRegion {
 public:
  bool has_focus(uint32_t id) override;
  std::optional<bidi::CursorRange> stored_cursor(uint32_t id) override;
  bool types_pastes_or_composes() override;
  std::optional<std::vector<DeletionPress>> deletion_presses() override;
  void remove_presses(uint32_t id, const std::vector<DeletionPress>& taken, std::vector<DeletionPress> left) override;
  void store_cursor(uint32_t id, std::size_t c) override;

 private:
  bool listed_ = false;  // the presses came from the window's list
};

}  // namespace client::theme
