// Real streams through PortAudio's ALSA host API against an ALSA null device (a test asoundrc),
// so no sound card is needed: the metronome runs with a ramp, a take is recorded to WAV and
// played back, and an AAC clip plays for its length.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "client/src/audio/clip_player.hpp"
#include "client/src/audio/recorder.hpp"
#include "client/src/audio/ruler_player.hpp"
#include "shared/src/audio_engine/clip_decode.hpp"
#include "shared/src/metronome/metronome.hpp"
#include "tests/support/eventually.hpp"

using namespace client::audio;

namespace {

// ALSA reads only a test configuration whose default device is a null device, set before
// PortAudio first starts; the variable is put back when the test ends.
struct NullAlsaDevice {
  NullAlsaDevice() {
    const auto dir = std::filesystem::temp_directory_path() / ("tessaline-alsa-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto conf = dir / "asound.conf";
    std::ofstream(conf) << "pcm.!default { type null }\nctl.!default { type null }\n";
    if (const char* old = std::getenv("ALSA_CONFIG_PATH")) saved = old;
    ::setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
  }
  ~NullAlsaDevice() {
    if (saved)
      ::setenv("ALSA_CONFIG_PATH", saved->c_str(), 1);
    else
      ::unsetenv("ALSA_CONFIG_PATH");
  }
  std::optional<std::string> saved;
};

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(AlsaNullDevice, MetronomeRampsAndATakeIsRecordedAndPlayedBack) {
  NullAlsaDevice null_device;
  using namespace shared::metronome;
  MetronomeConfig config;
  config.bpm = 100;
  config.ramp.enabled = true;
  config.ramp.stop_bpm = 120;
  config.ramp.every = ramp_every::Bars{1};
  auto player = RulerPlayer::start_with(AudioBackend::Device, metronome_timeline(config), config.bpm);
  ASSERT_TRUE(player) << player.error();
  ASSERT_FALSE((*player)->is_synthetic());
  // The device's callback moves the loop; a ramp step re-times it without restarting it.
  ASSERT_TRUE(test_support::eventually([&] { return (*player)->clock() > 4800; }));
  const std::uint16_t next = ramp_bpm_at(config.bpm, config.step, config.ramp, 1, 0);
  EXPECT_EQ(next, 105);
  const std::int64_t before = (*player)->clock();
  MetronomeConfig faster = config;
  faster.bpm = next;
  (*player)->set_timeline(metronome_timeline(faster), next);
  EXPECT_EQ((*player)->bpm(), 105);
  EXPECT_GE((*player)->clock(), before);
  ASSERT_TRUE(test_support::eventually([&] { return (*player)->clock() > before + 4800; }));
  player->reset();

  auto rec = AudioRecorder::start_with(AudioBackend::Device);
  ASSERT_TRUE(rec);
  ASSERT_TRUE((*rec)->live()) << "no input stream on the null device";
  ASSERT_TRUE((*rec)->device_name().has_value());
  ASSERT_TRUE(test_support::eventually([&] { return (*rec)->sample_count() >= (*rec)->sample_rate() / 10; }));
  auto wav = AudioRecorder::stop(std::move(*rec));
  ASSERT_TRUE(wav);
  ASSERT_GT(wav->size(), 44u + 2u * 1600u);
  const auto take = shared::audio_engine::decode_audio_samples(*wav);
  // The null device hears silence: the samples are all there, all zero.
  ASSERT_TRUE(take) << take.error();
  EXPECT_EQ(take->sample_rate, 16000u);

  auto back = AudioPlayer::start_with(AudioBackend::Device, *wav, "take");
  ASSERT_TRUE(back) << back.error();
  ASSERT_TRUE(test_support::eventually([&] { return (*back)->finished(); }));
  EXPECT_EQ((*back)->position(), (*back)->total());

  const auto clip =
      read_bytes(std::filesystem::path(TESSALINE_SOURCE_DIR) / "shared/tests/fixtures/audio/sine1000_stereo_48k.m4a");
  auto aac = AudioPlayer::start_with(AudioBackend::Device, clip, "clip");
  ASSERT_TRUE(aac) << aac.error();
  // Played at the device's rate for the clip's length (stereo mixed down, not played as twice as long).
  const double secs = static_cast<double>((*aac)->total()) / (*aac)->sample_rate();
  EXPECT_NEAR(secs, *shared::audio_engine::clip_duration_secs(clip), 0.001);
  EXPECT_NEAR(secs, 1.5, 1024.0 / 48000);
  ASSERT_TRUE(test_support::eventually([&] { return (*aac)->finished(); }));
}
