// The room messages' encoding, with the record codec's writer of every kind (the readers are in
// room_messages.cpp and room_messages_decode_*.cpp).
#include "shared/src/room_messages/room_messages.hpp"
#include "base/src/codec_templates.hpp"

#include "base/src/codec.hpp"

namespace shared::room_messages {

uint32_t wire_index(const MessagePayload& message) { return kWireIndex[message.index()]; }

Bytes encode_message(const MessagePayload& message) {
  Bytes out;
  std::visit(
      [&](const auto& m) {
        out.reserve(4 + static_cast<std::size_t>(base::encoded_size(m)));
        base::encode_append(wire_index(message), out);
        base::encode_append(m, out);
      },
      message);
  return out;
}

}  // namespace shared::room_messages
