// What the interpreter benchmark prints: what each side recorded of a page, and each document's
// medians and ratios, after its runs.
#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "bench/score_reader/score_reader_bench.hpp"
#include "bench/support/measure.hpp"

namespace score_reader_bench {

void print_counts(const std::string& pdf, std::size_t page, std::size_t og, uint64_t of, uint64_t os, std::size_t rg,
                  uint64_t rf, uint64_t rs) {
  fmt::print("  {} page {}: ours {} glyphs {} fills {} strokes, MuPDF {} glyphs {} fills {} strokes\n",
             std::filesystem::path(pdf).filename().string(), page + 1, og, of, os, rg, rf, rs);
}

namespace {

// One line of the report: both sides' medians with their spread, and the ratio.
void row(const std::string& what, const bench::Paired& p) {
  fmt::print("  {:<44} {:>24} {:>24} {:>18}\n", what, bench::show(bench::spread(p.ours), 1),
             bench::show(bench::spread(p.ref), 1), bench::show(p.ratio()));
}

}  // namespace

void print_report(const std::string& pdf, int runs, const std::vector<bench::Paired>& per_page,
                  const bench::Paired& later, const Made* made) {
  const std::size_t pages = per_page.size();
  fmt::print("\n{} ({} pages)\n", std::filesystem::path(pdf).filename().string(), pages);
  fmt::print("  {:<44} {:>24} {:>24} {:>18}\n", "", "ours us", "MuPDF us", "ratio");
  std::size_t worst = 0;
  for (std::size_t i = 0; i < pages; ++i) {
    if (per_page[i].ratio().median > per_page[worst].ratio().median) worst = i;
    if (pages <= 12 || i == 0) row(fmt::format("page {}", i + 1), per_page[i]);
  }
  if (pages > 1) row("later pages, mean", later);
  if (pages > 12) row(fmt::format("worst: page {}", worst + 1), per_page[worst]);
  if (!made || made->sources.size() != pages) return;
  // Per document the pages came from, its first copy and its later copies: each run's mean
  // page time, and the worst page of the later copies.
  const Made& m = *made;
  std::vector<std::string> order;
  for (const auto& s : m.sources)
    if (std::find(order.begin(), order.end(), s) == order.end()) order.push_back(s);
  for (const auto& source : order) {
    for (const bool first : {true, false}) {
      bench::Paired kind;
      std::size_t count = 0, worst_here = pages;
      for (std::size_t i = 0; i < pages; ++i) {
        if (m.sources[i] != source || m.first_copy[i] != first) continue;
        ++count;
        if (!first && (worst_here == pages || per_page[i].ratio().median > per_page[worst_here].ratio().median))
          worst_here = i;
      }
      if (count == 0) continue;
      for (int r = 0; r < runs; ++r) {
        double o = 0, f = 0;
        for (std::size_t i = 0; i < pages; ++i)
          if (m.sources[i] == source && m.first_copy[i] == first) {
            o += per_page[i].ours[std::size_t(r)];
            f += per_page[i].ref[std::size_t(r)];
          }
        kind.add(o / double(count), f / double(count));
      }
      row(fmt::format("{}, {} ({} p)", source, first ? "first copy" : "later copies", count), kind);
      if (worst_here < pages) row(fmt::format("  worst of those: page {}", worst_here + 1), per_page[worst_here]);
    }
  }
}

void print_opening(const bench::Paired& opening, const bench::Paired& counting) {
  row("opening", opening);
  row("opening and counting the pages", counting);
}

}  // namespace score_reader_bench
