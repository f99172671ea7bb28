#pragma once
// A score read with the user's kept overrides that concern it (its key is its PDF's SHA-256).
#include <cstdint>
#include <memory>
#include <vector>

#include "shared/src/glyph_overrides/kept_overrides.hpp"
#include "shared/src/hidden_bars/score_pages.hpp"

namespace shared::glyph_overrides {

// The bytes are read in place, held while the reading runs (a file's not read into memory yet
// are read from the file).
hidden_bars::ScorePages read_score(const base::SharedBytes& pdf_bytes, const KeptOverrides& kept);

}  // namespace shared::glyph_overrides
