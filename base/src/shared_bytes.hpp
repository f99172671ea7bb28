#pragma once
// A byte buffer held once and lent out without copying: empty, or bytes that never change once
// held. New bytes replace the holder's pointer, so whoever took the old pointer keeps the old
// bytes, and readers on other threads never see a buffer change under them. Reads like an
// optional vector (`has_value`, `*`, `->`, `reset`), so callers that only read need not know.
// The bytes may be a file's, read when first asked for (`of_file`): until then `ready()` is
// false, and a reader that can work from the file itself (`late_file()`) need not wait for them.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace base {

class LateFileBytes;

class SharedBytes {
 public:
  using Bytes = std::vector<std::uint8_t>;

  SharedBytes() = default;
  SharedBytes(std::nullopt_t) {}
  SharedBytes(Bytes bytes) : held_(std::make_shared<const Bytes>(std::move(bytes))) {}
  SharedBytes(std::shared_ptr<const Bytes> held) : held_(std::move(held)) {}
  // Moving hands the pointer over and leaves the source empty.
  SharedBytes(SharedBytes&& other) noexcept
      : held_(std::exchange(other.held_, nullptr)), late_(std::exchange(other.late_, nullptr)) {}
  SharedBytes& operator=(SharedBytes&& other) noexcept {
    held_ = std::exchange(other.held_, nullptr);
    late_ = std::exchange(other.late_, nullptr);
    return *this;
  }
  SharedBytes(const SharedBytes&) = default;
  SharedBytes& operator=(const SharedBytes&) = default;

  // The file's bytes, read by whoever first needs them (see `LateFileBytes`).
  static SharedBytes of_file(std::shared_ptr<LateFileBytes> file);

  bool has_value() const { return held_ != nullptr || late_ != nullptr; }
  explicit operator bool() const { return has_value(); }
  const Bytes& operator*() const { return *shared(); }
  const Bytes* operator->() const { return shared().get(); }
  void reset() {
    held_.reset();
    late_.reset();
  }
  // The bytes themselves, shared: the same buffer for every taker until new bytes are held. A
  // file's bytes are read here when nobody has read them yet.
  const std::shared_ptr<const Bytes>& shared() const { return late_ ? late_bytes() : held_; }
  // Whether both hold the same buffer, or the same file (read or not); a file is not read to tell.
  bool same_as(const SharedBytes& other) const;
  // Whether the bytes are in memory: asking for them now does not wait for a read.
  bool ready() const;
  // Holds no bytes, or none but an empty buffer; a file not yet read is not read to tell.
  bool empty() const;
  // The file whose bytes are still to be read; null when the bytes are in memory or none are held.
  const LateFileBytes* late_file() const;

 private:
  const std::shared_ptr<const Bytes>& late_bytes() const;

  std::shared_ptr<const Bytes> held_;
  std::shared_ptr<LateFileBytes> late_;
};

}  // namespace base
