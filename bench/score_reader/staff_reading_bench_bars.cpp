// The staff reading bench's worst-case bars: the middle-voice search of one bar, ours against the
// search that scans its kept readings, and the voice separation of a bar no two voices fill,
// against the exhaustive search alone. Each measured in this process, the two sides alternating.
#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "bench/score_reader/staff_reading_bench.hpp"
#include "bench/support/measure.hpp"
#include "score_reader/src/staff_reading/separation.hpp"
#include "score_reader/src/staff_reading/voices.hpp"

using bench::Clock;
using namespace score_reader;
using namespace score_reader::staff_reading;

namespace {

struct WorstBar {
  std::vector<Item> items;
  PitchMap pitch;
  std::vector<const Item*> refs() const {
    std::vector<const Item*> r;
    for (const Item& it : items) r.push_back(&it);
    return r;
  }
};

// Upper chords in pairs a hair apart (either of a pair may be the middle voice), a whole note
// below, and four short rests that fit the top or middle voice in many ways: many assignments
// reach the later checks, and many give the same notes.
WorstBar worst_bar() {
  WorstBar b;
  auto chord = [&](float x, bool up, uint8_t midi, Frac dur) {
    Item it;
    std::size_t h = b.pitch.size();
    it.kind = notation::ChordItem{{h}};
    it.dur = dur;
    it.x = x;
    it.up = up;
    b.items.push_back(it);
    b.pitch[h] = midi;
  };
  for (int k = 0; k < 7; ++k) {
    chord(40.0f * float(k), true, uint8_t(72 + k), Frac::make(1, 8));
    chord(40.0f * float(k) + 1, true, uint8_t(84 + k), Frac::make(1, 8));
  }
  chord(0, false, 48, Frac::make(1, 1));
  for (int r = 0; r < 4; ++r) {
    Item it;
    it.kind = notation::RestItem{false};
    it.dur = Frac::make(1, 16);
    it.x = 280.0f + 10 * float(r);
    b.items.push_back(it);
  }
  return b;
}

WorstBar worst_separation() {
  WorstBar b;
  for (int k = 0; k < 30; ++k) {
    Item it;
    std::size_t h = b.pitch.size();
    it.kind = notation::ChordItem{{h}};
    it.dur = Frac::make(1, 32);
    it.x = 5.1f * float(k);
    it.up = k != 15;
    b.items.push_back(it);
    b.pitch[h] = uint8_t(k % 2 == 0 ? 72 + k % 12 : 48 + k % 12);
  }
  for (int r = 0; r < 10; ++r) {
    Item it;
    it.kind = notation::RestItem{false};
    it.dur = Frac::make(1, 32);
    it.x = 5.1f * float(30 + r);
    b.items.push_back(it);
  }
  return b;
}

}  // namespace

namespace staff_reading_bench {

void bench_worst_bar(int runs) {
  WorstBar b = worst_bar();
  auto refs = b.refs();
  auto exact = [](Frac len) { return len == Frac::make(1, 1); };
  bench::Paired p;
  std::size_t found = 0, found_ref = 0;
  for (int r = 0; r < runs; ++r) {
    auto t = Clock::now();
    auto ours = upper::readings_with(refs, Frac::make(1, 1), exact, b.pitch, true, 5, upper::Duplicates::Hashed);
    double o = bench::ms_since(t);
    t = Clock::now();
    auto ref = upper::readings_with(refs, Frac::make(1, 1), exact, b.pitch, true, 5, upper::Duplicates::Scanned);
    double f = bench::ms_since(t);
    p.add(o, f);
    found = ours.size();
    found_ref = ref.size();
  }
  fmt::print("worst-case bar ({} assignments at most; {} readings, reference {}):\n", upper::assignment_bound(true),
             found, found_ref);
  fmt::print("  ours {} ms, reference {} ms, ratio {}\n", bench::show(bench::spread(p.ours)),
             bench::show(bench::spread(p.ref)), bench::show(p.ratio(), 3));
}

void bench_worst_separation(int runs) {
  WorstBar b = worst_separation();
  auto refs = b.refs();
  std::vector<const Item*> sorted = refs;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Item* x, const Item* y) { return x->x < y->x; });
  bench::Paired p;
  uint64_t steps = 0;
  Unplayable refusal = Unplayable::DoesNotFill;
  for (int r = 0; r < runs; ++r) {
    auto t = Clock::now();
    VoiceResult ours = separate(CascadeInput{refs, Frac::make(1, 1), false, &b.pitch, true, false, 10});
    double o = bench::ms_since(t);
    t = Clock::now();
    Search two(sorted, Frac::make(1, 1), 2, 5);
    two.go(0);
    steps = two.steps;
    if (!two.exceeded() && two.results.empty()) {
      Search three(sorted, Frac::make(1, 1), 3, 5);
      three.go(0);
      steps += three.steps;
    }
    double f = bench::ms_since(t);
    p.add(o, f);
    refusal = ours.refusal;
  }
  fmt::print("worst-case separation bar (40 items; {} search steps; refused {}):\n", steps,
             refusal == Unplayable::DoesNotFill ? "DoesNotFill" : "otherwise");
  fmt::print("  separation {} ms, search alone {} ms, ratio {}\n", bench::show(bench::spread(p.ours)),
             bench::show(bench::spread(p.ref)), bench::show(p.ratio(), 3));
}

}  // namespace staff_reading_bench
