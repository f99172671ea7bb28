#pragma once
// What the room sent, applied each frame: the document's updates and the room's first state (its
// score, its name, the pages someone put before), who is there, the server's refusals, the read
// only switch, the host's status, the markup flashes and the requests to present, and this
// participant's own new marks announced. It runs over the room's session and what it is handed of
// the others (`Deps`).
#include <cstdint>
#include <functional>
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
namespace client::chrome {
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
// installed. The pointers are the application's states, which live as long as it does; the
// settings and the annotation document come later, so they are asked for each time.
struct Deps {
  sync::RoomSession* session = nullptr;
  // The room in view (its name, learnt from the document, and its host flag, from the server).
  model::AppMode* mode = nullptr;
  std::function<platform::crdt::Doc*()> document;
  std::function<history::HistoryManager*()> history;
  // The name this client goes by in the room, the zoom the room's history item keeps, and
  // whether a score is open.
  std::function<std::string()> local_name;
  std::function<float()> zoom;
  std::function<bool()> score_open;
  // The mark being drawn, held back from the room, and the pages in view, which an arrival flashes.
  const board::BoardState* board = nullptr;
  // Whether the view filter shows this author's marks.
  std::function<bool(const std::string& author)> author_shown;
  // The participant toast, the room key's pulse and the roster.
  chrome::ChromeState* chrome = nullptr;
  canvas::PresenceState* presence = nullptr;
  // The rooms' own: the joins that ask again for a score, the room's score taken in, the room's
  // private comments brought back and kept.
  rooms_frame::RoomsState* rooms = nullptr;
  std::function<void(const std::vector<std::uint8_t>& pdf)> adopt_room_score;
  std::function<void()> room_document_arrived;
  std::function<void()> cache_room_comments;
  // Pages someone put before the first: followed once the room's markups are in.
  bool* pages_deferred_first = nullptr;
  std::function<void(bool first)> follow_page_shift;
  // Leaving the room (the server refused it) and joining it again (to ask for its score).
  std::function<void()> leave_room;
  std::function<void(const std::string& code)> join_connection;
};

// Frame step: the room's messages that arrived since the last frame, applied in order.
void step(const Deps& d, platform::shell::Frame& f);
// Fills the "network" slot with the step.
void install(const Deps& d, frame::Registry& slots);

}  // namespace client::room_network
