#pragma once
// Cleaning of the raw names the library shows and stores: a display title from a file's path,
// a tidied title, and the lower-case hyphenated slug in which tags and library ids are kept.
// Pure functions; they never fail.
#include <string>
#include <string_view>

namespace shared::library {

// The file name's stem (without its last extension), underscores as spaces, tidied.
std::string sanitized_stem(std::string_view path);

// Words joined by single spaces, with white space, ",", "-" and "–" removed from both ends.
std::string tidy(std::string_view text);

// "  #Jazz   Standards! " -> "jazz-standards": letters and digits kept (lower-cased), every other
// run of characters one "-", never a "-" at either end.
std::string slug(std::string_view text);

// Unicode helpers shared by the library's text code.
std::string lower(std::string_view text);  // full Unicode lower case; invalid bytes become U+FFFD
bool is_alphanumeric(char32_t c);         // the Alphabetic property, or a numeric category
bool is_alphabetic(char32_t c);           // the Alphabetic property
bool is_lowercase(char32_t c);            // the Lowercase property
char32_t simple_lower(char32_t c);        // the one-to-one lower-case mapping
// Decodes text (invalid bytes as U+FFFD) into code points.
std::u32string code_points(std::string_view text);

}  // namespace shared::library
