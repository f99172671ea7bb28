// The score-map progress window and the comments panel's width.
#include <gtest/gtest.h>

#include "imgui_internal.h"

#include "client/src/modal_router/score_map_step.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::modal_router {
namespace {

TEST(ModalRouterScoreMap, EscapeCancelsTheJobAndTheWindowIsDrawnOnceMore) {
  theme::testing::Harness h;
  std::optional<document_actions::AnalysisJob> job = document_actions::AnalysisJob{};
  job->total->store(10);
  job->done->store(4);
  auto flag = job->cancel;
  auto draw = [&] { render_score_map_progress(job); };
  h.frame(draw);
  ASSERT_TRUE(job);
  EXPECT_FALSE(flag->load());
  int drawn_frame = -1;
  h.key(ImGuiKey_Escape, true);
  h.frame(draw);
  h.key(ImGuiKey_Escape, false);
  ImGuiWindow* w = ImGui::FindWindowByName("score_map_progress");
  ASSERT_NE(w, nullptr);
  drawn_frame = w->LastFrameActive;
  EXPECT_EQ(drawn_frame, ImGui::GetFrameCount());
  EXPECT_FALSE(job);
  EXPECT_TRUE(flag->load());
  h.frame(draw);
  EXPECT_NE(w->LastFrameActive, ImGui::GetFrameCount());
}

TEST(ModalRouterScoreMap, CommentsPanelWidth) {
  EXPECT_FLOAT_EQ(comments_panel_width(1200, 16, 16, 1), 266);
  EXPECT_FLOAT_EQ(comments_panel_width(100, 16, 16, 1), 0);
}

}  // namespace
}  // namespace client::modal_router
