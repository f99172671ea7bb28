// The documents the interpreter benchmark makes by qpdf of its fixtures, before anything is timed.
#include <algorithm>
#include <filesystem>
#include <map>

#include <fmt/format.h>

#include "bench/score_reader/score_reader_bench.hpp"
#include "bench/support/measure.hpp"
#include "score_reader/src/pdf/score_pdf.hpp"

namespace score_reader_bench {

using score_reader::pdf::ScorePdf;

// Concatenates the documents by qpdf, over and over, to `pages` pages.
Made concatenated(const std::vector<std::string>& parts, int pages, const std::string& out) {
  std::vector<std::string> argv = {"qpdf", "--empty", "--pages"};
  std::vector<int> counts;
  for (const auto& p : parts) {
    auto doc = ScorePdf::load(bench::read_file(p));
    counts.push_back(doc ? int(doc->page_count()) : 0);
  }
  Made made;
  std::map<std::string, int> copies;
  int have = 0;
  for (std::size_t i = 0; have < pages; i = (i + 1) % parts.size()) {
    if (counts[i] == 0) continue;
    const int take = std::min(counts[i], pages - have);
    argv.push_back(parts[i]);
    argv.push_back(fmt::format("1-{}", take));
    const std::string name = std::filesystem::path(parts[i]).stem().string();
    const bool first = copies[name]++ == 0;
    for (int k = 0; k < take; ++k) {
      made.sources.push_back(name);
      made.first_copy.push_back(first);
    }
    have += take;
  }
  argv.push_back("--");
  argv.push_back(out);
  if (bench::run_here(argv).ok) made.path = out;
  return made;
}

}  // namespace score_reader_bench
