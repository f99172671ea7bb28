#include "shared/src/audio_engine/held_samples.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace shared::audio_engine {

namespace {

// From this size on a buffer is mapped in whole big pages (2 MiB on the usual systems).
constexpr std::size_t kBigPage = std::size_t{2} << 20;

}  // namespace

HeldSamples::~HeldSamples() { release(); }

HeldSamples::HeldSamples(HeldSamples&& o) noexcept
    : data_(std::exchange(o.data_, nullptr)),
      size_(std::exchange(o.size_, 0)),
      capacity_(std::exchange(o.capacity_, 0)),
      mapped_bytes_(std::exchange(o.mapped_bytes_, 0)) {}

HeldSamples& HeldSamples::operator=(HeldSamples&& o) noexcept {
  if (this != &o) {
    release();
    data_ = std::exchange(o.data_, nullptr);
    size_ = std::exchange(o.size_, 0);
    capacity_ = std::exchange(o.capacity_, 0);
    mapped_bytes_ = std::exchange(o.mapped_bytes_, 0);
  }
  return *this;
}

void HeldSamples::release() {
  if (mapped_bytes_ > 0) {
    ::munmap(data_, mapped_bytes_);
  } else {
    delete[] data_;
  }
  data_ = nullptr;
  size_ = capacity_ = mapped_bytes_ = 0;
}

void HeldSamples::resize_for_overwrite(std::size_t n) {
  if (n <= capacity_) {
    size_ = n;
    return;
  }
  release();
  const std::size_t bytes = n * sizeof(float);
  if (bytes >= kBigPage) {
    // Rounded up to whole big pages, the mapping's start aligned to one so that the system can
    // back it with big pages from the first fault.
    const std::size_t want = (bytes + kBigPage - 1) / kBigPage * kBigPage;
    void* raw = ::mmap(nullptr, want + kBigPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw != MAP_FAILED) {
      auto* base = static_cast<char*>(raw);
      const auto at = reinterpret_cast<std::uintptr_t>(base);
      const std::size_t lead = (kBigPage - at % kBigPage) % kBigPage;
      if (lead > 0) ::munmap(base, lead);
      const std::size_t tail = kBigPage - lead;
      if (tail > 0) ::munmap(base + lead + want, tail);
      ::madvise(base + lead, want, MADV_HUGEPAGE);
      data_ = reinterpret_cast<float*>(base + lead);
      mapped_bytes_ = want;
      capacity_ = want / sizeof(float);
      size_ = n;
      return;
    }
  }
  data_ = new float[n];  // default-initialised: nothing is cleared
  capacity_ = size_ = n;
}

}  // namespace shared::audio_engine
