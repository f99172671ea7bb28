#pragma once
// A small ZIP writer for the library archive: entries stored or deflated (level 6), each dated
// 1 January 1980 00:00, no comment, no encryption and no 64-bit extension. Output goes through
// an 8 KiB buffer straight to the file, one entry at a time.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "base/src/result.hpp"

namespace client::archives {

class ZipWriter {
 public:
  // Takes the open file; it stays the caller's to close.
  explicit ZipWriter(std::FILE* out);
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
  std::FILE* out_;
  std::vector<char> buffer_;
  uint64_t position_ = 0;
  std::vector<Central> entries_;
};

}  // namespace client::archives
