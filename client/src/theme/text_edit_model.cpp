/*
 * Applies edits, caret moves and undo to a text and an EditorState that the caller owns; an Editor
 * holds only references to them and the current time, so history and caret outlive it. Positions
 * are character indices and become byte offsets only where the string is cut or extended. An
 * editing method calls snapshot before it touches the text or the caret, since the undo entry must
 * hold both as they were. The stored caret may be absent or past the end of a text changed
 * elsewhere, so methods read it through cursor().
 */
#include "client/src/theme/text_edit_model.hpp"

#include <algorithm>

#include "client/src/bidi/utf.hpp"
#include "client/src/text_graphemes/text_graphemes.hpp"

namespace client::theme {

std::size_t Editor::length() const { return bidi::char_count(text_); }
std::size_t Editor::clamp(std::size_t i) const { return std::min(i, length()); }

// With no caret stored yet, it counts as collapsed at the end of the text.
CursorRange Editor::cursor() const {
  CursorRange c = st_.cursor.value_or(CursorRange{length(), length()});
  return {clamp(c.primary), clamp(c.secondary)};
}

void Editor::set_cursor(CursorRange c) { st_.cursor = CursorRange{clamp(c.primary), clamp(c.secondary)}; }

std::string Editor::selected_text() const {
  CursorRange c = cursor();
  std::size_t a = bidi::byte_offset(text_, c.lo()), b = bidi::byte_offset(text_, c.hi());
  return text_.substr(a, b - a);
}

// Each joined edit renews the time, so keystrokes at 0.0, 0.8 and 1.6 s form one undo step
// although they span more than a second.
void Editor::snapshot(EditKind kind) {
  bool join =
      kind == EditKind::Typing && st_.last_kind == EditKind::Typing && now_ - st_.last_edit_time < kUndoGroupSeconds;
  join = join || (kind == EditKind::Deleting && st_.last_kind == EditKind::Deleting &&
                  now_ - st_.last_edit_time < kUndoGroupSeconds);
  if (!join) {
    st_.undo.push_back({text_, cursor()});
    if (st_.undo.size() > kUndoLimit) st_.undo.erase(st_.undo.begin());
  }
  // Cleared for joined edits too: the redo texts do not contain the new change.
  st_.redo.clear();
  st_.last_kind = kind;
  st_.last_edit_time = now_;
}

// Records no undo step; the caller must have called snapshot first.
bool Editor::erase_selection() {
  CursorRange c = cursor();
  if (c.collapsed()) return false;
  std::size_t a = bidi::byte_offset(text_, c.lo()), b = bidi::byte_offset(text_, c.hi());
  text_.erase(a, b - a);
  st_.cursor = CursorRange{c.lo(), c.lo()};
  return true;
}

// An empty `s` still deletes a selection. Size is counted in bytes, so one UTF-8 character (at
// most 4) can join a typing group, while a longer paste gets its own step.
void Editor::insert(std::string_view s) {
  if (s.empty() && cursor().collapsed()) return;
  // A space ends a typing group, so undo removes one word at a time.
  snapshot(s.find(' ') != std::string_view::npos || s.size() > 4 ? EditKind::Other : EditKind::Typing);
  erase_selection();
  std::size_t at = cursor().primary;
  text_.insert(bidi::byte_offset(text_, at), s);
  std::size_t n = at + bidi::char_count(s);
  st_.cursor = CursorRange{n, n};
}

void Editor::backspace() {
  CursorRange c = cursor();
  if (!c.collapsed()) {
    snapshot(EditKind::Other);
    erase_selection();
    return;
  }
  text_graphemes::Edit e = text_graphemes::backspace(text_, c.primary);
  // Nothing to delete, so no undo step is added and redo survives.
  if (e.text == text_) return;
  snapshot(EditKind::Deleting);
  text_ = std::move(e.text);
  st_.cursor = CursorRange{e.cursor, e.cursor};
}

void Editor::delete_forward() {
  CursorRange c = cursor();
  if (!c.collapsed()) {
    snapshot(EditKind::Other);
    erase_selection();
    return;
  }
  text_graphemes::Edit e = text_graphemes::delete_forward(text_, c.primary);
  if (e.text == text_) return;
  snapshot(EditKind::Deleting);
  text_ = std::move(e.text);
  st_.cursor = CursorRange{e.cursor, e.cursor};
}

namespace {

// In "foo bar  " from 9, the spaces take it to 7 and the word to 4.
std::size_t word_left(const std::u32string& c, std::size_t i) {
  while (i > 0 && bidi::is_white_space(c[i - 1])) --i;
  while (i > 0 && !bidi::is_white_space(c[i - 1])) --i;
  return i;
}

std::size_t word_right(const std::u32string& c, std::size_t i) {
  while (i < c.size() && bidi::is_white_space(c[i])) ++i;
  while (i < c.size() && !bidi::is_white_space(c[i])) ++i;
  return i;
}

}  // namespace

void Editor::delete_word_back() {
  if (!cursor().collapsed()) return backspace();
  std::size_t at = cursor().primary, to = word_left(bidi::to_u32(text_), at);
  if (to == at) return;
  snapshot(EditKind::Other);
  // Set after the snapshot, so undo brings back the collapsed caret, not this temporary selection.
  st_.cursor = CursorRange{at, to};
  erase_selection();
}

void Editor::delete_word_forward() {
  if (!cursor().collapsed()) return delete_forward();
  std::size_t at = cursor().primary, to = word_right(bidi::to_u32(text_), at);
  if (to == at) return;
  snapshot(EditKind::Other);
  st_.cursor = CursorRange{to, at};
  erase_selection();
}

// The secondary end stays as the anchor when extending. Resetting the kind makes typing after a
// move start a new undo step.
void Editor::move_to(std::size_t index, bool extend) {
  CursorRange c = cursor();
  index = clamp(index);
  st_.cursor = CursorRange{index, extend ? c.secondary : index};
  st_.last_kind = EditKind::None;
}

void Editor::move_left(bool extend) {
  CursorRange c = cursor();
  if (!extend && !c.collapsed()) return move_to(c.lo(), false);
  move_to(text_graphemes::prev_boundary(text_graphemes::boundaries(text_), c.primary), extend);
}

void Editor::move_right(bool extend) {
  CursorRange c = cursor();
  if (!extend && !c.collapsed()) return move_to(c.hi(), false);
  move_to(text_graphemes::next_boundary(text_graphemes::boundaries(text_), c.primary), extend);
}

void Editor::move_word_left(bool extend) { move_to(word_left(bidi::to_u32(text_), cursor().primary), extend); }
void Editor::move_word_right(bool extend) { move_to(word_right(bidi::to_u32(text_), cursor().primary), extend); }

void Editor::select_all() { st_.cursor = CursorRange{length(), 0}; }

// Undo and redo move one entry between the stacks, so their total stays within the limit snapshot
// enforces.
bool Editor::undo() {
  if (st_.undo.empty()) return false;
  st_.redo.push_back({text_, cursor()});
  text_ = st_.undo.back().text;
  st_.cursor = st_.undo.back().cursor;
  st_.undo.pop_back();
  st_.last_kind = EditKind::None;
  return true;
}

bool Editor::redo() {
  if (st_.redo.empty()) return false;
  st_.undo.push_back({text_, cursor()});
  text_ = st_.redo.back().text;
  st_.cursor = st_.redo.back().cursor;
  st_.redo.pop_back();
  st_.last_kind = EditKind::None;
  return true;
}

}  // namespace client::theme
