#pragma once
// A buffer for a whole clip held in memory: its samples are not cleared before they are written
// (a resampler fills every one), its capacity is kept across uses, and a large buffer lives in
// the system's big pages where it offers them, so that minutes of sound take a handful of page
// faults instead of thousands of small ones.
#include <cstddef>
#include <span>

namespace shared::audio_engine {

class HeldSamples {
 public:
  HeldSamples() = default;
  ~HeldSamples();
  HeldSamples(const HeldSamples&) = delete;
  HeldSamples& operator=(const HeldSamples&) = delete;
  HeldSamples(HeldSamples&& other) noexcept;
  HeldSamples& operator=(HeldSamples&& other) noexcept;

  // Makes room for `n` samples, keeping the capacity when it suffices. The samples' values are
  // whatever the buffer last held (unspecified for new room): the caller writes them all.
  void resize_for_overwrite(std::size_t n);
  std::span<float> samples() { return {data_, size_}; }
  std::span<const float> samples() const { return {data_, size_}; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }

 private:
  void release();
  float* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t mapped_bytes_ = 0;  // mapped from the system rather than taken from the heap
};

}  // namespace shared::audio_engine
