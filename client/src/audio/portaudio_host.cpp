// The PortAudio host: the default devices of PortAudio's default host API (ALSA on Linux).
#include <portaudio.h>

#include <mutex>

#include "client/src/audio/device.hpp"
#include "base/src/shared_library.hpp"

namespace client::audio {

namespace {

// PortAudio's calls, from the library opened on the first request for a device.
struct PortAudioCalls {
  decltype(&Pa_Initialize) Initialize = nullptr;
  decltype(&Pa_GetErrorText) GetErrorText = nullptr;
  decltype(&Pa_GetDeviceInfo) GetDeviceInfo = nullptr;
  decltype(&Pa_GetDefaultOutputDevice) GetDefaultOutputDevice = nullptr;
  decltype(&Pa_GetDefaultInputDevice) GetDefaultInputDevice = nullptr;
  decltype(&Pa_OpenStream) OpenStream = nullptr;
  decltype(&Pa_StartStream) StartStream = nullptr;
  decltype(&Pa_StopStream) StopStream = nullptr;
  decltype(&Pa_AbortStream) AbortStream = nullptr;
  decltype(&Pa_CloseStream) CloseStream = nullptr;
  decltype(&Pa_IsStreamActive) IsStreamActive = nullptr;
  decltype(&Pa_IsStreamStopped) IsStreamStopped = nullptr;
  bool loaded = false;
};

// Read only after portaudio_ready() said yes, so every call is there.
PortAudioCalls pa_api;

std::string pa_text(PaError e) { return pa_api.GetErrorText(e); }

// PortAudio is opened and set up once, on the first request for a device, and kept for the
// process; without the library there are no devices, as when it cannot be set up.
bool portaudio_ready() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    static const base::SharedLibrary lib({"libportaudio.so.2"});
    pa_api.loaded = lib.bind(pa_api.Initialize, "Pa_Initialize") && lib.bind(pa_api.GetErrorText, "Pa_GetErrorText") &&
                    lib.bind(pa_api.GetDeviceInfo, "Pa_GetDeviceInfo") &&
                    lib.bind(pa_api.GetDefaultOutputDevice, "Pa_GetDefaultOutputDevice") &&
                    lib.bind(pa_api.GetDefaultInputDevice, "Pa_GetDefaultInputDevice") &&
                    lib.bind(pa_api.OpenStream, "Pa_OpenStream") && lib.bind(pa_api.StartStream, "Pa_StartStream") &&
                    lib.bind(pa_api.StopStream, "Pa_StopStream") && lib.bind(pa_api.AbortStream, "Pa_AbortStream") &&
                    lib.bind(pa_api.CloseStream, "Pa_CloseStream") &&
                    lib.bind(pa_api.IsStreamActive, "Pa_IsStreamActive") &&
                    lib.bind(pa_api.IsStreamStopped, "Pa_IsStreamStopped");
    ready = pa_api.loaded && pa_api.Initialize() == paNoError;
  });
  return ready;
}

struct OutputState {
  OutputCallback data;
  ErrorCallback error;
  std::uint16_t channels;
};

struct InputState {
  InputCallback data;
  ErrorCallback error;
  std::uint16_t channels;
};

int output_trampoline(const void*, void* out, unsigned long frames, const PaStreamCallbackTimeInfo*,
                      PaStreamCallbackFlags, void* user) {
  auto* s = static_cast<OutputState*>(user);
  run_output_callback(s->data, static_cast<float*>(out), frames, s->channels);
  return paContinue;
}

int input_trampoline(const void* in, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                     PaStreamCallbackFlags, void* user) {
  auto* s = static_cast<InputState*>(user);
  run_input_callback(s->data, in, static_cast<std::size_t>(frames) * s->channels);
  return paContinue;
}

template <class State>
class PaStreamHandle final : public Stream {
 public:
  PaStreamHandle(PaStream* s, std::unique_ptr<State> state) : stream_(s), state_(std::move(state)) {}
  ~PaStreamHandle() override {
    pa_api.AbortStream(stream_);
    pa_api.CloseStream(stream_);
  }
  base::Result<void> play() override {
    if (pa_api.IsStreamActive(stream_) == 1) return base::ok();
    const PaError e = pa_api.StartStream(stream_);
    if (e != paNoError) return base::err(pa_text(e));
    return base::ok();
  }
  base::Result<void> pause() override {
    if (pa_api.IsStreamStopped(stream_) == 1) return base::ok();
    const PaError e = pa_api.StopStream(stream_);
    if (e != paNoError) return base::err(pa_text(e));
    return base::ok();
  }

 private:
  PaStream* stream_;
  std::unique_ptr<State> state_;
};

PaSampleFormat pa_format(SampleFormat f) {
  switch (f) {
    case SampleFormat::I16: return paInt16;
    default: return paFloat32;
  }
}

class PaDevice final : public Device {
 public:
  explicit PaDevice(PaDeviceIndex index) : index_(index) {}

  base::Result<std::string> name() override {
    const PaDeviceInfo* info = pa_api.GetDeviceInfo(index_);
    if (info == nullptr || info->name == nullptr) return base::err("the device has no name");
    return std::string(info->name);
  }
  base::Result<StreamConfig> default_output_config() override { return config(true); }
  base::Result<StreamConfig> default_input_config() override { return config(false); }

  base::Result<std::unique_ptr<Stream>> build_output_stream(const StreamConfig& c, OutputCallback data,
                                                            ErrorCallback error) override {
    auto state = std::make_unique<OutputState>(OutputState{std::move(data), std::move(error), c.channels});
    PaStreamParameters p{};
    p.device = index_;
    p.channelCount = c.channels;
    p.sampleFormat = paFloat32;
    // The device's roomier buffer: with the low one (under 10 ms through PulseAudio's ALSA
    // plug-in) a callback a few milliseconds late underruns it, and the plug-in then stops
    // asking for sound for about two seconds before playing on from where it stopped.
    p.suggestedLatency = pa_api.GetDeviceInfo(index_)->defaultHighOutputLatency;
    PaStream* s = nullptr;
    const PaError e = pa_api.OpenStream(&s, nullptr, &p, c.sample_rate, paFramesPerBufferUnspecified, paNoFlag,
                                        &output_trampoline, state.get());
    if (e != paNoError) return base::err(pa_text(e));
    return std::unique_ptr<Stream>(new PaStreamHandle<OutputState>(s, std::move(state)));
  }

  base::Result<std::unique_ptr<Stream>> build_input_stream(const StreamConfig& c, InputCallback data,
                                                           ErrorCallback error) override {
    auto state = std::make_unique<InputState>(InputState{std::move(data), std::move(error), c.channels});
    PaStreamParameters p{};
    p.device = index_;
    p.channelCount = c.channels;
    p.sampleFormat = pa_format(c.format);
    p.suggestedLatency = pa_api.GetDeviceInfo(index_)->defaultLowInputLatency;
    PaStream* s = nullptr;
    const PaError e = pa_api.OpenStream(&s, &p, nullptr, c.sample_rate, paFramesPerBufferUnspecified, paNoFlag,
                                        &input_trampoline, state.get());
    if (e != paNoError) return base::err(pa_text(e));
    return std::unique_ptr<Stream>(new PaStreamHandle<InputState>(s, std::move(state)));
  }

 private:
  base::Result<StreamConfig> config(bool output) {
    const PaDeviceInfo* info = pa_api.GetDeviceInfo(index_);
    if (info == nullptr) return base::err("the device is gone");
    StreamConfig c;
    c.sample_rate = static_cast<std::uint32_t>(info->defaultSampleRate);
    const int max = output ? info->maxOutputChannels : info->maxInputChannels;
    if (output && max <= 0) return base::err("the device has no output channels");
    // Devices that offer many channels (ALSA's default plug) are opened as stereo or mono.
    c.channels = static_cast<std::uint16_t>(std::clamp(max, 1, 2));
    c.format = SampleFormat::F32;  // PortAudio converts to float for us
    return c;
  }

  PaDeviceIndex index_;
};

class PaHost final : public Host {
 public:
  void prepare() override {
    if (!portaudio_ready()) return;
    // The default device's description is looked up once here, not when Play is pressed.
    if (const PaDeviceIndex d = pa_api.GetDefaultOutputDevice(); d != paNoDevice) (void)pa_api.GetDeviceInfo(d);
  }
  std::unique_ptr<Device> default_output_device() override {
    if (!portaudio_ready()) return nullptr;
    const PaDeviceIndex d = pa_api.GetDefaultOutputDevice();
    if (d == paNoDevice) return nullptr;
    return std::make_unique<PaDevice>(d);
  }
  std::unique_ptr<Device> default_input_device() override {
    if (!portaudio_ready()) return nullptr;
    const PaDeviceIndex d = pa_api.GetDefaultInputDevice();
    if (d == paNoDevice) return nullptr;
    return std::make_unique<PaDevice>(d);
  }
};

}  // namespace

Host& portaudio_host() {
  static PaHost host;
  return host;
}

}  // namespace client::audio
