#pragma once
// One participant of the lesson room tests (rooms_lesson_room_test.cpp): its peer, its presenter
// state and the toasts it showed (rooms_lesson_support.cpp).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/src/rooms/presenter.hpp"
#include "tests/support/room_peer.hpp"

namespace tests::lesson_room {

struct Participant {
  tests::support::RoomPeer peer;
  client::rooms::Presenter presenter;
  std::vector<std::string> toasts;
  client::rooms::PresenterRoom room;
  // In the room "LESSON01" as `user`, its host or not, among `members`.
  Participant(std::uint64_t id, std::string user, bool host, std::vector<std::string> members);
  ~Participant();
  // One frame: what arrived is applied, and the presenter change (if any) is reacted to.
  void tick();
  // Writes a comment of its own, under `id`.
  void comment(const std::string& id, const std::string& text);
};

// Ticks every participant until `done` holds (true), or up to the time limit (false).
bool run_until(std::vector<Participant*> ps, const std::function<bool()>& done);

}  // namespace tests::lesson_room
