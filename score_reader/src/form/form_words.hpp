#pragma once
// The text of a form word as it is compared (form.cpp and form_read.cpp).
#include <string>
#include <string_view>

namespace score_reader::form::words {

// ASCII letters lowercased, everything else removed.
std::string key_of(std::string_view text);

}  // namespace score_reader::form::words
