#pragma once
// Non-cryptographic hashes with fixed, documented outputs: SipHash-1-3 (keys (0, 0) unless given,
// the bytes hashed as they are, with no length or terminator added) and FNV-1a in 32 and 64 bits. Each has a one-shot
// form and an incremental form for feeding pieces.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace base {

// Incremental SipHash-1-3. Feeding the same bytes in any split gives the same result.
class SipHasher13 {
 public:
  explicit SipHasher13(std::uint64_t k0 = 0, std::uint64_t k1 = 0);
  void write(std::span<const std::uint8_t> bytes);
  void write(std::string_view bytes);
  // Eight little-endian bytes of v.
  void write_u64_le(std::uint64_t v);
  // The digest of everything written so far; the hasher can go on being fed afterwards.
  std::uint64_t finish() const;

 private:
  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;  // pending bytes, little-endian, fewer than 8
  std::size_t ntail_ = 0;
  std::uint64_t length_ = 0;  // total bytes written
};

std::uint64_t siphash13(std::span<const std::uint8_t> bytes, std::uint64_t k0 = 0, std::uint64_t k1 = 0);
std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0 = 0, std::uint64_t k1 = 0);

inline constexpr std::uint32_t kFnv32Offset = 2166136261u;
inline constexpr std::uint32_t kFnv32Prime = 16777619u;
inline constexpr std::uint64_t kFnv64Offset = 0xcbf29ce484222325ull;
inline constexpr std::uint64_t kFnv64Prime = 0x100000001b3ull;

// FNV-1a: for each byte, xor then multiply. `seed` continues an earlier hash.
std::uint32_t fnv1a32(std::span<const std::uint8_t> bytes, std::uint32_t seed = kFnv32Offset);
std::uint32_t fnv1a32(std::string_view bytes, std::uint32_t seed = kFnv32Offset);
std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes, std::uint64_t seed = kFnv64Offset);
std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t seed = kFnv64Offset);

// Incremental FNV-1a 64, for prints built from many small pieces.
class Fnv1a64 {
 public:
  void write(std::span<const std::uint8_t> bytes) { h_ = fnv1a64(bytes, h_); }
  void write(std::string_view bytes) { h_ = fnv1a64(bytes, h_); }
  void write_u8(std::uint8_t b) { h_ = (h_ ^ b) * kFnv64Prime; }
  std::uint64_t finish() const { return h_; }

 private:
  std::uint64_t h_ = kFnv64Offset;
};

}  // namespace base
