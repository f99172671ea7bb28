#pragma once
// Lyrics: the sung text under the staves of a page, read into syllables with their verse, their
// hyphens and extender lines, and the note each is sung on. Text that only looks like lyrics
// (tempo and expression words, dynamics, numbers, chord names, prose) is left out.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/primitives.hpp"

namespace score_reader::lyrics {

using notation::Syllable;

enum class ItemKind { Text, Hyphen, Underscore, Figure };

// A piece of text while the page is read.
struct Item {
  ItemKind kind = ItemKind::Text;
  std::string text;
  float left = 0, right = 0;
  float base = 0;
  float size = 0;
  bool single = false;  // began as a one-character word
};

std::vector<Syllable> page_lyrics(const primitives::PagePrimitives& prims, const notation::PageNotation& page);

// More than half of the texts among the items look like chord names.
bool chord_names(const std::vector<Item>& items);

// The text holds a digit that is not part of a leading verse label ("1.", "2)", "1a.").
bool figure(std::string_view text);

// The note sung at x on a staff: the nearest head (a chord by its top note), accepted within
// `tolerance` when it has no neighbour on the syllable's side, else within 0.4 of the way to it.
std::optional<notation::NoteRef> note_of(const std::vector<notation::Measure>& measures, std::size_t staff, float x,
                                         float tolerance);

}  // namespace score_reader::lyrics
