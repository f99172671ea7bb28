#pragma once
// The room connection as the application object holds it: the link to the network thread, the
// address a test session was handed, the status sentence the frame shows for 3 s, and what the
// server's refusal to let this version in carried for the update prompt. The link, with the
// network thread, is held behind a pointer (client/src/sync/room_link.hpp).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "client/src/frame/frame_step.hpp"
#include "client/src/sync/arrival.hpp"
#include "client/src/sync/markup_flash.hpp"
#include "client/src/sync/markup_watch.hpp"
#include "client/src/sync/room_people.hpp"
#include "platform/src/shell/app.hpp"
#include "shared/src/room_messages/room_messages.hpp"

namespace platform::crdt {
class Doc;
}
namespace shared::room_roster {
struct RosterChange;
}

namespace client::sync {
struct RoomLink;
}  // namespace client::sync

namespace client::frame {
extern template struct StateFree<sync::RoomLink>;
}  // namespace client::frame

namespace client::sync {

struct StatusText {
  std::string text;
  platform::shell::Instant set_at;
};

struct RoomSession {
  RoomSession();
  ~RoomSession();

  // The network link (client/src/sync/room_link.hpp); first, so that it goes last. Never empty.
  frame::OwnedState<RoomLink> link;
  std::optional<uint64_t> watch;          // the subscription on the annotation document
  std::optional<std::string> server_url;  // a test session's own server, used instead of the default
  std::optional<StatusText> status_text;
  std::optional<shared::room_messages::UpdateRequired> update_required;
  // Other participants' new marks, as the canvas draws them, and the watch on this one's own.
  markup_flash::ArrivalFlashState arrival_flash;
  markup_flash::MarkupArrivalWatch arrival_watch;
  // The features that take room messages of their own kinds (the metronome, ...), asked in turn
  // for each message the document and the room's own handling left; each answers whether it
  // took it.
  std::vector<std::function<bool(const shared::room_messages::MessagePayload&)>> feature_messages;
  // While they are asked, the audition state the network thread read out of the message.
  std::shared_ptr<const shared::audition_room::RoomAuditionState> arrived_audition;
};

// Hands a message to the network thread when the link is connected; false when it is not, or the
// thread has gone.
bool send_to_room(const RoomSession& session, shared::room_messages::MessagePayload message);
// Whether the network thread reports its connection up (a message sent now goes out at once).
bool connected(const RoomSession& session);
// The clock of the arrivals' flashes: whole milliseconds since the application started, at this
// frame.
std::uint64_t arrival_clock_ms(const platform::shell::Frame& f);

// The network side of a room, for the files that start one without the network thread's header,
// after the earlier connection was let go (disconnect, room_people.hpp): the document's own edits
// watched (the subscription kept in `watch`), a new connection to `address` whose first message is
// `first` (`wake` is called from the network thread when the frame has news), and the document as
// it is now counted as sent, so that only later edits go out.
void watch_local_changes(RoomSession& session, platform::crdt::Doc& doc);
void connect(RoomSession& session, std::string address, shared::room_messages::MessagePayload first,
             std::function<void()> wake);
void sent_up_to(RoomSession& session, const platform::crdt::Doc& doc);

// The frame's steps of the link (room_link.hpp), for the frame's own file without the network
// thread's header: announcing a new connection, the messages that arrived, the document's part of
// one, the changes sent, who is present, what the server granted and who asks to present.
void poll_connection(RoomSession& session, platform::crdt::Doc& doc, const std::string& room_code,
                     const std::string& user);
std::vector<Arrival> take_batch(RoomSession& session);
// Whether the room's messages wait to be taken (the next frame's drain takes them).
bool messages_waiting(const RoomSession& session);
// A room's update, and a room's state or the marks it came without, merged into the document as
// the room's (not sent back; this client's own unsent changes still go). An update that cannot
// be read is told on the error output; a state that does not decode gives false.
void absorb_room_update(RoomSession& session, platform::crdt::Doc& doc, std::span<const uint8_t> delta);
bool adopt_room_document(RoomSession& session, platform::crdt::Doc& doc, std::span<const uint8_t> state);
// A room's state came without its marks, which follow; their arrival at `now` (GUI seconds) is
// timed on the link, for the pill that says they are in.
void await_room_markups(RoomSession& session);
void room_markups_arrived(RoomSession& session, double now);
bool broadcast_crdt_update(RoomSession& session, platform::crdt::Doc& doc, const std::string& room_code);
bool send_whole_document(RoomSession& session, platform::crdt::Doc& doc, const std::string& room_code);
bool send_replaced_document(RoomSession& session, platform::crdt::Doc& doc, const std::string& room_code,
                            std::vector<uint8_t> pdf_bytes);
void broadcast_frame_changes(RoomSession& session, platform::crdt::Doc& doc, const std::string& room_code);
shared::room_roster::RosterChange apply_presence(RoomSession& session, const std::vector<std::string>& names);
void set_read_only(RoomSession& session, bool read_only);
// What one room left on the session goes with that room (entered, left or changed for another):
// who the server last listed; the marks' arrival flash and the watch on this client's own marks;
// the wait for the marks a room's state came without, and when they came.
void forget_room_roster(RoomSession& session);
void forget_room_arrivals(RoomSession& session);
void forget_deferred_markups(RoomSession& session);
void ask_to_present(RoomSession& session, std::string user_id, std::string user_name);

// The address a new room connection goes to, tagged with platform and version: CRDT_SERVER_URL as
// it is set, else the service's endpoint. In a test session only a ws:// address on loopback is
// taken from the environment, else one where nothing listens.
std::string crdt_server_url(const std::function<std::optional<std::string>(const char*)>& env, bool test_session);
// The address this session's connections go to: its own server when a test set one (tagged as
// above), else crdt_server_url from the process's environment.
std::string server_address(const RoomSession& session, bool test_session);

}  // namespace client::sync
