#pragma once
// A score read with the user's kept overrides that concern it (its key is its PDF's SHA-256).
#include <cstdint>
#include <memory>
#include <vector>

#include "shared/src/glyph_overrides/kept_overrides.hpp"
#include "shared/src/hidden_bars/score_pages.hpp"

namespace shared::glyph_overrides {

// `so_far` is told the pages read so far as the reading goes (`ScorePages::read_with`).
// The bytes are read in place, held while the reading runs.
hidden_bars::ScorePages read_score(std::shared_ptr<const std::vector<std::uint8_t>> pdf_bytes, const KeptOverrides& kept,
                                   const hidden_bars::ScorePages::PagesSoFar& so_far = {});

}  // namespace shared::glyph_overrides
