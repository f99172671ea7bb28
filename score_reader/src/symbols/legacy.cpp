#include "score_reader/src/symbols/legacy.hpp"

// These fonts' rows are read from the fonts themselves by the font-program readers; until a row
// is known, its glyph is Unknown and the page reader treats it as an unread glyph.
namespace score_reader::symbols::legacy {

Symbol maestro_layout(std::string_view, uint32_t, uint32_t, const std::optional<std::string>&) { return {}; }
Symbol opus_special(uint32_t) { return {}; }
std::optional<uint32_t> opus_glyph_number(uint16_t, float) { return std::nullopt; }
std::optional<Symbol> mscore(uint32_t) { return std::nullopt; }
Symbol tef(uint32_t, float) { return {}; }
std::optional<uint8_t> capella_byte(const primitives::MusicGlyph& g) { return capella_byte(g.code, g.unicode); }
std::optional<uint8_t> capella_byte(uint32_t, uint32_t) { return std::nullopt; }
Symbol capella_width(uint8_t, float) { return {}; }
Symbol capella(uint8_t) { return {}; }
Symbol family_table(std::string_view, uint32_t, uint32_t) { return {}; }
Symbol musixtex(uint32_t) { return {}; }

}  // namespace score_reader::symbols::legacy
