/*
 * Runs the audio devices on the synthetic backend, so recording and playback are checked without
 * sound hardware.
 */
#include <gtest/gtest.h>

#include <vector>

#include "client/src/tools/audio_devices.hpp"
#include "shared/src/audio_engine/wav.hpp"

namespace client::tools {
namespace {

// Encodes n samples of a square wave as a mono 16-bit WAV: 20 samples at 0.5, then 20 at -0.5,
// repeating every 40.
std::vector<std::uint8_t> tone(std::size_t n) {
  std::vector<float> s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = (i % 40 < 20) ? 0.5f : -0.5f;
  return shared::audio_engine::encode_wav_mono16(s, audio::kSyntheticRate);
}

TEST(ToolsAudioDevices, RecordingRunsUntilTakenForStopping) {
  StreamAudioDevices devices(audio::AudioBackend::Synthetic);
  EXPECT_FALSE(devices.recording());
  ASSERT_TRUE(devices.start_recording());
  EXPECT_TRUE(devices.recording());
  auto recorder = devices.take_recording();
  ASSERT_TRUE(recorder);
  EXPECT_EQ(recorder->device_name(), std::optional<std::string>("Synthetic input"));
  EXPECT_FALSE(devices.recording());
}

TEST(ToolsAudioDevices, PlayingAPinLoadsItsClipAndABadClipIsAnError) {
  StreamAudioDevices devices(audio::AudioBackend::Synthetic);
  EXPECT_EQ(devices.player(), nullptr);
  ASSERT_TRUE(devices.play(tone(4800), "ana"));
  ASSERT_NE(devices.player(), nullptr);
  EXPECT_EQ(devices.player()->clip_label(), "ana");
  EXPECT_EQ(devices.player()->total(), 4800u);

  // Three bytes cannot hold a WAV header, so loading fails with a message. The player must keep
  // the clip it had, which is why the label is still "ana".
  auto bad = devices.play({1, 2, 3}, "ben");
  ASSERT_FALSE(bad);
  EXPECT_FALSE(bad.error().empty());
  ASSERT_NE(devices.player(), nullptr);
  EXPECT_EQ(devices.player()->clip_label(), "ana");
}

}  // namespace
}  // namespace client::tools
