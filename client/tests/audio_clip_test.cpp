// The clip player, the recorder and the alert player against fake devices and the hand-moved
// synthetic clock.
#include <type_traits>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "client/src/audio/alert_player.hpp"
#include "client/src/audio/clip_player.hpp"
#include "client/src/audio/recorder.hpp"
#include "client/tests/audio_test_support.hpp"
#include "shared/src/audio_engine/clip_decode.hpp"
#include "shared/src/audio_engine/wav.hpp"

using namespace client::audio;
namespace ae = shared::audio_engine;

namespace {

// A 440 Hz sine at half of full scale. Sample 0 is zero, so a check that the clip is audible has
// to look at a later one.
std::vector<std::uint8_t> tone_wav(std::size_t n, std::uint32_t rate) {
  std::vector<float> s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = 0.5f * std::sin(2 * 3.14159265f * 440.0f * static_cast<float>(i) / rate);
  return ae::encode_wav_mono16(s, rate);
}

// A stereo 16-bit WAV whose left channel is `l` and right channel `r` for every frame.
std::vector<std::uint8_t> stereo_wav(std::size_t frames, std::uint32_t rate, std::int16_t l, std::int16_t r) {
  // The encoder writes mono, so it is given twice as many samples. That makes the data size right
  // for frames of 4 bytes, and the header fields that depend on the channel count are patched
  // afterwards.
  std::vector<float> mono(frames * 2);
  auto b = ae::encode_wav_mono16(mono, rate);
  b[22] = 2;  // channels
  // Bytes per second is the rate times 2 channels times 2 bytes, stored low byte first: 32000 for
  // 8000 Hz. Byte 32 then takes the size of one frame.
  const std::uint32_t bps = rate * 4;
  for (int i = 0; i < 4; ++i) b[28 + i] = static_cast<std::uint8_t>(bps >> (8 * i));
  b[32] = 4;
  // The samples follow the 44-byte header. They are copied in the machine's own byte order, which
  // matches WAV on a little-endian machine.
  for (std::size_t f = 0; f < frames; ++f) {
    std::memcpy(&b[44 + 4 * f], &l, 2);
    std::memcpy(&b[44 + 4 * f + 2], &r, 2);
  }
  return b;
}

}  // namespace

TEST(AudioPlayer, OutputsTheClipThenSilenceAndHonoursSeekPauseStop) {
  ScopedFakeHost fake;
  fake.host.output = FakeDeviceSpec{};
  // The device runs at the clip's own rate, so positions count the clip's samples one for one.
  fake.host.output->config = StreamConfig{16000, 2, SampleFormat::F32};
  auto p = AudioPlayer::start_with(AudioBackend::Device, tone_wav(1000, 16000), "note 3");
  ASSERT_TRUE(p) << p.error();
  AudioPlayer& player = **p;
  EXPECT_EQ(player.total(), 1000u);
  EXPECT_EQ(player.clip_label(), "note 3");
  FakeStream& s = fake.host.last();
  EXPECT_TRUE(s.playing);
  auto buf = s.render(600);
  // Rendered buffers are interleaved: frame 10 of a two-channel stream lies at indices 20 and 21.
  EXPECT_EQ(buf[2 * 10], buf[2 * 10 + 1]);  // every channel the same
  EXPECT_NE(buf[2 * 10], 0.0f);
  EXPECT_EQ(player.position(), 600u);
  EXPECT_FALSE(player.finished());
  // Only 400 of the clip's 1000 frames are left for these 600, so frame 500 is silent and the
  // position stops at 1000 instead of running on to 1200.
  buf = s.render(600);
  EXPECT_EQ(buf[2 * 500], 0.0f);  // past the end: silence
  EXPECT_EQ(player.position(), 1000u);
  EXPECT_TRUE(player.finished());

  // A seek while playing waits for the next buffer.
  player.play();
  player.seek(0.5f);
  // Playing a finished clip has rewound it to 0. The next buffer starts at half of 1000, and its
  // 10 frames bring the position to 510.
  EXPECT_EQ(player.position(), 0u);
  (void)s.render(10);
  EXPECT_EQ(player.position(), 510u);

  // Paused: a seek past the end lands on the end at once; toggling plays from the start.
  player.pause();
  EXPECT_FALSE(s.playing);
  // The fraction is held to 1, so 1.5 gives 1000. While paused there is no next buffer to wait
  // for.
  player.seek(1.5f);
  EXPECT_EQ(player.position(), 1000u);
  EXPECT_TRUE(player.finished());
  player.toggle_play_pause();
  EXPECT_TRUE(s.playing);
  (void)s.render(1);
  EXPECT_EQ(player.position(), 1u);

  // Stopping pauses and rewinds, so the 5 frames rendered after the next play end at 5.
  player.stop();
  EXPECT_TRUE(player.paused());
  EXPECT_EQ(player.position(), 0u);
  player.play();
  (void)s.render(5);
  EXPECT_EQ(player.position(), 5u);
}

TEST(AudioPlayer, StereoClipsAreMixedToMonoBeforeResampling) {
  ScopedFakeHost fake;
  fake.host.output = FakeDeviceSpec{};
  fake.host.output->config = StreamConfig{16000, 1, SampleFormat::F32};
  // Half a second of stereo at 8 kHz: 4000 frames, so 8000 samples at 16 kHz, not 16000.
  auto p = AudioPlayer::start_with(AudioBackend::Device, stereo_wav(4000, 8000, 16384, -16384 / 2), "");
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ((*p)->total(), 8000u);
  auto buf = fake.host.last().render(4);
  // Mixing averages the channels: (16384 - 8192) / 2 is 4096, about 0.125 of full scale. Both
  // channels are constant, so resampling does not change the value.
  EXPECT_NEAR(buf[2], (16384.0f - 8192.0f) / 2 / 32767.0f, 1e-6);
  // The duration counts frames, 4000 / 8000, not the 8000 samples of both channels, which would
  // give a whole second.
  EXPECT_FLOAT_EQ(*ae::clip_duration_secs(stereo_wav(4000, 8000, 1, 1)), 0.5f);
}

TEST(AudioPlayer, FailuresGiveTheClipPlayersTexts) {
  ScopedFakeHost fake;
  struct Case {
    const char* what;
    std::optional<FakeDeviceSpec> device;
    AudioBackend backend;
    std::string error;
  };
  // Each of these specs breaks one stage of starting a stream: reading the configuration,
  // building, or playing. The error text shows which stage failed.
  FakeDeviceSpec bad_config;
  bad_config.config.reset();
  FakeDeviceSpec bad_build;
  bad_build.build_error = "busy";
  FakeDeviceSpec bad_play;
  bad_play.play_error = "stalled";
  const Case cases[] = {
      {"no device", std::nullopt, AudioBackend::Device, kNoOutputDevice},
      {"no device mode", FakeDeviceSpec{}, AudioBackend::NoDevice, kNoOutputDevice},
      {"config", bad_config, AudioBackend::Device, "Output device config error: config unreadable"},
      {"build", bad_build, AudioBackend::Device, "Failed to start audio playback: busy"},
      {"play", bad_play, AudioBackend::Device, "Failed to play audio: stalled"},
      {"empty clip", FakeDeviceSpec{}, AudioBackend::Device, ae::kEmptyRecording},
  };
  for (const Case& c : cases) {
    fake.host.output = c.device;
    // Here the device works and the WAV holds a header without samples, so the failure comes from
    // the clip itself.
    const bool empty = std::string(c.what) == "empty clip";
    auto p = AudioPlayer::start_with(c.backend, empty ? ae::encode_wav_mono16({}, 16000) : tone_wav(100, 16000), "");
    ASSERT_FALSE(p) << c.what;
    EXPECT_EQ(p.error(), c.error) << c.what;
  }
  // NoDevice mode never looks for a device.
  fake.host.output_lookups = 0;
  (void)AudioPlayer::start_with(AudioBackend::NoDevice, tone_wav(100, 16000), "");
  EXPECT_EQ(fake.host.output_lookups, 0);
}

TEST(AudioPlayer, SyntheticModeFollowsTheClockAndNotThePausedTime) {
  audio_test::ManualClock clock;
  auto p = AudioPlayer::start_with(AudioBackend::Synthetic, tone_wav(32000, 16000), "");  // 2 s
  ASSERT_TRUE(p) << p.error();
  AudioPlayer& player = **p;
  // Two seconds make 96000 samples, so synthetic playback runs at 48 kHz and the 16 kHz clip is
  // resampled to three times its sample count.
  EXPECT_EQ(player.total(), 96000u);
  clock.advance(1.0);
  player.advance_synthetic();
  EXPECT_EQ(player.position(), 48000u);
  // The 5 seconds that pass while paused must not count. If they did, the position would jump from
  // 48000 to the end on resuming.
  player.pause();
  clock.advance(5.0);
  player.play();
  EXPECT_EQ(player.position(), 48000u);
  // Three seconds pass with one second of clip left, so the position is held at the total.
  clock.advance(3.0);
  player.advance_synthetic();
  EXPECT_EQ(player.position(), 96000u);
  EXPECT_TRUE(player.finished());
}

TEST(AudioRecorder, SyntheticTakeIsA440HzToneIn16kHzWav) {
  audio_test::ManualClock clock;
  auto r = AudioRecorder::start_with(AudioBackend::Synthetic);
  ASSERT_TRUE(r);
  EXPECT_EQ((*r)->device_name(), "Synthetic input");
  EXPECT_TRUE((*r)->live());
  // The clock has not moved since the start, yet the take is not empty: it holds at least 480
  // samples. The 160 left after resampling take 2 bytes each, and 44 + 320 is 364.
  auto wav = AudioRecorder::stop(std::move(*r));
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->size(), 364u);  // 480 samples at 48 kHz -> 160 at 16 kHz
  auto back = ae::decode_audio_samples(*wav);
  ASSERT_TRUE(back);
  float peak = 0;
  for (float v : back->samples) peak = std::max(peak, std::abs(v));
  EXPECT_NEAR(peak, 0.3f, 0.02f);

  auto longer = AudioRecorder::start_with(AudioBackend::Synthetic);
  clock.advance(0.5);
  EXPECT_TRUE((*longer)->has_signal());
  EXPECT_EQ((*longer)->sample_count(), 24000u);
}

TEST(AudioRecorder, DeviceInputIsMixedAppendedAndBounded) {
  ScopedFakeHost fake;
  fake.host.input = FakeDeviceSpec{};
  fake.host.input->name.reset();
  fake.host.input->config = StreamConfig{1000, 2, SampleFormat::I16};
  auto r = AudioRecorder::start_with(AudioBackend::Device);
  ASSERT_TRUE(r);
  AudioRecorder& rec = **r;
  EXPECT_EQ(rec.device_name(), "Unknown Device");
  EXPECT_TRUE(rec.live());
  // The lock the input callback shares guards the list of samples alone; the bound and whether it
  // was reached stand beside it.
  static_assert(std::is_same_v<decltype(AudioRecorder::Take::samples), shared::safety::Mutex<std::vector<float>>>);
  FakeStream& s = fake.host.last();
  // Two whole stereo frames and one stray value. The frames average to one sample each, the second
  // of them zero, and the incomplete frame is dropped.
  s.feed(std::vector<std::int16_t>{32767, 32767, -32767, 32767, 5});
  EXPECT_EQ(rec.sample_count(), 2u);
  // The take stops growing at its bound and says so.
  EXPECT_FALSE(rec.limit_message());
  std::vector<std::int16_t> minute(2 * 1000 * 60, 100);
  // Feeds one minute more than the bound allows, so the count below shows that the excess was
  // discarded and not merely never offered.
  for (std::uint32_t m = 0; m < kMaxTakeSecs / 60 + 1; ++m) s.feed(minute);
  EXPECT_EQ(rec.sample_count(), std::size_t{1000} * kMaxTakeSecs);
  EXPECT_EQ(rec.limit_message(), "The recording reached its 20-minute limit and stopped; what was recorded is kept.");
  // A length that is not a whole number of minutes is given in seconds: 90000 samples at 1000 Hz
  // are 90 seconds.
  EXPECT_EQ(take_limit_text(1000 * 90, 1000),
            "The recording reached its 90-second limit and stopped; what was recorded is kept.");
  auto wav = AudioRecorder::stop(std::move(*r));
  ASSERT_TRUE(wav);
  // Going from 1000 Hz to 16 kHz makes 16 samples of each one recorded, at 2 bytes each after the
  // header.
  EXPECT_EQ(wav->size(), 44u + 2u * 16u * 1000u * kMaxTakeSecs);
}

TEST(AudioRecorder, WithoutAUsableInputItRecordsNothing) {
  ScopedFakeHost fake;
  FakeDeviceSpec unsupported;
  unsupported.config = StreamConfig{48000, 1, SampleFormat::Other};
  FakeDeviceSpec unreadable;
  unreadable.config.reset();
  FakeDeviceSpec unbuildable;
  unbuildable.build_error = "nope";
  // The empty optional means no device at all; the others are devices with an unsupported sample
  // format, an unreadable configuration and a stream that cannot be built. Starting succeeds in
  // each case, and the recorder is just not live.
  for (auto spec : {std::optional<FakeDeviceSpec>{}, std::optional{unsupported}, std::optional{unreadable},
                    std::optional{unbuildable}}) {
    fake.host.input = spec;
    auto r = AudioRecorder::start_with(AudioBackend::Device);
    ASSERT_TRUE(r);
    EXPECT_FALSE((*r)->live());
    // An empty take counts as having signal, because too few samples give no ground to report
    // silence. The level line keeps its full width, and the WAV is a bare header.
    EXPECT_TRUE((*r)->has_signal());
    EXPECT_EQ((*r)->get_waveline(120).size(), 120u);
    EXPECT_EQ(AudioRecorder::stop(std::move(*r))->size(), 44u);
  }
  auto none = AudioRecorder::start_with(AudioBackend::NoDevice);
  EXPECT_FALSE((*none)->device_name());
  EXPECT_EQ((*none)->sample_rate(), 44100u);
}

TEST(AudioRecorder, SignalCheckAndLevelLine) {
  // Below 1000 samples at 48 kHz it is too early to judge, so even pure zeros pass; at 1000 they
  // are reported as silence.
  EXPECT_TRUE(signal_in(std::vector<float>(999, 0.0f), 48000));
  EXPECT_FALSE(signal_in(std::vector<float>(1000, 0.0f), 48000));
  EXPECT_FALSE(signal_in(std::vector<float>(2000, 0.003f), 1000));  // exactly the threshold
  EXPECT_TRUE(signal_in(std::vector<float>(2000, 0.0031f), 1000));

  std::vector<float> big(1000000, 0.0f);
  // The line covers the last half second, 24000 samples, in 120 buckets of 200. Bucket 7 is
  // samples 1400 to 1599 of that window. The loudest bucket is scaled to 0.8, so 0.1 beside a peak
  // of 0.5 becomes 0.16.
  for (std::size_t i = big.size() - 24000; i < big.size(); ++i)
    big[i] = (i - (big.size() - 24000)) / 200 == 7 ? 0.5f : 0.1f;
  const auto line = waveline_of(big, 48000, 120, 0);
  ASSERT_EQ(line.size(), 120u);
  EXPECT_FLOAT_EQ(line[7], 0.8f);  // bucket 7 is the loudest of 200-sample buckets
  EXPECT_FLOAT_EQ(line[6], 0.16f);

  // With fewer samples than buckets each sample gets a bucket of its own, and the buckets after
  // them stay at zero.
  std::vector<float> fifty(50, 0.25f);
  const auto few = waveline_of(fifty, 48000, 120, 0);
  EXPECT_FLOAT_EQ(few[49], 0.8f);
  EXPECT_EQ(few[50], 0.0f);
  // Without samples the line is a sine of amplitude 0.5, shifted by the last argument.
  const auto idle = waveline_of({}, 48000, 3, 1.0);
  EXPECT_FLOAT_EQ(idle[2], static_cast<float>(std::sin(0.4 + 1.0) * 0.5));
}

TEST(AlertPlayer, PlaysOnceThenSilenceAndIsSilentOutsideDeviceMode) {
  ScopedFakeHost fake;
  int renders = 0;
  auto render = [&](std::uint32_t rate) {
    ++renders;
    return std::vector<float>(static_cast<std::size_t>(rate * 3.4), 0.25f);
  };
  for (AudioBackend b : {AudioBackend::Synthetic, AudioBackend::NoDevice}) {
    auto p = AlertPlayer::play_with(b, render);
    ASSERT_TRUE(p);
    EXPECT_FALSE((*p)->has_stream());
  }
  // The sound is rendered only once a device is there to play it, so neither the silent modes nor
  // a failed lookup pay for it.
  EXPECT_EQ(renders, 0);
  auto none = AlertPlayer::play_with(AudioBackend::Device, render);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "No audio output device found.");

  fake.host.output = FakeDeviceSpec{};
  fake.host.output->config = StreamConfig{48000, 2, SampleFormat::F32};
  auto p = AlertPlayer::play_with(AudioBackend::Device, render);
  ASSERT_TRUE(p);
  EXPECT_EQ(renders, 1);
  FakeStream& s = fake.host.last();
  // The sound lasts 3.4 s, or 163200 frames at 48 kHz. This renders all but the last one, so the
  // next two frames straddle the end: indices 0 and 1 still sound, 2 and 3 are silent.
  auto first = s.render(48000 * 3 + 19200 - 1);
  EXPECT_EQ(first.back(), 0.25f);
  auto after = s.render(2);
  EXPECT_EQ(after[1], 0.25f);
  EXPECT_EQ(after[2], 0.0f);
  EXPECT_EQ(s.render(100), std::vector<float>(200, 0.0f));

  // A sound without samples still starts a stream, which must output silence: 3 frames of 2
  // channels are 6 zeros.
  auto empty = AlertPlayer::play_with(AudioBackend::Device, [](std::uint32_t) { return std::vector<float>{}; });
  ASSERT_TRUE(empty);
  EXPECT_EQ(fake.host.last().render(3), std::vector<float>(6, 0.0f));
}
