/*
 * Maps a glyph to its code point in the SMuFL music font layout, or to none for slurs and for
 * rests of an unlisted value.
 */
#include "shared/src/score_patch/score_patch.hpp"

#include "score_reader/src/patch_engine/glyph.hpp"

namespace shared::score_patch {

std::optional<char32_t> smufl(const GlyphType& g) {
  static constexpr std::array<char32_t, 20> kFixed = {0xE262, 0xE260, 0xE261, 0xE263, 0xE264, 0xE0A4, 0xE0A3,
                                                      0,      0xE0A2, 0xE240, 0xE241, 0xE242, 0xE243, 0xE1E7,
                                                      0xE244, 0xE245, 0xE246, 0xE247, 0,      0};
  if (const auto* d = std::get_if<FingeringDigit>(&g)) {
    // The font's fingering digits run 0-5 and 6-9, with its fingering letters between them.
    return score_reader::patch_engine::glyph::fingering_code(d->digit);
  }
  if (const auto* r = std::get_if<Rest>(&g)) {
    // Rest values are powers of two from 1 to 64, in step with consecutive code points: 8 is 1
    // shifted by 3, giving 0xE4E6. A value such as 3 matches nothing.
    for (unsigned k = 0; k <= 6; ++k)
      if (r->value == (1u << k)) return static_cast<char32_t>(0xE4E3 + k);
    return std::nullopt;
  }
  if (std::holds_alternative<Slur>(g)) return std::nullopt;
  // The table is read by the variant's alternative index, so its order must follow the order of
  // the alternatives.
  return kFixed[g.index()];
}

}  // namespace shared::score_patch
