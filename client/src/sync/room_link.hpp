#pragma once
// The UI side of one room connection: the channel ends and shared values of the network thread,
// the state vector last sent, and the steps that keep the server up to date: announcing every new
// connection with the document's state vector and the whole document, sending the changes since
// the last send, and applying what arrived from the room.
//
// Updates from the room are applied in transactions with the origin "remote", which the undo
// manager does not track: undo takes back only the user's own edits.
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "client/src/sync/net_thread.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/room_roster/room_roster.hpp"

namespace client::sync {

inline constexpr const char* kRemoteOrigin = "remote";

struct RoomLink {
  // The network thread, joined when this goes (given its moment to send and close); first, so
  // that the ends below go before it. One replaced or dropped is let go instead.
  std::unique_ptr<net_detail::Running> net_thread;
  std::optional<NetSender> net_tx;
  std::optional<base::Receiver<Arrival>> net_rx;
  std::optional<NetHandle> net;
  uint64_t seen_connects = 0;
  // What the server is taken to hold: encoding the changes since it gives what it lacks.
  platform::crdt::Clocks last_sv;
  // The server says this participant may only view.
  bool read_only = false;
  // Participants asking to present: (user id, user name), oldest first.
  std::deque<std::pair<std::string, std::string>> present_requests;
  // A RoomState came without the room's marks, which follow in a RoomMarkups.
  bool awaiting_deferred_markups = false;
  // When the awaited marks came (seconds of the GUI clock), for the pill that says they are in;
  // the pill forgets it once it has faded.
  std::optional<double> markups_finished_at;
  // Who the server last listed as present, to tell who joined and who left.
  shared::room_roster::RosterTracker roster;
  // Set after every committed edit that did not come from the room: the frame sends once.
  std::shared_ptr<bool> local_changes = std::make_shared<bool>(false);
};

// Makes the document's own edits set `local_changes`; returns the subscription.
uint64_t watch_local_changes(RoomLink& link, platform::crdt::Doc& doc);

// Stores a new connection's ends, dropping those of an earlier one and letting its thread go; the
// first connection is announced like a reconnect.
void attach(RoomLink& link, NetThread thread);
// Drops the ends and lets the network thread go (let_go: it sends what was queued, closes and
// ends by itself, and nobody waits for it); the state vector sent is forgotten.
void detach(RoomLink& link);

// Once a frame: when the thread reports a connection not yet announced, sends Resync with the
// document's state vector and a SyncUpdate with the whole document.
void poll_connection(RoomLink& link, platform::crdt::Doc& doc, const std::string& room_code, const std::string& user);
bool announce_and_resync(RoomLink& link, platform::crdt::Doc& doc, const std::string& room_code,
                         const std::string& user);

// Sends the changes made since the last send as one SyncUpdate. The state vector sent advances
// only when the thread took the message, so nothing is marked sent that was not.
bool broadcast_crdt_update(RoomLink& link, platform::crdt::Doc& doc, const std::string& room_code);
// While the room has a connection, up or waiting to reconnect: the whole document (the update
// against an empty state vector) as one SyncUpdate, so that every peer holds all of it after a
// change that removed marks. Sent as above (queued while the connection is down); false, and
// nothing sent, without a connection.
bool send_whole_document(RoomLink& link, platform::crdt::Doc& doc, const std::string& room_code);
// Pages were merged into the room's score: the new PDF goes to the room as one ReplaceDocument,
// with the changes since the last send (the marks moved with their pages), sent as above.
bool send_replaced_document(RoomLink& link, platform::crdt::Doc& doc, const std::string& room_code,
                            std::vector<uint8_t> pdf_bytes);
// The frame's send: broadcast_crdt_update when the frame made local changes.
void broadcast_frame_changes(RoomLink& link, platform::crdt::Doc& doc, const std::string& room_code);

// Applies an update from the room under the origin "remote" and records the room's part of the
// state vector as held by the server (this client's own edits not yet sent stay unsent). False
// when the update does not decode (the document is unchanged).
bool apply_remote_update(RoomLink& link, platform::crdt::Doc& doc, std::span<const uint8_t> update);

// A room's update applied as above; one that cannot be read is told on the error output.
void absorb_room_update(RoomLink& link, platform::crdt::Doc& doc, std::span<const uint8_t> delta);


// Every message waiting in the incoming channel, in arrival order; never waits.
std::vector<Arrival> take_batch(RoomLink& link);

}  // namespace client::sync
