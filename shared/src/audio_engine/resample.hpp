#pragma once
// Sample-rate conversion: a box average when the rate goes down, linear interpolation when it
// goes up. Mono only: interleaved clips are mixed down first (mix_to_mono).
#include <cstdint>
#include <span>
#include <vector>

namespace shared::audio_engine {

std::vector<float> resample(std::span<const float> input, std::uint32_t from_rate, std::uint32_t to_rate);
// The same into a buffer the caller keeps (its capacity is reused).
void resample_into(std::span<const float> input, std::uint32_t from_rate, std::uint32_t to_rate,
                   std::vector<float>& out);
// How many samples the whole input gives.
std::size_t resampled_length(std::size_t n, std::uint32_t from_rate, std::uint32_t to_rate);
// Outputs first .. first + out.size() of the whole input's result (fewer at its end), written into
// `out`: a long clip can be converted a piece at a time into one small buffer, with exactly the
// samples of the whole at once.
void resample_range(std::span<const float> input, std::uint32_t from_rate, std::uint32_t to_rate, std::size_t first,
                    std::span<float> out);

// The mean of each frame of `channels` interleaved samples; a trailing incomplete frame is dropped.
std::vector<float> mix_to_mono(std::span<const float> interleaved, std::uint16_t channels);

}  // namespace shared::audio_engine
