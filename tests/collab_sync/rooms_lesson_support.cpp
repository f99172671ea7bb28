/*
 * Drives room participants by hand: each round of run_until ticks every one of them, and only then
 * asks whether the awaited state is reached. A tick lets the peer take in changes, then tells the
 * presenter state who presented before.
 */
#include "tests/collab_sync/rooms_lesson_support.hpp"

#include "client/src/rooms/comments.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "tests/support/eventually.hpp"

namespace tests::lesson_room {

namespace comments = client::rooms::comments;
namespace crdt = platform::crdt;

Participant::Participant(std::uint64_t id, std::string user, bool host, std::vector<std::string> members)
    : peer(id, "LESSON01", user) {
  // The room points into this participant's own peer, and the toast callback holds `this`, so a
  // participant must stay where it was built.
  room.doc = &peer.doc;
  room.link = &peer.link;
  room.room_code = "LESSON01";
  room.host = host;
  room.local_user = std::move(user);
  room.members = std::move(members);
  room.toast = [this](std::string t) { toasts.push_back(std::move(t)); };
}

Participant::~Participant() = default;

void Participant::tick() {
  // Read before the peer ticks, as afterwards the old presenter could no longer be told from the
  // new.
  auto before = presenter.get_active_presenter(room);
  peer.tick();
  presenter.on_remote_change(room, before);
}

void Participant::comment(const std::string& id, const std::string& text) {
  comments::CommentData c;
  c.id = id;
  c.author = room.local_user;
  c.text = text;
  auto m = peer.doc.get_or_insert_map("comments_map");
  auto txn = peer.doc.transact_mut();
  m.insert(*txn, id, crdt::Value::bytes(client::canvas::view_frame::encode(c)));
}

bool run_until(std::vector<Participant*> ps, const std::function<bool()>& done) {
  return test_support::eventually([&] {
    for (auto* p : ps) p->tick();
    return done();
  });
}

}  // namespace tests::lesson_room
