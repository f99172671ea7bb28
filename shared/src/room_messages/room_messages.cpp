// The room messages' decoding, which instantiates the record codec's readers for every kind;
// their writers are instantiated in room_messages_encode.cpp.
#include "shared/src/room_messages/room_messages.hpp"
#include "base/src/codec_templates.hpp"

#include <fmt/format.h>

#include <utility>

#include "base/src/codec.hpp"

namespace shared::room_messages {

namespace {

using Decoder = base::Result<MessagePayload> (*)(std::span<const uint8_t>);

template <std::size_t I>
base::Result<MessagePayload> decode_alternative(std::span<const uint8_t> fields) {
  using Alt = std::variant_alternative_t<I, MessagePayload>;
  base::Result<Alt> r = base::decode_lenient<Alt>(fields);
  if (!r) return base::err(r.error());
  return MessagePayload(std::in_place_index<I>, std::move(*r));
}

// Indexed by wire index; null where the wire index names no kind.
template <std::size_t... I>
constexpr std::array<Decoder, 29> make_decoders(std::index_sequence<I...>) {
  std::array<Decoder, 29> table{};
  ((table[kWireIndex[I]] = &decode_alternative<I>), ...);
  return table;
}

constexpr auto kDecoders = make_decoders(std::make_index_sequence<std::variant_size_v<MessagePayload>>{});

}  // namespace

base::Result<MessagePayload> decode_message(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return base::err("The data ended before the value was complete.");
  const uint32_t index = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  if (index >= kDecoders.size() || kDecoders[index] == nullptr)
    return base::err(fmt::format("The room message kind {} is not known.", index));
  return kDecoders[index](bytes.subspan(4));
}

}  // namespace shared::room_messages
