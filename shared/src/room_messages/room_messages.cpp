// The room messages' decoding: the wire index read and the reader of its kind called, for the
// first run of kinds here; the presence and layout messages' readers are in
// room_messages_decode_presence.cpp, the tools' in room_messages_decode_tools.cpp, the writers in
// room_messages_encode.cpp.
#include "shared/src/room_messages/room_messages.hpp"

#include <fmt/format.h>

#include "shared/src/room_messages/room_messages_decode.hpp"

namespace shared::room_messages {

namespace {

using namespace decode_detail;

constexpr auto kDecoders = decoders<0>(std::make_index_sequence<kPresenceFirst>{});

// The position in MessagePayload of each wire index; -1 where the wire index names no kind.
constexpr std::array<int, 29> kPositions = [] {
  std::array<int, 29> positions{};
  positions.fill(-1);
  for (std::size_t i = 0; i < kWireIndex.size(); ++i) positions[kWireIndex[i]] = static_cast<int>(i);
  return positions;
}();

}  // namespace

base::Result<MessagePayload> decode_message(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return base::err("The data ended before the value was complete.");
  const uint32_t index = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  if (index >= kPositions.size() || kPositions[index] < 0)
    return base::err(fmt::format("The room message kind {} is not known.", index));
  const auto position = static_cast<std::size_t>(kPositions[index]);
  const std::span<const uint8_t> fields = bytes.subspan(4);
  if (position < kPresenceFirst) return kDecoders[position](fields);
  if (position < kToolsFirst) return decode_presence(position, fields);
  return decode_tools(position, fields);
}

}  // namespace shared::room_messages
