/*
 * Averages each frame of interleaved device samples into one mono float, converting integers as
 * they are summed. The returned span points into the mixer's own scratch buffer.
 */
#include "shared/src/audio_engine/mono_input.hpp"

#include <algorithm>

namespace shared::audio_engine {

MonoMixer::MonoMixer(std::uint16_t channels, std::size_t reserve) : channels_(std::max<std::uint16_t>(channels, 1)) {
  scratch_.reserve(reserve);
}

namespace {

template <class T>
void mix_into(std::vector<float>& out, const T* in, std::size_t count, std::uint16_t c) {
  float sum = 0;
  for (std::size_t n = 0; n < count; ++n) {
    if constexpr (std::is_same_v<T, float>)
      sum += in[n];
    else
      sum += sample_to_f32(in[n]);
    // True on a frame's last sample: for c = 2 at n = 1, 3, 5. A trailing incomplete frame never
    // gets here and is dropped.
    if (n % c == static_cast<std::size_t>(c - 1)) {
      out.push_back(sum / static_cast<float>(c));
      sum = 0;
    }
  }
}

}  // namespace

std::span<const float> MonoMixer::mix(const void* data, std::size_t count, SampleFormat format) {
  // Clearing keeps the capacity. Null data and SampleFormat::Other both give an empty result.
  scratch_.clear();
  if (data == nullptr) return {};
  switch (format) {
    case SampleFormat::F32: mix_into(scratch_, static_cast<const float*>(data), count, channels_); break;
    case SampleFormat::I16: mix_into(scratch_, static_cast<const std::int16_t*>(data), count, channels_); break;
    case SampleFormat::U16: mix_into(scratch_, static_cast<const std::uint16_t*>(data), count, channels_); break;
    case SampleFormat::Other: break;
  }
  return scratch_;
}

}  // namespace shared::audio_engine
