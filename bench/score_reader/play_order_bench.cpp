// The played order and the anchors for score following on a 400-bar score (ten pages of ten
// systems of four bars, four quarter notes a bar) whose sections repeat with first and second
// endings and whose last page goes back by a D.S. al Fine.
//   unroll: our unroll of the score's signs against a plain expander written here for the same
//   signs (repeats, two endings, one D.S. al Fine), which gives the same order (checked).
//   anchor_segments: segments of the whole score against walking the played order, already
//   known, through bar_events alone (the events every segment must hold in any case).
// Both in the same process over the same in-memory score; rounds alternate ours and the
// reference; medians of 21 rounds with the lowest and highest, in microseconds per written bar.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "score_reader/src/acoustic_anchor/anchor.hpp"
#include "score_reader/src/movements/movements.hpp"
#include "score_reader/src/play_order/play_order.hpp"

using namespace score_reader;

namespace {

constexpr int kPages = 10, kSystems = 10, kBars = 4;

notation::PageNotation page_of(int p) {
  notation::PageNotation page;
  for (int s = 0; s < kSystems; ++s) {
    notation::Staff st;
    st.system = std::uint64_t(s);
    page.staves.push_back(st);
    for (int b = 0; b < kBars; ++b) {
      notation::Measure m;
      m.staff = std::uint64_t(s);
      m.x0 = 0.1f + 0.2f * float(b);
      m.x1 = m.x0 + 0.2f;
      m.clef = symbols::Clef::G;
      notation::MeasureMusic music;
      music.length = Frac::make(1, 1);
      for (std::uint32_t q = 0; q < 4; ++q)
        music.notes.push_back(
            {std::uint8_t(48 + (p * 7 + s * 3 + b + int(q)) % 36), Frac::make(q, 4), Frac::make(1, 4), 0});
      m.music = notation::Ok{music};
      page.measures.push_back(m);
    }
    // Every two systems one section: a repeat from the first bar, the last bar of the second
    // system its second ending, the bar before it the first.
    if (s % 2 == 0) page.form.repeats.push_back({std::uint64_t(s), 0.1f, true, false});
    if (s % 2 == 1) {
      page.form.voltas.push_back({std::uint64_t(s), 0.52f, 0.68f, {1}, true});
      page.form.repeats.push_back({std::uint64_t(s), 0.7f, false, true});
      page.form.voltas.push_back({std::uint64_t(s), 0.72f, 0.88f, {2}, false});
    }
  }
  if (p == kPages - 2) page.form.jumps.push_back({0, 0.12f, 0.14f, notation::Segno{}});
  if (p == kPages - 2) page.form.jumps.push_back({kSystems - 1, 0.85f, 0.88f, notation::Fine{}});
  if (p == kPages - 1)
    page.form.jumps.push_back({kSystems - 1, 0.80f, 0.88f, notation::DalSegno{notation::Until::Fine}});
  return page;
}

// Repeats with first and second endings, and one D.S. al Fine taking no repeats after the jump.
std::vector<std::uint64_t> plain_expand(const std::vector<play_order::Signs>& signs) {
  std::vector<std::uint64_t> out;
  const std::size_t n = signs.size();
  std::size_t segno = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (signs[i].segno) segno = i;
  std::size_t back = 0, i = 0;
  int pass = 1;
  bool jumped = false;
  while (i < n) {
    const auto& s = signs[i];
    if (s.repeat_start) back = i;
    if (s.volta) {
      const int want = jumped ? 2 : pass;
      if (std::find(s.volta->begin(), s.volta->end(), std::uint8_t(want)) == s.volta->end()) {
        ++i;
        continue;
      }
    }
    out.push_back(i);
    if (jumped && s.fine) break;
    if (!jumped && s.repeat_end && pass == 1) {
      pass = 2;
      i = back;
      continue;
    }
    if (s.repeat_end) pass = 1;
    if (s.volta && !s.repeat_end && pass == 2) pass = 1;
    if (!jumped && s.jump) {
      jumped = true;
      i = segno;
      continue;
    }
    ++i;
  }
  return out;
}

using Clock = std::chrono::steady_clock;
double micros(Clock::time_point a) { return std::chrono::duration<double, std::micro>(Clock::now() - a).count(); }

struct Spread {
  double median, low, high;
};
Spread spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

}  // namespace

int main() {
  std::vector<notation::PageNotation> pages;
  for (int p = 0; p < kPages; ++p) pages.push_back(page_of(p));
  const auto bars = play_order::written_bars(pages);
  const auto signs = play_order::signs_of(pages, bars, movements::section_starts(pages));
  const auto ours = play_order::unroll(signs);
  const auto theirs = plain_expand(signs);
  if (ours.bars != theirs || ours.cut) {
    fmt::print(stderr, "the two orders differ ({} and {} bars)\n", ours.bars.size(), theirs.size());
    return 1;
  }
  const double n = double(bars.size());
  fmt::print("{} written bars, {} in played order\n", bars.size(), ours.bars.size());

  std::vector<double> u_ours, u_ref, a_ours, a_ref;
  std::size_t sink = 0;
  std::vector<std::uint64_t> all_pages;
  for (int p = 0; p < kPages; ++p) all_pages.push_back(std::uint64_t(p));
  for (int round = 0; round < 21; ++round) {
    auto t = Clock::now();
    for (int k = 0; k < 100; ++k) sink += play_order::unroll(signs).bars.size();
    u_ours.push_back(micros(t) / 100 / n);
    t = Clock::now();
    for (int k = 0; k < 100; ++k) sink += plain_expand(signs).size();
    u_ref.push_back(micros(t) / 100 / n);

    t = Clock::now();
    const auto segs = acoustic_anchor::anchor_segments(
        pages, bars, [](const play_order::SystemBar&) { return true; }, all_pages);
    a_ours.push_back(micros(t) / n);
    sink += segs.size() + segs.front().events.size();
    t = Clock::now();
    std::vector<acoustic_anchor::AnchorEvent> events;
    double at = 0;
    for (std::uint64_t b : ours.bars) {
      acoustic_anchor::bar_events(pages[bars[b].page].measures, bars[b], events, at);
      at += 4;
    }
    a_ref.push_back(micros(t) / n);
    sink += events.size();
  }
  const auto p = [](const char* what, Spread s) {
    fmt::print("{:<44} {:8.3f} us/bar  [{:.3f} - {:.3f}]\n", what, s.median, s.low, s.high);
  };
  p("unroll", spread(u_ours));
  p("plain expander (reference)", spread(u_ref));
  p("anchor_segments (bars, order, segments)", spread(a_ours));
  p("bar_events over a known order (reference)", spread(a_ref));
  return sink == 0 ? 1 : 0;
}
