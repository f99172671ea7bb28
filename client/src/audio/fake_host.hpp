#pragma once
// A host with devices made to order, for running the players and the recorder without a sound
// card: tests say which devices exist and how they fail, and drive the streams' callbacks
// themselves, buffer by buffer.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/audio/device.hpp"

namespace client::audio {

struct FakeDeviceSpec {
  std::optional<std::string> name = "Fake device";      // none: the name cannot be read
  std::optional<StreamConfig> config = StreamConfig{};  // none: reading it fails with config_error
  std::string config_error = "config unreadable";
  std::optional<std::string> build_error;  // building a stream fails with this text
  std::optional<std::string> play_error;   // starting a stream fails with this text
};

class FakeStream final : public Stream {
 public:
  FakeStream(StreamConfig c, OutputCallback out, InputCallback in, ErrorCallback err,
             std::optional<std::string> play_error)
      : config(c), out_(std::move(out)), in_(std::move(in)), err_(std::move(err)), play_error_(std::move(play_error)) {}
  base::Result<void> play() override {
    if (play_error_) return base::err(*play_error_);
    playing = true;
    return base::ok();
  }
  base::Result<void> pause() override {
    playing = false;
    return base::ok();
  }
  // One output buffer of `frames` frames, as the platform would ask for it; empty while paused.
  std::vector<float> render(std::size_t frames) {
    std::vector<float> buf(frames * config.channels, -9.0f);
    if (!playing || !out_) return {};
    run_output_callback(out_, buf.data(), frames, config.channels);
    return buf;
  }
  template <class T>
  void feed(const std::vector<T>& interleaved) {
    if (playing && in_) run_input_callback(in_, interleaved.data(), interleaved.size());
  }
  void raise(const std::string& e) {
    if (err_) err_(e);
  }

  StreamConfig config;
  bool playing = false;

 private:
  OutputCallback out_;
  InputCallback in_;
  ErrorCallback err_;
  std::optional<std::string> play_error_;
};

class FakeHost final : public Host {
 public:
  class FakeDevice final : public Device {
   public:
    FakeDevice(FakeHost& host, FakeDeviceSpec spec) : host_(host), spec_(std::move(spec)) {}
    base::Result<std::string> name() override {
      if (!spec_.name) return base::err("no name");
      return *spec_.name;
    }
    base::Result<StreamConfig> default_output_config() override { return config(); }
    base::Result<StreamConfig> default_input_config() override { return config(); }
    base::Result<std::unique_ptr<Stream>> build_output_stream(const StreamConfig& c, OutputCallback data,
                                                              ErrorCallback error) override {
      if (spec_.build_error) return base::err(*spec_.build_error);
      auto s = std::make_unique<FakeStream>(c, std::move(data), nullptr, std::move(error), spec_.play_error);
      host_.streams.push_back(s.get());
      return std::unique_ptr<Stream>(std::move(s));
    }
    base::Result<std::unique_ptr<Stream>> build_input_stream(const StreamConfig& c, InputCallback data,
                                                             ErrorCallback error) override {
      if (spec_.build_error) return base::err(*spec_.build_error);
      auto s = std::make_unique<FakeStream>(c, nullptr, std::move(data), std::move(error), spec_.play_error);
      host_.streams.push_back(s.get());
      return std::unique_ptr<Stream>(std::move(s));
    }

   private:
    base::Result<StreamConfig> config() {
      if (!spec_.config) return base::err(spec_.config_error);
      return *spec_.config;
    }
    FakeHost& host_;
    FakeDeviceSpec spec_;
  };

  std::unique_ptr<Device> default_output_device() override {
    ++output_lookups;
    if (!output) return nullptr;
    return std::make_unique<FakeDevice>(*this, *output);
  }
  std::unique_ptr<Device> default_input_device() override {
    if (!input) return nullptr;
    return std::make_unique<FakeDevice>(*this, *input);
  }
  // The most recently built stream (tests hold the owner, which keeps it alive).
  FakeStream& last() { return *streams.back(); }

  std::optional<FakeDeviceSpec> output;
  std::optional<FakeDeviceSpec> input;
  std::vector<FakeStream*> streams;
  int output_lookups = 0;
};

// Installs a fake host for the lifetime of a test.
struct ScopedFakeHost {
  FakeHost host;
  ScopedFakeHost() { set_default_host(&host); }
  ~ScopedFakeHost() { set_default_host(nullptr); }
  ScopedFakeHost(const ScopedFakeHost&) = delete;
  ScopedFakeHost& operator=(const ScopedFakeHost&) = delete;
};

}  // namespace client::audio
