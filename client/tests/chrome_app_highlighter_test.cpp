#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "client/src/board/board_state.hpp"
#include "client/src/highlighter_layer/highlighter_layer.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/tests/chrome_app_support.hpp"
#include "shared/src/markup_metrics/markup_metrics.hpp"

namespace client::ui::chrome {
namespace {

using namespace app_testing;

std::uint32_t rgb_of(const model::Color& c) {
  const auto m = shared::markup_metrics::multiply_paint_rgb(c);
  return std::uint32_t(m[0]) | std::uint32_t(m[1]) << 8 | std::uint32_t(m[2]) << 16;
}

// Every highlighter stroke and voice highlight of the page, stored ones as well as new, reaches
// the board's frame as one paint callback: one mesh, the strokes' records one after another and
// the voice highlights' after them, each in its multiply colour, its triangles in the records'
// order (two colours taking turns are not gathered by colour).
TEST(HighlighterInApp, APagesInkIsOneMeshInOneCallbackStrokesThenVoiceMarksInTheirOrder) {
  OpenScore o("highlighter_mesh_");
  ASSERT_TRUE(o.wait_for_pages());
  // As once the window's multiply pass is installed.
  o.app->board->canvas.plain_highlighter = false;
  const model::Color yellow = {255, 230, 0, 128}, blue = {120, 200, 255, 200}, rose = {200, 40, 90, 90};
  {
    auto txn = o.app->annotations->doc->transact_mut();
    sidecar::SidecarState scratch;
    // As the file brings them: a voice highlight, then strokes of two colours taking turns.
    model::VoiceHighlightData v;
    v.id = "v1";
    v.points = {{0.2f, 0.7f}, {0.6f, 0.7f}};
    v.size = 10;
    v.color = rose;
    tools::write_record(*txn, scratch, tools::kinds::voice, v.id, v);
    const model::Color colours[] = {yellow, blue, yellow};
    for (int k = 0; k < 3; ++k) {
      model::StrokeData s;
      s.id = "s" + std::to_string(k + 1);
      s.points = {{0.2f, 0.3f + 0.1f * float(k)}, {0.6f, 0.3f + 0.1f * float(k)}};
      s.color = colours[k];
      s.thickness = 12;
      tools::write_record(*txn, scratch, tools::kinds::stroke, s.id, s);
    }
    txn->commit();
  }
  o.frames(3);
  const sh::FrameResult r = o.h.run_frame(*o.app);
  std::vector<const highlighter_layer::MultiplyCallback*> ink;
  for (const auto& cb : r.paint_callbacks)
    if (const auto* m = dynamic_cast<const highlighter_layer::MultiplyCallback*>(cb.get())) ink.push_back(m);
  ASSERT_EQ(ink.size(), 1u) << "one callback for the page";
  const highlighter_layer::Mesh& mesh = ink[0]->mesh;
  EXPECT_EQ(ink[0]->page_key, 0u);
  ASSERT_FALSE(mesh.vertices.empty());

  // The vertices in blocks of one colour, a block a record.
  std::vector<std::uint32_t> blocks;
  std::vector<std::size_t> block_of(mesh.vertices.size());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const std::uint32_t rgb = mesh.vertices[i].color & 0xFFFFFFu;
    if (blocks.empty() || blocks.back() != rgb) blocks.push_back(rgb);
    block_of[i] = blocks.size() - 1;
  }
  EXPECT_EQ(blocks, (std::vector<std::uint32_t>{rgb_of(yellow), rgb_of(blue), rgb_of(yellow), rgb_of(rose)}))
      << "the strokes in turn, then the voice highlight";
  // Opaque inside: the alpha went into the colour.
  std::size_t opaque = 0;
  for (const auto& v : mesh.vertices) opaque += v.color >> 24 == 255 ? 1 : 0;
  EXPECT_GT(opaque, 0u);
  // Each triangle within one record, the triangles in the records' order.
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  std::size_t last = 0;
  for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
    const std::size_t b = block_of[mesh.indices[i]];
    EXPECT_EQ(block_of[mesh.indices[i + 1]], b);
    EXPECT_EQ(block_of[mesh.indices[i + 2]], b);
    EXPECT_GE(b, last) << "triangle " << i / 3 << " goes back to an earlier record";
    last = b;
  }
  EXPECT_EQ(last, blocks.size() - 1);
}

// The page's ink is feathered by one pixel of the screen: with two pixels to the point its fringe
// is half a point, with one and a half two thirds of one. The mesh of a level stroke is its width
// plus that fringe high.
TEST(HighlighterInApp, TheInksFringeIsOnePixelOfTheScreensPixelsPerPoint) {
  OpenScore o("highlighter_fringe_");
  ASSERT_TRUE(o.wait_for_pages());
  o.app->board->canvas.plain_highlighter = false;
  {
    auto txn = o.app->annotations->doc->transact_mut();
    sidecar::SidecarState scratch;
    model::StrokeData s;
    s.id = "s1";
    s.points = {{0.2f, 0.4f}, {0.6f, 0.4f}};
    s.color = {255, 230, 0, 128};
    s.thickness = 12;
    tools::write_record(*txn, scratch, tools::kinds::stroke, s.id, s);
    txn->commit();
  }
  // The mesh's height in the frame drawn with `pixels` to the point.
  const auto height = [&](float pixels) -> std::optional<float> {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(o.h.imgui());
    ImGui::GetIO().DisplayFramebufferScale = ImVec2(pixels, pixels);
    ImGui::SetCurrentContext(previous);
    o.frames(2);
    const sh::FrameResult r = o.h.run_frame(*o.app);
    for (const auto& cb : r.paint_callbacks)
      if (const auto* m = dynamic_cast<const highlighter_layer::MultiplyCallback*>(cb.get())) {
        if (m->mesh.vertices.empty()) return std::nullopt;
        float lo = m->mesh.vertices[0].pos.y, hi = lo;
        for (const auto& v : m->mesh.vertices) {
          lo = std::min(lo, v.pos.y);
          hi = std::max(hi, v.pos.y);
        }
        return hi - lo;
      }
    return std::nullopt;
  };
  const std::optional<float> one = height(1);
  ASSERT_TRUE(one);
  const float width = *one - 1;
  ASSERT_GT(width, 1);
  for (const float pixels : {2.0f, 1.5f, 1.0f}) {
    SCOPED_TRACE(pixels);
    const std::optional<float> h = height(pixels);
    ASSERT_TRUE(h);
    EXPECT_NEAR(*h - width, 1 / pixels, 1e-3f);
  }
}

}  // namespace
}  // namespace client::ui::chrome
