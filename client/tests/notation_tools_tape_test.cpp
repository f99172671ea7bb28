// Masking tape: the live-state table, its bytes against Python's struct, two documents of a room
// exchanging updates (the host's flash animates the guest once, a late joiner does not replay it,
// a guest's flash or Mask All writes nothing, a guest's own peek lets only that guest through),
// the cover the page's tape layer paints over an injected clock.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/notation_tools/masking_tape_tool.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/access.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "client/src/tools/placement.hpp"
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/run_tool.hpp"

namespace nt = client::notation_tools;
namespace mt = shared::masking_tape;
namespace crdt = platform::crdt;
using mt::MaskState;

namespace {

struct Client {
  crdt::Doc doc;
  client::sidecar::SidecarState state;
  mt::FlashTracker tracker;
  std::optional<std::string> last;
  std::uint64_t clock = 1000;
  int ids = 0;
  nt::TapeContext c{doc, state, tracker, "ana"};
  explicit Client(bool room = false, bool host = true) {
    c.in_room = room;
    c.is_host = host;
    c.clock_ms = [this] { return clock; };
    c.unix_ms = [] { return std::int64_t{1'700'000'000'000}; };
    c.new_id = [this] { return "t" + std::to_string(++ids); };
    c.last_placed = &last;
  }
  std::string place(std::uint32_t flash = 0, nt::Vec2 a = {0.1f, 0.1f}, nt::Vec2 b = {0.4f, 0.2f}) {
    c.armed.flash_ms = flash;
    c.armed.shape = mt::MaskShape::Box;
    EXPECT_TRUE(nt::place_masking_tape(c, 0, b, a, 600, 800));
    return *last;
  }
  mt::MaskStateData state_of(const std::string& id) {
    auto txn = doc.transact();
    return nt::read_state(*txn, id);
  }
  void set_raw(const std::string& id, crdt::Value v) {
    auto txn = doc.transact_mut();
    auto m = txn->get_or_insert_map(nt::kMaskStatesMap);
    m.insert(*txn, id, std::move(v));
  }
};

// The (opacity, unveil progress) the tape layer paints a page-0 tape with at `now`, through the
// client's own flash tracker.
mt::Cover tape_cover(Client& cl, const std::string& id, std::uint64_t now) {
  const auto seams = client::canvas::paint::MarkupSeams::stand_in();
  for (const auto& t : client::canvas::overlays::tapes_on_page(cl.doc, 0, cl.tracker, now, seams))
    if (t.tape.id == id) return {t.opacity, t.unveil};
  ADD_FAILURE() << "no tape " << id << " on page 0";
  return {};
}

// Whether a covered tape protects the point (page fractions of a 600 × 800 page at zoom 1) from
// the client's eraser.
bool eraser_stopped_at(const Client& cl, nt::Vec2 p) {
  client::tools::AccessContext access;
  access.local_user = "ana";
  access.role = client::tools::role_for(cl.c.in_room, cl.c.is_host);
  return client::tools::tape_down_at(access, cl.doc, 0, client::tools::HitPoint{p[0], p[1], 600, 800, 1});
}

// Sends everything `from` has that `to` lacks.
void sync(Client& from, Client& to) {
  ASSERT_TRUE(to.doc.apply_update_v1(from.doc.encode_state_as_update_v1(to.doc.state_vector())));
}

TEST(MaskingTape, StateTable) {
  // Each row: the state before, the operation, the state after and the operation's answer.
  enum Op { Flash1000, Flash1500, Tap, MaskAll, PeekAll, PeekAllInstant };
  struct Row {
    mt::MaskStateData before;
    Op op;
    mt::MaskStateData after;
    bool changed;
  };
  const Row rows[] = {
      {{MaskState::Down, 0, 0}, Flash1000, {MaskState::Down, 1, 1000}, true},
      {{MaskState::Open, 4, 0}, Flash1000, {MaskState::Down, 5, 1000}, true},
      {{MaskState::Down, 0, 0}, Flash1500, {MaskState::Down, 0, 0}, false},
      {{MaskState::Down, 2, 0}, Tap, {MaskState::Lifted, 2, 0}, true},
      {{MaskState::Lifted, 2, 0}, Tap, {MaskState::Down, 2, 0}, true},
      // A covered tape keeps no unveiling length: it reads back as none.
      {{MaskState::Open, 3, 30000}, Tap, {MaskState::Down, 3, 0}, true},
      {{MaskState::Open, 3, 30000}, MaskAll, {MaskState::Down, 3, 0}, true},
      {{MaskState::Down, 3, 0}, MaskAll, {MaskState::Down, 3, 0}, false},
      {{MaskState::Down, 3, 0}, PeekAll, {MaskState::Open, 4, 30000}, true},
      {{MaskState::Lifted, 3, 0}, PeekAll, {MaskState::Open, 4, 30000}, true},
      {{MaskState::Open, 3, 30000}, PeekAll, {MaskState::Open, 3, 30000}, false},
      {{MaskState::Open, 3, 30000}, PeekAllInstant, {MaskState::Open, 4, 0}, true},
      {{MaskState::Open, 3, 0}, PeekAllInstant, {MaskState::Open, 3, 0}, false},
      {{MaskState::Lifted, 1, 0}, PeekAllInstant, {MaskState::Open, 2, 0}, true},
  };
  for (const auto& row : rows) {
    Client a;
    const auto id = a.place();
    a.set_raw(id, crdt::Value::bytes(client::canvas::view_frame::encode_mask_state(row.before)));
    bool changed = false;
    switch (row.op) {
      case Flash1000: changed = nt::flash_masking_tape(a.c, id, 1000); break;
      case Flash1500: changed = nt::flash_masking_tape(a.c, id, 1500); break;
      case Tap: changed = nt::tap_masking_tape(a.c, id) == nt::TapOutcome::Toggled; break;
      case MaskAll: changed = nt::mask_all_masks(a.c); break;
      case PeekAll: changed = nt::peek_all_masks(a.c, false); break;
      case PeekAllInstant: changed = nt::peek_all_masks(a.c, true); break;
    }
    EXPECT_EQ(changed, row.changed) << "row " << (&row - rows);
    EXPECT_EQ(a.state_of(id), row.after) << "row " << (&row - rows);
  }
}

TEST(MaskingTape, LiveStateBytesAgainstPythonStruct) {
  ASSERT_TRUE(test_support::require_tool("python3"));
  const auto py = test_support::run_tool(
      {"python3", "-c", "import struct,sys; sys.stdout.write(struct.pack('<III', 2, 7, 30000).hex())"});
  ASSERT_TRUE(py.ok()) << py.err;
  const auto ours = client::canvas::view_frame::encode_mask_state({MaskState::Open, 7, 30000});
  std::string hex;
  for (auto b : ours) hex += fmt::format("{:02x}", b);
  EXPECT_EQ(hex, py.out);

  // Python's bytes read back; an 11-byte value, a text and an illegal length read as the default.
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < py.out.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(py.out.substr(i, 2), nullptr, 16)));
  Client a;
  const auto id = a.place();
  a.set_raw(id, crdt::Value::bytes(bytes));
  EXPECT_EQ(a.state_of(id), (mt::MaskStateData{MaskState::Open, 7, 30000}));
  a.set_raw(id, crdt::Value::bytes(std::span(bytes).first(11)));
  EXPECT_EQ(a.state_of(id), mt::MaskStateData{});
  a.set_raw(id, crdt::Value("covered"));
  EXPECT_EQ(a.state_of(id), mt::MaskStateData{});
  const auto odd = test_support::run_tool(
      {"python3", "-c", "import struct,sys; sys.stdout.write(struct.pack('<III', 0, 3, 1500).hex())"});
  std::vector<std::uint8_t> odd_bytes;
  for (std::size_t i = 0; i + 1 < odd.out.size(); i += 2)
    odd_bytes.push_back(static_cast<std::uint8_t>(std::stoi(odd.out.substr(i, 2), nullptr, 16)));
  a.set_raw(id, crdt::Value::bytes(odd_bytes));
  EXPECT_EQ(a.state_of(id), (mt::MaskStateData{MaskState::Down, 3, 0}));
}

TEST(MaskingTape, RoomFlashReachesTheGuestOnceAndNotALateJoiner) {
  Client host(true, true), guest(true, false);
  const auto id = host.place(2000);
  sync(host, guest);
  // The guest's painter has seen the tape before the flash.
  EXPECT_EQ(tape_cover(guest, id, 5000), (mt::Cover{1.0f, 0.0f}));
  EXPECT_TRUE(eraser_stopped_at(guest, {0.2f, 0.15f}));

  // A guest's flash, Mask All and Peek All write nothing to the document.
  const auto before = guest.doc.state_vector();
  EXPECT_FALSE(nt::flash_masking_tape(guest.c, id, 2000));
  EXPECT_FALSE(nt::mask_all_masks(guest.c));
  EXPECT_FALSE(nt::peek_all_masks(guest.c, true));
  EXPECT_EQ(guest.doc.state_vector(), before);
  // The guest's tap does not flash the tape (its flash length is the host's) but toggles it
  // between covered and see-through for the whole room.
  EXPECT_EQ(nt::tap_masking_tape(guest.c, id), nt::TapOutcome::Toggled);
  EXPECT_EQ(guest.state_of(id), (mt::MaskStateData{MaskState::Lifted, 0, 0}));
  EXPECT_FALSE(eraser_stopped_at(guest, {0.2f, 0.15f}));
  sync(guest, host);
  EXPECT_FALSE(eraser_stopped_at(host, {0.2f, 0.15f})) << "the room sees the tape see-through";
  EXPECT_EQ(nt::tap_masking_tape(guest.c, id), nt::TapOutcome::Toggled);
  EXPECT_TRUE(eraser_stopped_at(guest, {0.2f, 0.15f}));
  sync(guest, host);
  EXPECT_TRUE(eraser_stopped_at(host, {0.2f, 0.15f}));

  // The host's tap flashes the tape (its own length); the guest sees it once.
  EXPECT_EQ(nt::tap_masking_tape(host.c, id), nt::TapOutcome::Flashed);
  sync(host, guest);
  EXPECT_EQ(tape_cover(guest, id, 6000), (mt::Cover{0.0f, 0.0f}));
  EXPECT_EQ(tape_cover(guest, id, 7999), (mt::Cover{0.0f, 0.0f}));
  EXPECT_NEAR(tape_cover(guest, id, 8125).opacity, 0.5f, 1e-5);
  EXPECT_EQ(tape_cover(guest, id, 8250), (mt::Cover{1.0f, 0.0f}));
  EXPECT_EQ(tape_cover(guest, id, 9000), (mt::Cover{1.0f, 0.0f}));

  // A client that joins after the flash only records it.
  Client late(true, false);
  sync(host, late);
  EXPECT_EQ(tape_cover(late, id, 6001), (mt::Cover{1.0f, 0.0f}));

  // Peek All from the host: an unveiling over 30 s on the guest, then open.
  EXPECT_TRUE(nt::peek_all_masks(host.c, false));
  sync(host, guest);
  EXPECT_EQ(tape_cover(guest, id, 10000), (mt::Cover{1.0f, 0.0f}));
  EXPECT_NEAR(tape_cover(guest, id, 25000).progress, 0.5f, 1e-5);
  EXPECT_EQ(tape_cover(guest, id, 40000), (mt::Cover{0.0f, 0.0f}));
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
  std::string s;
  for (auto b : bytes) s += fmt::format("{:02x}", b);
  return s;
}

std::vector<std::uint8_t> unhex(const std::string& h) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(h.substr(i, 2), nullptr, 16)));
  return out;
}

// A yjs document under node as a room peer: it reads the host's flash from our update, then
// flashes the tape itself as the host would; our guest animates that flash once.
TEST(MaskingTape, YjsPeerReadsAndSendsFlashes) {
  const std::filesystem::path yjs = std::filesystem::path(TESSALINE_NODE_MODULES) / "yjs";
  ASSERT_TRUE(std::filesystem::exists(yjs)) << "npm yjs is not installed at " << yjs;
  ASSERT_TRUE(test_support::require_tool("node"));
  Client host(true, true), guest(true, false);
  const auto id = host.place(3000);
  ASSERT_TRUE(nt::flash_masking_tape(host.c, id, 3000));
  const auto dir = std::filesystem::temp_directory_path() / ("tape_peer_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "update.hex";
  {
    std::ofstream out(file);
    out << hex(host.doc.encode_state_as_update_v1()) << "\n";
  }
  const std::string script =
      "const Y = require(process.argv[1]); const fs = require('fs');"
      "const d = new Y.Doc();"
      "Y.applyUpdate(d, Uint8Array.from(Buffer.from(fs.readFileSync(process.argv[2], 'utf8').trim(), 'hex')));"
      "const m = d.getMap('mask_states_map'); const id = process.argv[3]; const b = m.get(id);"
      "const v = new DataView(b.buffer, b.byteOffset, b.byteLength);"
      "console.log(b.byteLength, v.getUint32(0, true), v.getUint32(4, true), v.getUint32(8, true));"
      "const before = Y.encodeStateVector(d);"
      "const out = new Uint8Array(12); const w = new DataView(out.buffer);"
      "w.setUint32(0, 0, true); w.setUint32(4, v.getUint32(4, true) + 1, true); w.setUint32(8, 1000, true);"
      "m.set(id, out);"
      "console.log(Buffer.from(Y.encodeStateAsUpdate(d, before)).toString('hex'));";
  const auto node = test_support::run_tool({"node", "-e", script, yjs.string(), file.string(), id});
  std::filesystem::remove_all(dir);
  ASSERT_EQ(node.status, 0) << node.err;
  const auto lines = node.out_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "12 0 1 3000");
  // The guest, which has seen the tape, gets the peer's one-second flash.
  sync(host, guest);
  EXPECT_EQ(tape_cover(guest, id, 100), (mt::Cover{1.0f, 0.0f}));
  ASSERT_TRUE(guest.doc.apply_update_v1(unhex(lines[1])));
  EXPECT_EQ(guest.state_of(id), (mt::MaskStateData{MaskState::Down, 2, 1000}));
  EXPECT_EQ(tape_cover(guest, id, 200), (mt::Cover{0.0f, 0.0f}));
  EXPECT_EQ(tape_cover(guest, id, 1450), (mt::Cover{1.0f, 0.0f}));
}

TEST(MaskingTape, PlacementPaintOrderAndHits) {
  Client a;
  std::int64_t now = 5;
  a.c.unix_ms = [&] { return now; };
  a.c.new_id = [] { return std::string("b"); };
  a.place(1500, {0.1f, 0.1f}, {0.5f, 0.5f});
  a.c.new_id = [] { return std::string("a"); };
  a.place(3000, {0.1f, 0.1f}, {0.5f, 0.5f});
  const auto b = nt::masking_tape(a.c, "b");
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->flash_ms);  // a setting of 1.5 s is no flash
  EXPECT_EQ(nt::masking_tape(a.c, "a")->flash_ms, 3000u);
  EXPECT_EQ(a.state.masks.count("a"), 1u);
  {
    auto txn = a.doc.transact();
    const auto tapes = client::tools::tapes_on_page(*txn, 0);
    ASSERT_EQ(tapes.size(), 2u);
    EXPECT_EQ(tapes[0].id, "a");  // same time: id order
    EXPECT_TRUE(client::tools::tapes_on_page(*txn, 1).empty());
  }
  {
    auto txn = a.doc.transact();
    const auto tapes = client::tools::tapes_on_page(*txn, 0);
    EXPECT_EQ(mt::topmost_hit(tapes, {0.3f, 0.3f}, 600, 800)->id, "b");
    EXPECT_FALSE(mt::topmost_hit(tapes, {0.9f, 0.9f}, 600, 800));
  }
  // The tape under a point is the topmost the user is shown: a hidden one is passed over.
  const client::tools::MarkFilterRef all = [](std::string_view, std::string_view) { return true; };
  const client::tools::MarkFilterRef not_b = [](std::string_view id, std::string_view) { return id != "b"; };
  EXPECT_EQ(client::tools::masking_tape_at(a.doc, 0, {0.3f, 0.3f}, 600, 800, all)->id, "b");
  EXPECT_EQ(client::tools::masking_tape_at(a.doc, 0, {0.3f, 0.3f}, 600, 800, not_b)->id, "a");
  EXPECT_FALSE(client::tools::masking_tape_at(a.doc, 0, {0.9f, 0.9f}, 600, 800, all));
  EXPECT_FALSE(client::tools::masking_tape_at(a.doc, 1, {0.3f, 0.3f}, 600, 800, all));
  // The timeline lock refuses placement and flashes.
  a.c.timeline_locked = true;
  EXPECT_FALSE(nt::place_masking_tape(a.c, 0, std::nullopt, {0.5f, 0.5f}, 600, 800));
  EXPECT_FALSE(nt::flash_masking_tape(a.c, "a", 1000));
  EXPECT_TRUE(nt::has_masking_tapes(a.doc));
  Client empty;
  EXPECT_FALSE(nt::has_masking_tapes(empty.doc));
}

}  // namespace
