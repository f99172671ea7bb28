// The windows beside the board that hold no shield over it: the comments panel and the verdict
// card of an auditioned bar. Apart from the other dialogs: the panel draws the rooms' comment
// thread, and only the card raises its window through the toolkit's internals.
#include "client/src/modals/modals_parts.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/modals/modals_step.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include "client/src/frame/commands.hpp"
#include "client/src/modal_router/score_map_step.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"

namespace client::modals {

namespace mr = modal_router;

// A side window at the top right, without shield: the board stays usable beside it. Hidden in
// full screen, with its switch kept.
void draw_comments_panel(ModalsState& m, const ModalsCalls& calls, commands::Commands&, bool fullscreen) {
  if (fullscreen) return;
  const theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme());
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const float width = mr::comments_panel_width(display.x, frame);
  ImGui::SetNextWindowPos({display.x - 20, 50}, ImGuiCond_Always, {1, 0});
  ImGui::SetNextWindowSize({width + frame.margin_left + frame.margin_right, 0});
  theme::push_side_frame(frame, {frame.margin_left, frame.margin_top});
  ImGui::Begin("Comments Panel", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize);
  theme::side_frame_shadow(frame);
  bool open = true;
  calls.comments_body(width, open);
  ImGui::End();
  theme::pop_side_frame();
  m.comments_panel_open = open;
}

// The verdict card of an auditioned bar, beside the point it was opened from, over the windows.
// It goes when the passage it belongs to no longer has its bar.
void draw_verdict_card(ModalsState& m, const ModalsInputs& in, const ModalsCalls& calls) {
  mr::VerdictCard& card = *m.verdicts.verdict_card;
  const mr::VerdictCardHooks& hooks = m.verdicts.verdict;
  if (!hooks.passage_has_bar || !hooks.passage_has_bar(card.bar_a, card.bar_b)) {
    m.verdicts.verdict_card.reset();
    m.verdicts.verdict_rect.reset();
    return;
  }
  const mr::CardAnchor at = mr::verdict_card_anchor(card.x, card.y, ImGui::GetIO().DisplaySize.y);
  ImGui::SetNextWindowPos(ImVec2(at.x, at.y), ImGuiCond_Always, ImVec2(0, at.pivot_y));
  // In the theme's modal frame, 16 points in from the sides and 14 from top and bottom.
  const theme::WindowFrame frame = theme::modal_frame_for(in.theme);
  theme::push_side_frame(frame, {16, 14});
  ImGui::Begin("##verdict_card", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_AlwaysAutoResize);
  theme::pop_side_frame();
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  {
    const ImVec2 wp = ImGui::GetWindowPos(), ws = ImGui::GetWindowSize();
    theme::paint_window_frame({{wp.x, wp.y}, {wp.x + ws.x, wp.y + ws.y}}, frame);
  }
  const std::string label = hooks.bar_label ? hooks.bar_label(card.bar_a, card.bar_b) : std::string();
  mr::VerdictCardAnswer answer{false, false, card.picture, std::nullopt, card.note};
  if (hooks.body) answer = hooks.body(label, theme::tokens(), card, in.verdict_picture);
  // A new window's first frame only measures it (hidden, where it would first go).
  if (!ImGui::GetCurrentWindow()->Hidden) {
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    m.verdicts.verdict_rect = mr::ScreenRect{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
  }
  ImGui::End();
  const mr::VerdictCardEffect e =
      mr::apply_verdict_answer(card, answer, in.verdict_picture);
  if (e.close) {
    m.verdicts.verdict_card.reset();
    m.verdicts.verdict_rect.reset();
    return;
  }
  if (e.save_picture) calls.store_verdict_picture(*e.save_picture);
  if (e.send && hooks.send) hooks.send(card);
}

}  // namespace client::modals
