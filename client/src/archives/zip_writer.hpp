#pragma once
// A small ZIP writer for the library archive: entries stored or deflated (level 6), each dated
// 1 January 1980 00:00, no comment, no encryption and no 64-bit extension. Output goes to a byte
// sink one entry at a time; the file sink writes through an 8 KiB buffer.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/src/result.hpp"

namespace client::archives {

// The CRC-32 of ZIP entries (the polynomial 0x04C11DB7, bits reflected, the register inverted at
// both ends), as zlib's crc32 gives it, of `bytes` continued from `crc` (0 to start). On
// processors with carry-less multiplication the bulk of the bytes is folded 64 bytes at a time,
// many times faster than a table; elsewhere, and for the last bytes, zlib's own function runs.
uint32_t zip_crc32(uint32_t crc, std::span<const uint8_t> bytes);

// Where an archive's bytes go, in order. A write either takes every byte or fails with a sentence.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual base::Result<void> write(std::span<const uint8_t> bytes) = 0;
  // Everything written so far handed on (to the file, for a file).
  virtual base::Result<void> flush() { return base::ok(); }
};

// An open file, written through an 8 KiB buffer; the file stays the caller's to close.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(std::FILE* out);
  base::Result<void> write(std::span<const uint8_t> bytes) override;
  base::Result<void> flush() override;

 private:
  std::FILE* out_;
  std::vector<char> buffer_;
};

// The bytes kept in memory.
class MemorySink final : public ByteSink {
 public:
  base::Result<void> write(std::span<const uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return base::ok();
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

class ZipWriter {
 public:
  // Takes the open file; it stays the caller's to close.
  explicit ZipWriter(std::FILE* out);
  // Writes into the sink, which must outlive the writer.
  explicit ZipWriter(ByteSink& sink) : sink_(&sink) {}
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;
  base::Result<void> add(const std::string& name, std::span<const uint8_t> bytes, bool deflate);
  // Writes the central directory and flushes; the number of bytes the archive holds.
  base::Result<uint64_t> finish();

 private:
  struct Central {
    std::string name;
    uint16_t method;
    uint32_t crc, compressed, size, offset;
  };
  base::Result<void> put(std::span<const uint8_t> bytes);
  std::optional<FileSink> file_;
  ByteSink* sink_ = nullptr;
  uint64_t position_ = 0;
  std::vector<Central> entries_;
};

}  // namespace client::archives
