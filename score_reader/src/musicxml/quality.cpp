/*
 * Turns a graded report into the counts and sentences shown about an export: how many bars
 * qualify, where left-out lines stood, why an export failed and where movements begin. The
 * ExportQualities methods read the report without changing it and speak in written-bar indexes.
 * written_starts is the common source of movement boundaries: movements lists titles from it, and
 * the code that selects and exports the model breaks and cuts at the same indexes.
 */
#include "score_reader/src/musicxml/quality.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "score_reader/src/musicxml/grading_places.hpp"

namespace score_reader::musicxml {

using grading::leftmost;
using grading::sure;
using notation::Measure;
using notation::PageNotation;
using notation::Unplayable;

namespace {

float percent_of(std::size_t q, std::size_t n) {
  // An empty score gives 0 percent instead of a division by zero.
  return n == 0 ? 0.0f : static_cast<float>(q) / static_cast<float>(n) * 100.0f;
}

float staff_top(const Pages& pages, std::size_t page, std::size_t staff) {
  if (page >= pages.size() || staff >= pages[page].staves.size()) return 0;
  return pages[page].staves[staff].top;
}

}  // namespace

// The bars of the lines no part matches are the score's too: they count in the total, though no
// export writes them.
std::size_t ExportQualities::bars_in_view() const {
  std::size_t bars = tiers.size();
  for (const DroppedSystem& d : dropped) bars += d.bars;
  return bars;
}

// Tier 0 fails even at threshold 0. The total includes the left-out lines, so 18 qualifying bars
// out of 18 written and 2 dropped give 90 percent, not 100.
BarTally ExportQualities::tally(uint8_t threshold) const {
  BarTally t;
  t.bars = bars_in_view();
  t.qualifying = static_cast<std::size_t>(
      std::count_if(tiers.begin(), tiers.end(), [&](uint8_t x) { return x != 0 && x >= threshold; }));
  t.percent = percent_of(t.qualifying, t.bars);
  t.scanned = scanned;
  return t;
}

BarTally ExportQualities::lucky_tally() const {
  BarTally t;
  t.bars = bars_in_view();
  t.qualifying = static_cast<std::size_t>(std::count_if(tiers.begin(), tiers.end(), [](uint8_t x) { return x != 0; }));
  t.percent = percent_of(t.qualifying, t.bars);
  t.scanned = scanned;
  return t;
}

std::vector<std::pair<std::size_t, std::string>> ExportQualities::doubts() const {
  std::vector<std::pair<std::size_t, std::string>> out;
  for (const auto& [key, text] : doubt_notes)
    if (auto it = bar_of.find(key); it != bar_of.end()) out.emplace_back(it->second, text);
  return out;
}

// Scans bar_keys in order for the first bar that lies after the dropped line, by page and then by
// staff top. For a line at top 300 and bars on its page at 100, 100 and 500, the result is (true,
// 2). When no bar follows, found is false and the index is bar_keys.size().
std::vector<std::tuple<bool, std::size_t, DroppedSystem>> ExportQualities::dropped_at() const {
  std::vector<std::tuple<bool, std::size_t, DroppedSystem>> out;
  for (const DroppedSystem& d : dropped) {
    bool own = d.page < pages.size() && d.first_staff < pages[d.page].staves.size();
    float dtop = own ? pages[d.page].staves[d.first_staff].top : 0;
    std::optional<std::size_t> found;
    for (std::size_t k = 0; k < bar_keys.size() && !found; ++k) {
      const BarKey& b = bar_keys[k];
      bool exists = b.page < pages.size() && b.staff < pages[b.page].staves.size();
      float top = staff_top(pages, b.page, b.staff);
      // Without a staff of its own the line has no top to compare, so it goes before the first bar
      // that is on a later page, has a top above 0 on the same page, or has no known staff itself.
      bool follows = own ? (b.page > d.page || (b.page == d.page && top > dtop))
                         : (!exists || b.page > d.page || (b.page == d.page && top > 0));
      if (follows) found = k;
    }
    out.emplace_back(found.has_value(), found.value_or(bar_keys.size()), d);
  }
  return out;
}

std::string dropped_words(const DroppedSystem& d, bool after) {
  std::string staves = d.staves == 1 ? "1 staff" : fmt::format("{} staves", d.staves);
  std::string bars = d.bars == 1 ? "1 bar" : fmt::format("{} bars", d.bars);
  return fmt::format("a line of {} left out {} (page {}, {}): no part matches it", staves,
                     after ? "after this bar" : "before this bar", d.page + 1, bars);
}

std::string ExportError::text() const {
  switch (kind) {
    case Kind::Scanned: return "the document is a scan";
    case Kind::TooFew: return fmt::format("{} of {} bars qualify", tally.qualifying, tally.bars);
    case Kind::NothingQualifies: return detail.empty() ? std::string("no bar qualifies") : detail;
    case Kind::Unwritable:
      if (places.empty() && !detail.empty()) return detail;
      return fmt::format("the score cannot be written ({} places)", places.size());
  }
  return "no bar qualifies";
}

std::optional<notation::MeasureMusic> as_left(const Pages& pages, std::size_t page, std::size_t measure,
                                              const ManualEdits& edits, const Assembly& assembly) {
  if (page >= pages.size() || measure >= pages[page].measures.size()) return std::nullopt;
  auto c =
      choose(pages, page, pages[page].measures[measure], ExportSourceLayer::WithManualEdits, edits, false, assembly);
  if (!c || c->tier != 100) return std::nullopt;
  return std::move(c->music);
}

std::vector<std::pair<std::size_t, std::optional<std::string>>> written_starts(const ExportQualities& report) {
  std::vector<std::pair<std::size_t, std::optional<std::string>>> out;
  for (const MovementStart& s : report.assembly->movement_starts(report.pages)) {
    if (!sure(s, report.pages)) continue;
    auto k = leftmost(report.pages, s.page, s.staff);
    if (!k) continue;
    auto it = report.bar_of.find(*k);
    // Bar 0 opens the score anyway, so it is not a boundary; movements supplies its title from
    // first_heading.
    if (it == report.bar_of.end() || it->second == 0) continue;
    out.emplace_back(it->second, s.title);
  }
  // The sort must be stable and come before unique: of several starts on one bar, the one
  // movement_starts gave first keeps its title.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out.erase(std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
            out.end());
  return out;
}

// Empty when there is no later start, so a result has at least two entries. Entry 0 is the opening
// movement and entry k is starts[k - 1], the same numbering keep_movement uses for
// options.movement.
std::vector<std::optional<std::string>> movements(const ExportQualities& report) {
  auto starts = written_starts(report);
  if (starts.empty()) return {};
  std::vector<std::optional<std::string>> out{report.assembly->first_heading(report.pages)};
  for (auto& [i, t] : starts) out.push_back(t);
  return out;
}

}  // namespace score_reader::musicxml
