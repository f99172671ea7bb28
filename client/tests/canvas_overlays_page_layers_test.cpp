// The overlay layers in the page painting that show the document's marks, with a comment written
// by a yjs document under node as a room peer would write it. The layers of the bar fixer, playback,
// the audition and the score map are tested in canvas_overlays_reading_layers_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "base/src/codec.hpp"
#include "base/src/codec_templates.hpp"
#include "client/src/canvas/overlays/page_layers.hpp"
#include "client/src/model/stamps.hpp"
#include "client/tests/canvas_overlays_page_layers_support.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "client/src/canvas/paint/small_painters.hpp"
#include "tests/support/run_tool.hpp"

namespace client::canvas::overlays {
namespace {

namespace crdt = platform::crdt;

std::string hex(std::span<const std::uint8_t> bytes) {
  std::string s;
  for (std::uint8_t b : bytes) s += {"0123456789abcdef"[b >> 4], "0123456789abcdef"[b & 15]};
  return s;
}

std::vector<std::uint8_t> unhex(std::string_view s) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2)
    out.push_back(std::uint8_t(std::stoi(std::string(s.substr(i, 2)), nullptr, 16)));
  return out;
}

std::vector<theme::RectShape> badges(const theme::Shapes& shapes) {
  std::vector<theme::RectShape> out;
  for (const auto& s : shapes)
    if (const auto* r = std::get_if<theme::RectShape>(&s); r && r->rect.width() == 28 && r->fill.a == 255)
      out.push_back(*r);
  return out;
}

TEST(CanvasOverlaysPageLayers, ACommentFromAYjsPeerShowsAsABadge) {
  const std::filesystem::path yjs = std::filesystem::path(TESSALINE_NODE_MODULES) / "yjs";
  ASSERT_TRUE(std::filesystem::exists(yjs)) << "npm yjs is not installed at " << yjs;
  ASSERT_TRUE(test_support::require_tool("node"));
  const model::CommentData c{"peer-c", "ben", 1, {0.25f, 0.5f}, "from the peer", {255, 0, 0, 255}, 1000};
  const std::string script =
      "const Y = require(process.argv[1]); const d = new Y.Doc();"
      "d.getMap('comments_map').set('peer-c', Uint8Array.from(Buffer.from(process.argv[2], 'hex')));"
      "process.stdout.write(Buffer.from(Y.encodeStateAsUpdate(d)).toString('hex') + '\\n');";
  const auto node = test_support::run_tool({"node", "-e", script, yjs.string(), hex(canvas::view_frame::encode(c))});
  ASSERT_EQ(node.status, 0) << node.err;
  const auto lines = node.out_lines();
  ASSERT_EQ(lines.size(), 1u);
  crdt::Doc doc;
  ASSERT_TRUE(doc.apply_update_v1(unhex(lines[0])));

  CommentLayerState comments;
  comments.open_id = "peer-c";
  std::vector<std::string> windows;
  // The window is handed the board's action slots that the page's painting was given.
  ActionSlots board_slots;
  std::vector<ActionSlots*> slots_seen;
  comments.open_window = [&](const model::CommentData& shown, Vec2 at, ActionSlots* slots) {
    windows.push_back(shown.text + "@" + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)));
    slots_seen.push_back(slots);
  };
  PageLayers layers;
  layers.comments = &comments;
  for (std::uint16_t page : {0, 1}) {
    paint::MarkupInput in = page_input(doc, page, geometry::Rotation{0});
    in.actions = &board_slots;
    install_page_layers(in, layers);
    const auto painted = paint::paint_page_markups(in);
    EXPECT_EQ(badges(painted.shapes).size(), page == 1 ? 1u : 0u) << page;
  }
  ASSERT_EQ(windows, (std::vector<std::string>{"from the peer@100,300"}));
  EXPECT_EQ(slots_seen, std::vector<ActionSlots*>{&board_slots});
  // Turned a half turn, the badge turns with the page.
  paint::MarkupInput turned = page_input(doc, 1, geometry::Rotation{2});
  install_page_layers(turned, layers);
  const auto b = badges(paint::paint_page_markups(turned).shapes);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].rect.center(), (Vec2{300, 300}));
}

// A private comment kept on this client in a room is painted from there, with its lock.
TEST(CanvasOverlaysPageLayers, OwnPrivateCommentsAndTheOtherLayers) {
  crdt::Doc doc;
  const std::vector<model::CommentData> mine = {{"mine", "ana", 0, {0.5f, 0.5f}, "note", {255, 0, 0, 255}, 1}};
  CommentLayerState comments;
  comments.own_private = mine;
  comments.private_ids = {"mine"};
  PresenterFlashes flashes;
  ASSERT_TRUE(flashes.ingest_presenter_flash({"ben", true}, 0, 0, 0.5f, 0.5f, 10));
  const std::vector<RemoteCursor> cursors = {{"ben", 0, Vec2{0.1f, 0.1f}}};
  PageLayers layers;
  layers.comments = &comments;
  layers.flashes = &flashes;
  layers.flash_now = 100;
  layers.cursors = cursors;
  layers.part_lines = [](std::uint16_t) { return std::vector<PartLine>{{0.5f, 0, 1}}; };
  paint::MarkupInput in = page_input(doc, 0, geometry::Rotation{0});
  install_page_layers(in, layers);
  const auto painted = paint::paint_page_markups(in);
  EXPECT_EQ(badges(painted.shapes).size(), 1u);
  theme::Shapes lock;
  page_paint::paint_private_lock(lock, {214, 289});
  EXPECT_NE(std::search(painted.shapes.begin(), painted.shapes.end(), lock.begin(), lock.end()), painted.shapes.end());
  const auto meshes = std::count_if(painted.shapes.begin(), painted.shapes.end(),
                                    [](const auto& s) { return std::holds_alternative<theme::MeshShape>(s); });
  EXPECT_EQ(meshes, 1);
  const auto texts = std::count_if(painted.shapes.begin(), painted.shapes.end(), [](const auto& s) {
    const auto* t = std::get_if<theme::TextShape>(&s);
    return t && t->text == "ben";
  });
  EXPECT_EQ(texts, 1);
}

// The audio pins' layer reads the page's pins in each painting of the page: one red disc a pin of
// the page, at its point turned with the view, a pin written between two frames painted in the
// second, and none without a viewer for the takes.
TEST(CanvasOverlaysPageLayers, AudioPinsAreReadInEachPagesPainting) {
  crdt::Doc doc;
  auto pins = doc.get_or_insert_map("audios_map");
  auto write = [&](const model::AudioData& pin) {
    auto txn = doc.transact_mut();
    pins.insert(*txn, pin.id, crdt::Value::bytes(base::encode_record(pin)));
  };
  write({"p1", "ana", 0, {0.25f, 0.5f}, std::vector<std::uint8_t>(4000, 7)});
  write({"p2", "ana", 1, {0.5f, 0.5f}, {}});
  const theme::Color32 red = theme::rgb(0xE1, 0x2A, 0x3A);
  auto discs = [&](const PageLayers& layers, geometry::Rotation turn) {
    paint::MarkupInput in = page_input(doc, 0, turn);
    install_page_layers(in, layers);
    std::vector<Vec2> out;
    for (const auto& s : paint::paint_page_markups(in).shapes)
      if (const auto* c = std::get_if<theme::CircleShape>(&s); c && c->fill == red) out.push_back(c->center);
    return out;
  };
  PageLayers layers;
  EXPECT_TRUE(discs(layers, geometry::Rotation{0}).empty()) << "no viewer: the layer is empty";
  layers.pins = TakeViewer{"ana", shared::audio_echo::TakeRole::Solo};
  EXPECT_EQ(discs(layers, geometry::Rotation{0}), (std::vector<Vec2>{Vec2{100, 300}}));
  write({"p3", "ben", 0, {0.75f, 0.25f}, {}});
  EXPECT_EQ(discs(layers, geometry::Rotation{0}), (std::vector<Vec2>{Vec2{100, 300}, Vec2{300, 150}}));
  // A quarter turn: (x, y) of the page is shown at (1 - y, x).
  EXPECT_EQ(discs(layers, geometry::Rotation{1}), (std::vector<Vec2>{Vec2{200, 150}, Vec2{300, 450}}));
}

// A tape flashed for 2 s on one side vanishes on the other for 2 s, then fades back in.
TEST(CanvasOverlaysPageLayers, AFlashedTapeVanishesOnThePeerForItsLength) {
  namespace mt = shared::masking_tape;
  crdt::Doc host, peer;
  mt::MaskingTapeData tape;
  tape.id = "t1";
  tape.author = "host";
  tape.page_index = 0;
  tape.start = {0.1f, 0.1f};
  tape.end = {0.4f, 0.2f};
  const auto sync = [&] {
    const auto update = host.encode_state_as_update_v1(peer.state_vector());
    ASSERT_TRUE(peer.apply_update_v1(update));
  };
  {
    auto masks = host.get_or_insert_map("masks_map");
    auto states = host.get_or_insert_map("mask_states_map");
    auto txn = host.transact_mut();
    masks.insert(*txn, "t1", crdt::Value::bytes(canvas::view_frame::encode(tape)));
    states.insert(*txn, "t1", crdt::Value::bytes(canvas::view_frame::encode_mask_state(mt::MaskStateData{})));
  }
  sync();
  mt::FlashTracker tracker;
  const auto seams = paint::MarkupSeams::stand_in();
  auto seen = tapes_on_page(peer, 0, tracker, 1000, seams);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].opacity, 1.0f);
  {
    auto states = host.get_or_insert_map("mask_states_map");
    auto txn = host.transact_mut();
    states.insert(*txn, "t1",
                  crdt::Value::bytes(canvas::view_frame::encode_mask_state(mt::MaskStateData{}.flashed(2000))));
  }
  sync();
  struct Step {
    std::uint64_t at;
    float opacity;
  };
  const Step steps[] = {{5000, 0}, {6000, 0}, {6999, 0}, {7125, 0.5f}, {7250, 1}, {9000, 1}};
  for (const Step& s : steps) {
    seen = tapes_on_page(peer, 0, tracker, s.at, seams);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0].opacity, s.opacity, 1e-6) << s.at;
  }
  EXPECT_TRUE(tapes_on_page(peer, 1, tracker, 9000, seams).empty());
  // The page's read is over before the animation values are asked for: they may open any
  // transaction of their own, a write one included.
  bool wrote = false;
  seen = tapes_on_page(peer, 0, tracker, 9000, seams, [&](std::string_view) {
    wrote = peer.transact_mut().has_value();
    return mt::Cover{0.25f, 0.5f};
  });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(wrote);
  EXPECT_EQ(seen[0].opacity, 0.25f);
  EXPECT_EQ(seen[0].unveil, 0.5f);
}

}  // namespace
}  // namespace client::canvas::overlays
