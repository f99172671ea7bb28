#pragma once
// The text editor widget every field draws with: single or multi-line, caret and selection by
// grapheme cluster, mouse selection (click, drag, double and triple click), clipboard, undo,
// input-method commits, and a replaceable layout (the right-to-left caret layout by default).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/bidi/galley.hpp"
#include "client/src/text_edit/editor.hpp"
#include "client/src/theme/shapes.hpp"

struct ImGuiContext;

namespace client::text_edit {

using theme::Color32;
using theme::Family;
using theme::Rect;
using theme::Vec2;

// Lays the edited text out for a wrap width.
using Layouter = std::function<bidi::Galley(std::string_view text, float wrap)>;

struct FieldLook {
  Color32 background, outline_idle, outline_hovered, outline_focused;
  float outline_width = 1, rounding = 6;
};

struct EditorOptions {
  std::string hint;
  Color32 hint_color;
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
  bool enter_submits = true;  // single-line: Enter ends editing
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

// Committed input-method text for the focused editor, inserted on its next frame.
void ime_commit(std::string_view text);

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

}  // namespace client::text_edit

namespace client::text_edit {

// A Backspace or Delete press of the coming frame, with the modifiers held, as the window
// delivered it (a held key's repeats are presses too).
struct DeletionPress {
  bool forward = false;  // Delete; Backspace otherwise
  bool alt = false;
  bool command = false;
};

// Hands the coming frame's Backspace and Delete presses, in the order they were made, to the
// editors of `context`; called before the frame begins. Without it an editor sees at most one
// press of each key per frame.
void set_coming_deletion_presses(ImGuiContext* context, std::vector<DeletionPress> presses);

// Just before an editor runs: takes this frame's plain Backspace and Delete presses (Shift
// allowed) away from it and deletes one whole grapheme cluster per press itself, in the order
// of the presses. Only for a focused editor with a collapsed caret, and not in a frame that also
// types, pastes or composes.
void grapheme_key_prepass(uint32_t id, std::string& text);

}  // namespace client::text_edit
