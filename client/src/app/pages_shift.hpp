#pragma once
// Pages inserted before the first move the marks down with their pages, and the annotation
// document records the shift for its other copies (app/pages_shift.cpp).
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace platform::crdt {
class Doc;
}

namespace client::app::pages {

// The record of the last insertion of pages before the first, kept in the annotation document's
// "room_metadata" under "last_page_shift" as "{seq}:{n}" so that the other copies of the document
// can follow: the sequence number and the number of pages. Nothing when missing or not of that
// form (both parts unsigned decimal numbers within 64 bits, a leading "+" allowed).
std::optional<std::pair<std::uint64_t, std::uint64_t>> read_page_shift(const platform::crdt::Doc& doc);
std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_page_shift(std::string_view text);
// Writes the record of n pages inserted at the top (seq one past the last, 1 for the first);
// returns the seq written, or 0 for n = 0 (nothing written).
std::uint64_t record_page_shift(platform::crdt::Doc& doc, std::uint64_t n);

// Every mark of the document that sits on a page moves down by n pages (to page 65535 at most).
void shift_marks(platform::crdt::Doc& doc, std::uint64_t n);

}  // namespace client::app::pages
