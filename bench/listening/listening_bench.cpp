// The listening session against aubio, on a three-minute 48 kHz recording of a LilyPond score
// played by FluidSynth (the tests' two-page fixture, three times over, mixed to mono):
//
//   tessaline_bench_listening             the comparison and the worst buffer
//   tessaline_bench_listening --listen F  the small command: reads the 16-bit WAV file F and runs
//                                         it through a session in 10 ms buffers
//
// The command is timed as a fresh process against aubioonset and aubiopitch -p yin run one after
// the other as fresh processes on the same file (onsets and pitches: what the front end gives),
// all pinned to the processor the benchmark started on, the side that goes first alternating run
// by run; medians with their smallest and largest values.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "bench/support/measure.hpp"
#include "shared/src/audio_tracker/session.hpp"

namespace {

namespace at = shared::audio_tracker;

// The samples of a 16-bit PCM WAV file (its first channel), as floats.
std::vector<float> read_wav16(const std::string& path) {
  const std::vector<std::uint8_t> b = bench::read_file(path);
  std::vector<float> out;
  std::size_t at = 12;
  std::uint16_t channels = 1;
  while (at + 8 <= b.size()) {
    std::uint32_t size = 0;
    std::memcpy(&size, &b[at + 4], 4);
    if (std::memcmp(&b[at], "fmt ", 4) == 0) std::memcpy(&channels, &b[at + 10], 2);
    if (std::memcmp(&b[at], "data", 4) == 0) {
      const std::size_t frames = std::min<std::size_t>(size, b.size() - at - 8) / (2u * channels);
      out.resize(frames);
      for (std::size_t i = 0; i < frames; ++i) {
        std::int16_t v = 0;
        std::memcpy(&v, &b[at + 8 + 2 * channels * i], 2);
        out[i] = static_cast<float>(v) / 32767.0f;
      }
      break;
    }
    at += 8 + size + (size & 1);
  }
  return out;
}

// A page of expected notes for the session to follow: 64 quarter notes up and down a scale.
at::anchors::TrackerScore scale_page() {
  at::anchors::ScoreSegment s;
  s.exit = at::anchors::SegmentExit::LeavesPages;
  s.next_page = 1;
  const std::uint8_t steps[] = {60, 62, 64, 65, 67, 69, 71, 72};
  for (int i = 0; i < 64; ++i)
    s.events.push_back({{steps[i % 8]}, double(i), 1.0, std::uint64_t(1 + i / 4), i >= 32});
  s.total_beats = 64;
  at::anchors::TrackerScore t;
  t.segments = {s};
  return t;
}

int listen(const std::string& path) {
  const std::vector<float> x = read_wav16(path);
  if (x.empty()) return 1;
  at::AcousticSession session(48000, {});
  session.set_page(scale_page());
  std::size_t events = 0;
  for (std::size_t i = 0; i < x.size(); i += 480)
    events += session.process(std::span<const float>(x).subspan(i, std::min<std::size_t>(480, x.size() - i))).size();
  std::printf("%zu\n", events);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--listen") return listen(argv[2]);
  bench::Spawner spawner;
  spawner.start();
  const int cpu = bench::pin_to_one_processor();
  const std::string dir = fmt::format("/tmp/tessaline-bench-listening-{}", ::getpid());
  std::filesystem::create_directories(dir);
  const std::string ly = std::string(TESSALINE_SOURCE_DIR) + "/client/tests/fixtures/listening-two-pages.ly";
  const std::string base = dir + "/tune", played = dir + "/played.wav", wav = dir + "/three-minutes.wav";
  if (!bench::run({"lilypond", "-s", "-o", base, ly}) ||
      !bench::run({"fluidsynth", "-ni", "-q", "-F", played, "-r", "48000", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                   base + ".midi"}) ||
      !bench::run({"sox", played, played, played, "-c", "1", "-b", "16", wav, "remix", "-", "trim", "0", "180"})) {
    std::fprintf(stderr, "lilypond, fluidsynth or sox failed (run scripts/install-deps)\n");
    return 1;
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  bench::Paired p;
  for (int run = 0; run < 7; ++run) {
    double ours = 0, ref = 0;
    bench::in_turn(
        run, [&] { ours = spawner.run({self, "--listen", wav}).ms; },
        [&] {
          ref = spawner.run({"aubioonset", "-i", wav}).ms;
          ref += spawner.run({"aubiopitch", "-p", "yin", "-i", wav}).ms;
        });
    p.add(ours, ref);
  }
  fmt::print("3 min of 48 kHz audio, fresh processes pinned to processor {}, 7 runs alternated, wall ms median [min-max]\n",
             cpu);
  fmt::print("  listening session (onsets, pitches, chords, one page followed)  {}\n",
             bench::show(bench::spread(p.ours)));
  fmt::print("  aubioonset + aubiopitch -p yin                                  {}\n", bench::show(bench::spread(p.ref)));
  fmt::print("  ratio                                                           {}\n", bench::show(p.ratio()));

  // The worst 10 ms buffer in the callback's place, over the whole recording, five times.
  const std::vector<float> x = read_wav16(wav);
  std::vector<double> worst;
  for (int run = 0; run < 5; ++run) {
    at::AcousticSession session(48000, {});
    session.set_page(scale_page());
    double w = 0;
    for (std::size_t i = 0; i + 480 <= x.size(); i += 480) {
      const auto t = bench::Clock::now();
      (void)session.process(std::span<const float>(x).subspan(i, 480));
      w = std::max(w, bench::ms_since(t));
    }
    worst.push_back(w);
  }
  fmt::print("worst process() of a 10 ms buffer (limit 1 ms, a tenth of the buffer), 5 runs, ms  {}\n",
             bench::show(bench::spread(worst), 3));
  std::filesystem::remove_all(dir);
  return 0;
}
