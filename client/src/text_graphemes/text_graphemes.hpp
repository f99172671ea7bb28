#pragma once
// Editing that never splits an extended grapheme cluster (emoji sequences, flags, combining
// accents, Hebrew and Arabic vowel marks). Indices count code points.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace client::text_graphemes {

// 0, then the end of every cluster; an empty text gives {0}.
std::vector<std::size_t> boundaries(std::string_view text);
std::vector<std::size_t> boundaries(std::u32string_view chars);

struct Edit {
  std::string text;
  std::size_t cursor;
};
// Removes the cluster before the cursor (a cursor inside a cluster first moves to its start).
Edit backspace(std::string_view text, std::size_t cursor);
// Removes the cluster after the cursor.
Edit delete_forward(std::string_view text, std::size_t cursor);

// The boundary before / after a position (for caret moves by cluster).
std::size_t prev_boundary(const std::vector<std::size_t>& b, std::size_t c);
std::size_t next_boundary(const std::vector<std::size_t>& b, std::size_t c);

}  // namespace client::text_graphemes
