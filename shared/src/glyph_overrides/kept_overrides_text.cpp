/*
 * Dumps the text as a JSON string and drops the result, wanting only the writer's exception.
 */
#include "shared/src/glyph_overrides/kept_overrides_text.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "base/src/json_value.hpp"

namespace shared::glyph_overrides {

void refuse_text(std::string_view text) { (void)base::json::dump_value(nlohmann::json(std::string(text))); }

}  // namespace shared::glyph_overrides
