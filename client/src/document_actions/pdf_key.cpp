/*
 * Digests a PDF's size and its two edges, taking the edges straight from the file when it is not
 * loaded yet. Both ways must cut the same edges, or one PDF would get two keys.
 */
#include "client/src/document_actions/pdf_key.hpp"

#include <algorithm>
#include <vector>

#include "base/src/file_bytes.hpp"
#include "base/src/hash.hpp"

namespace client::document_actions {

namespace {

constexpr std::size_t kEdge = 4096;

std::uint64_t key_of(std::uint64_t size, std::span<const std::uint8_t> first, std::span<const std::uint8_t> last) {
  base::SipHasher13 h;
  h.write_u64_le(size);
  h.write_u64_le(first.size());
  h.write(first);
  h.write_u64_le(last.size());
  h.write(last);
  return h.finish();
}

}  // namespace

std::uint64_t pdf_key(std::span<const std::uint8_t> bytes) {
  // The edges may overlap: of 5,000 bytes, the first 4,096 and the last 4,096 share 3,192.
  const std::size_t n = std::min(bytes.size(), kEdge);
  return key_of(bytes.size(), bytes.first(n), bytes.last(n));
}

std::uint64_t pdf_key_of(const base::SharedBytes& bytes) {
  if (const base::LateFileBytes* late = bytes.late_file()) {
    const std::uint64_t size = late->size_at_open();
    const std::size_t n = std::size_t(std::min<std::uint64_t>(size, kEdge));
    std::vector<std::uint8_t> first, last;
    // A failed or short read gives no key of its own; the held bytes are used instead.
    if (late->read_at(0, n, first) && first.size() == n && late->read_at(size - n, n, last) && last.size() == n)
      return key_of(size, first, last);
  }
  return pdf_key(std::span<const std::uint8_t>(*bytes));
}

}  // namespace client::document_actions
