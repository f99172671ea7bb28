// The systems of a score's pages in order, and where its movements and sections start
// (movements.hpp).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "score_reader/src/movements/movements.hpp"

namespace score_reader::movements {

// Works in two passes because a heading can only be judged a running header once every page has
// been seen.
std::vector<std::pair<std::uint64_t, SystemCues>> systems(PagesView pages) {
  std::map<std::string, std::set<std::uint64_t>> seen;
  // The set holds page indices, so a heading met twice on one page counts as one page and is kept.
  for (std::uint64_t k = 0; k < pages.size(); ++k)
    for (const SystemCues& s : pages[k].systems)
      if (s.heading) seen[header_key(*s.heading)].insert(k);
  std::vector<std::pair<std::uint64_t, SystemCues>> out;
  for (std::uint64_t k = 0; k < pages.size(); ++k)
    for (SystemCues s : pages[k].systems) {
      // The system is a copy, so the heading is dropped from the result and the pages keep theirs.
      if (s.heading && seen[header_key(*s.heading)].size() >= 2) s.heading.reset();
      out.emplace_back(k, std::move(s));
    }
  return out;
}

float usual_x0(const std::vector<std::pair<std::uint64_t, SystemCues>>& systems) {
  std::vector<std::pair<long long, std::size_t>> buckets;
  for (const auto& [page, s] : systems) {
    const long long v = std::llround(double(s.x0) * 1000.0);
    bool placed = false;
    for (auto& [key, count] : buckets)
      if (std::llabs(key - v) < 2) {
        ++count;
        placed = true;
        break;
      }
    if (!placed) buckets.emplace_back(v, 1);
  }
  if (buckets.empty()) return 0.0f;
  auto best = buckets.front();
  // On equal counts the smaller left edge wins, whatever order the buckets were opened in.
  for (const auto& b : buckets)
    if (b.second > best.second || (b.second == best.second && b.first < best.first)) best = b;
  return float(double(best.first) / 1000.0);
}

// Goes through systems(), so a title repeated on a later page gives nothing here.
std::optional<std::string> first_title(PagesView pages) {
  auto all = systems(pages);
  if (all.empty()) return std::nullopt;
  return all.front().second.heading;
}

std::vector<MovementStart> movement_starts(PagesView pages) {
  const auto all = systems(pages);
  std::vector<MovementStart> out;
  if (all.size() < 2) return out;
  const float usual = usual_x0(all);
  // The first system from each one on that carries a bar number (all.size() when none does), so
  // that the numbers after a system are found without walking the rest of the score each time.
  std::vector<std::size_t> numbered(all.size() + 1, all.size());
  // Filled from the back: with five systems and numbers at 0 and 3, it holds 0, 3, 3, 3, 5, 5. The
  // extra last entry ends the walk below.
  for (std::size_t j = all.size(); j-- > 0;) numbered[j] = all[j].second.bar_number ? j : numbered[j + 1];
  for (std::size_t i = 1; i < all.size(); ++i) {
    const SystemCues& prev = all[i - 1].second;
    const SystemCues& next = all[i].second;
    std::vector<StartCue> cues;
    if (next.heading) cues.push_back(StartCue::Heading);
    if (prev.ends_final) cues.push_back(StartCue::FinalBar);
    if (prev.bar_number) {
      const std::uint32_t b = *prev.bar_number;
      std::vector<std::uint32_t> later;
      for (std::size_t j = numbered[i]; j < all.size() && later.size() < 2; j = numbered[j + 1])
        later.push_back(*all[j].second.bar_number);
      const bool numbered_here =
          next.bar_number.has_value() || (i + 1 < all.size() && all[i + 1].second.bar_number.has_value());
      // Both of the next two numbers must be lower: after 84, the numbers 1 and 6 are a restart,
      // but 8 and 89 are not, so one misread number does not start a movement. When only one
      // number follows, it decides alone.
      if (!later.empty() && later[0] < b && (later.size() < 2 || later[1] < b) && numbered_here)
        cues.push_back(StartCue::NumbersRestart);
    }
    if (next.x0 - usual > 0.012f) cues.push_back(StartCue::Indented);
    // An indent only supports another cue and starts nothing by itself.
    if (cues.empty() || (cues.size() == 1 && cues[0] == StartCue::Indented)) continue;
    out.push_back({std::move(cues), next.heading, all[i].first, next.top_staff});
  }
  return out;
}

std::vector<play_order::SectionStart> section_starts(PagesView pages) {
  std::vector<play_order::SectionStart> out;
  for (const MovementStart& m : movement_starts(pages)) {
    if (m.page >= pages.size()) continue;
    const notation::Measure* first = nullptr;
    // Finds the leftmost bar; a NaN edge gives way to any real one.
    for (const notation::Measure& measure : pages[m.page].measures)
      if (measure.staff == m.top_staff &&
          (!first || std::isless(measure.x0, first->x0) || (std::isnan(first->x0) && !std::isnan(measure.x0))))
        first = &measure;
    // A start without a bar is left out, so indices here need not match those of
    // movement_starts().
    if (first) out.push_back({m.page, m.top_staff, first->x0});
  }
  return out;
}

play_order::PlayedOrder played_order(PagesView pages,
                                     const std::vector<play_order::SystemBar>& bars) {
  return play_order::play_order_of(pages, bars, section_starts(pages));
}

}  // namespace score_reader::movements
