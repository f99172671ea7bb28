#pragma once
// The largest message a room connection takes, in either direction. The largest legitimate ones
// carry a whole score: the host's InitRoom, the RoomState a joining participant gets and a
// ReplaceDocument, each the PDF's bytes and the document's state. Nothing else bounds a score's
// PDF, so the bound is the connection's own: 256 MiB for a message and for a single frame. A
// larger one is refused (and said so) before its bytes are taken in, and the exchange ends.
#include <cstddef>

namespace shared::room_messages {

inline constexpr std::size_t kMaxMessageBytes = std::size_t{256} << 20;

}  // namespace shared::room_messages
