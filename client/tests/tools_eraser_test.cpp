#include <gtest/gtest.h>

#include "client/src/canvas/hit_test/hit_test.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/tests/room_line_support.hpp"
#include "client/tests/tools_test_support.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"
#include "tests/support/run_tool.hpp"

#include <filesystem>
#include <sstream>
#include <fstream>
#include <unistd.h>

namespace client::tools {
namespace {

using shared::markup_access::Role;
using tools_test::has;
using tools_test::put;
using tools_test::stroke;

using room_line_testing::RoomLine;

// The document, its road to the room, and what the eraser's hooks were told. An erasure goes to
// the room as the application sends it, the whole document at once; `at` then runs the frame's
// room step, as the program's frame does, and `sent` has every update that left.
struct Fixture {
  crdt::Doc doc;
  sidecar::SidecarState state;
  RoomLine room{doc};
  std::vector<std::vector<uint8_t>> sent;
  std::vector<std::string> forgotten;
  int comment_refreshes = 0;
  canvas::hit_test::Searcher hits;
  EraseTarget target{doc,
                     state,
                     &hits,
                     [this](const SelectedItem& s) { forgotten.push_back(s.id()); },
                     [this] { ++comment_refreshes; },
                     [this] { sync::send_whole_document(room.link, doc, "ROOM01"); }};
  OwnerErase queue;
  Fixture() { room.link.net = sync::NetHandle{}; }
  // Strokes 100 points apart along y = 0.5 on a 1000-point page.
  void strokes(std::initializer_list<std::pair<const char*, const char*>> marks) {
    float x = 0.1f;
    for (const auto& [id, author] : marks) {
      put(doc, "strokes_map", stroke(id, author, {{x, 0.5f}}));
      x += 0.1f;
    }
  }
  EraseOutcome at(float x, const AccessContext& ctx) {
    const EraseOutcome out = erase_at(ctx, queue, target, 0, HitPoint{x, 0.5f, 1000, 1000, 1});
    frame();
    return out;
  }
  // The frame's room step: what it sent is added to `sent`.
  void frame() {
    for (auto& u : room.frame()) sent.push_back(std::move(u));
  }
  // The room has the document as it is now.
  void room_has_all() {
    frame();
    sent.clear();
  }
};

AccessContext ctx(Role role, bool muted = false, std::string user = "me") {
  AccessContext c;
  c.local_user = std::move(user);
  c.role = role;
  c.muted = muted;
  return c;
}

TEST(Eraser, MatrixOfRoleOwnerAndMutedRoom) {
  struct Case {
    Role role;
    bool muted;
    const char* author;
    EraseOutcome outcome;
  };
  using O = EraseOutcome;
  const Case cases[] = {
      {Role::Solo, false, "other", O::Erased},  {Role::Solo, false, "me", O::Erased},
      {Role::Host, false, "other", O::Queued},  {Role::Host, true, "other", O::Erased},
      {Role::Host, false, "me", O::Erased},     {Role::Guest, false, "other", O::Nothing},
      {Role::Guest, true, "other", O::Nothing}, {Role::Guest, false, "me", O::Erased},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.strokes({{"s", c.author}});
    f.room_has_all();
    EXPECT_EQ(f.at(0.1f, ctx(c.role, c.muted)), c.outcome) << int(c.role) << c.muted << c.author;
    EXPECT_EQ(has(f.doc, "strokes_map", "s"), c.outcome != O::Erased);
    EXPECT_EQ(f.queue.pending_owner_erase.size(), c.outcome == O::Queued ? 1u : 0u);
    EXPECT_EQ(f.sent.size(), c.outcome == O::Erased ? 1u : 0u);
    EXPECT_EQ(f.forgotten.size(), c.outcome == O::Erased ? 1u : 0u);
  }
}

TEST(Eraser, HostSweepErasesOwnQueuesOthersOnceAndAsksOnce) {
  Fixture f;
  f.strokes({{"a", "bo"}, {"b", "bo"}, {"mine", "me"}, {"c", "bo"}});
  const auto host = ctx(Role::Host);
  for (float x : {0.1f, 0.1f, 0.2f, 0.3f, 0.4f, 0.4f}) f.at(x, host);
  EXPECT_FALSE(has(f.doc, "strokes_map", "mine"));
  ASSERT_EQ(f.queue.pending_owner_erase.size(), 3u);  // sweeping over a queued mark does not queue it again
  EXPECT_FALSE(f.queue.owner_erase_prompt);
  end_erase_press(f.queue);
  EXPECT_TRUE(f.queue.owner_erase_prompt);
  EXPECT_EQ(f.queue.title(), "Erase 3 marks by bo?");
  // While the question is open the eraser does nothing.
  f.strokes({{"mine2", "me"}});
  EXPECT_EQ(f.at(0.1f, host), EraseOutcome::Nothing);
  // One of them vanishes meanwhile; the rest go in one transaction and one room update.
  {
    auto txn = f.doc.transact_mut();
    f.doc.get_map("strokes_map")->remove(*txn, "b");
  }
  f.queue.owner_erase_remember = true;
  int muted = 0;
  const auto sent_before = f.sent.size();
  EXPECT_EQ(confirm_owner_erase(f.queue, f.target, [&] { ++muted; }), 2u);
  f.frame();
  EXPECT_EQ(muted, 1);
  EXPECT_EQ(f.sent.size(), sent_before + 1);
  EXPECT_TRUE(f.queue.pending_owner_erase.empty());
  EXPECT_FALSE(f.queue.owner_erase_prompt);
  EXPECT_FALSE(has(f.doc, "strokes_map", "a"));
  EXPECT_FALSE(has(f.doc, "strokes_map", "c"));
}

// The answer "Erase" tells the room once, right after the transaction and before the erased marks
// are forgotten; marks already gone by then tell it nothing.
TEST(Eraser, TheAnswerTellsTheRoomBeforeForgettingTheMarksAndOnlyWhenOneWasRemoved) {
  for (const bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "both gone already" : "both there");
    Fixture f;
    f.strokes({{"a", "bo"}, {"b", "bo"}});
    for (float x : {0.1f, 0.2f}) f.at(x, ctx(Role::Host));
    end_erase_press(f.queue);
    if (gone) {
      auto txn = f.doc.transact_mut();
      for (const char* id : {"a", "b"}) f.doc.get_map("strokes_map")->remove(*txn, id);
    }
    std::vector<std::string> events;
    f.target.forget_erased = [&events](const SelectedItem& s) { events.push_back("forget " + s.id()); };
    f.target.room_update = [&events] { events.push_back("room"); };
    EXPECT_EQ(confirm_owner_erase(f.queue, f.target, {}), gone ? 0u : 2u);
    const std::vector<std::string> expected =
        gone ? std::vector<std::string>{"forget a", "forget b"} : std::vector<std::string>{"room", "forget a", "forget b"};
    EXPECT_EQ(events, expected);
  }
}

TEST(Eraser, CancelErasesNothingAndDoesNotMute) {
  Fixture f;
  f.strokes({{"a", "bo"}});
  f.at(0.1f, ctx(Role::Host));
  end_erase_press(f.queue);
  f.queue.owner_erase_remember = true;
  cancel_owner_erase(f.queue);
  EXPECT_TRUE(has(f.doc, "strokes_map", "a"));
  EXPECT_TRUE(f.queue.pending_owner_erase.empty());
  EXPECT_FALSE(f.queue.owner_erase_prompt);
}

TEST(Eraser, BlankUserTimelineCleanViewAndPrivateComments) {
  {
    Fixture f;
    f.strokes({{"a", ""}});
    EXPECT_EQ(f.at(0.1f, ctx(Role::Guest, false, " ")), EraseOutcome::Nothing);  // nothing counts as own
  }
  {
    // A host who never gave a name owns nothing: every mark is asked about, a blank-authored one
    // as someone else's; in a muted room they go at once.
    Fixture f;
    f.strokes({{"a", ""}, {"b", "bo"}});
    EXPECT_EQ(f.at(0.1f, ctx(Role::Host, false, " ")), EraseOutcome::Queued);
    EXPECT_TRUE(has(f.doc, "strokes_map", "a"));
    EXPECT_EQ(f.queue.title(), "Erase 1 mark by someone else?");
    EXPECT_EQ(f.at(0.2f, ctx(Role::Host, false, "")), EraseOutcome::Queued);
    EXPECT_EQ(f.queue.title(), "Erase 2 marks by someone else and bo?");
    f.queue.pending_owner_erase.clear();
    EXPECT_EQ(f.at(0.1f, ctx(Role::Host, true, "")), EraseOutcome::Erased);
    EXPECT_FALSE(has(f.doc, "strokes_map", "a"));
  }
  {
    Fixture f;
    f.strokes({{"a", "me"}});
    auto c = ctx(Role::Solo);
    c.filter.cutoff_ms = 1;
    EXPECT_EQ(f.at(0.1f, c), EraseOutcome::Nothing);
    c.filter.cutoff_ms.reset();
    c.filter.view = shared::markup_access::MarkupView::Clean;
    EXPECT_EQ(f.at(0.1f, c), EraseOutcome::Nothing);
  }
  {
    Fixture f;
    model::CommentData cm;
    cm.id = "secret";
    cm.author = "bo";
    cm.pos = {0.1f, 0.5f};
    put(f.doc, "comments_map", cm);
    auto c = ctx(Role::Solo);
    c.private_ids = {"secret"};
    EXPECT_EQ(f.at(0.1f, c), EraseOutcome::Nothing);
    c.private_ids.clear();
    EXPECT_EQ(f.at(0.1f, c), EraseOutcome::Erased);
    EXPECT_EQ(f.comment_refreshes, 1);
  }
}

TEST(Eraser, EachErasureSendsTheWholeDocumentAtOnce) {
  Fixture f;
  // A document with a large mark the room already has.
  model::AudioData big;
  big.id = "big";
  big.author = "me";
  big.pos = {0.9f, 0.9f};
  big.wav_bytes.assign(200'000, 7);
  put(f.doc, "audios_map", big);
  f.strokes({{"a", "me"}, {"b", "me"}});
  f.room_has_all();
  const auto solo = ctx(Role::Solo);
  f.at(0.1f, solo);
  // Sent before the frame's room step, which then has nothing left to send.
  ASSERT_EQ(f.room.sent().size(), 0u);
  f.at(0.2f, solo);
  ASSERT_EQ(f.sent.size(), 2u);
  // Each update alone brings a peer that has nothing to the document as it stood.
  const bool b_left[] = {true, false};
  for (std::size_t i = 0; i < f.sent.size(); ++i) {
    SCOPED_TRACE(i);
    crdt::Doc peer;
    ASSERT_TRUE(peer.apply_update_v1(f.sent[i]));
    EXPECT_FALSE(has(peer, "strokes_map", "a"));
    EXPECT_EQ(has(peer, "strokes_map", "b"), b_left[i]);
    EXPECT_TRUE(has(peer, "audios_map", "big"));
  }
}

// A yjs document under node that has nothing yet takes each erase's update alone: each is the
// whole document as it stood after that erase.
TEST(Eraser, YjsPeerTakesEachEraseUpdateAlone) {
  const std::filesystem::path yjs = std::filesystem::path(TESSALINE_NODE_MODULES) / "yjs";
  ASSERT_TRUE(std::filesystem::exists(yjs)) << "npm yjs is not installed at " << yjs;
  ASSERT_TRUE(test_support::require_tool("node"));
  Fixture f;
  model::AudioData big;
  big.id = "big";
  big.author = "me";
  big.pos = {0.9f, 0.9f};
  big.wav_bytes.assign(100'000, 7);
  put(f.doc, "audios_map", big);
  f.strokes({{"a", "me"}, {"b", "other"}, {"c", "me"}});
  std::vector<std::vector<uint8_t>> updates = {f.doc.encode_state_as_update_v1()};
  f.room_has_all();
  for (float x : {0.1f, 0.2f, 0.3f}) f.at(x, ctx(Role::Solo));
  ASSERT_EQ(f.sent.size(), 3u);
  updates.insert(updates.end(), f.sent.begin(), f.sent.end());
  const auto file = std::filesystem::temp_directory_path() / ("tools_erase_yjs_" + std::to_string(::getpid()));
  {
    std::ofstream out(file);
    for (const auto& u : updates) {
      for (uint8_t b : u) out << "0123456789abcdef"[b >> 4] << "0123456789abcdef"[b & 15];
      out << "\n";
    }
  }
  const std::string script =
      "const Y = require(process.argv[1]); const fs = require('fs');"
      "for (const line of fs.readFileSync(process.argv[2], 'utf8').split('\\n')) { if (!line) continue;"
      "  const d = new Y.Doc(); const m = d.getMap('strokes_map');"
      "  Y.applyUpdate(d, Uint8Array.from(Buffer.from(line, 'hex')));"
      "  console.log((line.length / 2) + ' ' + ([...m.keys()].sort().join(',') || '-') + ' ' +"
      "    (d.getMap('audios_map').get('big') || []).length); }";
  const auto node = test_support::run_tool({"node", "-e", script, yjs.string(), file.string()});
  std::filesystem::remove(file);
  ASSERT_EQ(node.status, 0) << node.err;
  const auto lines = node.out_lines();
  ASSERT_EQ(lines.size(), 4u);
  const char* keys[] = {"a,b,c", "b,c", "c", "-"};
  for (std::size_t i = 0; i < 4; ++i) {
    std::istringstream in(lines[i]);
    std::size_t bytes = 0, audio = 0;
    std::string k;
    in >> bytes >> k >> audio;
    EXPECT_EQ(k, keys[i]) << lines[i];
    EXPECT_EQ(audio, canvas::view_frame::encode(big).size());  // the big record stays whole
    EXPECT_GT(bytes, canvas::view_frame::encode(big).size()) << lines[i];  // the whole document each time
  }
}

TEST(Eraser, CoveredTapeProtectsTheMarksUnderIt) {
  Fixture f;
  f.strokes({{"a", "me"}});
  shared::masking_tape::MaskingTapeData t;
  t.id = "tape";
  t.author = "me";
  t.start = {0.05f, 0.45f};
  t.end = {0.15f, 0.55f};
  put(f.doc, "masks_map", t);
  EXPECT_EQ(f.at(0.1f, ctx(Role::Solo)), EraseOutcome::Nothing);  // no state yet: covered
  EXPECT_TRUE(has(f.doc, "strokes_map", "a"));
  // Opened: the eraser takes the tape first (it lies on top), then the stroke under it.
  tools_test::put_raw(f.doc, "mask_states_map", "tape",
                      crdt::Value::bytes(std::vector<uint8_t>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const auto open = ctx(Role::Solo);
  EXPECT_FALSE(tape_down_at(open, f.doc, 0, HitPoint{0.1f, 0.5f, 1000, 1000, 1}));
  EXPECT_EQ(f.at(0.1f, open), EraseOutcome::Erased);
  EXPECT_FALSE(has(f.doc, "masks_map", "tape"));
  EXPECT_FALSE(has(f.doc, "mask_states_map", "tape"));
  EXPECT_TRUE(has(f.doc, "strokes_map", "a"));
  EXPECT_EQ(f.at(0.1f, open), EraseOutcome::Erased);
  EXPECT_FALSE(has(f.doc, "strokes_map", "a"));
}

TEST(AccessFilters, MoveAndViewFilters) {
  crdt::Doc doc;
  put(doc, "strokes_map", stroke("mine", "me", {{0.1f, 0.1f}}));
  put(doc, "strokes_map", stroke("theirs", "bo", {{0.2f, 0.1f}}));
  struct Case {
    Role role;
    const char* id;
    bool may_move;
  };
  const Case cases[] = {{Role::Solo, "theirs", true},
                        {Role::Host, "theirs", false},
                        {Role::Guest, "theirs", false},
                        {Role::Guest, "mine", true},
                        {Role::Solo, "gone", false}};
  for (const auto& c : cases)
    EXPECT_EQ(may_move_selection(ctx(c.role), canvas::hit_test::Searcher{}, doc, selected::Stroke{c.id}), c.may_move) << int(c.role) << c.id;
  auto c = ctx(Role::Solo);
  c.blocked_users = {"bo"};
  EXPECT_FALSE(view_filter(c)("theirs", "bo"));
  EXPECT_FALSE(move_filter(c)("theirs", "bo"));
  EXPECT_TRUE(shows_markup(c, "mine", "me"));
  c.private_ids = {"p"};
  c.blocked_users.clear();
  EXPECT_FALSE(view_filter(c)("p", "bo"));
  EXPECT_FALSE(move_filter(c)("p", "bo"));
  EXPECT_TRUE(view_filter(c)("p", "me"));
  EXPECT_EQ(role_for(false, true), Role::Solo);
  EXPECT_EQ(role_for(true, true), Role::Host);
  EXPECT_EQ(role_for(true, false), Role::Guest);
}

}  // namespace
}  // namespace client::tools
