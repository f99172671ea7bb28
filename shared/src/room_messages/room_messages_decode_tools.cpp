// The record codec's readers of the room messages MetronomeState to ChordAudition: the metronome,
// book layout, the audition and chords.
#include "shared/src/room_messages/room_messages_decode.hpp"

namespace shared::room_messages::decode_detail {

namespace {

constexpr auto kToolsDecoders =
    decoders<kToolsFirst>(std::make_index_sequence<std::variant_size_v<MessagePayload> - kToolsFirst>{});

}  // namespace

base::Result<MessagePayload> decode_tools(std::size_t position, std::span<const uint8_t> fields) {
  return kToolsDecoders[position - kToolsFirst](fields);
}

}  // namespace shared::room_messages::decode_detail
