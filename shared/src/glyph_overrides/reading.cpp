#include "shared/src/glyph_overrides/reading.hpp"

#include <string>

#include "shared/src/library/identity.hpp"

namespace shared::glyph_overrides {

hidden_bars::ScorePages read_score(const base::SharedBytes& pdf_bytes, const KeptOverrides& kept) {
  // The score's key is its bytes' SHA-256, the fingerprint's hash too: taken once.
  const std::string key = shared::library::sha256_of(pdf_bytes);
  return hidden_bars::ScorePages::read_with(pdf_bytes, glyph_overrides_for(kept, key), system_overrides_for(kept, key),
                                            key);
}

}  // namespace shared::glyph_overrides
