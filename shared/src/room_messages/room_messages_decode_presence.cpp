// The record codec's readers of the room messages Resync to MarkupArrivalFlash: a resync,
// presence, document replacement, roles, flashes, markups and page layout.
#include "shared/src/room_messages/room_messages_decode.hpp"

namespace shared::room_messages::decode_detail {

namespace {

constexpr auto kPresenceDecoders = decoders<kPresenceFirst>(std::make_index_sequence<kToolsFirst - kPresenceFirst>{});

}  // namespace

base::Result<MessagePayload> decode_presence(std::size_t position, std::span<const uint8_t> fields) {
  return kPresenceDecoders[position - kPresenceFirst](fields);
}

}  // namespace shared::room_messages::decode_detail
