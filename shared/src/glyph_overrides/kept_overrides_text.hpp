#pragma once
// The refusal of a text that is not UTF-8 in the kept overrides' JSON text
// (kept_overrides_text.cpp).
#include <string_view>

namespace shared::glyph_overrides {

// Throws nlohmann::json::type_error (316), whose message names the first byte that is not UTF-8
// and its index in `text`, as the JSON library's writer does for such a string. `text` is not
// valid UTF-8.
void refuse_text(std::string_view text);

}  // namespace shared::glyph_overrides
