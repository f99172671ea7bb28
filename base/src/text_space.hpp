#pragma once
// White space as Unicode defines it (the White_Space property: tab to carriage return, space,
// next line, no-break space, ogham space, the en quad to hair space range, line and paragraph
// separators, narrow no-break, medium mathematical and ideographic space). Names and fields
// typed or pasted by people carry these, not only ASCII blanks.
#include <string_view>

namespace base {

bool is_unicode_space(char32_t c);

// The text without leading and trailing white space. Bytes that are not valid UTF-8 are never
// taken for white space, so trimming cannot cut a damaged sequence in half.
std::string_view trim_unicode_space(std::string_view text);

// True when the text holds nothing but white space (or nothing at all).
bool is_blank(std::string_view text);

// Whether two participant names name the same person: each trimmed of white space, then compared
// with ASCII letters folded to lower case (every other byte as it is). A name typed with a
// trailing space or another capital is still the same participant.
bool same_participant_name(std::string_view a, std::string_view b);

}  // namespace base
