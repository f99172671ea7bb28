#include "shared/src/glyph_overrides/reading.hpp"

#include <string>

namespace shared::glyph_overrides {

hidden_bars::ScorePages read_score(std::shared_ptr<const std::vector<std::uint8_t>> pdf_bytes, const KeptOverrides& kept,
                                   const hidden_bars::ScorePages::PagesSoFar& so_far) {
  if (!pdf_bytes) pdf_bytes = std::make_shared<const std::vector<std::uint8_t>>();
  const std::string key = score_key(*pdf_bytes);
  return hidden_bars::ScorePages::read_with(std::move(pdf_bytes), glyph_overrides_for(kept, key), system_overrides_for(kept, key),
                                            so_far);
}

}  // namespace shared::glyph_overrides
