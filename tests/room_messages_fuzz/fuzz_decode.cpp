// libFuzzer entry: untrusted room message frames. Whatever the bytes, decoding must not crash,
// hang or reserve memory the frame does not hold; a frame that decodes must encode to a prefix
// of itself (bytes after a complete value are ignored) that decodes to the same value.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "shared/src/room_messages/room_messages.hpp"

namespace rm = shared::room_messages;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  auto decoded = rm::decode_message(input);
  if (!decoded) return 0;
  const rm::Bytes again = rm::encode_message(*decoded);
  if (again.size() > size) std::abort();
  // Floats compare by bit pattern: a NaN on the wire must come back as the same bytes.
  for (std::size_t i = 0; i < again.size(); ++i)
    if (again[i] != data[i]) std::abort();
  auto twice = rm::decode_message(again);
  if (!twice) std::abort();
  return 0;
}
