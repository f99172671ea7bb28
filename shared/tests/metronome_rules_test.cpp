// The metronome's click cycle, tempo ramps, glow and the pulse-training bar rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "shared/src/metronome/metronome.hpp"
#include "shared/src/metronome_pulse/pulse_rules.hpp"

namespace {

using namespace shared::metronome;
using shared::ruler_audio::AudioClickEvent;
using shared::ruler_audio::ClickPitch;
namespace mp = shared::metronome_pulse;

// A cycle is the number of bars after which the training pattern repeats, 1 without training.
// Muting the glow alone silences no bar, so it leaves the training off.
TEST(PulseRules, CycleBarsAndAudibleBars) {
  mp::PulseStrengtheningConfig p;
  EXPECT_TRUE(mp::is_off(p));
  EXPECT_EQ(mp::cycle_bars(p), 1u);
  p.mute_glow_in_silence = true;
  EXPECT_TRUE(mp::is_off(p));

  p.gap_pattern = mp::gap::Periodic{2, 2};
  EXPECT_FALSE(mp::is_off(p));
  EXPECT_EQ(mp::cycle_bars(p), 4u);
  std::vector<bool> got;
  for (int bar = 0; bar < 5; ++bar) got.push_back(mp::bar_is_audible(bar, p));
  EXPECT_EQ(got, (std::vector<bool>{true, true, false, false, true}));

  p.gap_pattern = mp::gap::Periodic{3, 1};
  EXPECT_FALSE(mp::bar_is_audible(3, p));
  EXPECT_FALSE(mp::bar_is_audible(7, p));
  // A gap pattern of 4 bars and an anchor of 3 start together again only after 12.
  p.sparse_anchor = mp::anchor::DownbeatEveryNBars{3};
  EXPECT_EQ(mp::cycle_bars(p), 12u);

  // Without silent bars the gap adds nothing to the cycle. A pattern of 0 and 0 has no period to
  // take a remainder by and still has to answer audible.
  p.gap_pattern = mp::gap::Periodic{2, 0};
  p.sparse_anchor = mp::anchor::AllBeats{};
  EXPECT_EQ(mp::cycle_bars(p), 1u);
  EXPECT_TRUE(mp::bar_is_audible(5, p));
  p.gap_pattern = mp::gap::Periodic{0, 0};
  EXPECT_TRUE(mp::bar_is_audible(5, p));
}

TEST(PulseRules, RandomDropFollowsTheFixedHashOrder) {
  // Ranks the bars 1 to 15 of a 16-bar round; a percentage silences the first k of them.
  const std::vector<int> order = {5, 10, 12, 1, 6, 7, 4, 8, 11, 3, 13, 15, 9, 14, 2};
  mp::PulseStrengtheningConfig p;
  for (int percent : {0, 7, 25, 50, 90, 100, 255}) {
    p.gap_pattern = mp::gap::RandomDrop{static_cast<std::uint8_t>(percent)};
    // Rounds to the nearest whole bar after limiting the percentage to 100. For 25 this is (375 +
    // 50) / 100 = 4, so bars 5, 10, 12 and 1 fall silent; 255 gives all 15.
    const int k = (15 * std::min(percent, 100) + 50) / 100;
    for (int pos = 0; pos < 16; ++pos) {
      // Bar 0 isn't in the list, so the search ends at index 15 and the bar sounds even at 100%.
      const auto at = std::find(order.begin(), order.end(), pos) - order.begin();
      const bool silent = pos != 0 && at < k;
      EXPECT_EQ(mp::bar_is_audible(pos, p), !silent) << percent << "% bar " << pos;
      EXPECT_EQ(mp::bar_is_audible(pos + 32, p), !silent) << percent << "% bar " << pos + 32;
    }
  }
  p.gap_pattern = mp::gap::RandomDrop{25};
  EXPECT_EQ(mp::cycle_bars(p), 16u);
  p.sparse_anchor = mp::anchor::DownbeatEveryNBars{3};
  EXPECT_EQ(mp::cycle_bars(p), 48u);
  // At 0% the 16-bar round disappears and the anchor's 3 bars remain.
  p.gap_pattern = mp::gap::RandomDrop{0};
  EXPECT_EQ(mp::cycle_bars(p), 3u);
}

// Values out of range move to the nearest limit and don't fall back to the defaults: a gap of 0
// and 12 becomes 1 and 8.
TEST(MetronomeSettings, SanitizedClampsEveryRange) {
  MetronomeConfig c;
  c.bpm = 300;
  c.beats = 0;
  c.step = 25;
  c.ramp.stop_bpm = 10;
  c.pulse.gap_pattern = mp::gap::Periodic{0, 12};
  c.pulse.sparse_anchor = mp::anchor::DownbeatEveryNBars{9};
  const MetronomeConfig s = c.sanitized();
  EXPECT_EQ(s.bpm, 240);
  EXPECT_EQ(s.beats, 1);
  EXPECT_EQ(s.step, 20);
  EXPECT_EQ(s.ramp.stop_bpm, 40);
  EXPECT_EQ(s.pulse.gap_pattern, (mp::GapPattern{mp::gap::Periodic{1, 8}}));
  EXPECT_EQ(s.pulse.sparse_anchor, (mp::SparseAnchorMode{mp::anchor::DownbeatEveryNBars{8}}));
  c.beats = 13;
  c.step = 0;
  // A configuration is limited to 90%, although bar_is_audible itself accepts more.
  c.pulse.gap_pattern = mp::gap::RandomDrop{99};
  EXPECT_EQ(c.sanitized().beats, 12);
  EXPECT_EQ(c.sanitized().step, 1);
  EXPECT_EQ(c.sanitized().pulse.gap_pattern, (mp::GapPattern{mp::gap::RandomDrop{90}}));
  // The defaults have to lie inside their ranges, or an untouched configuration would change here.
  EXPECT_EQ(MetronomeConfig{}.sanitized(), MetronomeConfig{});
}

TEST(MetronomeTimeline, PlainBarsAndSounds) {
  MetronomeConfig c;
  c.bpm = 120;
  auto tl = metronome_timeline(c);
  // A beat lasts 500 ms at 120 bpm. Each event gives its time and its place as a fraction of the
  // cycle, so the third click is at 1000 ms and 2/4.
  EXPECT_EQ(tl.events, (std::vector<AudioClickEvent>{{0, 0, 4, ClickPitch::WoodAccent},
                                                     {500, 1, 4, ClickPitch::WoodTone},
                                                     {1000, 2, 4, ClickPitch::WoodTone},
                                                     {1500, 3, 4, ClickPitch::WoodTone}}));
  EXPECT_EQ(tl.cycle_ms, 2000u);
  EXPECT_EQ(tl.beats, 4u);
  c.accent = false;
  for (const auto& e : metronome_timeline(c).events) EXPECT_EQ(e.pitch, ClickPitch::WoodTone);
  c.accent = true;
  c.sound = MetronomeSound::HighLow;
  tl = metronome_timeline(c);
  EXPECT_EQ(tl.events[0].pitch, ClickPitch::HighTone);
  EXPECT_EQ(tl.events[3].pitch, ClickPitch::LowTone);
}

TEST(MetronomeTimeline, PulseTrainingShapesTheCycle) {
  MetronomeConfig c;
  c.bpm = 120;
  c.pulse.sparse_anchor = mp::anchor::OffbeatsOnly{};
  auto tl = metronome_timeline(c);
  ASSERT_EQ(tl.events.size(), 4u);
  // Offbeats fall half a beat later, which doubles the denominator to 8 and puts click i at 2i +
  // 1. None is accented, though the accent is on.
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(tl.events[i].position_num, 2 * i + 1);
    EXPECT_EQ(tl.events[i].position_den, 8u);
    EXPECT_EQ(tl.events[i].pitch, ClickPitch::WoodTone);
  }
  EXPECT_EQ(tl.events[0].time_ms, 250u);

  c.pulse.sparse_anchor = mp::anchor::AllBeats{};
  c.pulse.gap_pattern = mp::gap::Periodic{2, 2};
  tl = metronome_timeline(c);
  // Silent bars lengthen the cycle without adding events: four bars make 16 beats, but the last
  // click is beat 7, at the end of the second bar.
  EXPECT_EQ(tl.beats, 16u);
  EXPECT_EQ(tl.cycle_ms, 8000u);
  ASSERT_EQ(tl.events.size(), 8u);
  EXPECT_EQ(tl.events.back().position_num, 7u);
  EXPECT_EQ(tl.events.back().position_den, 16u);

  struct Case {
    mp::SparseAnchorMode mode;
    std::uint8_t beats;
    std::vector<std::uint32_t> nums;
  };
  // Bars of three beats or one fall back to the downbeat under BackbeatsOnly. The every-2-bars
  // case has to stay last, because the check after the loop reads the configuration it leaves
  // behind.
  const std::vector<Case> cases = {{mp::anchor::DownbeatOnly{}, 4, {0}},
                                   {mp::anchor::BackbeatsOnly{}, 4, {1, 3}},
                                   {mp::anchor::BackbeatsOnly{}, 3, {0}},
                                   {mp::anchor::BackbeatsOnly{}, 1, {0}},
                                   {mp::anchor::DownbeatEveryNBars{2}, 3, {0}}};
  // The gap from above would add a second sounding bar and so repeat the positions.
  c.pulse.gap_pattern = mp::gap::None{};
  for (const Case& k : cases) {
    c.pulse.sparse_anchor = k.mode;
    c.beats = k.beats;
    std::vector<std::uint32_t> nums;
    for (const auto& e : metronome_timeline(c).events) nums.push_back(e.position_num);
    EXPECT_EQ(nums, k.nums) << k.mode.index() << " " << int(k.beats);
  }
  // Every-2-bars spans two bars; only the first bar's downbeat clicks.
  EXPECT_EQ(metronome_timeline(c).beats, 6u);
}

TEST(MetronomeRamp, StepsAndStops) {
  TempoRamp r;
  r.enabled = true;
  r.every = ramp_every::Bars{4};
  r.stop_bpm = 120;
  struct Case {
    std::uint32_t bars;
    std::uint16_t want;
  };
  // Only full groups of bars count: 15 bars at one step per 4 are 3 steps, so 100 + 3 * 5 = 115.
  for (Case k : {Case{0, 100}, Case{3, 100}, Case{4, 105}, Case{8, 110}, Case{15, 115}, Case{16, 120}, Case{400, 120}})
    EXPECT_EQ(ramp_bpm_at(100, 5, r, k.bars, 0), k.want) << k.bars;
  // A start at or past the stop stays put and isn't pulled back to 120.
  EXPECT_EQ(ramp_bpm_at(130, 5, r, 40, 0), 130);
  EXPECT_EQ(ramp_bpm_at(120, 5, r, 40, 0), 120);
  r.direction = RampDirection::Down;
  r.stop_bpm = 60;
  EXPECT_EQ(ramp_bpm_at(100, 10, r, 8, 0), 80);
  // 1000 steps of 10 would pass far below zero; the result has to rest at the stop and not wrap.
  EXPECT_EQ(ramp_bpm_at(100, 10, r, 4000, 0), 60);
  EXPECT_EQ(ramp_bpm_at(50, 10, r, 4, 0), 50);
  r.every = ramp_every::Seconds{0};  // a count of 0 counts as 1
  // 2999 ms hold two whole seconds, so the tempo falls by 2 * 3.
  EXPECT_EQ(ramp_bpm_at(100, 3, r, 0, 2999), 94);
  r.enabled = false;
  // A disabled ramp ignores the elapsed time but still limits the tempo to 240.
  EXPECT_EQ(ramp_bpm_at(300, 3, r, 100, 100000), 240);
}

TEST(MetronomeRules, StepsBarsAndColours) {
  EXPECT_EQ(clamp_step(0), 1);
  EXPECT_EQ(clamp_step(21), 20);
  EXPECT_EQ(head_step(240, 5, false), 240);
  EXPECT_EQ(head_step(41, 5, true), 40);
  EXPECT_EQ(head_step(100, 0, false), 101);
  // Moving from 0.9 to 0.1 runs over the end of the cycle, from bar 3 to bar 0, and counts as one
  // bar. In a one-bar cycle both phases lie in bar 0, so only the backward jump shows that a bar
  // has passed.
  EXPECT_EQ(bars_passed(4, 0.9, 0.1), 1u);
  EXPECT_EQ(bars_passed(4, 0.3, 0.3), 0u);
  EXPECT_EQ(bars_passed(1, 0.9, 0.1), 1u);
  EXPECT_EQ(bars_passed(4, 0.1, 0.8), 3u);
  EXPECT_EQ(bars_passed(0, 0.2, 0.3), 0u);

  MetronomeConfig c;
  EXPECT_EQ(glow_color_for(c, "dark_rosewood"), (Rgb{0xF9, 0x73, 0x16}));
  EXPECT_EQ(glow_color_for(c, "ivory_white"), (Rgb{0x40, 0x40, 0x40}));
  EXPECT_EQ(glow_color_for(c, "nocturn"), (Rgb{0x25, 0x63, 0xEB}));
  EXPECT_EQ(glow_color_for(c, "anything"), (Rgb{0xDA, 0xA5, 0x20}));
  c.glow_color = Rgb{1, 2, 3};
  EXPECT_EQ(glow_color_for(c, "nocturn"), (Rgb{1, 2, 3}));

  c.pulse.gap_pattern = mp::gap::Periodic{2, 2};
  EXPECT_EQ(bar_in_cycle_at(c, 0.0), 0u);
  EXPECT_EQ(bar_in_cycle_at(c, 0.6), 2u);
  // Phase 1.0 would give bar 4, one past the end, so it is held at 3.
  EXPECT_EQ(bar_in_cycle_at(c, 1.0), 3u);
  EXPECT_EQ(bar_in_cycle_at(MetronomeConfig{}, 0.7), 0u);
}

TEST(MetronomeGlow, FlashesAndFades) {
  MetronomeConfig c;
  c.bpm = 60;                                // a 4 s cycle of four beats
  auto g = pulse_glow_at_phase(c, 0.1 / 4);  // 100 ms after the downbeat
  ASSERT_TRUE(g);
  // The flash fades linearly over 180 ms; after 100 ms, 80/180 of the downbeat's 0.75 is left.
  EXPECT_FLOAT_EQ(g->strength, 0.75f * (1 - 100.0f / 180));
  EXPECT_TRUE(g->left && g->right && g->top && g->bottom);
  EXPECT_FALSE(pulse_glow_at_phase(c, 0.2 / 4));
  EXPECT_FALSE(pulse_glow_at_phase(c, 1.2 / 4));
  g = pulse_glow_at_phase(c, 1.05 / 4);
  ASSERT_TRUE(g);
  // 50 ms after beat 1, which starts from 0.45 and lights one side only.
  EXPECT_NEAR(g->strength, 0.45f * (1 - 50.0f / 180), 1e-3);
  EXPECT_TRUE(g->right);
  EXPECT_FALSE(g->left || g->top || g->bottom);
  g = pulse_glow_at_phase(c, 2.0 / 4);
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->left && !g->right);

  // Muted in silence: no glow in a silent bar, half a beat late under offbeats.
  c.pulse.gap_pattern = mp::gap::Periodic{1, 1};
  c.pulse.mute_glow_in_silence = true;
  // The cycle is now 8 s long: 0.01 is 80 ms into the sounding bar, and 0.51 is the same point of
  // the silent one.
  EXPECT_TRUE(pulse_glow_at_phase(c, 0.01));
  EXPECT_FALSE(pulse_glow_at_phase(c, 0.5 + 0.01));
  c.pulse.mute_glow_in_silence = false;
  EXPECT_TRUE(pulse_glow_at_phase(c, 0.5 + 0.01));
  c.pulse = {};
  c.pulse.sparse_anchor = mp::anchor::OffbeatsOnly{};
  c.pulse.mute_glow_in_silence = true;
  // Back in a 4 s cycle, this is 40 ms after a downbeat that makes no click. The same 40 ms after
  // the first offbeat does glow.
  EXPECT_FALSE(pulse_glow_at_phase(c, 0.01));
  g = pulse_glow_at_phase(c, 0.5 / 4 + 0.01);
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->top);
  EXPECT_TRUE(g->left);
  // Just before the first offbeat the position wraps to the end of the cycle.
  EXPECT_FALSE(pulse_glow_at_phase(c, 0.0));
}

TEST(HeadTempo, ParamsAndMeter) {
  EXPECT_EQ(head_params(HeadSensitivity::Low), (HeadParams{18, 8, 400, 1200}));
  EXPECT_EQ(head_params(HeadSensitivity::Medium), (HeadParams{12, 6, 250, 1000}));
  EXPECT_EQ(head_params(HeadSensitivity::High), (HeadParams{8, 4, 150, 800}));
  const HeadParams m = head_params(HeadSensitivity::Medium);
  using shared::head_tempo::head_meter;
  // Values are scaled by 30: 15 becomes 0.5, and the parameters 12 and 6 become 0.4 and 0.2.
  EXPECT_EQ(head_meter(m, 15), (shared::head_tempo::HeadMeter{0.5f, 0.4f, 0.2f, 0}));
  // The threshold of 12 is inclusive. Zone 0 lies beyond it on the positive side, 1 on the
  // negative, and 2 is in between.
  EXPECT_EQ(head_meter(m, -12).zone, 1);
  EXPECT_EQ(head_meter(m, 11.9f).zone, 2);
  EXPECT_EQ(head_meter(m, 90).angle, 1.0f);
  EXPECT_EQ(head_meter(m, -90).angle, -1.0f);
  // NaN compares false with any limit and would slip through a plain clamp, so it has to read as
  // level.
  const auto nan = head_meter(m, std::nanf(""));
  EXPECT_EQ(nan.angle, 0.0f);
  EXPECT_EQ(nan.zone, 2);
}

}  // namespace
