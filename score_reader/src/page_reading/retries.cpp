/*
 * Rereads a whole staff with other tuplet ratios to rescue bars its first reading refused. Both
 * entry points collect the tuplets in doubt, return early unless a bar was refused for the
 * matching reason, and run `read_staff` on an altered copy of the input. Only refused bars are
 * then replaced, one by one, by bars that now fill.
 */
#include "score_reader/src/page_reading/retries.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace score_reader::page_reading {

using notation::Measure;
using staff_reading::StaffInput;
using staff_reading::StaffRead;

namespace {

// The match is exact; a bar with no reading or no expected length never fills.
bool fills(const Measure& m) {
  const auto* r = notation::reading_of(m.music);
  return r && m.expected && r->length == *m.expected;
}

}  // namespace

void bare_tuplets(const StaffInput& in, std::optional<Frac> upbeat, StaffRead& read) {
  std::vector<std::size_t> candidates;
  for (std::size_t t = 0; t < in.tuplets.size(); ++t)
    if (!in.tuplets[t].known && in.tuplets[t].actual >= 7 && !std::has_single_bit(in.tuplets[t].actual))
      candidates.push_back(t);
  if (candidates.empty()) return;
  auto refused = [](const Measure& m) { return notation::is_refusal(m.music, notation::Unplayable::Tuplet); };
  if (std::none_of(read.measures.begin(), read.measures.end(), refused)) return;
  StaffRead again[2];
  for (int v = 0; v < 2; ++v) {
    StaffInput copy = in;
    // For 7 the loop stops at k = 4, so the passes try 7 in the time of 4, then of 8.
    for (std::size_t t : candidates) {
      uint32_t k = 1;
      while (k * 2 <= copy.tuplets[t].actual) k *= 2;
      copy.tuplets[t].known = true;
      copy.tuplets[t].normal = uint8_t(v == 0 ? k : 2 * k);
    }
    std::optional<Frac> u = upbeat;
    staff_reading::Tally scratch;
    again[v] = staff_reading::read_staff(copy, u, scratch);
  }
  for (std::size_t i = 0; i < read.measures.size(); ++i) {
    Measure& m = read.measures[i];
    if (!refused(m)) continue;
    const Measure* pick = nullptr;
    int count = 0;
    // An equal index is not enough: the bar must also start at the same x, or music from another
    // place could be copied in.
    for (const StaffRead& r : again)
      if (i < r.measures.size() && std::fabs(r.measures[i].x0 - m.x0) < 0.0001f && fills(r.measures[i])) {
        pick = &r.measures[i];
        ++count;
      }
    // When both ratios fill the bar, nothing tells them apart, so the refusal stands.
    if (count == 1) m = *pick;
  }
}

void bare_fours(const StaffInput& in, std::optional<Frac> upbeat, StaffRead& read) {
  std::vector<std::size_t> fours;
  for (std::size_t t = 0; t < in.tuplets.size(); ++t)
    if (in.tuplets[t].bare && in.tuplets[t].actual == 4 && in.tuplets[t].normal == 3) fours.push_back(t);
  if (fours.empty()) return;
  // The half-open range gives a number standing on a shared bar line to the right-hand bar alone.
  auto holds_four = [&](const Measure& m) {
    return std::any_of(fours.begin(), fours.end(), [&](std::size_t t) {
      const float x = in.tuplets[t].x / in.page_scale;
      return m.x0 <= x && x < m.x1;
    });
  };
  auto unfilled = [&](const Measure& m) {
    return notation::is_refusal(m.music, notation::Unplayable::DoesNotFill) && holds_four(m);
  };
  if (std::none_of(read.measures.begin(), read.measures.end(), unfilled)) return;
  StaffInput copy = in;
  // All such fours change together, but a bar already filled by four in three keeps that reading.
  for (std::size_t t : fours) copy.tuplets[t].normal = 6;
  std::optional<Frac> u = upbeat;
  staff_reading::Tally scratch;
  const StaffRead again = staff_reading::read_staff(copy, u, scratch);
  for (std::size_t i = 0; i < read.measures.size(); ++i) {
    Measure& m = read.measures[i];
    if (unfilled(m) && i < again.measures.size() && std::fabs(again.measures[i].x0 - m.x0) < 0.0001f &&
        fills(again.measures[i]))
      m = again.measures[i];
  }
}

}  // namespace score_reader::page_reading
