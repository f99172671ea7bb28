#pragma once
// Unicode character properties and case mapping, as the Unicode data defines them (through ICU),
// for every module that folds, classifies or slugs text.
#include <string>
#include <string_view>

namespace shared::unicode {

std::string lower(std::string_view text);  // full lower-case mapping; invalid bytes become U+FFFD
std::string upper(std::string_view text);  // full upper-case mapping (ß becomes SS); the same for invalid bytes
bool is_alphabetic(char32_t c);            // the Alphabetic property (letters, Nl, Other_Alphabetic)
bool is_numeric(char32_t c);               // general categories Nd, Nl, No
bool is_alphanumeric(char32_t c);          // either
bool is_lowercase(char32_t c);             // the Lowercase property
bool is_uppercase(char32_t c);             // the Uppercase property
bool is_white_space(char32_t c);           // the White_Space property
char32_t simple_lower(char32_t c);         // the one-to-one lower-case mapping
// The code points of a text; each invalid byte becomes one U+FFFD.
std::u32string code_points(std::string_view text);

}  // namespace shared::unicode
