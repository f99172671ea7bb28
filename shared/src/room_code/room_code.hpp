#pragma once
// Room codes: 6 to 16 bytes, each an upper-case ASCII letter or a digit.
#include <string>
#include <string_view>

namespace shared::room_code {

bool is_valid_room_code(std::string_view text);

// A typed or pasted code cleaned into room-code form: every character that is not an ASCII letter
// or digit goes, lower case becomes upper case, and at most the first 16 kept characters remain.
// The result may be too short to be valid.
std::string normalize_room_code(std::string_view text);

}  // namespace shared::room_code
