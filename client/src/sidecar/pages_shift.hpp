#pragma once
// Pages inserted before the first move the marks down with their pages, and the annotation
// document records the shift for its other copies (sidecar/pages_shift.cpp).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace platform::crdt {
class Doc;
}

namespace client::sidecar::pages {

// The record of the last insertion of pages before the first, kept in the annotation document's
// "room_metadata" under "last_page_shift" as "{seq}:{n}" so that the other copies of the document
// can follow: the sequence number and the number of pages. Nothing when missing or not of that
// form (both parts unsigned decimal numbers within 64 bits, a leading "+" allowed).
std::optional<std::pair<std::uint64_t, std::uint64_t>> read_page_shift(const platform::crdt::Doc& doc);
std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_page_shift(std::string_view text);
// Writes the record of n pages inserted at the top (seq one past the last, 1 for the first);
// returns the seq written, or 0 for n = 0 (nothing written).
std::uint64_t record_page_shift(platform::crdt::Doc& doc, std::uint64_t n);

// What a participant does with the record found after taking in the room's document: on the
// first document of a score it only notes the seq (its page is already in the new numbering; no
// record counts from 0);
// later, a record newer than the last seen moves the current page down by its n. A shift of more
// than 65535 pages cannot be a real insertion and moves nothing (its seq is still noted).
struct ShiftAdoption {
  std::uint64_t last_seen = 0;
  std::size_t current_page = 0;
  bool scroll = false;  // the page view should go to the current page
};
ShiftAdoption adopt_page_shift(const std::optional<std::pair<std::uint64_t, std::uint64_t>>& record, bool first,
                               std::uint64_t last_seen, std::size_t current_page);

}  // namespace client::sidecar::pages
