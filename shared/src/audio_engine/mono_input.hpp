#pragma once
// Input buffers of any channel count and of the three sample formats devices deliver, turned
// into mono 32-bit float samples. The scratch buffer keeps its capacity from buffer to buffer,
// so a stream's callback allocates only when a buffer larger than any before arrives.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace shared::audio_engine {

enum class SampleFormat : std::uint8_t { F32, I16, U16, Other };

inline float sample_to_f32(std::int16_t s) { return static_cast<float>(s) / 32767.0f; }
inline float sample_to_f32(std::uint16_t u) { return (static_cast<float>(u) - 32767.5f) / 32767.5f; }

class MonoMixer {
 public:
  // A channel count of 0 is mixed as one channel.
  explicit MonoMixer(std::uint16_t channels, std::size_t reserve = 4096);

  // Mixes `count` interleaved samples of `format` at `data`; the result lives until the next call.
  std::span<const float> mix(const void* data, std::size_t count, SampleFormat format);

  std::size_t capacity() const { return scratch_.capacity(); }

 private:
  std::uint16_t channels_;
  std::vector<float> scratch_;
};

}  // namespace shared::audio_engine
