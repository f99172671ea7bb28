#pragma once
// The exported score: `pages` pages of a two-staff piano part, `bars_per_page` bars a page, each
// bar a voice of eight eighth notes in thirds on the top staff and four quarter notes on the lower
// one, with lyrics and dynamics on the first note of every bar.
#include "score_reader/src/musicxml/model.hpp"

namespace export_bench {

score_reader::musicxml::Model score(int pages, int bars_per_page);

}  // namespace export_bench
