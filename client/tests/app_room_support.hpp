#pragma once
// The application in a room it hosts, as the tests of what it sends the room set it up: the
// connection's sender is a channel the test reads, and a peer holds what the room held when it
// began and takes every update sent.
#include <string>
#include <utility>
#include <variant>

#include <gtest/gtest.h>

#include "base/src/channel.hpp"
#include "client/src/app/app.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/audition_room/audition_room.hpp"

namespace client::app::room_testing {

struct HostedRoom {
  PdfViewerApp& app;
  base::Receiver<sync::MessagePayload> rx;
  platform::crdt::Doc peer{77};

  HostedRoom(PdfViewerApp& a, const std::string& code) : app(a) {
    app.mode = mode::Room{code, std::nullopt, true};
    auto [tx, r] = base::channel<sync::MessagePayload>();
    app.room->link->net_tx = sync::NetSender(std::move(tx), nullptr);
    rx = std::move(r);
    sync::watch_local_changes(*app.room, *app.annotations->doc);
    EXPECT_TRUE(peer.apply_update_v1(app.annotations->doc->encode_state_as_update_v1({})));
    taken();
  }
  // The updates sent since the last look, each applied by the peer.
  int taken() {
    int n = 0;
    while (auto m = rx.try_recv())
      if (auto* u = std::get_if<shared::room_messages::SyncUpdate>(&*m)) {
        ++n;
        EXPECT_TRUE(peer.apply_update_v1(u->crdt_delta));
      }
    return n;
  }
  // The messages sent since the last look that tell the room the audition stopped.
  int auditions_stopped() {
    int n = 0;
    while (auto m = rx.try_recv())
      if (const auto* a = std::get_if<shared::room_messages::AuditionState>(&*m)) {
        const auto state = shared::audition_room::RoomAuditionState::from_json(a->state_json);
        EXPECT_TRUE(state);
        if (state && !state->running) ++n;
      }
    return n;
  }
};

}  // namespace client::app::room_testing
