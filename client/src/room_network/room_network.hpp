#pragma once
// What the room sent, applied each frame: the document's updates and the room's first state (its
// score, its name, the pages someone put before), who is there, the server's refusals, the read
// only switch, the host's status, the markup flashes and the requests to present, and this
// participant's own new marks announced. It runs over the room's session and what it is handed of
// the others (`Deps`).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/src/frame/registry.hpp"
#include "client/src/model/app_mode.hpp"

namespace platform::shell {
class Frame;
}
namespace platform::crdt {
class Doc;
}
namespace client::history {
class HistoryManager;
}
namespace client::sync {
struct RoomSession;
}
namespace client::board {
struct BoardState;
}
namespace client::ui::chrome {
struct ChromeState;
}
namespace client::canvas {
struct PresenceState;
}
namespace client::rooms_frame {
struct RoomsState;
}

namespace client::room_network {

// What applying the room's messages reads and changes of the others, bound once when it is
// installed; the application implements every call (client/src/app/room_network_calls.cpp). The
// states are the application's, which live as long as it does; the settings and the annotation
// document come later, so they are asked for each time.
class Host {
 public:
  virtual ~Host() = default;
  virtual sync::RoomSession& session() const = 0;
  // The room in view (its name, learnt from the document, and its host flag, from the server).
  virtual model::AppMode& mode() const = 0;
  virtual platform::crdt::Doc* document() const = 0;
  virtual history::HistoryManager* history() const = 0;
  // The name this client goes by in the room, the zoom the room's history item keeps, and
  // whether a score is open.
  virtual std::string local_name() const = 0;
  virtual float zoom() const = 0;
  virtual bool score_open() const = 0;
  // The mark being drawn, held back from the room, and the pages in view, which an arrival flashes.
  virtual const board::BoardState& board() const = 0;
  // Whether the view filter shows this author's marks.
  virtual bool author_shown(const std::string& author) const = 0;
  // The participant toast, the room key's pulse and the roster.
  virtual ui::chrome::ChromeState& chrome() const = 0;
  virtual canvas::PresenceState& presence() const = 0;
  // The rooms' own: the joins that ask again for a score, the room's score taken in, the room's
  // private comments brought back and kept.
  virtual rooms_frame::RoomsState& rooms() const = 0;
  // A room's state (its score and its marks, which may come later) applied, and a room's
  // document state merged into this one: the application's own operations, which run this
  // module's `apply_room_state` and `adopt_room_crdt` below.
  virtual void apply_room_state(const std::vector<std::uint8_t>& pdf, std::span<const std::uint8_t> state) const = 0;
  virtual void adopt_room_crdt(std::span<const std::uint8_t> state, bool first) const = 0;
  virtual void adopt_room_score(const std::vector<std::uint8_t>& pdf) const = 0;
  // The room's active presenter as the document names it, and the presenter logic told of a
  // possible change against the one noted before.
  virtual std::optional<std::string> active_presenter() const = 0;
  virtual void presenter_changed_from(const std::optional<std::string>& before) const = 0;
  virtual void room_document_arrived() const = 0;
  virtual void cache_room_comments() const = 0;
  // The records the tools keep beside the document read afresh from it, after a merge.
  virtual void rebuild_records() const = 0;
  // Pages someone put before the first: followed once the room's markups are in.
  virtual bool& pages_deferred_first() const = 0;
  virtual void follow_page_shift(bool first) const = 0;
  // Leaving the room (the server refused it) and joining it again (to ask for its score).
  virtual void leave_room() const = 0;
  virtual void join_connection(const std::string& code) const = 0;
  // Whether a guest lesson of this room is under way, and its end (the lesson kept, the student
  // pass offered), while the room is still the one in view.
  virtual bool guest_lesson_in(const std::string& code) const = 0;
  virtual void end_guest_lesson() const = 0;
  // The room-share window opened on its live panel.
  virtual void open_live_panel() const = 0;
  // The board's selection dropped (the server made this participant a viewer).
  virtual void clear_selection() const = 0;
  // The room's history item sent to the account's recent rooms (nothing when signed out).
  virtual void push_recent_room(const std::string& code) const = 0;
};

// The record the step is handed.
struct Deps {
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

// A room's state as it came over the room connection. When no score is open yet it is the first:
// its score is fitted to the screen's width and loaded; otherwise the score is loaded only when
// its bytes differ from the open one's. Its document state, when it holds one, is adopted with
// that first; else the room's marks are noted as still to come, with it, for the drain to adopt.
void apply_room_state(const Deps& d, const std::vector<std::uint8_t>& pdf, std::span<const std::uint8_t> state);
// A room's document state merged into the local document in one write transaction, as the
// room's own: the marks it brings taken as seen, and the vector last sent moved on so that the
// next update to the room holds only local changes. Bytes that do not decode change nothing.
// The presenter noted before the merge is held against the one the merged document names. Then
// the page shift it records: on the first document (`first`) only its count is taken as
// seen, on a later one a newer shift moves the page in view by its pages. Last the room's
// private comments come back and its comments are cached afresh.
void adopt_room_crdt(const Deps& d, std::span<const std::uint8_t> state, bool first);
// Frame step: the room's messages that arrived since the last frame, applied in order.
void drain_network(const Deps& d, platform::shell::Frame& f);
// This participant's marks made since the last look announced to the room it is in, each once
// (nothing outside a room): run by the drain before the room's updates land, and by the board's
// flashes step, between the presenter flashes and the arrival flashes.
void watch_own_marks(const Deps& d);
// Fills the "network" slot with the step.
void install(const Deps& d, frame::Registry& slots);

}  // namespace client::room_network
