#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "client/src/tools/ink.hpp"
#include "client/src/tools/markup_metrics.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/tests/tools_test_support.hpp"
#include "platform/src/crdt/annotation_undo.hpp"
#include "tests/support/run_tool.hpp"

namespace client::tools {
namespace {

// A scripted gesture on one page: 1000 × 800 screen points at (50, 20), zoom 1.
struct Harness {
  crdt::Doc doc;
  sidecar::SidecarState state;
  InkState ink;
  std::optional<SelectedItem> selection;
  bool doc_changed = false;
  int next = 0;
  InkTarget target{doc, state};
  ToolType tool = ToolType::Pen;
  bool shift = false;
  bool locked = false;  // the rehearsal timeline is open
  double now = 0;  // the toolkit's clock for the next frame

  explicit Harness(bool in_room = false) {
    target.in_room = in_room;
    target.local_user = "ana";
    target.pen = {{10, 20, 30, 255}, 2.0f};
    target.highlighter = {{255, 230, 0, 128}, 3.0f};
    target.doc_changed = &doc_changed;
    target.selection = &selection;
    static int counter = 0;
    counter = 0;
    target.new_id = [] { return "stroke-" + std::to_string(++counter); };
  }
  PageToolInput input(PageResponse r) const {
    PageToolInput in;
    in.response = r;
    in.page_rect = {50, 20, 1000, 800};
    in.visible_rect = in.page_rect;
    in.page = 0;
    return in;
  }
  PageGui gui() const { return {shift, now}; }
  void frame(PageResponse r) { page_ink(tool, input(r), gui(), locked, ink, target); }
  // A drag from `from` through `path`, in page-local screen points.
  void drag(Vec2 from, std::vector<Vec2> path) {
    auto abs = [](Vec2 p) { return Vec2{p[0] + 50, p[1] + 20}; };
    PageResponse start;
    start.drag_started = true;
    start.press_origin = abs(from);
    start.interact_pos = abs(from);
    frame(start);
    for (auto p : path) {
      PageResponse d;
      d.dragged = true;
      d.press_origin = abs(from);
      d.interact_pos = abs(p);
      frame(d);
    }
    PageResponse stop;
    stop.drag_stopped = true;
    stop.interact_pos = abs(path.empty() ? from : path.back());
    frame(stop);
  }
  void click(Vec2 at) {
    PageResponse c;
    c.clicked = true;
    c.interact_pos = Vec2{at[0] + 50, at[1] + 20};
    frame(c);
  }
  std::vector<model::StrokeData> stored() const {
    std::vector<model::StrokeData> out;
    auto map = doc.get_map("strokes_map");
    if (!map) return out;
    auto txn = doc.transact();
    for (const auto& key : map->keys(*txn))
      if (auto r = canvas::view_frame::decode<model::StrokeData>(map->get(*txn, key)->as_bytes())) out.push_back(*r);
    return out;
  }
};

float angle_deg(const model::StrokeData& s, float w, float h) {
  return static_cast<float>(std::atan2((s.points[1][1] - s.points[0][1]) * h, (s.points[1][0] - s.points[0][0]) * w) *
                            180 / std::numbers::pi);
}

TEST(Ink, ShiftSnapsStraightLinesTo45Degrees) {
  struct Case {
    Vec2 end;
    float angle;
  };
  for (const auto& c : {Case{{100, 40}, 0}, Case{{100, 80}, 45}, Case{{-100, 80}, 135}, Case{{10, -100}, -90}}) {
    Harness h;
    h.ink.straight_pen = true;
    h.shift = true;
    h.drag({100, 100}, {{100 + c.end[0] / 2, 100 + c.end[1] / 2}, {100 + c.end[0], 100 + c.end[1]}});
    const auto s = h.stored();
    ASSERT_EQ(s.size(), 1u);
    ASSERT_EQ(s[0].points.size(), 2u);
    EXPECT_NEAR(angle_deg(s[0], 1000, 800), c.angle, 1e-3) << c.end[0] << "," << c.end[1];
    // The same length as drawn.
    const float len =
        std::hypot((s[0].points[1][0] - s[0].points[0][0]) * 1000, (s[0].points[1][1] - s[0].points[0][1]) * 800);
    EXPECT_NEAR(len, std::hypot(c.end[0], c.end[1]), 1e-2);
  }
  // Without Shift the line goes where the pointer is.
  Harness h;
  h.ink.straight_pen = true;
  h.drag({100, 100}, {{200, 140}});
  EXPECT_NEAR(angle_deg(h.stored()[0], 1000, 800), std::atan2(40.0, 100.0) * 180 / std::numbers::pi, 1e-3);
}

TEST(Ink, StraightTapLeavesNothing) {
  Harness h;
  h.ink.straight_pen = true;
  h.drag({100, 100}, {{101, 101}});
  EXPECT_TRUE(h.stored().empty());
}

TEST(Ink, FreehandKeepsPointsTwoScreenPointsApart) {
  Harness h;
  h.drag({0, 0}, {{1, 0}, {1.9f, 0}, {2.5f, 0}, {3, 0}, {5, 0}, {5, 1.5f}});
  const auto s = h.stored();
  ASSERT_EQ(s.size(), 1u);
  ASSERT_EQ(s[0].points.size(), 3u);  // 0, 2.5, 5
  EXPECT_FLOAT_EQ(s[0].points[1][0] * 1000, 2.5f);
  EXPECT_EQ(s[0].author, "ana");
  EXPECT_EQ(h.selection, (SelectedItem{selected::Stroke{s[0].id}}));
  EXPECT_EQ(h.ink.last_placed, s[0].id);
  // Outside a room the local state holds it too, in the canonical frame.
  EXPECT_EQ(h.state.strokes.count(s[0].id), 1u);
}

TEST(Ink, HighlighterWidthRaisedAndClicksMakeDotsOnlyWithThePen) {
  Harness h;
  h.tool = ToolType::Highlighter;
  h.drag({10, 10}, {{50, 10}});
  ASSERT_EQ(h.stored().size(), 1u);
  EXPECT_EQ(h.stored()[0].thickness, 6.0f);
  EXPECT_EQ(h.stored()[0].color, (model::Color{255, 230, 0, 128}));
  h.click({300, 300});
  EXPECT_EQ(h.stored().size(), 1u);  // no highlighter dot
  h.tool = ToolType::Pen;
  h.click({300, 300});
  const auto s = h.stored();
  ASSERT_EQ(s.size(), 2u);
  const auto& dot = s[0].points.size() == 1 ? s[0] : s[1];
  ASSERT_EQ(dot.points.size(), 1u);
  EXPECT_FLOAT_EQ(dot.points[0][0], 0.3f);
  EXPECT_FLOAT_EQ(dot.points[0][1], 300.0f / 800.0f);
  EXPECT_EQ(dot.thickness, 2.0f);
  // A locked board (the rehearsal timeline) makes no dot.
  h.locked = true;
  h.click({400, 400});
  EXPECT_EQ(h.stored().size(), 2u);
}

TEST(Ink, OneUndoStepPerStrokeAndLiveWritesOnlyInARoom) {
  Harness h(true);
  auto undo = crdt::create_undo_mgr(h.doc);
  h.drag({0, 0}, {{10, 0}, {20, 0}, {30, 0}});
  EXPECT_TRUE(h.doc_changed);
  EXPECT_EQ(h.stored().size(), 1u);
  EXPECT_TRUE(h.state.strokes.empty());  // in a room the document is the record
  EXPECT_EQ(undo.undo_stack_len(), 1u);
  ASSERT_TRUE(undo.undo());
  EXPECT_TRUE(h.stored().empty());
}

TEST(Ink, StrokeEndedOnAnotherPageLeavesNoGhost) {
  Harness h(true);
  PageResponse start;
  start.drag_started = true;
  start.press_origin = Vec2{100, 100};
  h.frame(start);
  PageResponse d;
  d.dragged = true;
  d.interact_pos = Vec2{150, 100};
  h.frame(d);
  ASSERT_EQ(h.stored().size(), 1u);  // the live copy
  auto undo = crdt::create_undo_mgr(h.doc);
  h.doc_changed = false;
  PageResponse stop;
  stop.drag_stopped = true;
  auto in = h.input(stop);
  in.page = 1;
  page_ink(h.tool, in, h.gui(), h.locked, h.ink, h.target);
  EXPECT_TRUE(h.stored().empty());
  EXPECT_FALSE(h.ink.stroke);
  EXPECT_TRUE(h.doc_changed) << "the removal goes out to the room";
  EXPECT_EQ(undo.undo_stack_len(), 0u) << "taking a live copy away is no undo step";
}


// A yjs document under node follows the room updates of one drawn stroke: it sees it grow as it is
// drawn, then holds the final stroke, and one undo takes it away.
TEST(Ink, YjsPeerSeesLiveStrokeFinalStrokeAndUndo) {
  const std::filesystem::path yjs = std::filesystem::path(TESSALINE_NODE_MODULES) / "yjs";
  ASSERT_TRUE(std::filesystem::exists(yjs)) << "npm yjs is not installed at " << yjs;
  ASSERT_TRUE(test_support::require_tool("node"));
  Harness h(true);
  auto undo = crdt::create_undo_mgr(h.doc);
  std::vector<std::vector<uint8_t>> updates;
  crdt::StateVector sv = h.doc.state_vector();
  updates.push_back(h.doc.encode_state_as_update_v1());
  auto ship = [&] {
    updates.push_back(h.doc.encode_state_as_update_v1(sv));
    sv = h.doc.state_vector();
  };
  auto abs = [](Vec2 p) { return Vec2{p[0] + 50, p[1] + 20}; };
  PageResponse start;
  start.drag_started = true;
  start.press_origin = abs({0, 0});
  h.frame(start);
  for (float x : {10.0f, 20.0f, 30.0f}) {
    PageResponse d;
    d.dragged = true;
    d.interact_pos = abs({x, 0});
    h.frame(d);
    ship();
  }
  PageResponse stop;
  stop.drag_stopped = true;
  h.frame(stop);
  ship();
  ASSERT_TRUE(undo.undo());
  ship();

  const auto dir = std::filesystem::temp_directory_path() / ("tools_ink_yjs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "updates.hex";
  {
    std::ofstream out(file);
    for (const auto& u : updates) {
      for (uint8_t b : u) out << "0123456789abcdef"[b >> 4] << "0123456789abcdef"[b & 15];
      out << "\n";
    }
  }
  const std::string script =
      "const Y = require(process.argv[1]); const fs = require('fs');"
      "const d = new Y.Doc(); const m = d.getMap('strokes_map');"
      "for (const line of fs.readFileSync(process.argv[2], 'utf8').split('\\n')) { if (!line) continue;"
      "  Y.applyUpdate(d, Uint8Array.from(Buffer.from(line, 'hex')));"
      "  const parts = []; m.forEach((v, k) => parts.push(k + ':' + (v instanceof Uint8Array ? v.length : -1)));"
      "  console.log(parts.length ? parts.sort().join(',') : '-'); }";
  const auto node = test_support::run_tool({"node", "-e", script, yjs.string(), file.string()});
  std::filesystem::remove_all(dir);
  ASSERT_EQ(node.status, 0) << node.err;
  const auto lines = node.out_lines();
  ASSERT_EQ(lines.size(), updates.size());
  EXPECT_EQ(lines[0], "-");
  // Three live frames of a growing stroke: 2, 3 and 4 points (8 bytes each).
  std::vector<int> sizes;
  for (int i = 1; i <= 3; ++i) {
    const auto colon = lines[i].find(':');
    ASSERT_NE(colon, std::string::npos) << lines[i];
    EXPECT_EQ(lines[i].substr(0, colon), "stroke-1");
    sizes.push_back(std::stoi(lines[i].substr(colon + 1)));
  }
  EXPECT_EQ(sizes[1] - sizes[0], 8);
  EXPECT_EQ(sizes[2] - sizes[1], 8);
  EXPECT_EQ(lines[4], "stroke-1:" + std::to_string(sizes[2]));  // the final stroke
  EXPECT_EQ(lines[5], "-");                                     // one undo removes it
}

// A Magic Pen gesture with the clock running: a wobbly, nearly level line drawn at 100 points a
// second from (100, 100) to (400, 100), in page-local screen points.
struct TimedGesture {
  Harness& h;
  Vec2 from{100, 100};
  static Vec2 abs(Vec2 p) { return {p[0] + 50, p[1] + 20}; }
  void frame(Vec2 at, bool start = false, bool stop = false) {
    PageResponse r;
    r.drag_started = start;
    r.dragged = !start && !stop;
    r.drag_stopped = stop;
    r.press_origin = abs(from);
    r.interact_pos = abs(at);
    h.frame(r);
  }
  void draw() {
    h.now = 1.0;
    frame(from, true);
    for (int i = 1; i <= 30; ++i) {
      h.now += 0.1;
      frame({from[0] + 10.0f * i, from[1] + (i % 2 ? 3.0f : -3.0f)});
    }
  }
  // Frames at the pen's last place until `seconds` have passed.
  void rest(Vec2 at, double seconds) {
    for (double end = h.now + seconds; h.now < end;) {
      h.now += 0.05;
      frame(at);
    }
  }
};

TEST(InkMagicPen, HoldPreviewsTheShapeMovingOnRestoresAndTheStoredStrokeIsTheShape) {
  Harness h;
  h.tool = ToolType::MagicPen;
  h.target.smart_ink = shared::smart_ink::SmartInkSettings::with_hold_ms(false, true, 160);
  TimedGesture g{h};
  g.draw();
  const Vec2 end{400, 97};
  ASSERT_TRUE(h.ink.stroke && h.ink.smart);
  EXPECT_EQ(h.ink.stroke->points.size(), 31u);
  g.rest(end, 0.05);  // shorter than the hold: still the raw ink
  EXPECT_EQ(h.ink.stroke->points.size(), 31u);
  g.rest(end, 0.2);
  ASSERT_EQ(h.ink.stroke->points.size(), 2u);
  EXPECT_NEAR(h.ink.stroke->points[1][1], h.ink.stroke->points[0][1], 1e-6f);

  // Moving on brings the raw points back, plus the new one.
  g.frame({430, 97});
  EXPECT_FALSE(h.ink.smart->previewing);
  ASSERT_EQ(h.ink.stroke->points.size(), 32u);
  EXPECT_FLOAT_EQ(h.ink.stroke->points[5][1], 103.0f / 800.0f);

  g.rest({430, 97}, 0.3);
  g.frame({430, 97}, false, true);
  EXPECT_FALSE(h.ink.smart);
  const auto s = h.stored();
  ASSERT_EQ(s.size(), 1u);
  ASSERT_EQ(s[0].points.size(), 2u);
  EXPECT_NEAR(s[0].points[0][0], 100.0f / 1000, 1e-5f);
  EXPECT_NEAR(s[0].points[0][1], 100.0f / 800, 1e-5f);
  EXPECT_NEAR(s[0].points[1][1], s[0].points[0][1], 1e-6f);
  EXPECT_GT(s[0].points[1][0], 0.4f);
}

// In a room every drag frame that takes a point writes the stroke live, also while the hold's
// shape is shown and the point goes only to the drawn line kept behind it.
TEST(InkMagicPen, InARoomADragFrameUnderAPreviewStillWritesTheStrokeLive) {
  Harness h(true);
  h.tool = ToolType::MagicPen;
  h.target.smart_ink = shared::smart_ink::SmartInkSettings::with_hold_ms(false, true, 160);
  TimedGesture g{h};
  g.draw();
  g.rest({400, 97}, 0.2);
  ASSERT_TRUE(h.ink.smart && h.ink.smart->previewing);
  struct Step {
    Vec2 at;
    uint64_t writes;  // live write transactions the frame makes (each changes the stroke)
  };
  // 3 points on: taken (still within the engine's 8-point tolerance, so the shape stays); then the
  // same place again and 1.5 points on: under the 2-point spacing, nothing happens.
  for (const auto& c : std::vector<Step>{{{403, 97}, 1}, {{403, 97}, 0}, {{404.5f, 97}, 0}, {{406, 97}, 1}}) {
    SCOPED_TRACE(::testing::Message() << "pointer at " << c.at[0]);
    uint64_t writes = 0;
    const uint64_t watch = h.doc.observe_after_transaction([&writes](const auto&, const auto&) { ++writes; });
    h.doc_changed = false;
    h.now += 0.02;
    g.frame(c.at);
    h.doc.unobserve(watch);
    EXPECT_TRUE(h.ink.smart->previewing);
    EXPECT_EQ(writes, c.writes);
    EXPECT_EQ(h.doc_changed, c.writes > 0);
    const auto live = h.stored();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].points.size(), 2u) << "the room sees the shape being shown";
  }
  EXPECT_EQ(h.ink.smart->raw.size(), 33u);
}

TEST(InkMagicPen, SettingsDecideWhatAFinishedStrokeKeeps) {
  struct Case {
    ToolType tool;
    bool smoothing, snapping, straight;
    const char* keeps;  // "raw", "shape" or "smoothed"
  };
  for (const auto& c : std::vector<Case>{{ToolType::MagicPen, false, false, false, "raw"},
                                         {ToolType::MagicPen, false, true, false, "shape"},
                                         {ToolType::MagicPen, true, false, false, "smoothed"},
                                         {ToolType::MagicPen, true, true, true, "straight"},
                                         {ToolType::Pen, true, true, false, "raw"}}) {
    SCOPED_TRACE(::testing::Message() << tool_name(c.tool) << " smoothing " << c.smoothing << " snapping " << c.snapping
                                      << " straight " << c.straight);
    Harness h;
    h.tool = c.tool;
    h.ink.straight_magic_pen = c.straight;
    h.target.smart_ink = shared::smart_ink::SmartInkSettings::with_hold_ms(c.smoothing, c.snapping, 220);
    TimedGesture g{h};
    g.draw();
    EXPECT_EQ(h.ink.smart.has_value(), c.tool == ToolType::MagicPen && !c.straight);
    g.rest({400, 97}, 0.4);
    g.frame({400, 97}, false, true);
    const auto s = h.stored();
    ASSERT_EQ(s.size(), 1u);
    const auto& pts = s[0].points;
    const std::string keeps = c.keeps;
    if (keeps == "raw") {
      ASSERT_EQ(pts.size(), 31u);
      for (int i = 1; i <= 30; ++i) EXPECT_NEAR(pts[i][1] * 800, 100.0f + (i % 2 ? 3.0f : -3.0f), 1e-3f);
    } else if (keeps == "shape" || keeps == "straight") {
      ASSERT_EQ(pts.size(), 2u);
      EXPECT_NEAR(pts[1][0] * 1000, 400.0f, keeps == "shape" ? 5.0f : 1e-3f);
    } else {
      // Smoothed: a different polyline along the same path, with the wobble reduced.
      ASSERT_GT(pts.size(), 2u);
      EXPECT_NE(pts.size(), 31u);
      // The raw ink strays 3 points from the line everywhere but its start.
      float worst = 0, sum = 0;
      for (const auto& p : pts) {
        worst = std::max(worst, std::abs(p[1] * 800 - 100.0f));
        sum += std::abs(p[1] * 800 - 100.0f);
      }
      EXPECT_LE(worst, 3.0f + 1e-3f);
      EXPECT_LT(sum / pts.size(), 2.0f) << "mean " << sum / pts.size();
      EXPECT_NEAR(pts.front()[0] * 1000, 100.0f, 1.0f);
      EXPECT_NEAR(pts.back()[0] * 1000, 400.0f, 1.0f);
    }
  }
}

}  // namespace
}  // namespace client::tools
