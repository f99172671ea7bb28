#pragma once
// Sample-rate conversion: a box average when the rate goes down, linear interpolation when it
// goes up. Mono only: interleaved clips are mixed down first (mix_to_mono).
#include <cstdint>
#include <span>
#include <vector>

namespace shared::audio_engine {

std::vector<float> resample(std::span<const float> input, std::uint32_t from_rate, std::uint32_t to_rate);

// The mean of each frame of `channels` interleaved samples; a trailing incomplete frame is dropped.
std::vector<float> mix_to_mono(std::span<const float> interleaved, std::uint16_t channels);

}  // namespace shared::audio_engine
