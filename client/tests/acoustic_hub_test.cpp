// The listener hub between the audio callback, the microphone thread and the interface, and the
// microphone thread on a fake audio host.
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "client/src/acoustic_turn/hub.hpp"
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
