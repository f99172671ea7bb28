#pragma once
// ToUnicode CMaps: the characters a font's codes stand for, from the bfchar and bfrange
// sections of the stream (codes of any byte length read as plain numbers).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score_reader/src/pdf/qpdf_util.hpp"

namespace score_reader::pdf::fonts {

// Codes or characters one bfrange may give (per array and per range).
inline constexpr uint32_t kMaxRangeCodes = 70000;

// The value of a "<hex>" token: optional '+', hexadecimal digits, fitting 32 bits.
std::optional<uint32_t> hex_token(std::string_view token);
// The code → character map of a CMap text.
std::map<uint32_t, char32_t> cmap_unicode(std::string_view text);
// Every hexadecimal value between "<" and ">" in the text that is a character.
std::vector<char32_t> to_unicode_chars(std::string_view text);
// The ToUnicode text of a font dictionary (decoded, invalid UTF-8 replaced), when it has one.
std::optional<std::string> to_unicode_text(Handle font_dict);
// cmap_unicode of the font's ToUnicode text; empty without one.
std::map<uint32_t, char32_t> cid_unicode(Handle font_dict);

}  // namespace score_reader::pdf::fonts
