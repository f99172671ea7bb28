#pragma once
// The tables of the Maestro-layout fonts, Opus Special, and the legacy fonts (MuseScore's older
// fonts, tef, capella, NoteWorthy, TTKStava, AloisenNew, ExtraSymbols, Mup, MusiXTeX). The
// family rules consult them through these functions; a table without rows knows nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "score_reader/src/primitives.hpp"
#include "score_reader/src/symbols/symbol.hpp"

namespace score_reader::symbols::legacy {

Symbol maestro_layout(std::string_view font, uint32_t code, uint32_t unicode, const std::optional<std::string>& name);
Symbol opus_special(uint32_t unicode);
// The Unicode value an Opus glyph number of that width stands for.
std::optional<uint32_t> opus_glyph_number(uint16_t number, float width);
std::optional<Symbol> mscore(uint32_t unicode);
Symbol tef(uint32_t code, float width);
std::optional<uint8_t> capella_byte(const primitives::MusicGlyph& glyph);
std::optional<uint8_t> capella_byte(uint32_t code, uint32_t unicode);
Symbol capella_width(uint8_t byte, float width);
Symbol capella(uint8_t byte);
Symbol family_table(std::string_view family_name, uint32_t code, uint32_t unicode);
Symbol musixtex(uint32_t code);

}  // namespace score_reader::symbols::legacy
