// Audio engine benchmarks, in process:
//   - rendering ten minutes of a 4/4 click track at 48 kHz with the click sequencer, against a
//     plain loop that mixes the same click sounds at the same sample positions (the least work
//     that produces the same output), the two alternated run by run;
//   - the worst time of one 512-frame buffer over 10,000 buffers, against the buffer's period.
#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "bench/support/measure.hpp"
#include "shared/src/ruler_audio/click_sequencer.hpp"

namespace ra = shared::ruler_audio;

namespace {

constexpr std::uint32_t kRate = 48000;
constexpr std::size_t kFrames = std::size_t{kRate} * 600;

ra::AudioTimeline timeline() {
  shared::metric_ruler::MetricRulerConfig cfg;
  cfg.num_beats = 4;
  return ra::calculate_audio_timeline(cfg, 132);
}

double checksum(const std::vector<float>& v) {
  double s = 0;
  for (float x : v) s += std::fabs(x);
  return s;
}

double render_sequencer(std::vector<float>& out) {
  const auto t0 = bench::Clock::now();
  ra::ClickSequencer s(timeline(), 132, kRate);
  for (std::size_t i = 0; i < kFrames; ++i) out[i] = s.next_sample();
  return bench::ms_since(t0);
}

// The same clicks laid down one sound at a time: no voice bookkeeping, no per-sample test.
double render_reference(std::vector<float>& out) {
  const auto t0 = bench::Clock::now();
  const ra::AudioTimeline tl = timeline();
  std::vector<std::vector<float>> sounds;
  for (int p = 0; p < ra::kClickPitchCount; ++p)
    sounds.push_back(ra::generate_click_pcm(static_cast<ra::ClickPitch>(p), kRate));
  std::fill(out.begin(), out.end(), 0.0f);
  for (std::uint64_t cycle = 0;; ++cycle) {
    bool any = false;
    for (const auto& e : tl.events) {
      const std::uint64_t at = ra::sample_offset(cycle, e, tl, 132, kRate);
      if (at >= kFrames) continue;
      any = true;
      const auto& s = sounds[static_cast<int>(e.pitch)];
      for (std::size_t i = 0; i < s.size() && at + i < kFrames; ++i) out[at + i] += s[i];
    }
    if (!any) break;
  }
  for (float& x : out) x = std::clamp(x, -1.0f, 1.0f);
  return bench::ms_since(t0);
}

}  // namespace

int main() {
  std::vector<float> a(kFrames), b(kFrames);
  std::vector<double> ours, ref, ratio;
  for (int run = 0; run < 7; ++run) {
    const double o = render_sequencer(a);
    const double r = render_reference(b);
    ours.push_back(o);
    ref.push_back(r);
    ratio.push_back(o / r);
  }
  fmt::print("render 10 min of clicks at 48 kHz, 7 runs alternated, wall ms median [min-max]\n");
  fmt::print("  click sequencer  {}\n  direct mix       {}\n  ratio            {}\n", bench::show(bench::spread(ours)),
             bench::show(bench::spread(ref)), bench::show(bench::spread(ratio)));
  fmt::print("  outputs agree: {}\n", std::fabs(checksum(a) - checksum(b)) < 1e-3 * checksum(b) ? "yes" : "NO");

  constexpr std::size_t kBuffer = 512;
  ra::ClickSequencer s(timeline(), 132, kRate);
  std::vector<float> buf(kBuffer * 2);
  // Wall time counts the moments a loaded machine takes the processor away; the thread's own
  // processor time shows the callback's work alone.
  auto thread_ms = [] {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
  };
  std::vector<double> per_call, per_call_cpu;
  for (int call = 0; call < 10000; ++call) {
    const auto t0 = bench::Clock::now();
    const double c0 = thread_ms();
    for (std::size_t f = 0; f < kBuffer; ++f) buf[2 * f] = buf[2 * f + 1] = s.next_sample();
    per_call_cpu.push_back(thread_ms() - c0);
    per_call.push_back(bench::ms_since(t0));
  }
  const double period = 1000.0 * kBuffer / kRate;
  const auto sp = bench::spread(per_call);
  fmt::print(
      "one {}-frame stereo buffer, 10,000 calls: median {:.4f} ms, worst {:.4f} ms = {:.2f} % of the {:.2f} ms "
      "period\n",
      kBuffer, sp.median, sp.high, 100.0 * sp.high / period, period);
  const auto cpu = bench::spread(per_call_cpu);
  fmt::print("  thread processor time: median {:.4f} ms, worst {:.4f} ms = {:.2f} % of the period\n", cpu.median,
             cpu.high, 100.0 * cpu.high / period);
  return 0;
}
