#pragma once
// Cleaning of the raw names the library shows and stores: a display title from a file's path,
// a tidied title, and the lower-case hyphenated slug in which tags and library ids are kept.
// Pure functions; they never fail.
#include <string>
#include <string_view>

#include "shared/src/unicode/properties.hpp"

namespace shared::library {

// The file name's stem (without its last extension), underscores as spaces, tidied.
std::string sanitized_stem(std::string_view path);

// Words joined by single spaces, with white space, ",", "-" and "–" removed from both ends.
std::string tidy(std::string_view text);

// "  #Jazz   Standards! " -> "jazz-standards": letters and digits kept (lower-cased), every other
// run of characters one "-", never a "-" at either end.
std::string slug(std::string_view text);

// The Unicode properties the library's text code uses, under the names it has always used.
using shared::unicode::code_points;
using shared::unicode::is_alphabetic;
using shared::unicode::is_alphanumeric;
using shared::unicode::is_lowercase;
using shared::unicode::lower;
using shared::unicode::simple_lower;

}  // namespace shared::library
