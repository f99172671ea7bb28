/*
 * Two families of byte hashes: a keyed SipHash with one round per word and three at the end, and
 * unkeyed FNV-1a in 32 and 64 bits. SipHasher13 takes its input in pieces of any length, holding
 * up to seven bytes in tail_ until a word of eight is full, so the result depends on the bytes and
 * not on how they were split.
 */
#include "base/src/hash.hpp"

namespace base {
namespace {

// b must lie between 1 and 63, since a shift by 64 is undefined.
inline std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

inline void sipround(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1;
  v1 = rotl(v1, 13);
  v1 ^= v0;
  v0 = rotl(v0, 32);
  v2 += v3;
  v3 = rotl(v3, 16);
  v3 ^= v2;
  v0 += v3;
  v3 = rotl(v3, 21);
  v3 ^= v0;
  v2 += v1;
  v1 = rotl(v1, 17);
  v1 ^= v2;
  v2 = rotl(v2, 32);
}

}  // namespace

SipHasher13::SipHasher13(std::uint64_t k0, std::uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ull),
      v1_(k1 ^ 0x646f72616e646f6dull),
      v2_(k0 ^ 0x6c7967656e657261ull),
      v3_(k1 ^ 0x7465646279746573ull) {}

void SipHasher13::write(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  length_ += n;
  // Top up the pending word first.
  while (ntail_ != 0 && i < n) {
    // Words fill from the low byte: with three bytes pending, the next goes to bits 24 to 31.
    tail_ |= std::uint64_t(bytes[i++]) << (8 * ntail_);
    if (++ntail_ == 8) {
      v3_ ^= tail_;
      sipround(v0_, v1_, v2_, v3_);
      v0_ ^= tail_;
      tail_ = 0;
      ntail_ = 0;
    }
  }
  for (; i + 8 <= n; i += 8) {
    std::uint64_t m = 0;
    for (int k = 0; k < 8; ++k) m |= std::uint64_t(bytes[i + k]) << (8 * k);
    v3_ ^= m;
    sipround(v0_, v1_, v2_, v3_);
    v0_ ^= m;
  }
  // Bytes are left here only when no word is pending, so these start a new one and number at most
  // seven.
  for (; i < n; ++i) tail_ |= std::uint64_t(bytes[i]) << (8 * ntail_++);
}

void SipHasher13::write(std::string_view bytes) {
  write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void SipHasher13::write_u64_le(std::uint64_t v) {
  std::uint8_t b[8];
  for (int k = 0; k < 8; ++k) b[k] = std::uint8_t(v >> (8 * k));
  write(std::span<const std::uint8_t>(b, 8));
}

std::uint64_t SipHasher13::finish() const {
  // Works on copies, so more can be written after a result is taken.
  std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
  // The tail leaves the top byte free for the length modulo 256: 300 bytes put 44 there.
  const std::uint64_t m = tail_ | (std::uint64_t(length_ & 0xff) << 56);
  v3 ^= m;
  sipround(v0, v1, v2, v3);
  v0 ^= m;
  v2 ^= 0xff;
  sipround(v0, v1, v2, v3);
  sipround(v0, v1, v2, v3);
  sipround(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

std::uint64_t siphash13(std::span<const std::uint8_t> bytes, std::uint64_t k0, std::uint64_t k1) {
  SipHasher13 h(k0, k1);
  h.write(bytes);
  return h.finish();
}

std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0, std::uint64_t k1) {
  SipHasher13 h(k0, k1);
  h.write(bytes);
  return h.finish();
}

std::uint32_t fnv1a32(std::span<const std::uint8_t> bytes, std::uint32_t seed) {
  std::uint32_t h = seed;
  for (std::uint8_t b : bytes) h = (h ^ b) * kFnv32Prime;
  return h;
}

std::uint32_t fnv1a32(std::string_view bytes, std::uint32_t seed) {
  std::uint32_t h = seed;
  // Where char is signed, 0xE9 would widen to 0xFFFFFFE9 and disturb the upper bits; the cast
  // keeps both overloads equal.
  for (char c : bytes) h = (h ^ std::uint8_t(c)) * kFnv32Prime;
  return h;
}

std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes, std::uint64_t seed) {
  std::uint64_t h = seed;
  for (std::uint8_t b : bytes) h = (h ^ b) * kFnv64Prime;
  return h;
}

std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t seed) {
  return fnv1a64(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), seed);
}

}  // namespace base
