// The click sequencer: clicks on the exact sample grid, re-timing that keeps the phase, voices.
#include "shared/src/ruler_audio/click_sequencer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace shared::ruler_audio;

// One output sample, as the audio callback takes a stretch of one.
float sample_of(ClickSequencer& s) {
  float x = 0;
  s.render(&x, 1);
  return x;
}

AudioTimeline four_beats(std::uint16_t bpm = 120) {
  shared::metric_ruler::MetricRulerConfig cfg;
  cfg.num_beats = 4;
  return calculate_audio_timeline(cfg, bpm);
}

TEST(ClickSequencer, EmptyTimelineIsSilentForever) {
  ClickSequencer s(AudioTimeline{{}, 2000, 4}, 120, 48000);
  EXPECT_EQ(s.next_at(), std::numeric_limits<std::int64_t>::max());
  for (int i = 0; i < 50000; ++i) ASSERT_EQ(sample_of(s), 0.0f);
  EXPECT_EQ(s.next_at(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(s.voice_count(), 0u);
}

TEST(ClickSequencer, ClicksOnTheBeatGridAndPhase) {
  ClickSequencer s(four_beats(), 120, 48000);
  EXPECT_EQ(s.next_at(), 0);
  std::vector<std::int64_t> starts;
  std::vector<float> phases;
  for (std::int64_t i = 0; i < 200000; ++i) {
    if (s.next_at() <= s.clock()) starts.push_back(s.clock());
    sample_of(s);
    if (s.clock() == 48000 || s.clock() == 72000 || s.clock() == 96000) phases.push_back(s.phase());
  }
  EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 24000, 48000, 72000, 96000, 120000, 144000, 168000, 192000}));
  ASSERT_EQ(phases.size(), 3u);
  EXPECT_FLOAT_EQ(phases[0], 0.5f);
  EXPECT_FLOAT_EQ(phases[1], 0.75f);
  EXPECT_FLOAT_EQ(phases[2], 0.0f);
}

TEST(ClickSequencer, OutputIsTheClickSound) {
  ClickSequencer s(four_beats(), 120, 48000);
  const auto accent = generate_click_pcm(ClickPitch::WoodAccent, 48000);
  for (std::size_t i = 0; i < accent.size(); ++i) ASSERT_EQ(sample_of(s), accent[i]) << i;
  EXPECT_EQ(s.voice_count(), 0u);
  EXPECT_EQ(sample_of(s), 0.0f);
}

TEST(ClickSequencer, RetimingKeepsThePhase) {
  ClickSequencer s(four_beats(120), 120, 48000);
  for (int i = 0; i < 57600; ++i) sample_of(s);  // phase 0.6
  EXPECT_NEAR(s.phase(), 0.6f, 1e-6);
  s.set_timeline(four_beats(60), 60);
  EXPECT_NEAR(s.phase(), 0.6f, 1e-6);
  // The click at 0.75 of the cycle now comes 0.6 s later instead of 0.3 s.
  EXPECT_EQ(s.next_at() - s.clock(), 28800);
  while (s.next_at() > s.clock()) sample_of(s);
  EXPECT_EQ(s.clock(), 57600 + 28800);
}

TEST(ClickSequencer, EqualTimelineChangesNothing) {
  ClickSequencer s(four_beats(), 120, 48000);
  for (int i = 0; i < 30001; ++i) sample_of(s);
  const float phase = s.phase();
  const std::int64_t next = s.next_at();
  s.set_timeline(four_beats(), 120);
  EXPECT_EQ(s.phase(), phase);
  EXPECT_EQ(s.next_at(), next);
}

TEST(ClickSequencer, NewShapeFindsTheNextClickOfTheCycle) {
  ClickSequencer s(four_beats(), 120, 48000);
  for (int i = 0; i < 30000; ++i) sample_of(s);  // just past beat 2 of 4
  shared::metric_ruler::MetricRulerConfig cfg;
  cfg.num_beats = 3;
  s.set_timeline(calculate_audio_timeline(cfg, 120), 120);
  // 30000 / 96000 of a cycle, now of 72000 samples: the anchor moved back 22500 samples, and
  // the next beat (1/3) is at 24000 from there.
  EXPECT_EQ(s.next_at() - s.clock(), 24000 - 22500);
  // Past the last event of the new cycle the next click is the next cycle's downbeat.
  ClickSequencer late(four_beats(), 120, 48000);
  for (int i = 0; i < 90000; ++i) sample_of(late);
  late.set_timeline(AudioTimeline{{{0, 0, 1, ClickPitch::LowTone}}, 500, 1}, 120);
  EXPECT_EQ(late.next_at() - late.clock(), 24000 - 22500);
  late.set_timeline(AudioTimeline{{}, 500, 1}, 120);
  EXPECT_EQ(late.next_at(), std::numeric_limits<std::int64_t>::max());
}

TEST(ClickSequencer, SimultaneousClicksAndTheVoiceLimit) {
  // Two clicks at the same sample both start.
  AudioTimeline two{{{0, 0, 2, ClickPitch::HighTone}, {0, 0, 2, ClickPitch::LowTone}}, 500, 1};
  ClickSequencer s(two, 120, 48000);
  sample_of(s);
  EXPECT_EQ(s.voice_count(), 2u);

  // Seventeen clicks inside 40 ms: the oldest is cut off, never more than 16 sound.
  AudioTimeline dense;
  dense.beats = 1;
  for (std::uint32_t i = 0; i < 17; ++i) dense.events.push_back({0, i, 1000, ClickPitch::BothTone});
  ClickSequencer d(dense, 60, 48000);
  std::size_t most = 0;
  float loudest = 0;
  for (int i = 0; i < 48 * 17 + 10; ++i) {
    loudest = std::max(loudest, std::fabs(sample_of(d)));
    most = std::max(most, d.voice_count());
  }
  EXPECT_EQ(most, ClickSequencer::kMaxVoices);
  // Loud overlapping clicks are clamped.
  EXPECT_EQ(loudest, 1.0f);
}

TEST(ClickSequencer, LongRunsStayOnTheGrid) {
  // 97 bpm at 44100 Hz: a beat is 27278.35... samples, so adding beat lengths would drift.
  shared::metric_ruler::MetricRulerConfig cfg;
  cfg.num_beats = 3;
  const AudioTimeline tl = calculate_audio_timeline(cfg, 97);
  ClickSequencer s(tl, 97, 44100);
  std::uint64_t beat = 0;
  for (std::int64_t i = 0; i < 44100LL * 600; ++i) {
    if (s.next_at() <= s.clock()) {
      ASSERT_EQ(s.clock(), static_cast<std::int64_t>(44100ULL * 60 * beat / 97)) << beat;
      ++beat;
    }
    sample_of(s);
  }
  EXPECT_EQ(beat, 970u);  // 10 minutes at 97 bpm; the 971st click falls on the first sample after
}

}  // namespace

// Rendering a block gives exactly the samples of rendering one at a time, whatever the block
// length, across a re-timing, and with clicks so dense that the voice limit drops the oldest.
TEST(ClickSequencer, BlocksEqualSampleBySample) {
  AudioTimeline dense{{}, 1000, 4};
  for (std::uint32_t i = 0; i < 400; ++i)
    dense.events.push_back({0, i, 400, static_cast<ClickPitch>(i % kClickPitchCount)});
  const AudioTimeline plain = four_beats();
  for (const AudioTimeline* timeline : std::initializer_list<const AudioTimeline*>{&plain, &dense}) {
    const AudioTimeline& tl = *timeline;
    for (std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{512}, std::size_t{4801}}) {
      ClickSequencer one(tl, 240, 48000), many(tl, 240, 48000);
      std::vector<float> out(block);
      std::size_t most_voices = 0;
      for (std::size_t done = 0; done < 200000; done += block) {
        if (done >= 100000 && done < 100000 + block) {  // halfway, a slower tempo
          one.set_timeline(tl, 90);
          many.set_timeline(tl, 90);
        }
        many.render(out.data(), block);
        for (std::size_t i = 0; i < block; ++i) {
          ASSERT_EQ(out[i], sample_of(one)) << "block " << block << ", sample " << done + i;
          most_voices = std::max(most_voices, one.voice_count());
        }
        ASSERT_EQ(many.clock(), one.clock());
        ASSERT_EQ(many.voice_count(), one.voice_count());
      }
      if (timeline == &dense) {
        EXPECT_EQ(most_voices, ClickSequencer::kMaxVoices);
      }
    }
  }
}
