#include "client/src/document_actions/pdf_key.hpp"

#include <algorithm>

#include "base/src/hash.hpp"

namespace client::document_actions {

std::uint64_t pdf_key(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kEdge = 4096;
  const std::size_t n = std::min(bytes.size(), kEdge);
  base::SipHasher13 h;
  h.write_u64_le(bytes.size());
  h.write_u64_le(n);
  h.write(bytes.first(n));
  h.write_u64_le(n);
  h.write(bytes.last(n));
  return h.finish();
}

}  // namespace client::document_actions
