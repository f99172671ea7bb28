#pragma once
// Device streams. Every player and the recorder opens its own stream on the system's default
// device through a Host; the process's host is PortAudio, and tests put a FakeHost in its place.
// Callbacks run on the platform's audio thread: they must not allocate or block beyond the
// short locks they share with the user interface.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/src/result.hpp"
#include "shared/src/audio_engine/mono_input.hpp"

namespace client::audio {

using shared::audio_engine::SampleFormat;

// The application's audio mode, held for the whole run. Device 0, Synthetic 1, anything else NoDevice.
enum class AudioBackend : std::uint8_t { Device = 0, Synthetic = 1, NoDevice = 2 };
inline AudioBackend backend_from_byte(std::uint8_t v) {
  return v == 0 ? AudioBackend::Device : v == 1 ? AudioBackend::Synthetic : AudioBackend::NoDevice;
}

// The rate of the simulated device of Synthetic mode.
inline constexpr std::uint32_t kSyntheticRate = 48000;

struct StreamConfig {
  std::uint32_t sample_rate = 48000;
  std::uint16_t channels = 2;
  SampleFormat format = SampleFormat::F32;
  bool operator==(const StreamConfig&) const = default;
};

// Fills `frames` interleaved frames of `channels` float samples.
using OutputCallback = std::function<void(float* out, std::size_t frames, std::uint16_t channels)>;
// Receives `count` interleaved samples of the stream's format.
using InputCallback = std::function<void(const void* data, std::size_t count)>;
using ErrorCallback = std::function<void(const std::string& description)>;

// The platform's audio thread calls an owner's callback only through these. A callback that
// fails (throws) is caught here, so every guard it held has been released, marking its lock for
// the next holder to recover: an output buffer it left is filled with silence, an input buffer is
// dropped, and the stream goes on asking for the next one.
void run_output_callback(const OutputCallback& data, float* out, std::size_t frames, std::uint16_t channels) noexcept;
void run_input_callback(const InputCallback& data, const void* in, std::size_t count) noexcept;

// An owned stream: dropping it stops the stream and releases the device.
class Stream {
 public:
  virtual ~Stream() = default;
  virtual base::Result<void> play() = 0;
  virtual base::Result<void> pause() = 0;
};

class Device {
 public:
  virtual ~Device() = default;
  virtual base::Result<std::string> name() = 0;
  virtual base::Result<StreamConfig> default_output_config() = 0;
  virtual base::Result<StreamConfig> default_input_config() = 0;
  // An output stream of 32-bit floats, not yet started.
  virtual base::Result<std::unique_ptr<Stream>> build_output_stream(const StreamConfig& config, OutputCallback data,
                                                                    ErrorCallback error) = 0;
  // An input stream of the config's sample format, not yet started.
  virtual base::Result<std::unique_ptr<Stream>> build_input_stream(const StreamConfig& config, InputCallback data,
                                                                   ErrorCallback error) = 0;
};

class Host {
 public:
  virtual ~Host() = default;
  virtual std::unique_ptr<Device> default_output_device() = 0;
  virtual std::unique_ptr<Device> default_input_device() = 0;
  // Sets the host up ahead of its first stream (its library opened, its devices found), so that
  // a stream asked for later opens at once. Safe to call from any thread, more than once.
  virtual void prepare() {}
};

// The process's host: PortAudio, set up on first use (only Device mode asks for it).
Host& default_host();
// Puts a host in PortAudio's place (tests); nullptr restores PortAudio.
void set_default_host(Host* host);

// A running output stream for an owner, with the owner's texts.
struct OutputTexts {
  const char* no_device;
  const char* build_failure;
  const char* start_failure;
  const char* runtime_error;
};

inline constexpr const char* kNoOutputDevice = "No audio output device found. Check your system sound settings.";
inline constexpr OutputTexts kClipTexts{
    kNoOutputDevice, "Failed to start audio playback: ", "Failed to play audio: ", "Audio playback error: "};
inline constexpr OutputTexts kClickTexts{kNoOutputDevice, "Failed to start the click track: ",
                                         "Failed to play the click track: ", "Metric ruler playback error: "};
inline constexpr OutputTexts kScoreTexts{
    kNoOutputDevice, "Failed to start playback: ", "Failed to play: ", "Hidden bar playback error: "};
inline constexpr OutputTexts kAlertTexts{"No audio output device found.", "Failed to start the alert: ",
                                         "Failed to play the alert: ", "Alert playback error: "};
inline constexpr const char* kInputErrorLine = "An error occurred on input stream: ";

// The first two steps of opening an output: the default device and its configuration.
struct OutputTarget {
  std::unique_ptr<Device> device;
  StreamConfig config;
};
base::Result<OutputTarget> find_output(Host& host, const OutputTexts& texts);
// The last two: build the stream with the owner's callback (its run-time errors printed as one
// line with the owner's prefix) and start it.
base::Result<std::unique_ptr<Stream>> open_output(OutputTarget& target, const OutputTexts& texts, OutputCallback data);

// An input stream on `device` that hands every buffer to `on_samples` as mono floats; none when
// the format is not one of the three devices deliver or the stream cannot be built. Not started.
std::unique_ptr<Stream> build_mono_input(Device& device, const StreamConfig& config,
                                         std::function<void(std::span<const float>)> on_samples);

}  // namespace client::audio
