#include "client/src/modal_router/score_map_step.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "imgui.h"

#include "client/src/theme/style.hpp"
#include "client/src/widgets/controls.hpp"

namespace client::modal_router {

void render_score_map_progress(std::optional<document_actions::AnalysisJob>& job) {
  if (!job) return;
  const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  const theme::Tokens tk = theme::tokens();
  theme::begin_modal("score_map_progress", {420, 0});
  theme::label({job->label(), 15, tk.text_strong, theme::Family::Proportional, false, true});
  const std::uint32_t done = job->done->load(), total = job->total->load();
  ImGui::Dummy(ImVec2(1, 8));
  ImGui::ProgressBar(total > 0 ? std::min(1.0f, static_cast<float>(done) / static_cast<float>(total)) : 0.0f,
                     ImVec2(-1, 8), "");
  theme::label({total > 0 ? fmt::format("{} of {}", done, total) : std::string(), 12, tk.text_muted});
  ImGui::Dummy(ImVec2(1, 8));
  const bool cancel = theme::toggle_chip("Cancel", false).clicked;
  theme::end_modal();
  if (cancel || escape) {
    document_actions::AnalysisJob taken = std::move(*job);
    job.reset();
    taken.cancel->store(true);
  }
}

float comments_panel_width(float screen_width, float margin_left, float margin_right, float outline_width) {
  return std::max(0.0f, screen_width / 4 - margin_left - margin_right - 2 * outline_width);
}

}  // namespace client::modal_router
