#pragma once
// One participant of a room without the application around it: a collaborative document and its
// room connection, ticked the way the frame does (announce a new connection, apply what arrived,
// send the tick's own edits). For tests and benchmarks against the room server.
#include <string>
#include <variant>
#include <vector>

#include "client/src/sync/room_link.hpp"

namespace tests::support {

// The document's part of an incoming message, as the application's drain takes it: a room's
// update, the state of a room's first message and the marks it came without go into the
// document as the room's (a state without marks leaves the link waiting for them). True when the
// message was one of them.
inline bool absorb_document_message(client::sync::RoomLink& link, platform::crdt::Doc& doc,
                                    const shared::room_messages::MessagePayload& message) {
  namespace rm = shared::room_messages;
  if (const auto* update = std::get_if<rm::SyncUpdate>(&message)) {
    client::sync::absorb_room_update(link, doc, update->crdt_delta);
    return true;
  }
  if (const auto* state = std::get_if<rm::RoomState>(&message)) {
    if (state->initial_crdt_state.empty())
      link.awaiting_deferred_markups = true;
    else
      (void)client::sync::apply_remote_update(link, doc, state->initial_crdt_state);
    return true;
  }
  if (const auto* markups = std::get_if<rm::RoomMarkups>(&message)) {
    (void)client::sync::apply_remote_update(link, doc, markups->crdt_state);
    link.awaiting_deferred_markups = false;
    return true;
  }
  return false;
}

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
    for (const auto& m : client::sync::take_batch(link)) absorb_document_message(link, doc, m.message);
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
