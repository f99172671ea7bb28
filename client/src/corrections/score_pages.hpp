#pragma once
// The cached reading of a score as the client makes it: read with the user's kept overrides.
#include <cstdint>
#include <vector>

#include "client/src/corrections/kept_overrides.hpp"
#include "shared/src/hidden_bars/score_pages.hpp"

namespace client::corrections {

using shared::hidden_bars::fingerprint_font_names;
using shared::hidden_bars::Pages;
using shared::hidden_bars::ScoreFingerprint;
using shared::hidden_bars::ScorePages;

// The score read with the kept overrides that concern it (its key is its PDF's SHA-256).
ScorePages read_score(const std::vector<std::uint8_t>& pdf_bytes, const KeptOverrides& kept);

}  // namespace client::corrections
