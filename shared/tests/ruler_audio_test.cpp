// Click timelines and click sounds, checked against the tempo grid and against outside tools.
#include "shared/src/ruler_audio/ruler_audio.hpp"

#include "tests/support/run_tool.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace shared::ruler_audio;
using shared::metric_ruler::MetricRulerConfig;
using shared::metric_ruler::PolyrhythmRatio;

namespace {
// Standard output and error of a tool together, as the checks below read them.
std::string run_command(const std::vector<std::string>& argv, std::string input = {}) {
  test_support::ToolOptions options;
  options.input = std::move(input);
  auto r = test_support::run_tool(argv, options);
  // The error text follows the output instead of being mixed in as it was written. The exit status
  // is not passed on, so callers judge a run by its text.
  return r.out + r.err;
}
}  // namespace

TEST(RulerAudio, TempoClampAndSteps) {
  struct Case {
    std::uint16_t bpm;
    std::int8_t dir;
    std::uint16_t want;
  };
  EXPECT_EQ(clamp_bpm(0), 40);
  EXPECT_EQ(clamp_bpm(300), 240);
  EXPECT_EQ(clamp_bpm(97), 97);
  // The tempo is clamped before the step and again after it: 250 becomes 240 and then 235, while
  // 238 + 5 = 243 falls back to 240. A direction of 0 steps up, as 100 to 105 shows.
  for (Case c : {Case{238, 1, 240}, Case{240, 1, 240}, Case{42, -1, 40}, Case{250, -1, 235}, Case{100, 0, 105},
                 Case{0, 1, 45}, Case{0, -1, 40}}) {
    // std::int8_t would print as a character, hence the int.
    EXPECT_EQ(step_bpm(c.bpm, c.dir), c.want) << c.bpm << " " << int(c.dir);
  }
}

TEST(RulerAudio, PlainRulerClicksEveryBeat) {
  MetricRulerConfig cfg;
  cfg.num_beats = 4;
  const AudioTimeline tl = calculate_audio_timeline(cfg, 120);
  // An event holds its time in ms, its place in the cycle as a numerator and denominator, and its
  // pitch. At 120 a beat lasts 60000 / 120 = 500 ms.
  const std::vector<AudioClickEvent> want = {{0, 0, 4, ClickPitch::WoodAccent},
                                             {500, 1, 4, ClickPitch::WoodTone},
                                             {1000, 2, 4, ClickPitch::WoodTone},
                                             {1500, 3, 4, ClickPitch::WoodTone}};
  EXPECT_EQ(tl.events, want);
  EXPECT_EQ(tl.cycle_ms, 2000u);
  EXPECT_EQ(tl.beats, 4u);
  // The tempo is clamped before anything is computed.
  EXPECT_EQ(calculate_audio_timeline(cfg, 10).cycle_ms, 6000u);
}

TEST(RulerAudio, PolyrhythmMergesBothRails) {
  MetricRulerConfig cfg;
  cfg.polyrhythm = PolyrhythmRatio{3, 2};
  const AudioTimeline tl = calculate_audio_timeline(cfg, 60);
  // The second number of the ratio gives the beats, so 3:2 at 60 lasts 2000 ms. The top rail falls
  // on thirds, 666.67 and 1333.33 ms, cut to whole ms; the bottom rail falls on halves. Both meet
  // at 0, which gives one BothTone event instead of two. The fractions stay exact where the ms do
  // not.
  const std::vector<AudioClickEvent> want = {{0, 0, 3, ClickPitch::BothTone},
                                             {666, 1, 3, ClickPitch::HighTone},
                                             {1000, 1, 2, ClickPitch::LowTone},
                                             {1333, 2, 3, ClickPitch::HighTone}};
  EXPECT_EQ(tl.events, want);
  EXPECT_EQ(tl.beats, 2u);
  EXPECT_EQ(tl.cycle_ms, 2000u);

  // The shared click at 0 belongs to both rails, so either mix keeps it, turned into that rail's
  // own pitch: three events for the top, two for the bottom. The cycle length must stay, or a
  // change of mix would shift the loop.
  const AudioTimeline top = apply_rail_mix(tl, RailMix::TopOnly);
  ASSERT_EQ(top.events.size(), 3u);
  for (const auto& e : top.events) EXPECT_EQ(e.pitch, ClickPitch::HighTone);
  const AudioTimeline bottom = apply_rail_mix(tl, RailMix::BottomOnly);
  ASSERT_EQ(bottom.events.size(), 2u);
  for (const auto& e : bottom.events) EXPECT_EQ(e.pitch, ClickPitch::LowTone);
  EXPECT_EQ(bottom.cycle_ms, tl.cycle_ms);
  EXPECT_EQ(apply_rail_mix(tl, RailMix::BothRails), tl);

  cfg.polyrhythm = PolyrhythmRatio{1, 1};
  const AudioTimeline one = calculate_audio_timeline(cfg, 60);
  ASSERT_EQ(one.events.size(), 1u);
  EXPECT_EQ(one.events[0].pitch, ClickPitch::BothTone);
  EXPECT_EQ(one.beats, 1u);
}

TEST(RulerAudio, PlainRulerPassesEveryMix) {
  MetricRulerConfig cfg;
  cfg.num_beats = 3;
  const AudioTimeline tl = calculate_audio_timeline(cfg, 90);
  // Wood clicks belong to neither rail, so a mix that silences one rail must not silence a plain
  // ruler.
  EXPECT_EQ(apply_rail_mix(tl, RailMix::TopOnly), tl);
  EXPECT_EQ(apply_rail_mix(tl, RailMix::BottomOnly), tl);
}

TEST(RulerAudio, RailRuleSkipsClosingAndKindlessPoints) {
  // The point at 3 has its flag off and makes no click. The point at 8 of 8 is the start of the
  // next cycle and would sound twice if it were kept. Four beats at 120 last 2000 ms, so 5 of 8
  // falls at 1250.
  const std::vector<RailTick> ticks = {{0, 8, true, RailKind::Bottom},
                                       {3, 8, false, RailKind::Top},
                                       {5, 8, true, RailKind::Top},
                                       {8, 8, true, RailKind::Both}};
  const auto ev = rail_events(ticks, 4, 120);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0], (AudioClickEvent{0, 0, 8, ClickPitch::LowTone}));
  EXPECT_EQ(ev[1], (AudioClickEvent{1250, 5, 8, ClickPitch::HighTone}));
}

TEST(RulerAudio, ClickSoundShape) {
  for (int p = 0; p < kClickPitchCount; ++p) {
    const auto pcm = generate_click_pcm(static_cast<ClickPitch>(p), 48000);
    // 40 ms at 48000 samples a second is 1920 samples; at 8000 it is 320, as checked below.
    ASSERT_EQ(pcm.size(), 1920u);
    // The 1 ms attack: the envelope rises linearly from 0 over 48 samples.
    EXPECT_EQ(pcm[0], 0.0f);
    float peak = 0;
    for (float s : pcm) peak = std::max(peak, std::fabs(s));
    EXPECT_LE(peak, 0.9f);
    EXPECT_GT(peak, 0.3f);
    // By the end of 40 ms the 6 ms decay has brought it near silence.
    EXPECT_LT(std::fabs(pcm.back()), 0.01f);
  }
  // Sample 10 lies inside the 48-sample attack, so the envelope is simply 10 / 48 and no decay
  // enters. The rest is the level 0.6 times a 660 Hz tone and a weaker one at 2.76 times that
  // frequency.
  const auto wood = generate_click_pcm(ClickPitch::WoodTone, 48000);
  const double t = 10.0 / 48000;
  const double want =
      (10.0 / 48.0) * 0.6 * (0.75 * std::sin(2 * M_PI * 660 * t) + 0.25 * std::sin(2 * M_PI * 2.76 * 660 * t));
  EXPECT_NEAR(wood[10], want, 1e-7);
  // A rate of 0 gives no samples instead of failing.
  EXPECT_TRUE(generate_click_pcm(ClickPitch::HighTone, 0).empty());
  EXPECT_EQ(generate_click_pcm(ClickPitch::HighTone, 8000).size(), 320u);
}

TEST(RulerAudio, SampleOffsetsMatchPythonIntegers) {
  // Start of the second cycle: 4 beats at 120 last 2 s, which is 96000 samples at 48000.
  EXPECT_EQ(sample_offset(1, {0, 0, 4, ClickPitch::WoodTone}, AudioTimeline{{}, 2000, 4}, 120, 48000), 96000u);
  struct Case {
    std::uint64_t cycle;
    std::uint32_t num, den, beats;
    std::uint16_t bpm;
    std::uint32_t rate;
  };
  // Cycles far beyond a day of playing need more than 64 bits in the intermediate product.
  const std::vector<Case> cases = {{0, 1, 3, 2, 60, 48000},
                                   {7, 2, 3, 2, 97, 44100},
                                   {1000003, 5, 7, 7, 233, 96000},
                                   {123456789012ull, 6, 7, 12, 41, 192000},
                                   {5, 13440 * 3, 13440 * 4, 4, 240, 48000},
                                   {3, 0, 0, 1, 20, 48000}};
  // The same sum in Python's unbounded integers: rate * beats * 60 * (cycle * den + num), divided
  // by den * bpm and rounded down, then reduced to 64 bits. A denominator of 0 counts as 1 and the
  // tempo is clamped, so the last case gives 48000 * 60 * 3 / 40 = 216000.
  std::string script =
      "import sys\nfor line in sys.stdin:\n c,n,d,b,bpm,r=map(int,line.split())\n d=max(d,1)\n"
      " bpm=min(max(bpm,40),240)\n print((r*b*60*(c*d+n))//(d*bpm) % (1<<64))\n";
  const auto dir = std::filesystem::temp_directory_path() / "tessaline_sample_offset";
  std::filesystem::create_directories(dir);
  // The unnamed stream closes at the end of this statement, so the script is complete on disk
  // before python3 opens it.
  std::ofstream(dir / "check.py") << script;
  {
    // The inner scope closes the file, which flushes it; without that the read below could find it
    // short.
    std::ofstream in(dir / "cases.txt");
    for (const Case& c : cases)
      in << c.cycle << ' ' << c.num << ' ' << c.den << ' ' << c.beats << ' ' << c.bpm << ' ' << c.rate << '\n';
  }
  std::ifstream cases_in(dir / "cases.txt");
  const std::string out =
      run_command({"python3", (dir / "check.py").string()}, std::string(std::istreambuf_iterator<char>(cases_in), {}));
  std::vector<std::uint64_t> want;
  std::size_t pos = 0;
  // Takes one number from each finished line; text without a closing newline ends the loop.
  while (pos < out.size()) {
    std::size_t end = out.find('\n', pos);
    if (end == std::string::npos) break;
    want.push_back(std::stoull(out.substr(pos, end - pos)));
    pos = end + 1;
  }
  // Must come before the loop, which reads want[i] for every case.
  ASSERT_EQ(want.size(), cases.size()) << "python3 is needed for this check: " << out;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // No events and a cycle of 0 ms: the offset has to come from the beats, tempo and rate, not
    // from the rounded ms, which would drift over many cycles.
    const AudioTimeline tl{{}, 0, c.beats};
    EXPECT_EQ(sample_offset(c.cycle, {0, c.num, c.den, ClickPitch::LowTone}, tl, c.bpm, c.rate), want[i]) << i;
  }
  std::filesystem::remove_all(dir);
}

// Renders a click track the way a player lays clicks on the exact sample grid, writes it as
// 16-bit mono WAV and lets sox measure it.
TEST(RulerAudio, RenderedClickTrackMeasuredBySox) {
  const std::uint32_t rate = 48000;
  MetricRulerConfig cfg;
  cfg.num_beats = 4;
  const AudioTimeline tl = calculate_audio_timeline(cfg, 120);
  std::vector<std::vector<float>> sounds;
  // Filled in the order of the pitch values, so that a pitch can serve as the index below.
  for (int p = 0; p < kClickPitchCount; ++p) sounds.push_back(generate_click_pcm(static_cast<ClickPitch>(p), rate));
  const std::size_t frames = rate * 10;  // 10 s: five cycles of 2 s
  std::vector<float> mix(frames, 0.0f);
  std::vector<std::uint64_t> starts;
  for (std::uint64_t cycle = 0; cycle < 5; ++cycle)
    for (const auto& e : tl.events) {
      const std::uint64_t at = sample_offset(cycle, e, tl, 120, rate);
      starts.push_back(at);
      const auto& s = sounds[static_cast<int>(e.pitch)];
      // Adds instead of overwriting, so sounds that overlap would both be heard, and stops at the
      // end of the track.
      for (std::size_t i = 0; i < s.size() && at + i < frames; ++i) mix[at + i] += s[i];
    }
  ASSERT_EQ(starts.size(), 20u);
  // At 120 a beat is exactly 24000 samples, so even the twentieth click must show no drift.
  for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(starts[i], i * 24000) << i;

  const auto path = std::filesystem::temp_directory_path() / "tessaline_clicks.wav";
  {
    // The stream lives in this block so that the file is closed and complete before sox opens it.
    std::ofstream f(path, std::ios::binary);
    // Both helpers write the number as it lies in memory, which is the little-endian form WAV asks
    // for when the host is little-endian.
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size counts what follows it: 36 bytes of headers plus the samples, here 36 +
    // 960000.
    u32(36 + frames * 2);
    f.write("WAVEfmt ", 8);
    // A 16-byte format block: PCM, one channel, the rate, bytes per second, bytes per frame and
    // bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(frames * 2);
    // Clamped before scaling, because a sum beyond 1.0 would not fit in 16 bits.
    for (float s : mix)
      u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767))));
  }
  const std::string info = run_command({"sox", "--i", "-s", path.string()});
  ASSERT_FALSE(info.empty()) << "sox is needed for this check (scripts/install-deps installs it)";
  EXPECT_EQ(std::stoull(info), frames) << info;
  EXPECT_EQ(run_command({"sox", "--i", "-r", path.string()}), "48000\n");
  // sox stat: the loudest sample is the 1200 Hz accent's peak; the track is mostly silence.
  const std::string stat = run_command({"sox", path.string(), "-n", "stat"});
  // Finds the label, then reads the number after the next colon. The label must match sox's own
  // spacing, as in the padded RMS name below. If it is missing, -1 is returned so that substr is
  // not given a position that does not exist.
  auto field = [&](const std::string& name) {
    const auto at = stat.find(name);
    EXPECT_NE(at, std::string::npos) << stat;
    return at == std::string::npos ? -1.0 : std::stod(stat.substr(stat.find(':', at) + 1));
  };
  // Clicks last 1920 samples and start 24000 apart, so they do not overlap and the track's peak is
  // that of a single sound.
  float peak = 0;
  for (float s : sounds[static_cast<int>(ClickPitch::WoodAccent)]) peak = std::max(peak, std::fabs(s));
  EXPECT_NEAR(field("Maximum amplitude:"), peak, 0.002);
  EXPECT_LT(field("RMS     amplitude:"), 0.1);
  std::filesystem::remove(path);
}

}  // namespace

namespace {

using shared::metric_ruler::CustomRhythm;
using shared::metric_ruler::RhythmNote;
using shared::metric_ruler::Tuplet;
using shared::metronome::NoteValue;

TEST(RulerAudio, CustomRhythmSoundsBothRails) {
  MetricRulerConfig cfg;
  cfg.num_beats = 2;
  CustomRhythm r;
  // A dotted quarter and an eighth fill the 6720-tick bar; the notes after them are cut off.
  r.notes = {RhythmNote{NoteValue::Quarter, true}, RhythmNote{NoteValue::Eighth},
             RhythmNote{NoteValue::Eighth, false, Tuplet::None, true}, RhythmNote{NoteValue::Eighth}};
  // An eighth is 1680 ticks and a dotted quarter 5040, together 6720, which is two quarters. The
  // second note therefore starts at 5040 / 6720 of 2000 ms, or 1500.
  const AudioTimeline tl = calculate_custom_audio_timeline(cfg, r, 60);
  EXPECT_EQ(tl.beats, 2u);
  EXPECT_EQ(tl.cycle_ms, 2000u);
  // The missing bottom rail is the beat: quarters at 0 and 3360.
  EXPECT_EQ(tl.events, (std::vector<AudioClickEvent>{{0, 0, 6720, ClickPitch::BothTone},
                                                     {1000, 3360, 6720, ClickPitch::LowTone},
                                                     {1500, 5040, 6720, ClickPitch::HighTone}}));

  // A rest opens the top rail; compound beats are dotted quarters.
  CustomRhythm rest_first;
  // The rest makes no sound but still moves the next note on to 3360. Two dotted quarters make a
  // bar of 10080 ticks, so that note falls at 666 ms and the second beat, at 5040, on 1000.
  rest_first.notes = {RhythmNote{NoteValue::Quarter, false, Tuplet::None, true}, RhythmNote{NoteValue::Quarter}};
  MetricRulerConfig compound = cfg;
  compound.subdivision = shared::metric_ruler::RulerSubdivision::Compound;
  EXPECT_EQ(calculate_custom_audio_timeline(compound, rest_first, 60).events,
            (std::vector<AudioClickEvent>{{0, 0, 10080, ClickPitch::LowTone},
                                          {666, 3360, 10080, ClickPitch::HighTone},
                                          {1000, 5040, 10080, ClickPitch::LowTone}}));

  // A triplet eighth is two thirds of 1680, or 1120 ticks.
  r.notes = {RhythmNote{NoteValue::Eighth, false, Tuplet::Triplet},
             RhythmNote{NoteValue::Eighth, false, Tuplet::Triplet},
             RhythmNote{NoteValue::Eighth, false, Tuplet::Triplet}};
  // A bottom rail that is given takes the place of the default beat. This one is a single rest, so
  // the click at 0 is HighTone and not BothTone.
  r.bottom = std::vector<RhythmNote>{RhythmNote{NoteValue::Half, false, Tuplet::None, true}};
  const AudioTimeline trip = calculate_custom_audio_timeline(cfg, r, 60);
  EXPECT_EQ(trip.events, (std::vector<AudioClickEvent>{{0, 0, 6720, ClickPitch::HighTone},
                                                       {333, 1120, 6720, ClickPitch::HighTone},
                                                       {666, 2240, 6720, ClickPitch::HighTone}}));

  // A bottom rail that is present but empty differs from a missing one: no beat is filled in, so
  // nothing sounds. The cycle still lasts two beats of 500 ms.
  const AudioTimeline empty = calculate_custom_audio_timeline(cfg, CustomRhythm{{}, std::vector<RhythmNote>{}}, 120);
  EXPECT_TRUE(empty.events.empty());
  EXPECT_EQ(empty.cycle_ms, 1000u);
  EXPECT_EQ(empty.beats, 2u);
}

}  // namespace
