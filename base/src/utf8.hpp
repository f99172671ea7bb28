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

// The code points of UTF-8 text: every byte that does not continue a sequence starts one.
constexpr std::size_t utf8_scalar_count(std::string_view text) {
  std::size_t n = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Valid UTF-8 comes back unchanged.
std::string utf8_lossy(std::string_view bytes);
std::string utf8_lossy(std::span<const std::uint8_t> bytes);

// Appends the UTF-8 form of one code point; a surrogate or a value past U+10FFFF is written as
// U+FFFD, so the output is always valid UTF-8.
void append_utf8(std::string& out, char32_t c);
std::string utf8_of(char32_t c);

// Text from outside made safe to show: decoded as utf8_lossy does, with the control characters
// (C0 but the space, DEL, C1) and the bidirectional formatting characters (U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069) taken out, so that what is drawn is what was
// written and in the order it was written. A tab or a line break becomes one space.
std::string printable_text(std::string_view bytes);

}  // namespace base
