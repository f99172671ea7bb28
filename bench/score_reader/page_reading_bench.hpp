#pragma once
// The side of the whole-score reading benchmark that runs in a fresh process of it
// (page_reading_bench_read.cpp): the reading that is timed against mutool trace.
#include <cstddef>
#include <string>

namespace page_reading_bench {

// Loads the PDF and reads every page through read_score; 0 when every page gave a reading with bars.
int read_all(const std::string& file);

// Loads the PDF and reads page `n` alone, nothing carried in; 0 when it gave bars.
int read_one(const std::string& file, std::size_t n);

}  // namespace page_reading_bench
