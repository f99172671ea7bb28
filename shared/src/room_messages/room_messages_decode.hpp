#pragma once
// The room messages' readers, by runs of MessagePayload's alternatives: the first run in
// room_messages.cpp, the presence and layout messages in room_messages_decode_presence.cpp, the
// metronome's, the audition's and the chords' in room_messages_decode_tools.cpp.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/src/codec_templates.hpp"
#include "base/src/result.hpp"
#include "shared/src/room_messages/room_messages.hpp"

#include "base/src/codec.hpp"

namespace shared::room_messages::decode_detail {

// Where the second and third runs start, as positions in MessagePayload (Resync and MetronomeState).
inline constexpr std::size_t kPresenceFirst = 9;
inline constexpr std::size_t kToolsFirst = 18;
static_assert(std::is_same_v<std::variant_alternative_t<kPresenceFirst, MessagePayload>, Resync>);
static_assert(std::is_same_v<std::variant_alternative_t<kToolsFirst, MessagePayload>, MetronomeState>);

// Reads the fields of the alternative at `position` in MessagePayload, one of the file's run.
base::Result<MessagePayload> decode_presence(std::size_t position, std::span<const uint8_t> fields);
base::Result<MessagePayload> decode_tools(std::size_t position, std::span<const uint8_t> fields);

using Decoder = base::Result<MessagePayload> (*)(std::span<const uint8_t>);

template <std::size_t I>
base::Result<MessagePayload> decode_alternative(std::span<const uint8_t> fields) {
  using Alt = std::variant_alternative_t<I, MessagePayload>;
  base::Result<Alt> r = base::decode_lenient<Alt>(fields);
  if (!r) return base::err(r.error());
  return MessagePayload(std::in_place_index<I>, std::move(*r));
}

// The readers of the alternatives First + I, indexed by I.
template <std::size_t First, std::size_t... I>
constexpr std::array<Decoder, sizeof...(I)> decoders(std::index_sequence<I...>) {
  return {&decode_alternative<First + I>...};
}

}  // namespace shared::room_messages::decode_detail
