#pragma once
// A room server for tests, on the loopback address: it keeps rooms (the PDF and its own copy of
// the room's document, merged from every update with our collaborative document), relays the
// messages of one participant to the others in the room, answers a Resync with what the sender
// lacks and sends each room its Presence list. Tests can make it send any message (ReadOnly,
// ServerError, UpdateRequired, ...), delay or shuffle what it relays, drop every connection, or
// stop and start again on the same port.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/src/room_messages/room_messages.hpp"

namespace tests::support {

class RoomServer {
 public:
  // Listens on 127.0.0.1, on `port` or on a free one when it is 0.
  explicit RoomServer(uint16_t port = 0);
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  uint16_t port() const;
  std::string url() const;  // "ws://127.0.0.1:<port>/"

  // Sends the message to every connection of the room, or only to those of one participant (the
  // user its Resync named).
  void inject(const std::string& room_code, const shared::room_messages::MessagePayload& message,
              const std::string& only_user = {});
  // Sends the bytes as one binary frame to every connection of the room, whatever they hold.
  void inject_raw(const std::string& room_code, const std::vector<uint8_t>& frame);
  // Every relayed message waits this long plus a random extra of up to `jitter` (so relayed
  // messages can overtake each other).
  void set_delay(std::chrono::milliseconds delay, std::chrono::milliseconds jitter = {});
  // Closes every connection at once, without a closing handshake.
  void drop_connections();
  // Closes every connection as soon as it has sent its first message, for the next `n` connections.
  void refuse_next(int n);

  // The server's copy of the room's document as a whole update; none for an unknown room.
  std::optional<std::vector<uint8_t>> document(const std::string& room_code) const;
  // Connections currently open, and every message received so far (first messages included).
  std::size_t open_connections() const;
  std::vector<shared::room_messages::MessagePayload> received() const;
  // The query of each connection's request target, in the order they came.
  std::vector<std::string> targets() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tests::support
