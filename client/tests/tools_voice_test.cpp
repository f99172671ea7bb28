/*
 * Exercises the voice highlighter from the smoothing of a contour, through the labels and the
 * filter, to marks made by gestures. The last test feeds hand-made input frames to the tap and
 * trace functions, then compares what reached the in-memory state with what can be read back from
 * the document.
 */
#include <gtest/gtest.h>

#include "client/src/tools/record_io.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/voice.hpp"

namespace client::tools {
namespace {

// Points advance by 0.001 in x while y climbs in steps of 0.0005 and falls back every seventh
// point, so neighbours always differ.
std::vector<model::Point> line(int n) {
  std::vector<model::Point> v;
  for (int i = 0; i < n; ++i) v.push_back({0.001f * i, 0.5f + 0.0005f * (i % 7)});
  return v;
}

TEST(VoiceHighlighter, SmoothContourSizes) {
  struct Case {
    std::vector<model::Point> in;
    std::size_t out;
  };
  // A round of corner cutting that keeps both ends turns n points into 2(n - 1) + 2, so two rounds
  // make 3 into 6 and then 12. The long line is held to 96, equal points collapse to one, and a
  // pair stays a pair.
  const Case cases[] = {
      {line(100), 96},
      {{{0.1f, 0.1f}, {0.2f, 0.3f}, {0.4f, 0.2f}}, 12},
      {{{0.1f, 0.1f}}, 1},
      {{{0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.3f}}, 1},
      {{{0.1f, 0.1f}, {0.2f, 0.2f}}, 2},
      {{}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(smooth_contour(c.in).size(), c.out) << c.in.size();
  // The ends of a long trace stay where they were.
  const auto in = line(100);
  const auto out = smooth_contour(in);
  EXPECT_EQ(out.front(), in.front());
  EXPECT_EQ(out.back(), in.back());
  // One round of cutting of (0,0)-(1,0)-(1,1) gives 0.25 and 0.75 along each segment.
  const auto cut = smooth_contour({{0, 0}, {1, 0}, {1, 1}});
  // The second round takes a quarter of the first quarter: 0.25 * 0.25 = 0.0625.
  EXPECT_FLOAT_EQ(cut[1][0], 0.0625f);
}

TEST(VoiceHighlighter, VoicesLabelsAndFilter) {
  EXPECT_EQ(voice_label(0), "Melody");
  EXPECT_EQ(voice_label(3), "Inner");
  EXPECT_EQ(voice_label(2), "Bass");
  EXPECT_FALSE(voice_visible(0, true, 3));
  EXPECT_FALSE(voice_visible(4, true, 3));
  EXPECT_TRUE(voice_visible(3, true, 3));
  // Voice 4 passes a filter on 1 but not one on 3, in line with the tap below, where 7 is stored
  // as 1.
  EXPECT_TRUE(voice_visible(4, true, 1));
  EXPECT_TRUE(voice_visible(2, false, 3));
}

TEST(VoiceHighlighter, TapAndTraceStoreMarks) {
  platform::crdt::Doc doc;
  sidecar::SidecarState state;
  bool changed = false;
  VoiceTarget t{doc, state, "ana", 7, 12.0f, {1, 2, 3, 90}, &changed};
  // Static, so the lambda can use it without a capture. Each mark needs a fresh id, or the second
  // would replace the first in the map.
  static int n = 0;
  t.new_id = [] {
    std::string id = "v";
    id += std::to_string(++n);
    return id;
  };
  PageToolInput in;
  in.page_rect = {0, 0, 100, 100};
  in.page = 2;
  in.response.clicked = true;
  in.response.press_origin = model::Point{50, 50};
  VoiceTrace trace;
  page_voice_tap(in, true, t);
  EXPECT_TRUE(changed);
  ASSERT_EQ(state.voice_highlights.size(), 1u);
  const auto tap = state.voice_highlights.begin()->second;
  EXPECT_EQ(tap.points.size(), 1u);
  EXPECT_EQ(tap.voice, 1);  // 7 is no voice
  EXPECT_EQ(tap.page_index, 2);
  // A trace of 30 frames.
  PageToolInput d = in;
  // The response is cleared before each frame, so that flags of the frame before, here the click,
  // do not carry over.
  d.response = {};
  d.response.drag_started = true;
  d.response.press_origin = model::Point{10, 10};
  page_voice_trace(d, true, trace, t);
  for (int i = 0; i < 30; ++i) {
    d.response = {};
    d.response.dragged = true;
    d.response.interact_pos = model::Point{10.0f + i, 10.0f + (i % 3)};
    page_voice_trace(d, true, trace, t);
  }
  d.response = {};
  d.response.drag_stopped = true;
  page_voice_trace(d, true, trace, t);
  EXPECT_FALSE(trace);
  ASSERT_EQ(state.voice_highlights.size(), 2u);
  auto txn = doc.transact();
  for (const auto& [id, v] : state.voice_highlights) {
    const auto stored = read_record<model::VoiceHighlightData>(doc, *txn, "voice_highlights_map", id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->author, "ana");
    // The point count tells the trace from the tap, whatever order the ids come in. Thirty
    // positions doubled twice would make 120, so the trace is stored at the limit of 96.
    if (stored->points.size() > 1) {
      EXPECT_EQ(stored->points.size(), 96u);
    }
  }
}

}  // namespace
}  // namespace client::tools
