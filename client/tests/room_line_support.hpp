#pragma once
// A document's road to the room as the program takes it, for tests of what an edit sends: the
// document's own edits are watched as a room session watches them, and `frame` is the frame's
// room step (the changes since the last send, as one SyncUpdate on the connection), giving the
// updates that left on the connection.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/channel.hpp"
#include "client/src/sync/room_link.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/room_messages/room_messages.hpp"

namespace client::room_line_testing {

struct RoomLine {
  platform::crdt::Doc& doc;
  sync::RoomLink link;
  base::Receiver<sync::MessagePayload> rx;

  explicit RoomLine(platform::crdt::Doc& d) : doc(d) {
    auto [tx, r] = base::channel<sync::MessagePayload>();
    link.net_tx = sync::NetSender(std::move(tx), nullptr);
    rx = std::move(r);
    sync::watch_local_changes(link, doc);
  }
  RoomLine(const RoomLine&) = delete;
  RoomLine& operator=(const RoomLine&) = delete;

  // The frame's room step, and the updates it sent.
  std::vector<std::vector<std::uint8_t>> frame() {
    sync::broadcast_frame_changes(link, doc, "ROOM01");
    return sent();
  }
  // The updates on the connection since the last look.
  std::vector<std::vector<std::uint8_t>> sent() {
    std::vector<std::vector<std::uint8_t>> out;
    while (auto m = rx.try_recv())
      if (auto* u = std::get_if<shared::room_messages::SyncUpdate>(&*m)) out.push_back(std::move(u->crdt_delta));
    return out;
  }
};

}  // namespace client::room_line_testing
