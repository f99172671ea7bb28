#pragma once
// The caret layout of right-to-left text: the block an editor is given, in which every
// right-to-left row's glyphs stand in logical order (one per character) at the x where each
// character is displayed, so the editor's caret, hit testing and keys land where the text is
// painted; and the selection spans and words read from it.
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "client/src/bidi/galley.hpp"

namespace client::bidi {

// The block given to a text editor: the display block, with each right-to-left row's glyphs
// rewritten into logical order (one per character) at the x where each character is displayed.
Galley bidi_caret_galley(std::string_view text, const Advance& advance, float row_height, float wrap);

struct Span {
  float x0, x1;
  bool operator==(const Span&) const = default;
};
// Selection spans of characters a..b of one row, sorted and merged (gaps up to 0.5 point close).
std::vector<Span> selection_spans(const Row& row, std::size_t a, std::size_t b);
// The word (between White_Space characters) around a character index.
std::pair<std::size_t, std::size_t> word_at(std::string_view text, std::size_t idx);

}  // namespace client::bidi
