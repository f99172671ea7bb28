#include "client/src/archives/zip_writer.hpp"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

#include <fmt/format.h>

namespace client::archives {

namespace {

constexpr uint16_t kDosDate1980 = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
constexpr uint16_t kDosTimeMidnight = 0;

void le16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void le32(std::vector<uint8_t>& b, uint32_t v) {
  le16(b, v & 0xffff);
  le16(b, v >> 16);
}

base::Result<std::vector<uint8_t>> deflate_raw(std::span<const uint8_t> in) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return base::err("deflate cannot start");
  std::vector<uint8_t> out(deflateBound(&z, uLong(in.size())));
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) return base::err("deflate failed");
  return out;
}

}  // namespace

// ---- CRC-32 ----------------------------------------------------------------------------------
namespace {

// zlib's crc32 takes its length as an unsigned int: long inputs go in pieces.
uint32_t table_crc32(uint32_t crc, const uint8_t* p, std::size_t n) {
  while (n > 0) {
    const std::size_t piece = std::min<std::size_t>(n, 1u << 30);
    crc = uint32_t(::crc32(crc, p, uInt(piece)));
    p += piece;
    n -= piece;
  }
  return crc;
}

#if defined(__x86_64__)

// Folding: a 128-bit block A followed by D more bits of the message is congruent, modulo the
// polynomial, to the two 64-bit halves of A multiplied by x^(D+32) and x^(D-32) (in the reflected
// order) and added to the block D bits further on. The constants are those residues for D = 512
// (four blocks ahead) and D = 128 (the next block), each pair with the low half's first.
constexpr long long kFold4Low = 0x154442bd4LL, kFold4High = 0x1c6e41596LL;
constexpr long long kFold1Low = 0x1751997d0LL, kFold1High = 0x0ccaa009eLL;

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i a, __m128i k, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(a, k, 0x00);
  const __m128i high = _mm_clmulepi64_si128(a, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// At least 64 bytes. The raw register (the CRC without its inversions) is added into the first
// four bytes; the blocks are folded into one, whose 16 bytes, read as a message from a zero
// register, leave the same register as everything they stand for. zlib finishes from there.
__attribute__((target("pclmul,sse2"))) uint32_t folded_crc32(uint32_t crc, const uint8_t* p, std::size_t n) {
  auto load = [](const uint8_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
  __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(~crc)));
  __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
  p += 64;
  n -= 64;
  const __m128i k4 = _mm_set_epi64x(kFold4High, kFold4Low);
  while (n >= 64) {
    x0 = fold(x0, k4, load(p));
    x1 = fold(x1, k4, load(p + 16));
    x2 = fold(x2, k4, load(p + 32));
    x3 = fold(x3, k4, load(p + 48));
    p += 64;
    n -= 64;
  }
  const __m128i k1 = _mm_set_epi64x(kFold1High, kFold1Low);
  __m128i x = fold(x0, k1, x1);
  x = fold(x, k1, x2);
  x = fold(x, k1, x3);
  while (n >= 16) {
    x = fold(x, k1, load(p));
    p += 16;
    n -= 16;
  }
  alignas(16) uint8_t block[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(block), x);
  // A zero raw register is the inverted CRC 0xffffffff.
  const uint32_t folded = table_crc32(0xffffffffu, block, sizeof block);
  return table_crc32(folded, p, n);
}

bool has_carryless_multiply() {
  static const bool yes = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
  return yes;
}

#endif

}  // namespace

uint32_t zip_crc32(uint32_t crc, std::span<const uint8_t> bytes) {
#if defined(__x86_64__)
  if (bytes.size() >= 256 && has_carryless_multiply()) return folded_crc32(crc, bytes.data(), bytes.size());
#endif
  return table_crc32(crc, bytes.data(), bytes.size());
}

// ---- writing -------------------------------------------------------------------------------

FileSink::FileSink(std::FILE* out) : out_(out), buffer_(8192) {
  std::setvbuf(out_, buffer_.data(), _IOFBF, buffer_.size());
}

base::Result<void> FileSink::write(std::span<const uint8_t> bytes) {
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size())
    return base::err(std::error_code(errno, std::generic_category()).message());
  return base::ok();
}

base::Result<void> FileSink::flush() {
  if (std::fflush(out_) != 0) return base::err(std::error_code(errno, std::generic_category()).message());
  return base::ok();
}

ZipWriter::ZipWriter(std::FILE* out) : file_(std::in_place, out) { sink_ = &*file_; }

base::Result<void> ZipWriter::put(std::span<const uint8_t> bytes) {
  if (auto r = sink_->write(bytes); !r) return r;
  position_ += bytes.size();
  return base::ok();
}

base::Result<void> ZipWriter::add(const std::string& name, std::span<const uint8_t> bytes, bool deflate) {
  constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
  if (bytes.size() >= kMax || position_ >= kMax || name.size() > 0xffff)
    return base::err(fmt::format("{} does not fit in a ZIP archive without the 64-bit extension", name));
  const uint32_t crc = zip_crc32(0, bytes);
  std::vector<uint8_t> packed;
  if (deflate) {
    auto d = deflate_raw(bytes);
    if (!d) return base::err(d.error());
    packed = std::move(*d);
  }
  std::span<const uint8_t> data = deflate ? std::span<const uint8_t>(packed) : bytes;
  Central c{name, uint16_t(deflate ? 8 : 0), crc, uint32_t(data.size()), uint32_t(bytes.size()), uint32_t(position_)};
  std::vector<uint8_t> h;
  le32(h, 0x04034b50);
  le16(h, 20);  // version needed: 2.0
  le16(h, 0);   // flags
  le16(h, c.method);
  le16(h, kDosTimeMidnight);
  le16(h, kDosDate1980);
  le32(h, c.crc);
  le32(h, c.compressed);
  le32(h, c.size);
  le16(h, uint32_t(name.size()));
  le16(h, 0);  // extra field
  h.insert(h.end(), name.begin(), name.end());
  if (auto r = put(h); !r) return r;
  if (auto r = put(data); !r) return r;
  entries_.push_back(std::move(c));
  return base::ok();
}

base::Result<uint64_t> ZipWriter::finish() {
  if (entries_.size() > 0xffff || position_ >= std::numeric_limits<uint32_t>::max())
    return base::err("the archive does not fit in a ZIP file without the 64-bit extension");
  uint64_t start = position_;
  for (const auto& c : entries_) {
    std::vector<uint8_t> h;
    le32(h, 0x02014b50);
    le16(h, 20);  // made by: 2.0, MS-DOS attributes
    le16(h, 20);
    le16(h, 0);
    le16(h, c.method);
    le16(h, kDosTimeMidnight);
    le16(h, kDosDate1980);
    le32(h, c.crc);
    le32(h, c.compressed);
    le32(h, c.size);
    le16(h, uint32_t(c.name.size()));
    le16(h, 0);  // extra
    le16(h, 0);  // comment
    le16(h, 0);  // disk
    le16(h, 0);  // internal attributes
    le32(h, 0);  // external attributes
    le32(h, c.offset);
    h.insert(h.end(), c.name.begin(), c.name.end());
    if (auto r = put(h); !r) return base::err(r.error());
  }
  std::vector<uint8_t> e;
  le32(e, 0x06054b50);
  le16(e, 0);
  le16(e, 0);
  le16(e, uint32_t(entries_.size()));
  le16(e, uint32_t(entries_.size()));
  le32(e, uint32_t(position_ - start));
  le32(e, uint32_t(start));
  le16(e, 0);  // no comment
  if (auto r = put(e); !r) return base::err(r.error());
  if (auto r = sink_->flush(); !r) return base::err(r.error());
  return position_;
}

}  // namespace client::archives
