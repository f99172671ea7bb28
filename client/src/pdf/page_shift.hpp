#pragma once
// The record of pages put before the first page of a shared score: the text "seq:n" kept with the
// room's document (seq counts the shifts of the document from 1, n the pages added), and what a
// participant does with a newer record it receives: move its current page so it keeps looking at
// the same music.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace client::pdf {

struct PageShift {
  uint64_t seq = 0;
  uint64_t pages = 0;
  bool operator==(const PageShift&) const = default;
};

// "3:2" → {3, 2}. Both parts are unsigned decimals fitting in 64 bits (a leading "+" allowed);
// anything else counts as no record.
std::optional<PageShift> parse_page_shift(std::string_view text);
std::string page_shift_text(const PageShift& shift);
// The record of a new shift of n pages after the one the document holds (seq 1 when none).
PageShift next_page_shift(const std::optional<PageShift>& current, uint64_t pages);

// What a participant does with the record found after adopting a room state.
struct ShiftAdoption {
  uint64_t last_seen = 0;
  std::size_t current_page = 0;
  bool scroll = false;  // the page view should go to the current page
};

// On the first adoption of a document only the seq is noted. Later, a record newer than the
// last seen one moves the current page down by n. A shift of more than 65535 pages cannot be a
// real insertion and is ignored (its seq is still noted), and the current page never leaves the
// document.
ShiftAdoption adopt_page_shift(const std::optional<PageShift>& record, bool first, uint64_t last_seen,
                               std::size_t current_page, std::size_t page_count);

}  // namespace client::pdf
