// Audio engine benchmarks, in process:
//   - rendering ten minutes of a 4/4 click track at 48 kHz with the click sequencer, against a
//     plain loop that mixes the same click sounds at the same sample positions (the least work
//     that produces the same output), the two alternated run by run;
//   - the worst time of one 512-frame buffer over 10,000 buffers, against the buffer's period;
//   - rendering ten minutes of a score's playback in the player's windows (half a second, then
//     8 seconds at a time), against one render of the whole passage, alternated run by run;
//   - resampling a ten-minute 48 kHz clip to 16 kHz in a fresh process (this program started
//     with --resample, the whole clip in memory as the player holds it (the file mapped, the
//     result in one buffer), --resample-copied, the same read into fresh vectors, or
//     --resample-stream, a second at a time as sox works), against sox doing the same conversion
//     in a fresh process, alternated run by run.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <filesystem>
#include <span>
#include <string_view>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "bench/support/measure.hpp"
#include "client/src/audio/ruler_player.hpp"
#include "client/src/audio/score_player.hpp"
#include "shared/src/audio_engine/held_samples.hpp"
#include "shared/src/audio_engine/resample.hpp"
#include "shared/src/score_audio/score_synth.hpp"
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
  // In the player's buffers of 512 frames.
  for (std::size_t i = 0; i < kFrames; i += 512) s.render(out.data() + i, std::min<std::size_t>(512, kFrames - i));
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

// Ten minutes of eighth notes at 120 bpm walking up and down two octaves.
std::vector<shared::score_audio::ScoreNote> passage() {
  std::vector<shared::score_audio::ScoreNote> notes;
  for (std::uint32_t i = 0; i < 2400; ++i) {
    const std::uint32_t step = i % 48;
    const auto midi = static_cast<std::uint8_t>(48 + (step < 24 ? step : 48 - step));
    notes.push_back({midi, i, 8, 1, 8});
  }
  return notes;
}

double render_windows(const std::vector<shared::score_audio::ScoreNote>& notes, double& sum) {
  const auto t0 = bench::Clock::now();
  std::uint64_t t = 0;
  std::uint64_t want = kRate / 2;
  sum = 0;
  while (true) {
    const auto w = shared::score_audio::render_window(notes, 120, shared::score_audio::PlaybackInstrument::ClassicalGuitar, kRate, t, want);
    for (float x : w) sum += std::fabs(x);
    t += w.size();
    if (w.size() < want) break;
    want = std::uint64_t{kRate} * 8;
  }
  return bench::ms_since(t0);
}

double render_whole(const std::vector<shared::score_audio::ScoreNote>& notes, double& sum) {
  const auto t0 = bench::Clock::now();
  const auto w = shared::score_audio::render_window(notes, 120, shared::score_audio::PlaybackInstrument::ClassicalGuitar, kRate, 0, std::uint64_t{kRate} * 3600);
  sum = 0;
  for (float x : w) sum += std::fabs(x);
  return bench::ms_since(t0);
}

// The fresh-process side of the resampling benchmark: raw 32-bit float mono in, raw out. The
// whole clip is held as the player holds it, but read without a second copy: the file is mapped
// (its pages are the kernel's cached pages, not fresh memory cleared and then copied into), and
// the whole result goes into one held buffer that nothing clears before it is written, in big
// pages.
int resample_file(const char* in, const char* out) {
  const int src = ::open(in, O_RDONLY);
  if (src < 0) return 1;
  struct stat st {};
  if (::fstat(src, &st) != 0) return 1;
  const auto bytes = static_cast<std::size_t>(st.st_size);
  const std::size_t n = bytes / sizeof(float);
  void* mapped = n > 0 ? ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_POPULATE, src, 0) : nullptr;
  ::close(src);
  if (mapped == MAP_FAILED) return 1;
  const std::span<const float> clip(static_cast<const float*>(mapped), n);
  const std::size_t m = shared::audio_engine::resampled_length(n, 48000, 16000);
  shared::audio_engine::HeldSamples held;
  held.resize_for_overwrite(m);
  shared::audio_engine::resample_range(clip, 48000, 16000, 0, held.samples());
  if (mapped != nullptr) ::munmap(mapped, bytes);
  const int dst = ::open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (dst < 0) return 1;
  const auto* p = reinterpret_cast<const char*>(held.samples().data());
  std::size_t left = m * sizeof(float);
  while (left > 0) {
    const ssize_t w = ::write(dst, p, left);
    if (w <= 0) return 1;
    p += w;
    left -= static_cast<std::size_t>(w);
  }
  ::close(dst);
  return 0;
}

// The earlier way of holding the clip, kept for comparison: read into a fresh vector (cleared,
// then copied into by the kernel) and resampled into another fresh vector.
int resample_file_copied(const char* in, const char* out) {
  std::FILE* src = std::fopen(in, "rb");
  if (src == nullptr) return 1;
  std::fseek(src, 0, SEEK_END);
  std::vector<float> s(static_cast<std::size_t>(std::ftell(src)) / sizeof(float));
  std::fseek(src, 0, SEEK_SET);
  const std::size_t got = std::fread(s.data(), sizeof(float), s.size(), src);
  std::fclose(src);
  s.resize(got);
  const auto r = shared::audio_engine::resample(s, 48000, 16000);
  std::FILE* f = std::fopen(out, "wb");
  if (f == nullptr) return 1;
  std::fwrite(r.data(), sizeof(float), r.size(), f);
  std::fclose(f);
  return 0;
}

// The same conversion streamed a second at a time, as sox streams: 48000 inputs give exactly
// 16000 outputs, so the result equals that of the whole clip at once.
int resample_stream(const char* in, const char* out) {
  std::FILE* src = std::fopen(in, "rb");
  std::FILE* dst = std::fopen(out, "wb");
  if (src == nullptr || dst == nullptr) return 1;
  std::vector<float> chunk(48000), r;
  while (true) {
    const std::size_t got = std::fread(chunk.data(), sizeof(float), chunk.size(), src);
    if (got == 0) break;
    shared::audio_engine::resample_into(std::span<const float>(chunk.data(), got), 48000, 16000, r);
    std::fwrite(r.data(), sizeof(float), r.size(), dst);
  }
  std::fclose(src);
  std::fclose(dst);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--resample") return resample_file(argv[2], argv[3]);
  if (argc == 4 && std::string_view(argv[1]) == "--resample-copied") return resample_file_copied(argv[2], argv[3]);
  if (argc == 4 && std::string_view(argv[1]) == "--resample-stream") return resample_stream(argv[2], argv[3]);
  bench::Spawner spawner;
  spawner.start();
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
    // As the ruler player's callback fills an interleaved buffer: a stretch mixed at a time.
    float mono[256];
    for (std::size_t f = 0; f < kBuffer;) {
      const std::size_t n = std::min<std::size_t>(std::size(mono), kBuffer - f);
      s.render(mono, n);
      for (std::size_t i = 0; i < n; ++i) buf[2 * (f + i)] = buf[2 * (f + i) + 1] = mono[i];
      f += n;
    }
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

  // The players' device callbacks as the stream calls them: the ruler player's (the sequencer
  // under its lock) and the score player's (the cursor under its lock, sound held ahead).
  auto worst_of = [&](const char* what, auto&& call) {
    std::vector<double> wall, cpu_t;
    for (int i = 0; i < 10000; ++i) {
      const auto t0 = bench::Clock::now();
      const double c0 = thread_ms();
      call();
      cpu_t.push_back(thread_ms() - c0);
      wall.push_back(bench::ms_since(t0));
    }
    const auto w = bench::spread(wall), c = bench::spread(cpu_t);
    fmt::print("  {}: wall median {:.4f} ms, worst {:.4f} ms = {:.2f} %; processor worst {:.4f} ms = {:.2f} %\n", what,
               w.median, w.high, 100.0 * w.high / period, c.high, 100.0 * c.high / period);
  };
  client::audio::RulerPlayer::Sequencer seq(std::in_place, timeline(), 132, kRate);
  worst_of("ruler player callback", [&] { client::audio::RulerPlayer::fill(seq, buf.data(), kBuffer, 2); });
  client::audio::ScorePlayer::Cursor cursor;
  {
    auto c = cursor.lock_or_recover();
    c->samples = std::vector<float>(std::size_t{kRate} * 120, 0.1f);
  }
  worst_of("score player callback", [&] { client::audio::ScorePlayer::fill(cursor, buf.data(), kBuffer, 2); });

  {
    const auto notes = passage();
    bench::Paired p;
    double a_sum = 0, b_sum = 0;
    for (int run = 0; run < 5; ++run) {
      const double o = render_windows(notes, a_sum);
      const double r = render_whole(notes, b_sum);
      p.add(o, r);
    }
    fmt::print("render 10 min of score playback at 48 kHz, 5 runs alternated, wall ms median [min-max]\n");
    fmt::print("  player windows   {}\n  whole passage    {}\n  ratio            {}\n",
               bench::show(bench::spread(p.ours)), bench::show(bench::spread(p.ref)), bench::show(p.ratio()));
    fmt::print("  outputs agree: {}\n", std::fabs(a_sum - b_sum) < 1e-6 * b_sum ? "yes" : "NO");
  }

  {
    // Ten minutes of a 440 Hz tone with some noise, as raw floats.
    const std::string dir = fmt::format("/tmp/tessaline-bench-audio-{}", ::getpid());
    std::filesystem::create_directories(dir);
    const std::string in = dir + "/in.f32", ours_out = dir + "/ours.f32", sox_out = dir + "/sox.f32";
    {
      std::vector<float> clip(kFrames);
      std::uint32_t seed = 1;
      for (std::size_t i = 0; i < clip.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        clip[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / kRate)) +
                  0.01f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
      }
      std::FILE* f = std::fopen(in.c_str(), "wb");
      std::fwrite(clip.data(), sizeof(float), clip.size(), f);
      std::fclose(f);
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    bench::Paired quick, best, streamed, copied;
    for (int run = 0; run < 7; ++run) {
      const auto o = spawner.run({self, "--resample", in, ours_out});
      const auto q =
          spawner.run({"sox", "-t", "f32", "-r", "48000", "-c", "1", in, "-t", "f32", sox_out, "rate", "-q", "16000"});
      const auto o2 = spawner.run({self, "--resample", in, ours_out});
      const auto h =
          spawner.run({"sox", "-t", "f32", "-r", "48000", "-c", "1", in, "-t", "f32", sox_out, "rate", "16000"});
      const auto st = spawner.run({self, "--resample-stream", in, ours_out});
      const auto q2 =
          spawner.run({"sox", "-t", "f32", "-r", "48000", "-c", "1", in, "-t", "f32", sox_out, "rate", "-q", "16000"});
      const auto c = spawner.run({self, "--resample-copied", in, ours_out});
      const auto q3 =
          spawner.run({"sox", "-t", "f32", "-r", "48000", "-c", "1", in, "-t", "f32", sox_out, "rate", "-q", "16000"});
      if (!o.ok || !q.ok || !o2.ok || !h.ok || !st.ok || !q2.ok || !c.ok || !q3.ok) {
        fmt::print("resample: a process failed\n");
        break;
      }
      quick.add(o.ms, q.ms);
      best.add(o2.ms, h.ms);
      streamed.add(st.ms, q2.ms);
      copied.add(c.ms, q3.ms);
    }
    fmt::print(
        "resample 10 min of 48 kHz mono to 16 kHz, fresh processes, 7 runs alternated, wall ms median [min-max]\n");
    fmt::print("  ours (box average)        {}\n  sox rate -q (quick)       {}\n  ratio                     {}\n",
               bench::show(bench::spread(quick.ours)), bench::show(bench::spread(quick.ref)),
               bench::show(quick.ratio()));
    fmt::print("  ours (box average)        {}\n  sox rate (high quality)   {}\n  ratio                     {}\n",
               bench::show(bench::spread(best.ours)), bench::show(bench::spread(best.ref)), bench::show(best.ratio()));
    fmt::print("  ours streamed by 1 s      {}\n  sox rate -q (quick)       {}\n  ratio                     {}\n",
               bench::show(bench::spread(streamed.ours)), bench::show(bench::spread(streamed.ref)),
               bench::show(streamed.ratio()));
    fmt::print("  ours read and held copied {}\n  sox rate -q (quick)       {}\n  ratio                     {}\n",
               bench::show(bench::spread(copied.ours)), bench::show(bench::spread(copied.ref)),
               bench::show(copied.ratio()));
    const auto a = bench::read_file(ours_out), b = bench::read_file(sox_out);
    fmt::print("  output sizes: ours {} samples, sox {} samples\n", a.size() / 4, b.size() / 4);
    std::filesystem::remove_all(dir);
  }
  return 0;
}
