#pragma once
// The cached reading of a score as the client makes it: read with the user's kept overrides.
#include "shared/src/glyph_overrides/reading.hpp"
#include "shared/src/hidden_bars/score_pages.hpp"

namespace client::corrections {

using shared::glyph_overrides::read_score;
using shared::hidden_bars::fingerprint_font_names;
using shared::hidden_bars::Pages;
using shared::hidden_bars::ScoreFingerprint;
using shared::hidden_bars::ScorePages;

}  // namespace client::corrections
