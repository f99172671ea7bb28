// The student pass claim window in the headless harness: its first frame, submitting through the
// controller (and not again while a claim is in flight), and closing, which forgets the lesson.
#include <gtest/gtest.h>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/rooms/claim_window.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::rooms {
namespace {

ImVec2 centre(const theme::Rect& r) { return {r.center().x, r.center().y}; }

// A guest with a claim window open and the network off; the tests change only the claim before
// they draw it.
StudentController guest_controller() {
  StudentController c;
  c.network = false;
  c.guest = GuestJoin{"Anna", "STUDIO01", "anna-lee", "g", "Ms Ruiz"};
  c.claim = ClaimModal{};
  return c;
}

TEST(ClaimWindow, IdleFrameSitsAtTheBottomCentre) {
  theme::testing::Harness h;
  ClaimModal m;
  // Starts as Submit so that the None checked below must have come from the render call.
  ClaimAction a = ClaimAction::Submit;
  ClaimLayout layout;
  h.frame([&] { a = render_claim_modal(m, &layout); });
  // The second frame overwrites both the action and the layout, so the checks read a window that
  // has already been drawn once.
  h.frame([&] { a = render_claim_modal(m, &layout); });
  EXPECT_EQ(a, ClaimAction::None);
  ImGuiWindow* w = ImGui::FindWindowByName(kClaimTitle);
  ASSERT_NE(w, nullptr);
  // The window's middle is expected at x = 640 and its bottom edge at 800 - 24 = 776, each within
  // a pixel.
  EXPECT_NEAR(w->Pos.x + w->Size.x / 2, 640.0f, 1.0f);
  EXPECT_NEAR(w->Pos.y + w->Size.y, 800.0f - 24.0f, 1.0f);
  EXPECT_GT(layout.primary.width(), 0.0f);
  EXPECT_GT(layout.later.min.y, layout.primary.max.y);
}

TEST(ClaimWindow, TheButtonSubmitsOnceAndNotNowForgetsTheLesson) {
  theme::testing::Harness h;
  StudentController c = guest_controller();
  c.claim->email = "anna@example.com";
  ClaimLayout layout;
  auto body = [&] { render_claim_student_pass_modal(c, nullptr, &layout); };
  h.frame(body);
  h.frame(body);
  // The click needs the button's rectangle, which the frames before it have put into the layout.
  h.click(centre(layout.primary), body);
  ASSERT_TRUE(c.claim);
  EXPECT_TRUE(c.claim->submitting);
  // While in flight a click does nothing more.
  ClaimModal copy = *c.claim;
  // The copy is drawn without the controller, so that the action itself can be read; it still
  // carries submitting = true from the click above.
  ClaimAction again = ClaimAction::None;
  h.click(centre(layout.primary), [&] { again = render_claim_modal(copy, &layout); });
  EXPECT_EQ(again, ClaimAction::None);

  // Ends the claim in flight by hand, since no answer arrives here. The frame that follows
  // refreshes the layout, which the copy's drawing has also written.
  c.claim->submitting = false;
  h.frame(body);
  h.click(centre(layout.later), body);
  EXPECT_FALSE(c.claim);
  EXPECT_FALSE(c.guest);
}

TEST(ClaimWindow, TheConfirmationOffersTheWayBack) {
  theme::testing::Harness h;
  StudentController c = guest_controller();
  // With a notice set, the same primary button no longer submits: it closes the window and drops
  // the guest along with the claim.
  c.claim->notice = std::string(roster::kPassActive);
  ClaimLayout layout;
  auto body = [&] { render_claim_student_pass_modal(c, nullptr, &layout); };
  h.frame(body);
  h.frame(body);
  h.click(centre(layout.primary), body);
  EXPECT_FALSE(c.claim);
  EXPECT_FALSE(c.guest);
}

}  // namespace
}  // namespace client::rooms
