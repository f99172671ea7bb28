#include <gtest/gtest.h>

#include "base/src/codec_templates.hpp"
#include "client/src/document_actions/access_glue.hpp"
#include "client/src/model/marks.hpp"
#include "client/tests/document_actions_support.hpp"

namespace {

using namespace client::document_actions;
using client::tools::EraseOutcome;
using client::tools::markup_access::Role;

void put_stroke(DocumentSession& s, const std::string& id, const std::string& author, float x) {
  client::model::StrokeData st{id, author, 0, {{x, 0.5f}}, {0, 0, 0, 255}, 2.0f};
  auto map = s.doc->get_or_insert_map("strokes_map");
  auto txn = s.doc->transact_mut();
  map.insert(*txn, id, platform::crdt::Value::bytes(base::encode_record(st)));
}

TEST(AccessGlue, RolesAndMutedRoomsFromTheSession) {
  DocumentSession s;
  AccessSettings settings{"Ana", {}, {"ROOM1"}};
  EXPECT_EQ(access_context(s, settings, {}, 0).role, Role::Solo);
  s.mode = Mode::Room;
  s.room_code = "ROOM1";
  EXPECT_EQ(access_context(s, settings, {}, 0).role, Role::Guest);
  s.is_host = true;
  auto c = access_context(s, settings, {}, 0);
  EXPECT_EQ(c.role, Role::Host);
  EXPECT_TRUE(c.muted);
  s.room_code = "ROOM2";
  EXPECT_FALSE(access_context(s, settings, {}, 0).muted);
  s.mode = Mode::LocalDocument;
  s.room_code = "ROOM1";
  EXPECT_FALSE(access_context(s, settings, {}, 0).muted);  // outside a room nothing is muted
}

TEST(AccessGlue, OneQuestionPerDragThenTheRoomIsMuted) {
  DocumentSession s;
  s.mode = Mode::Room;
  s.room_code = "ROOM9";
  s.is_host = true;
  put_stroke(s, "b1", "Bo", 0.1f);
  put_stroke(s, "b2", "Bo", 0.3f);
  put_stroke(s, "a1", "Ana", 0.5f);
  AccessSettings settings{"Ana", {}, {}};
  document_actions_test::RecordingRoom room;
  client::tools::EraseTarget target{*s.doc, *s.sidecar, &room, &s.last_sent, nullptr, nullptr, {}, {}};
  client::tools::OwnerErase queue;
  auto erase = [&](float x) {
    return client::tools::erase_at(access_context(s, settings, {}, 0), queue, target, 0,
                                   client::tools::HitPoint{x, 0.5f, 1000, 1000, 1});
  };
  EXPECT_EQ(erase(0.1f), EraseOutcome::Queued);
  EXPECT_EQ(erase(0.3f), EraseOutcome::Queued);
  EXPECT_EQ(erase(0.5f), EraseOutcome::Erased);  // one's own mark goes at once
  client::tools::end_erase_press(queue);
  EXPECT_TRUE(queue.open);
  EXPECT_EQ(queue.pending.size(), 2u);
  queue.ticked = true;
  EXPECT_EQ(client::tools::confirm_owner_erase(queue, target, [&] { mute_current_room(s, settings); }), 2u);
  EXPECT_EQ(settings.erase_warning_muted_rooms, std::vector<std::string>{"ROOM9"});
  mute_current_room(s, settings);
  EXPECT_EQ(settings.erase_warning_muted_rooms.size(), 1u);
  // Muted now: another's mark goes without a question.
  put_stroke(s, "b3", "Bo", 0.7f);
  EXPECT_EQ(erase(0.7f), EraseOutcome::Erased);
  EXPECT_FALSE(queue.open);
}

}  // namespace
