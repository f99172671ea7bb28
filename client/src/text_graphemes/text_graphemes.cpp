/*
 * Deletes text by whole clusters. Positions are code point indices looked up in an ascending
 * boundary list, and become byte offsets only where the text is cut. grapheme_key_prepass runs a
 * frame's key presses through backspace and delete_forward in turn, handing the text and cursor of
 * one press to the next, and stores the last cursor at the end.
 */
#include "client/src/text_graphemes/text_graphemes.hpp"


#include "client/src/bidi/utf.hpp"

namespace client::text_graphemes {

std::vector<std::size_t> boundaries(std::u32string_view chars) { return bidi::grapheme_boundaries(chars); }

std::vector<std::size_t> boundaries(std::string_view text) {
  // The temporary UTF-32 string lives until the call returns; the result holds indices, not views
  // into it.
  return boundaries(std::u32string_view(bidi::to_u32(text)));
}

// Strictly before c: with boundaries {0, 2, 3}, 3 gives 2, 2 gives 0, and 0 stays 0.
std::size_t prev_boundary(const std::vector<std::size_t>& b, std::size_t c) {
  std::size_t best = 0;
  for (std::size_t x : b)
    if (x < c) best = x;
  return best;
}

std::size_t next_boundary(const std::vector<std::size_t>& b, std::size_t c) {
  for (std::size_t x : b)
    if (x > c) return x;
  return b.empty() ? 0 : b.back();
}

namespace {

std::size_t at_or_before(const std::vector<std::size_t>& b, std::size_t c) {
  std::size_t at = 0;
  for (std::size_t x : b)
    if (x <= c) at = x;
  return at;
}

std::string erase_chars(std::string_view text, std::size_t from, std::size_t to) {
  std::size_t a = bidi::byte_offset(text, from), z = bidi::byte_offset(text, to);
  std::string out(text.substr(0, a));
  out.append(text.substr(z));
  return out;
}

}  // namespace

Edit backspace(std::string_view text, std::size_t cursor) {
  auto b = boundaries(text);
  // With boundaries {0, 2, 3}, a cursor at 3 removes the code point at 2 and lands on 2. A cursor
  // at 1 is pulled back to 0, where nothing is left to remove.
  std::size_t at = at_or_before(b, cursor);
  if (at == 0) return {std::string(text), at};
  std::size_t prev = prev_boundary(b, at);
  return {erase_chars(text, prev, at), prev};
}

Edit delete_forward(std::string_view text, std::size_t cursor) {
  auto b = boundaries(text);
  std::size_t at = at_or_before(b, cursor);
  std::size_t next = at;
  for (std::size_t x : b)
    if (x > at) {
      next = x;
      break;
    }
  if (next == at) return {std::string(text), at};
  return {erase_chars(text, at, next), at};
}

void grapheme_key_prepass(EditorRegion& ui, uint32_t id, std::string& text) {
  if (!ui.has_focus(id)) return;
  const std::optional<bidi::CursorRange> at = ui.stored_cursor(id);
  if (!at || !at->collapsed()) return;  // a selection is the editor's to delete
  if (ui.types_pastes_or_composes()) return;
  std::optional<std::vector<DeletionPress>> presses = ui.deletion_presses();
  if (!presses) return;
  std::vector<DeletionPress> taken, left;
  std::size_t c = at->primary;
  for (const DeletionPress& p : *presses) {
    if (p.alt || p.command) {
      left.push_back(p);
      continue;
    }
    // Boundaries are worked out afresh for each press, since removing a cluster can join its
    // neighbours into a new one.
    Edit e = p.forward ? delete_forward(text, c) : backspace(text, c);
    text = std::move(e.text);
    c = e.cursor;
    // A press that had nothing to delete, such as Backspace at the start, is taken as well.
    taken.push_back(p);
  }
  ui.remove_presses(id, taken, std::move(left));
  if (!taken.empty()) ui.store_cursor(id, c);
}

}  // namespace client::text_graphemes
