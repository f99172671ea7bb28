#pragma once
// The lib0 binary primitives that the Yjs update format is written in: variable-length
// unsigned and signed integers, length-prefixed strings and buffers, and the tagged `Any`
// value. The reader never trusts a length: a count or size larger than what remains fails
// before anything is allocated.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/src/crdt/value.hpp"

namespace platform::crdt::lib0 {

class Writer {
 public:
  std::vector<uint8_t> buf;
  void byte(uint8_t b) { buf.push_back(b); }
  void var_uint(uint64_t v) {
    while (v > 0x7F) {
      buf.push_back(static_cast<uint8_t>(0x80 | (v & 0x7F)));
      v >>= 7;
    }
    buf.push_back(static_cast<uint8_t>(v));
  }
  void var_int(int64_t v, bool negative_zero = false);
  void var_string(std::string_view s);  // well-formed UTF-8 always (see lib0.cpp)
  void var_bytes(std::span<const uint8_t> b) {
    var_uint(b.size());
    buf.insert(buf.end(), b.begin(), b.end());
  }
  void any(const Value& v);
};

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> data) : p_(data.data()), end_(data.data() + data.size()) {}
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  void fail(std::string sentence) {
    if (error_.empty()) error_ = std::move(sentence);
    p_ = end_;
  }
  size_t remaining() const { return static_cast<size_t>(end_ - p_); }
  bool at_end() const { return p_ == end_; }

  uint8_t byte() {
    if (p_ == end_) {
      fail("The data ends too early.");
      return 0;
    }
    return *p_++;
  }
  // Up to 2^53 - 1, the largest integer the peers can represent exactly.
  uint64_t var_uint();
  int64_t var_int(bool* negative = nullptr);
  std::string var_string();
  // The same text as a view of the data.
  std::string_view var_text();
  std::span<const uint8_t> var_bytes();
  // A count of things that each take at least `min_bytes` bytes: larger than what remains fails.
  uint64_t count(size_t min_bytes = 1) {
    uint64_t n = var_uint();
    if (ok() && n > remaining() / (min_bytes ? min_bytes : 1)) fail("A count in the data is larger than the data.");
    return ok() ? n : 0;
  }
  Value any(int depth = 0);

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  std::string error_;
};

}  // namespace platform::crdt::lib0
