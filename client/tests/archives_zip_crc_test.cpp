// The ZIP CRC-32 against zlib's, the reference every ZIP reader checks with: at the lengths where
// the folded path starts, ends and leaves a tail, from a fresh start and continued, and the same
// whichever way a stream is cut into pieces.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "client/src/archives/zip_writer.hpp"

namespace {

using client::archives::zip_crc32;

uint32_t zlib_crc(uint32_t start, std::span<const uint8_t> b) { return uint32_t(::crc32(start, b.data(), uInt(b.size()))); }

std::vector<uint8_t> random_bytes(std::size_t n) {
  std::mt19937 rng(75);
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = uint8_t(rng());
  return out;
}

TEST(ZipCrc, MatchesZlibAtEveryLengthAndStart) {
  const auto bytes = random_bytes(3'000'003);
  const std::size_t lengths[] = {0, 1, 15, 16, 63, 64, 65, 255, 256, 257, 271, 319, 320, 1000, 4096, 65'537, 3'000'000};
  for (std::size_t n : lengths)
    for (uint32_t start : {0u, 0xffffffffu, 0x1234abcdu})
      for (std::size_t offset : {0, 1, 3}) {  // aligned and not
        const std::span<const uint8_t> piece(bytes.data() + offset, n);
        EXPECT_EQ(zip_crc32(start, piece), zlib_crc(start, piece)) << n << " bytes from " << start << " at " << offset;
      }
  // Known values: the empty input and the standard check string.
  const std::string check = "123456789";
  EXPECT_EQ(zip_crc32(0, {}), 0u);
  EXPECT_EQ(zip_crc32(0, std::span(reinterpret_cast<const uint8_t*>(check.data()), check.size())), 0xCBF43926u);
}

TEST(ZipCrc, AStreamInPiecesGivesTheCrcOfTheWhole) {
  const auto bytes = random_bytes(1'000'000);
  const uint32_t whole = zlib_crc(0, bytes);
  for (std::size_t cut : {1, 100, 256, 4095, 65'536, 333'333}) {
    uint32_t crc = 0;
    for (std::size_t at = 0; at < bytes.size(); at += cut)
      crc = zip_crc32(crc, std::span(bytes).subspan(at, std::min(cut, bytes.size() - at)));
    EXPECT_EQ(crc, whole) << "pieces of " << cut;
  }
}

}  // namespace
