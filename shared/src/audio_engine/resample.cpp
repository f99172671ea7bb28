/*
 * Converts mono samples between rates and mixes interleaved ones to mono. resampled_length fixes
 * the size of a result and resample_range computes any stretch of it; resample and resample_into
 * are that same routine run from 0 over the whole length. Each output depends only on its absolute
 * index and the input, which is what makes separately converted pieces join exactly.
 */
#include "shared/src/audio_engine/resample.hpp"

#include <algorithm>
#include <cmath>

namespace shared::audio_engine {

std::size_t resampled_length(std::size_t n, std::uint32_t from_rate, std::uint32_t to_rate) {
  if (n == 0) return 0;
  // A rate of 0 means no conversion. resample_range tests the same condition, and the two must
  // stay alike. Otherwise the fraction is cut off: 1000 samples from 44100 to 16000 give 362.
  if (from_rate == 0 || to_rate == 0 || from_rate == to_rate) return n;
  return static_cast<std::size_t>(static_cast<double>(to_rate) / from_rate * static_cast<double>(n));
}

void resample_range(std::span<const float> input, std::uint32_t from_rate, std::uint32_t to_rate, std::size_t first,
                    std::span<float> out) {
  const std::size_t n = input.size();
  const std::size_t whole = resampled_length(n, from_rate, to_rate);
  // Outputs beyond the end of the result are not written; the rest of `out` keeps its values.
  const std::size_t m = first < whole ? std::min(out.size(), whole - first) : 0;
  if (m == 0) return;
  float* o = out.data();
  if (from_rate == 0 || to_rate == 0 || from_rate == to_rate) {
    std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(first), m, o);
    return;
  }
  if (to_rate < from_rate && from_rate % to_rate == 0) {
    // A whole ratio: every window holds exactly q inputs (the general rule gives the same
    // windows, since r x i is exact then), except a short last one.
    const std::size_t q = from_rate / to_rate;
    const float* in = input.data();
    std::size_t i = first;
    const std::size_t full_end = std::min(first + m, n / q);
    if (q == 3) {
      // The common 48 kHz to 16 kHz case, written out so the compiler keeps it in registers.
      for (; i < full_end; ++i) {
        const float* w = in + i * 3;
        *o++ = ((w[0] + w[1]) + w[2]) / 3.0f;
      }
    }
    for (; i < first + m; ++i) {
      const std::size_t a = std::min(i * q, n - 1);
      const std::size_t b = std::min(std::max(i * q + q, a + 1), n);
      float sum = 0;
      for (std::size_t k = a; k < b; ++k) sum += in[k];
      *o++ = sum / static_cast<float>(b - a);
    }
  } else if (to_rate < from_rate) {
    const double r = static_cast<double>(from_rate) / to_rate;
    // The end of one window is the start of the next: one floor per output.
    auto next_edge = static_cast<std::size_t>(r * static_cast<double>(first));
    // From 44100 to 16000 r is 2.75625, so the first windows are inputs 0-1, 2-4 and 5-7. Edges
    // are computed from i rather than by adding r repeatedly, which would let rounding build up
    // and make pieces differ from the whole.
    for (std::size_t i = first; i < first + m; ++i) {
      auto a = next_edge;
      next_edge = static_cast<std::size_t>(r * static_cast<double>(i + 1));
      std::size_t b = std::min(std::max(next_edge, a + 1), n);
      a = std::min(a, n - 1);
      float sum = 0;
      for (std::size_t k = a; k < b; ++k) sum += input[k];
      *o++ = sum / static_cast<float>(b - a);
    }
  } else {
    const double u = static_cast<double>(to_rate) / from_rate;
    for (std::size_t i = first; i < first + m; ++i) {
      // p is the output's position in input samples. From 16000 to 48000, output 4 sits at 1.333:
      // two thirds of input 1 plus one third of input 2. Past the last input, j stays on it and
      // its value is held.
      const double p = static_cast<double>(i) / u;
      const auto k = static_cast<std::size_t>(std::floor(p));
      const std::size_t j = std::min(k + 1, n - 1);
      const auto w = static_cast<float>(p - static_cast<double>(k));
      const float xk = k < n ? input[k] : 0.0f;
      *o++ = (1 - w) * xk + w * input[j];
    }
  }
}

std::vector<float> resample(std::span<const float> input, std::uint32_t from_rate, std::uint32_t to_rate) {
  std::vector<float> out;
  resample_into(input, from_rate, to_rate, out);
  return out;
}

void resample_into(std::span<const float> input, std::uint32_t from_rate, std::uint32_t to_rate,
                   std::vector<float>& out) {
  const std::size_t m = resampled_length(input.size(), from_rate, to_rate);
  // Kept capacity is reused; only a longer result grows the buffer.
  out.resize(m);
  resample_range(input, from_rate, to_rate, 0, out);
}

std::vector<float> mix_to_mono(std::span<const float> interleaved, std::uint16_t channels) {
  if (channels <= 1) return {interleaved.begin(), interleaved.end()};
  const std::size_t frames = interleaved.size() / channels;
  std::vector<float> out(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (std::size_t c = 0; c < channels; ++c) sum += interleaved[f * channels + c];
    out[f] = sum / static_cast<float>(channels);
  }
  return out;
}

}  // namespace shared::audio_engine
