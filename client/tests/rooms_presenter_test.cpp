// Presenter mode between two room documents: the host crowns, the entry travels as a SyncUpdate,
// the other side follows with its toasts; an entry naming someone outside the room, or a crowning
// by a participant who does not host, is not honoured.
#include <gtest/gtest.h>

#include "client/src/rooms/presenter.hpp"
#include "client/src/sync/room_link.hpp"

namespace client::rooms {
namespace {

namespace rm = shared::room_messages;

struct Side {
  platform::crdt::Doc doc;
  sync::RoomLink link;
  base::Receiver<sync::MessagePayload> sent;
  std::vector<std::string> toasts;
  Presenter presenter;
  PresenterRoom room;

  Side(std::uint64_t id, std::string user, bool host) : doc(id) {
    auto [tx, rx] = base::channel<sync::MessagePayload>();
    link.net_tx = sync::NetSender(std::move(tx), nullptr);
    sent = std::move(rx);
    room.doc = &doc;
    room.link = &link;
    room.room_code = "ROOM01";
    room.host = host;
    room.local_user = user;
    room.room_name = std::move(user);
    room.members = {"ann", "bo"};
    room.toast = [this](std::string t) { toasts.push_back(std::move(t)); };
  }
  // Every SyncUpdate sent so far, applied to the other side as the room would pass it on.
  void deliver_to(Side& other) {
    for (;;) {
      auto m = sent.try_recv();
      if (!m) break;
      if (auto* u = std::get_if<rm::SyncUpdate>(&*m)) {
        auto before = other.presenter.get_active_presenter(other.room);
        ASSERT_TRUE(sync::apply_remote_update(other.link, other.doc, u->crdt_delta));
        other.presenter.on_remote_change(other.room, before);
      } else {
        other.requests.push_back(std::move(*m));
      }
    }
  }
  std::vector<sync::MessagePayload> requests;
};

TEST(Presenter, HostCrownsAndTheOtherFollowsThenStandsDown) {
  Side host(1, "ann", true), guest(2, "bo", false);
  ASSERT_TRUE(host.presenter.crown_presenter(host.room, "ann", "Ann"));
  EXPECT_EQ(host.toasts, std::vector<std::string>{"👑 Ann is now the presenter"});
  EXPECT_TRUE(host.presenter.actively_presenting(host.room));
  host.deliver_to(guest);
  EXPECT_EQ(guest.presenter.get_active_presenter(guest.room), "ann");
  EXPECT_TRUE(guest.presenter.follow.following);
  EXPECT_EQ(guest.toasts, std::vector<std::string>{"👑 ann is now the presenter"});

  // An update that leaves the entry alone says nothing.
  {
    auto m = host.doc.get_or_insert_map("strokes_map");
    auto txn = host.doc.transact_mut();
    ASSERT_TRUE(txn);
    m.insert(*txn, "s1", platform::crdt::Value(std::string("x")));
  }
  ASSERT_TRUE(sync::broadcast_crdt_update(host.link, host.doc, "ROOM01"));
  host.deliver_to(guest);
  EXPECT_EQ(guest.toasts.size(), 1u);

  host.presenter.trigger_stop_presenting(host.room);
  EXPECT_EQ(host.toasts.back(), kYouStoppedPresenting);
  EXPECT_TRUE(host.presenter.follow.presenting_suspended);
  host.deliver_to(guest);
  EXPECT_FALSE(guest.presenter.follow.following);
  EXPECT_EQ(guest.toasts.back(), kPresenterStopped);
  EXPECT_EQ(std::count(host.toasts.begin(), host.toasts.end(), std::string(kPresenterStopped)), 0);
  EXPECT_FALSE(host.presenter.get_active_presenter(host.room));
}

TEST(Presenter, RequestsReachTheHostWhoAcceptsThemAll) {
  Side host(1, "ann", true), guest(2, "bo", false);
  host.presenter.trigger_request_present(host.room);  // the host crowns itself instead
  EXPECT_TRUE(host.requests.empty());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(guest.presenter.trigger_request_present(guest.room));
  EXPECT_EQ(guest.toasts, std::vector<std::string>(3, std::string(kRequestedToPresent)));
  guest.deliver_to(host);
  ASSERT_EQ(host.requests.size(), 3u);
  for (const auto& r : host.requests) {
    const auto& req = std::get<rm::RequestToPresent>(r);
    host.link.present_requests.emplace_back(req.from_user_id, req.from_username);
  }
  host.link.present_requests.emplace_back("cy", "cy");
  ASSERT_TRUE(host.presenter.accept_request(host.room, "bo", "bo"));
  ASSERT_EQ(host.link.present_requests.size(), 1u);
  EXPECT_TRUE(host.presenter.follow.following);
  host.deliver_to(guest);
  EXPECT_TRUE(guest.presenter.actively_presenting(guest.room));
  EXPECT_FALSE(guest.presenter.trigger_request_present(guest.room));  // already presenting
}

TEST(Presenter, OnlyTheHostCrownsAndOnlyMembersCount) {
  Side host(1, "ann", true), guest(2, "bo", false);
  EXPECT_FALSE(guest.presenter.crown_presenter(guest.room, "bo", "Bo"));
  EXPECT_FALSE(stored_presenter(guest.doc));
  EXPECT_FALSE(host.presenter.crown_presenter(host.room, "mallory", "Mallory"));

  // A participant writing its own entry straight into the shared document, naming an outsider:
  guest.presenter.write_active_presenter(guest.room, "mallory");
  guest.deliver_to(host);
  EXPECT_EQ(stored_presenter(host.doc), "mallory");
  EXPECT_FALSE(host.presenter.get_active_presenter(host.room));
  EXPECT_FALSE(host.presenter.follow.following);
  EXPECT_TRUE(host.toasts.empty());

  // Empty text, or a value that is not text, is nobody.
  guest.presenter.write_active_presenter(guest.room, "");
  EXPECT_FALSE(stored_presenter(guest.doc));
  {
    auto m = guest.doc.get_or_insert_map("room_metadata");
    auto txn = guest.doc.transact_mut();
    ASSERT_TRUE(txn);
    m.insert(*txn, "active_presenter_id", platform::crdt::Value(int64_t{5}));
  }
  EXPECT_FALSE(stored_presenter(guest.doc));
}

TEST(Presenter, WithoutAConnectionTheEntryStaysLocal) {
  platform::crdt::Doc doc(9);
  sync::RoomLink link;
  Presenter p;
  PresenterRoom room{&doc, &link, "ROOM01", true, "ann", {"ann"}, nullptr};
  ASSERT_TRUE(p.crown_presenter(room, "ann", "Ann"));
  EXPECT_EQ(p.get_active_presenter(room), "ann");
  EXPECT_EQ(link.last_sv.state_vector(), doc.state_vector());
  p.toggle_follow();
  EXPECT_TRUE(p.follow.following);
  EXPECT_FALSE(p.actively_presenting(room));
}

}  // namespace
}  // namespace client::rooms
