#include "client/src/sync/markup_watch.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"

#include <gtest/gtest.h>

#include "base/src/codec.hpp"
#include "base/src/uuid.hpp"

namespace client::sync::markup_flash {
namespace {

namespace crdt = platform::crdt;

constexpr uint64_t kNow = 1'800'000'000'000;

std::vector<uint8_t> record(const std::string& id, const std::string& author) {
  auto out = base::encode_record(std::make_tuple(id, author, uint16_t{2}));
  return out;
}

void put(crdt::Doc& doc, const char* map, const std::string& id, const std::string& author) {
  auto m = doc.get_or_insert_map(map);
  auto txn = doc.transact_mut();
  m.insert(*txn, id, crdt::Value::bytes(record(id, author)));
}

const MarkAnchor kAnchor = [](std::string_view, std::span<const uint8_t>) {
  return std::optional<std::pair<uint16_t, Point>>({2, Point{0.25f, 0.75f}});
};

TEST(MarkupWatch, AnnouncesOwnFreshMarksOnce) {
  crdt::Doc doc(1);
  put(doc, "strokes_map", base::uuid_v7_at(kNow - 100), "ann");  // there before the first look
  MarkupArrivalWatch w;
  EXPECT_TRUE(w.announce(doc, "ROOM01", "Ann", "ann", {}, kNow, kAnchor).empty()) << "joining announces nothing";

  const std::string mine = base::uuid_v7_at(kNow - 50);
  put(doc, "texts_map", mine, "ann");
  put(doc, "strokes_map", base::uuid_v7_at(kNow - 40), "bob");     // another author's
  auto sent = w.announce(doc, "ROOM01", "Ann", "ann", {}, kNow, kAnchor);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (shared::room_messages::MarkupArrivalFlash{"ROOM01", "Ann", 2, {0.25f, 0.75f}, "Text"}));
  // A new mark is announced however its id was made and whenever it was begun.
  put(doc, "strokes_map", base::uuid_v7_at(kNow - 20000), "ann");
  put(doc, "strokes_map", "not-a-uuid", "ann");
  EXPECT_EQ(w.announce(doc, "ROOM01", "Ann", "ann", {}, kNow, kAnchor).size(), 2u);
  EXPECT_TRUE(w.announce(doc, "ROOM01", "Ann", "ann", {}, kNow, kAnchor).empty()) << "nothing changed";

  const std::string drawing = base::uuid_v7_at(kNow);
  put(doc, "strokes_map", drawing, "ann");
  EXPECT_TRUE(w.announce(doc, "ROOM01", "Ann", "ann", {drawing}, kNow, kAnchor).empty()) << "still being drawn";
  EXPECT_TRUE(w.announce(doc, "ROOM01", "Ann", "ann", {drawing}, kNow + 14000, kAnchor).empty()) << "still drawn";
  // Finished after fifteen seconds of drawing: announced once, though its id is that old.
  sent = w.announce(doc, "ROOM01", "Ann", "ann", {}, kNow + 15000, kAnchor);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, "Pen stroke");

  // Marks that came from the room are absorbed, never announced.
  put(doc, "strokes_map", base::uuid_v7_at(kNow + 600), "ann");
  w.absorb(doc, {});
  EXPECT_TRUE(w.announce(doc, "ROOM01", "Ann", "ann", {}, kNow + 700, kAnchor).empty());

  // The display name finds the local user's marks as the user name does; a blank name is no one's.
  put(doc, "texts_map", base::uuid_v7_at(kNow + 800), "Ann");
  EXPECT_EQ(w.announce(doc, "ROOM01", "Ann", "ann", {}, kNow + 900, kAnchor).size(), 1u);
  put(doc, "texts_map", base::uuid_v7_at(kNow + 950), "");
  EXPECT_TRUE(w.announce(doc, "ROOM01", "Ann", "", {}, kNow + 1000, kAnchor).empty());

  // Names are participants' names: trimmed and without ASCII letter case; another's stays another's.
  struct Case {
    const char* author;
    const char* display;
    const char* user;
    std::size_t sent;
  };
  for (const Case& c : {Case{" ANN ", "Ann", "", 1}, Case{"aNn", "", "ann ", 1}, Case{"Ann", " ", "", 0},
                        Case{"Anna", "Ann", "ann", 0}}) {
    put(doc, "texts_map", base::uuid_v7(), c.author);
    EXPECT_EQ(w.announce(doc, "ROOM01", c.display, c.user, {}, kNow + 1100, kAnchor).size(), c.sent) << c.author;
  }

  EXPECT_TRUE(w.announce(doc, "", "Ann", "ann", {}, kNow, kAnchor).empty());
  EXPECT_FALSE(w.watch.primed) << "outside a room the watch starts over";
}

// A room's updates bring marks to a document the watch already looked at: they are absorbed,
// and a mark of this participant's made between them is announced once. A new document (joining
// another room) is looked at afresh.
TEST(MarkupWatch, MarksFromRemoteUpdatesAreAbsorbedAndANewDocumentStartsOver) {
  crdt::Doc doc(1), peer(2);
  for (int i = 0; i < 50; ++i) put(peer, "strokes_map", base::uuid_v7_at(kNow - 1000 + i), "ann");
  const auto apply_from_peer = [&](const crdt::StateVector& since) {
    auto txn = doc.transact_mut("remote");
    ASSERT_TRUE(txn->apply_update_v1(peer.encode_state_as_update_v1(since)));
  };
  apply_from_peer({});
  MarkupArrivalWatch w;
  EXPECT_TRUE(w.announce(doc, "ROOM01", "Ann", "ann", {}, kNow, kAnchor).empty());
  for (int round = 0; round < 3; ++round) {
    const auto sv = peer.state_vector();
    // The same author name on another machine: marks that came from the room are not announced.
    put(peer, "texts_map", base::uuid_v7_at(kNow + round), "ann");
    put(doc, "strokes_map", base::uuid_v7_at(kNow + 10 + round), "ann");
    auto sent = w.announce(doc, "ROOM01", "Ann", "ann", {}, kNow + 20, kAnchor);
    ASSERT_EQ(sent.size(), 1u) << round;
    EXPECT_EQ(sent[0].kind, "Pen stroke");
    apply_from_peer(sv);
    w.absorb(doc, {});
    EXPECT_TRUE(w.announce(doc, "ROOM01", "Ann", "ann", {}, kNow + 30, kAnchor).empty()) << round;
  }
  crdt::Doc other(3);
  put(other, "strokes_map", base::uuid_v7_at(kNow), "ann");
  EXPECT_TRUE(w.announce(other, "ROOM02", "Ann", "ann", {}, kNow, kAnchor).empty()) << "joining announces nothing";
  put(other, "strokes_map", base::uuid_v7_at(kNow + 1), "ann");
  EXPECT_EQ(w.announce(other, "ROOM02", "Ann", "ann", {}, kNow + 2, kAnchor).size(), 1u);
}

// A busy room: the document holds 10,000 marks, and each of twenty updates brings one more from
// the room and one of this participant's. A look reads only the marks its updates brought, not
// every mark held.
TEST(MarkupWatch, ALookReadsOnlyWhatTheUpdatesSinceTheLastOneBrought) {
  crdt::Doc doc(1), peer(2);
  for (int i = 0; i < 10'000; ++i) put(peer, "strokes_map", base::uuid_v7_at(kNow - 20'000 + i), "bob");
  {
    auto txn = doc.transact_mut("remote");
    ASSERT_TRUE(txn->apply_update_v1(peer.encode_state_as_update_v1({})));
  }
  MarkupArrivalWatch w;
  EXPECT_TRUE(w.announce(doc, "ROOM01", "Ann", "ann", {}, kNow, kAnchor).empty());
  std::size_t announced = 0;
  for (int round = 0; round < 20; ++round) {
    const auto sv = peer.state_vector();
    put(peer, "strokes_map", base::uuid_v7_at(kNow + round), "bob");
    {
      auto txn = doc.transact_mut("remote");
      ASSERT_TRUE(txn->apply_update_v1(peer.encode_state_as_update_v1(sv)));
    }
    w.absorb(doc, {});
    put(doc, "strokes_map", base::uuid_v7_at(kNow + 100 + round), "ann");
    announced += w.announce(doc, "ROOM01", "Ann", "ann", {}, kNow + 200, kAnchor).size();
  }
  EXPECT_EQ(announced, 20u);
  EXPECT_LE(w.marks_read, 20u) << "each look reads only this participant's new mark";
}

TEST(MarkupWatch, AuthorsOfRecords) {
  EXPECT_EQ(mark_author(record("id", "ann")), std::optional<std::string>("ann"));
  EXPECT_EQ(mark_author(std::vector<uint8_t>{1, 0}), std::nullopt);
  EXPECT_EQ(kind_label("score_patches_map"), "Bar fix");
  EXPECT_EQ(kind_label("unknown_map"), "Mark");
  EXPECT_EQ(watched_maps().size(), 27u);
}

}  // namespace
}  // namespace client::sync::markup_flash
