#pragma once
// One participant of a room without the application around it: a collaborative document and its
// room connection, ticked the way the frame does (announce a new connection, apply what arrived,
// send the tick's own edits). For tests and benchmarks against the room server.
#include <string>
#include <vector>

#include "client/src/sync/room_link.hpp"

namespace tests::support {

struct RoomPeer {
  platform::crdt::Doc doc;
  client::sync::RoomLink link;
  std::string code;
  std::string user;

  RoomPeer(uint64_t client_id, std::string room, std::string name)
      : doc(client_id), code(std::move(room)), user(std::move(name)) {
    client::sync::watch_local_changes(link, doc);
  }
  void host(const std::string& url) {
    namespace rm = shared::room_messages;
    client::sync::attach(
        link, client::sync::spawn_network_thread(
                  url, rm::InitRoom{code, {}, doc.encode_state_as_update_v1(), std::nullopt, "0.1.87"}, nullptr));
    link.last_sv = doc.clocks();
  }
  void join(const std::string& url) {
    namespace rm = shared::room_messages;
    client::sync::attach(link,
                         client::sync::spawn_network_thread(url, rm::JoinRoom{code, std::nullopt, "0.1.87"}, nullptr));
  }
  void tick() {
    client::sync::poll_connection(link, doc, code, user);
    for (const auto& m : client::sync::take_batch(link)) client::sync::absorb_document_message(link, doc, m.message);
    client::sync::broadcast_frame_changes(link, doc, code);
  }
  // A stroke record under `key` in the strokes map.
  void write(const std::string& key, std::vector<uint8_t> record) {
    auto map = doc.get_or_insert_map("strokes_map");
    auto txn = doc.transact_mut();
    map.insert(*txn, key, platform::crdt::Value::bytes(record));
  }
  std::vector<std::string> keys() {
    auto map = doc.get_or_insert_map("strokes_map");
    auto txn = doc.transact();
    return map.keys(*txn);
  }
};

}  // namespace tests::support
