#pragma once
// A byte buffer held once and lent out without copying: empty, or bytes that never change once
// held. New bytes replace the holder's pointer, so whoever took the old pointer keeps the old
// bytes, and readers on other threads never see a buffer change under them. Reads like an
// optional vector (`has_value`, `*`, `->`, `reset`), so callers that only read need not know.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace base {

class SharedBytes {
 public:
  using Bytes = std::vector<std::uint8_t>;

  SharedBytes() = default;
  SharedBytes(std::nullopt_t) {}
  SharedBytes(Bytes bytes) : held_(std::make_shared<const Bytes>(std::move(bytes))) {}
  SharedBytes(std::shared_ptr<const Bytes> held) : held_(std::move(held)) {}
  // Moving hands the pointer over and leaves the source empty.
  SharedBytes(SharedBytes&& other) noexcept : held_(std::exchange(other.held_, nullptr)) {}
  SharedBytes& operator=(SharedBytes&& other) noexcept {
    held_ = std::exchange(other.held_, nullptr);
    return *this;
  }
  SharedBytes(const SharedBytes&) = default;
  SharedBytes& operator=(const SharedBytes&) = default;

  bool has_value() const { return held_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const Bytes& operator*() const { return *held_; }
  const Bytes* operator->() const { return held_.get(); }
  void reset() { held_.reset(); }
  // The bytes themselves, shared: the same buffer for every taker until new bytes are held.
  const std::shared_ptr<const Bytes>& shared() const { return held_; }

 private:
  std::shared_ptr<const Bytes> held_;
};

}  // namespace base
