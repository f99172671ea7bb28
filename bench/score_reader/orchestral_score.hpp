#pragma once
// The orchestral score two benchmarks share: the ten-page LilyPond fixture read staff by staff,
// then each system's staves stacked six times and the ten pages repeated four times (40 pages of
// 12 parts). Defined in orchestral_score.cpp.
#include <cstddef>
#include <optional>
#include <vector>

#include "score_reader/src/notation/page.hpp"
#include "score_reader/src/primitives.hpp"

namespace bench::orchestral {

using score_reader::notation::PageNotation;

// The staff reading of one page (scene build and every staff read), with the expected bar length
// standing in for the written meter.
PageNotation read_one(const score_reader::primitives::PagePrimitives& prims);

// Each system's staves stacked `copies` times, one below the other.
PageNotation stacked(const PageNotation& page, std::size_t copies);

struct Score {
  std::vector<score_reader::primitives::PagePrimitives> prims;  // the ten source pages
  std::vector<PageNotation> source;                             // each read staff by staff
  std::vector<PageNotation> pages;                              // the 40 orchestral pages
};

// None when the fixture does not load.
std::optional<Score> ten_pages_orchestrated();

}  // namespace bench::orchestral
