#pragma once
// UTF-8 checks and lossy decoding. Lossy decoding replaces each maximal invalid subpart with
// U+FFFD, as the WHATWG decoder does: one replacement for a truncated sequence, one per stray byte
// otherwise.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace base {

bool utf8_valid(std::string_view bytes);
bool utf8_valid(std::span<const std::uint8_t> bytes);

// The length of the valid UTF-8 sequence that starts at byte `i` of `text` (1 for ASCII), or 0
// when none starts there.
std::size_t utf8_sequence_at(std::string_view text, std::size_t i);

// Valid UTF-8 comes back unchanged.
std::string utf8_lossy(std::string_view bytes);
std::string utf8_lossy(std::span<const std::uint8_t> bytes);

// Appends the UTF-8 form of one code point; a surrogate or a value past U+10FFFF is written as
// U+FFFD, so the output is always valid UTF-8.
void append_utf8(std::string& out, char32_t c);
std::string utf8_of(char32_t c);

}  // namespace base
