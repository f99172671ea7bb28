#pragma once
// Percent-encoding of URL parts and decoding of percent escapes.
#include <string>
#include <string_view>

namespace base {

// Decodes "%XY" (two hexadecimal digits, either case) into the byte XY; any other byte, a "%"
// without two hexadecimal digits after it included, is copied. "+" stays "+". The bytes are then
// read as UTF-8 with invalid sequences replaced by U+FFFD.
std::string percent_decode(std::string_view text);

// Keeps A-Z, a-z, 0-9, "-", ".", "_" and "~"; every other byte becomes "%" and two upper-case
// hexadecimal digits. Fit for query values.
std::string percent_encode_unreserved(std::string_view text);
// One path segment of an http(s) URL: the URL Standard's path percent-encode set plus "/", "%"
// and "\", and every byte outside printable ASCII, are encoded; everything else stays.
std::string percent_encode_path_segment(std::string_view text);

// The value of one hexadecimal digit (either case), or -1 when c is not one.
int hex_digit_value(char c);

}  // namespace base
