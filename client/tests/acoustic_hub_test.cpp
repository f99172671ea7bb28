// The listener hub between the audio callback, the microphone thread and the interface, and the
// microphone thread on a fake audio host.
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "client/src/acoustic_turn/hub.hpp"
#include "client/src/practice/acoustic_turn.hpp"
#include "client/src/audio/fake_host.hpp"
#include "tests/support/eventually.hpp"

namespace client::acoustic_turn {
namespace {

namespace an = shared::audio_tracker::anchors;

std::vector<float> tone(double seconds, std::uint32_t rate, double start) {
  std::vector<float> x(static_cast<std::size_t>((start + seconds) * rate), 0.0f);
  for (std::size_t i = static_cast<std::size_t>(start * rate); i < x.size(); ++i)
    x[i] = 0.3f * static_cast<float>(std::sin(2 * M_PI * 440.0 * double(i) / rate));
  return x;
}

an::CuedScore one_note() {
  an::CuedScore s;
  s.events.push_back({{69}, 0.0, 4.0, 1, false});
  s.bars = {{0.0, 1}};
  s.total_beats = 4;
  return s;
}

// The hub is shared with the input stream's callback: a holder that fails (here the repaint it
// calls under the lock) leaves the state as it was for the next holder, which takes the lock all
// the same, and the process says so once on standard error. Run apart, so that the one line is
// this recovery's whatever ran before.
TEST(ListenerHub, AHolderThatFailsLeavesTheStateAndTheNextTakesItWithOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ListenerHub hub;
        hub.set_repaint([] { throw std::runtime_error("repaint failed"); });
        try {
          hub.fail("The microphone would not start: busy");
        } catch (const std::runtime_error&) {
        }
        const std::optional<std::string> failure = hub.take_failure();
        hub.set_paused(true);  // the same lock again: no second line
        std::exit(failure == "The microphone would not start: busy" && hub.is_paused() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "^Recovering from a poisoned lock; a thread panicked while holding it\n$");
}

TEST(ListenerHub, AnOldThreadsStopLeavesTheNewSessionAlone) {
  ListenerHub hub;
  const auto first = hub.start(48000);
  const auto second = hub.start(48000);  // switched off and on before the first thread ended
  hub.stop(first);
  EXPECT_TRUE(hub.cue(one_note(), 10, 0.5)) << "the second session still runs";
  hub.stop(second);
  EXPECT_FALSE(hub.cue(one_note(), 10, 0.5));
}

TEST(ListenerHub, APausedChunkFeedsOnlyTheSoundCheck) {
  ListenerHub hub;
  hub.start_sound_check();
  ASSERT_TRUE(hub.sound_check());
  hub.feed(tone(0.5, 48000, 0.1));
  EXPECT_EQ(hub.sound_check()->level, 0.0f) << "unopened until a session runs";
  hub.start(48000);
  hub.set_paused(true);
  const auto x = tone(0.5, 48000, 0.3);
  for (std::size_t i = 0; i < x.size(); i += 480) hub.feed(std::span<const float>(x).subspan(i, 480));
  EXPECT_EQ(hub.sound_check()->pitched, 1u);
  EXPECT_FALSE(hub.alignment()) << "the session heard nothing while paused";
  hub.set_paused(false);
  for (std::size_t i = 0; i < x.size(); i += 480) hub.feed(std::span<const float>(x).subspan(i, 480));
  EXPECT_TRUE(hub.alignment());
}

TEST(ListenerHub, AnEqualConfigurationKeepsTheCue) {
  ListenerHub hub;
  EXPECT_FALSE(hub.cue(one_note(), 10, 0.5)) << "no microphone: nothing armed";
  hub.start(48000);
  ASSERT_TRUE(hub.cue(one_note(), 10, 0.5));
  EXPECT_TRUE(hub.is_cued());
  hub.configure({});
  EXPECT_TRUE(hub.is_cued());
  shared::audio_tracker::AcousticPageTurnConfig c;
  c.min_confidence = 0.9f;
  hub.configure(c);
  EXPECT_FALSE(hub.is_cued()) << "a changed setting rebuilds the session";
}

// A scale of eight quarter notes at 0.5 s a beat whose last four close the page: played as
// tones, the session turns the page near its end and the hub queues the turn.
an::TrackerScore scale_page() {
  an::ScoreSegment s;
  s.exit = an::SegmentExit::LeavesPages;
  s.next_page = 1;
  const std::uint8_t pitches[] = {60, 62, 64, 65, 67, 69, 71, 72};
  for (int i = 0; i < 8; ++i) s.events.push_back({{pitches[i]}, double(i), 1.0, std::uint64_t(1 + i / 4), i >= 4});
  s.total_beats = 8;
  an::TrackerScore t;
  t.segments = {s};
  return t;
}

void play_scale(ListenerHub& hub) {
  const double pitches[] = {60, 62, 64, 65, 67, 69, 71, 72};
  std::vector<float> x(48000 / 2, 0.0f);  // half a second of silence first
  for (double midi : pitches) {
    const double hz = 440.0 * std::pow(2.0, (midi - 69) / 12);
    for (int i = 0; i < 24000; ++i)
      x.push_back(i < 21600 ? 0.3f * static_cast<float>(std::sin(2 * M_PI * hz * i / 48000.0)) : 0.0f);
  }
  for (std::size_t i = 0; i + 480 <= x.size(); i += 480) hub.feed(std::span<const float>(x).subspan(i, 480));
}

TEST(ListenerHub, SetPageDropsAQueuedTurnAndSetFollowKeepsIt) {
  {
    ListenerHub hub;
    hub.start(48000);
    hub.set_page(scale_page());
    play_scale(hub);
    hub.set_follow(scale_page());
    EXPECT_EQ(hub.take_turns(), (std::vector<std::uint64_t>{1}));
    EXPECT_TRUE(hub.take_turns().empty()) << "taken once";
  }
  {
    ListenerHub hub;
    hub.start(48000);
    hub.set_page(scale_page());
    play_scale(hub);
    hub.set_page(scale_page());
    EXPECT_TRUE(hub.take_turns().empty());
  }
}

// The page turned once, then shown again for a second take: the second take is followed and
// turns the page too. Once the music has stopped for two seconds the hub follows nothing, so
// the pill leaves "Following".
TEST(ListenerHub, ASecondTakeFromTheSamePageIsFollowedAndTheEndOfTheMusicEndsFollowing) {
  ListenerHub hub;
  hub.start(48000);
  hub.set_page(scale_page());
  play_scale(hub);
  ASSERT_EQ(hub.take_turns(), (std::vector<std::uint64_t>{1}));
  // The player goes back to the first page and plays it again.
  hub.set_page(scale_page());
  play_scale(hub);
  EXPECT_EQ(hub.take_turns(), (std::vector<std::uint64_t>{1})) << "the second take turned the page";
  // A third take stops after five notes, the last page's way of ending: followed while it
  // sounds, then, two seconds into the quiet, no longer.
  hub.set_page(scale_page());
  std::vector<float> x(48000 / 2, 0.0f);
  for (double midi : {60.0, 62.0, 64.0, 65.0, 67.0}) {
    const double hz = 440.0 * std::pow(2.0, (midi - 69) / 12);
    for (int i = 0; i < 24000; ++i)
      x.push_back(i < 21600 ? 0.3f * static_cast<float>(std::sin(2 * M_PI * hz * i / 48000.0)) : 0.0f);
  }
  for (std::size_t i = 0; i + 480 <= x.size(); i += 480) hub.feed(std::span<const float>(x).subspan(i, 480));
  const auto playing = hub.snapshot().latest;
  ASSERT_TRUE(playing);
  EXPECT_EQ(playing->status, "following");
  const std::vector<float> quiet(480, 0.0f);
  for (int i = 0; i < 250; ++i) hub.feed(quiet);  // 2.5 s of silence
  const auto after = hub.snapshot().latest;
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, "none");
  EXPECT_EQ(after->confidence, 0.0f);
}

TEST(Microphone, FailuresEndTheThreadWithTheirText) {
  struct Case {
    std::optional<audio::FakeDeviceSpec> input;
    const char* text;
  };
  audio::FakeDeviceSpec unreadable;
  unreadable.config.reset();
  audio::FakeDeviceSpec i32;
  i32.config = audio::StreamConfig{48000, 1, audio::SampleFormat::Other};
  audio::FakeDeviceSpec slow;
  slow.config = audio::StreamConfig{40, 1, audio::SampleFormat::F32};
  audio::FakeDeviceSpec busy;
  busy.play_error = "device busy";
  const Case cases[] = {
      {std::nullopt, "No microphone was found."},
      {unreadable, "The microphone could not be read: config unreadable"},
      {i32, "The microphone's format is not one the app reads."},
      {slow, "The microphone's format is not one the app reads."},
      {busy, "The microphone would not start: device busy"},
  };
  for (const Case& c : cases) {
    audio::ScopedFakeHost fake;
    fake.host.input = c.input;
    ListenerHub hub;
    const StopFlag flag = microphone(hub);
    std::optional<std::string> failure;
    ASSERT_TRUE(test_support::eventually([&] { return (failure = hub.take_failure()).has_value(); })) << c.text;
    EXPECT_EQ(*failure, c.text);
    EXPECT_FALSE(hub.cue(one_note(), 1, 0.5)) << c.text << ": no session remains";
  }
}

// A failure that a stopped thread left behind does not switch off the listening started since:
// only the thread still wanted speaks for the microphone.
TEST(ListenerHub, AFailureOfAStoppedThreadIsDropped) {
  ListenerHub hub;
  auto stopped = std::make_shared<std::atomic<bool>>(true);
  auto running = std::make_shared<std::atomic<bool>>(false);
  hub.fail("No microphone was found.", stopped);
  EXPECT_EQ(hub.take_failure(), std::nullopt);
  hub.fail("No microphone was found.", running);
  EXPECT_EQ(hub.take_failure(), "No microphone was found.");
  EXPECT_EQ(hub.take_failure(), std::nullopt);
  hub.fail("Could not start the microphone: no threads");
  EXPECT_EQ(hub.take_failure(), "Could not start the microphone: no threads");
}

TEST(Microphone, FeedsTheSessionUntilStopped) {
  for (const auto format : {audio::SampleFormat::I16, audio::SampleFormat::U16, audio::SampleFormat::F32}) {
    audio::ScopedFakeHost fake;
    fake.host.input = audio::FakeDeviceSpec{};
    fake.host.input->config = audio::StreamConfig{48000, 2, format};
    ListenerHub hub;
    const StopFlag flag = microphone(hub);
    ASSERT_TRUE(test_support::eventually([&] { return !fake.host.streams.empty() && fake.host.last().playing; }));
    ASSERT_TRUE(test_support::eventually([&] { return hub.cue(one_note(), 100, 0.5); }));
    const auto x = tone(0.5, 48000, 0.3);
    for (std::size_t i = 0; i < x.size(); i += 480) {
      const auto part = std::span<const float>(x).subspan(i, 480);
      if (format == audio::SampleFormat::F32) {
        std::vector<float> stereo;
        for (float v : part) stereo.insert(stereo.end(), {v, v});
        fake.host.last().feed(stereo);
      } else if (format == audio::SampleFormat::I16) {
        std::vector<std::int16_t> stereo;
        for (float v : part) stereo.insert(stereo.end(), 2, static_cast<std::int16_t>(std::lround(v * 32767)));
        fake.host.last().feed(stereo);
      } else {
        std::vector<std::uint16_t> stereo;
        for (float v : part) stereo.insert(stereo.end(), 2, static_cast<std::uint16_t>(std::lround(v * 32767.5 + 32767.5)));
        fake.host.last().feed(stereo);
      }
    }
    const auto aligned = hub.alignment();
    EXPECT_TRUE(aligned) << "the tone reached the session";
    flag->store(true);
    EXPECT_TRUE(test_support::eventually([&] { return !hub.cue(one_note(), 1, 0.5); })) << "the thread's stop ends it";
  }
}

}  // namespace
}  // namespace client::acoustic_turn

namespace client::practice::acoustic {
namespace {

// The page whose end turns, and the pages on the stand, in single and two-page views with and
// without a lone cover page.
TEST(AcousticStand, PagesOfTheSpread) {
  struct Case {
    StandView view;
    std::size_t page;
    std::vector<std::uint64_t> stand;
  };
  const Case cases[] = {
      {{3, 10, false, false}, 3, {3}},        {{12, 10, false, false}, 9, {9}},
      {{2, 10, true, false}, 3, {2, 3}},      {{3, 10, true, false}, 3, {2, 3}},
      {{0, 10, true, true}, 0, {0}},          {{1, 10, true, true}, 2, {1, 2}},
      {{4, 10, true, true}, 4, {3, 4}},       {{9, 10, true, true}, 9, {9}},
      {{8, 9, true, false}, 8, {8}},          {{0, 0, false, false}, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(acoustic_page(c.view), c.page) << c.view.current << " of " << c.view.page_count;
    EXPECT_EQ(acoustic_stand(c.view), c.stand) << c.view.current << " of " << c.view.page_count;
  }
}

TEST(AcousticStand, InstrumentRanges) {
  EXPECT_EQ(instrument_range(0), (shared::audio_tracker::PitchRange{40, 88}));
  EXPECT_EQ(instrument_range(1), (shared::audio_tracker::PitchRange{33, 100}));
  EXPECT_EQ(instrument_range(2), (shared::audio_tracker::PitchRange{55, 100}));
}

}  // namespace
}  // namespace client::practice::acoustic
