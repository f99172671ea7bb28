/*
 * Draws the student pass window at the bottom centre of the display and carries out what the user
 * chose. Drawing only reports a ClaimAction; the controller is changed after the drawing has
 * returned, because closing destroys the very modal being drawn.
 */
#include "client/src/rooms/claim_window.hpp"

#include <algorithm>

#include "imgui.h"

#include "client/src/theme/color.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"
#include "client/src/theme/toolkit_bridge.hpp"

namespace client::rooms {

namespace th = client::theme;

namespace {

constexpr th::Color32 kNoticeGreen = th::rgb(167, 200, 120);
constexpr th::Color32 kErrorColour = th::rgb(214, 106, 84);
constexpr th::Color32 kLaterGrey = th::rgb(150, 142, 132);

using theme::last_rect;

}  // namespace

// A notice replaces the whole form and leaves closing as its one answer. In the form, Enter is
// read first, then the main button, then the later button, and an action already set is not
// overwritten.
ClaimAction render_claim_modal(ClaimModal& modal, ClaimLayout* layout) {
  ClaimAction out = ClaimAction::None;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // The pivot makes this point the window's bottom centre, so a taller text grows upwards: on a
  // display 720 high the lower edge stays at 696.
  ImGui::SetNextWindowPos({display.x * 0.5f, display.y - 24.0f}, ImGuiCond_Always, {0.5f, 1.0f});
  // The padding of both sides is added so that 460 is left for the content.
  ImGui::SetNextWindowSizeConstraints({0, 0}, {460.0f + 2 * ImGui::GetStyle().WindowPadding.x, display.y});
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                 ImGuiWindowFlags_NoMove;
  if (ImGui::Begin(kClaimTitle, nullptr, flags)) {
    const th::Tokens& t = th::tokens_for(th::active_theme());
    // The wrap position is measured from the window's left edge, hence the cursor's offset. It
    // must be popped before End.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 460.0f);
    if (modal.notice) {
      theme::label(theme::StyledText{*modal.notice, 14, kNoticeGreen}, 460);
      theme::extra_gap(8);
      theme::ChipStyle plain{t.surface, t.text, t.border, 15};
      if (theme::add(theme::skinned("Back to my score", plain)).clicked) out = ClaimAction::Close;
      if (layout) layout->primary = last_rect();
    } else {
      theme::label(theme::StyledText{"Want to access this marked score and your teacher's audio pins while practicing at home? "
                               "Enter an email to create your free student pass.",
                               14, t.text},
                460);
      theme::extra_gap(8);
      const float width = std::min(ImGui::GetContentRegionAvail().x, 420.0f);
      theme::sized_field(theme::FontId{15, th::Family::Proportional}, theme::FieldEditor{"##claim_email", modal.email, "Enter your email address"}, theme::style_fields, width, 44, 12);
      // Enter ends the editing of a single line field, so in that frame the field may already be
      // inactive; the deactivated test keeps the key press from being lost.
      const bool enter = ImGui::IsItemActive() || ImGui::IsItemDeactivated();
      if (enter && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) && !modal.submitting) out = ClaimAction::Submit;
      theme::extra_gap(8);
      auto primary = theme::primary_large(modal.submitting ? "Creating…" : "Get Free Student Pass");
      if (layout) layout->primary = last_rect();
      // The button stays drawn during a submission, but its clicks are ignored.
      if (primary.clicked && !modal.submitting && out == ClaimAction::None) out = ClaimAction::Submit;
      if (modal.error) theme::label(theme::StyledText{*modal.error, 13, kErrorColour}, 460);
      theme::ButtonSpec later{theme::StyledText{"Not Now / Practice Offline", 14, kLaterGrey}, th::rgba(0, 0, 0, 0),
                           th::rgba(0, 0, 0, 0), 0, 0};
      if (theme::add(later).clicked && out == ClaimAction::None) out = ClaimAction::Close;
      if (layout) layout->later = last_rect();
    }
    ImGui::PopTextWrapPos();
  }
  // ImGui needs End after every Begin, even one that returned false.
  ImGui::End();
  return out;
}

void render_claim_student_pass_modal(StudentController& c, Repaint repaint, ClaimLayout* layout) {
  if (!c.claim) return;
  switch (render_claim_modal(*c.claim, layout)) {
    // The claim stays in place here, so the window is drawn again next frame with whatever state
    // it then holds.
    case ClaimAction::Submit: c.submit_claim(std::move(repaint)); break;
    case ClaimAction::Close:
      c.claim.reset();
      c.guest.reset();
      break;
    case ClaimAction::None: break;
  }
}

}  // namespace client::rooms
