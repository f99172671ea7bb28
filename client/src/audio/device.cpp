/*
 * Opens default-device streams for their owners and turns failures into results carrying the
 * owner's texts. An output goes through find_output, then open_output, which also starts it; an
 * input is returned unstarted. The run_ functions wrap the callbacks so that no exception reaches
 * the audio thread.
 */
#include "client/src/audio/device.hpp"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

namespace client::audio {

namespace {
// Not owned: the host must outlive its time as the override.
Host* g_override = nullptr;
}

Host& portaudio_host();  // portaudio_host.cpp

Host& default_host() { return g_override != nullptr ? *g_override : portaudio_host(); }
void set_default_host(Host* host) { g_override = host; }

void run_output_callback(const OutputCallback& data, float* out, std::size_t frames, std::uint16_t channels) noexcept {
  try {
    data(out, frames, channels);
  } catch (...) {
    // Overwrites the whole buffer, including samples written before the throw: 256 stereo frames
    // are 512 floats.
    std::fill(out, out + frames * channels, 0.0f);
  }
}

void run_input_callback(const InputCallback& data, const void* in, std::size_t count) noexcept {
  try {
    data(in, count);
  } catch (...) {
    // The buffer is lost; the next one is delivered as usual.
  }
}

base::Result<OutputTarget> find_output(Host& host, const OutputTexts& texts) {
  OutputTarget t;
  t.device = host.default_output_device();
  if (!t.device) return base::err(texts.no_device);
  auto config = t.device->default_output_config();
  if (!config) return base::err(fmt::format("Output device config error: {}", config.error()));
  t.config = *config;
  t.config.format = SampleFormat::F32;  // always float, whatever the device prefers
  return t;
}

base::Result<std::unique_ptr<Stream>> open_output(OutputTarget& target, const OutputTexts& texts, OutputCallback data) {
  const char* prefix = texts.runtime_error;
  // The prefix pointer is copied, so the handler needs the text itself to live on, but not the
  // OutputTexts.
  auto stream = target.device->build_output_stream(target.config, std::move(data), [prefix](const std::string& e) {
    std::fprintf(stderr, "%s%s\n", prefix, e.c_str());
  });
  if (!stream) return base::err(fmt::format("{}{}", texts.build_failure, stream.error()));
  std::unique_ptr<Stream> s = std::move(*stream);
  // On failure s goes out of scope here, which releases the stream just built.
  if (auto started = s->play(); !started) return base::err(fmt::format("{}{}", texts.start_failure, started.error()));
  return s;
}

std::unique_ptr<Stream> build_mono_input(Device& device, const StreamConfig& config,
                                         std::function<void(std::span<const float>)> on_samples) {
  if (config.format == SampleFormat::Other) return nullptr;
  StreamConfig c = config;
  if (c.channels == 0) c.channels = 1;
  // std::function needs a copyable callable; through the shared pointer its copies use one mixer.
  auto mixer = std::make_shared<shared::audio_engine::MonoMixer>(c.channels);
  const SampleFormat format = c.format;
  auto stream = device.build_input_stream(
      c,
      [mixer, format, on_samples = std::move(on_samples)](const void* data, std::size_t count) {
        on_samples(mixer->mix(data, count, format));
      },
      [](const std::string& e) { std::fprintf(stderr, "%s%s\n", kInputErrorLine, e.c_str()); });
  if (!stream) return nullptr;
  return std::move(*stream);
}

}  // namespace client::audio
