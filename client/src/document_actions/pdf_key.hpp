#pragma once
// The cheap identity of a PDF's bytes, compared every frame to notice that another PDF is open.
#include <cstdint>
#include <span>

#include "base/src/shared_bytes.hpp"

namespace client::document_actions {

// SipHash-1-3 with zero keys over: the byte count (u64 little endian), then the first and the
// last 4,096 bytes (the whole file when shorter), each as its length (u64 little endian) and its
// bytes. Reads at most 8 KiB whatever the size; identifies a PDF within one run only.
std::uint64_t pdf_key(std::span<const std::uint8_t> bytes);
// The same key of held bytes; a file not read yet gives it from its own first and last bytes,
// without reading the whole.
std::uint64_t pdf_key_of(const base::SharedBytes& bytes);

}  // namespace client::document_actions
