/*
 * Reads a PDF with the kept glyph and system overrides, both picked by one key computed from its
 * bytes.
 */
#include "client/src/corrections/score_pages.hpp"

namespace client::corrections {

ScorePages read_score(const std::vector<std::uint8_t>& pdf_bytes, const KeptOverrides& kept) {
  const std::string key = score_key(pdf_bytes);
  return ScorePages::read_with(pdf_bytes, glyph_overrides_for(kept, key), system_overrides_for(kept, key));
}

}  // namespace client::corrections
