// The recap prompt and dialog in the headless harness.
#include <gtest/gtest.h>

#include <cstdlib>

#include "imgui.h"
#include "imgui_internal.h"

#include "client/src/rooms/recap_modal.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::rooms::recap {
namespace {

ImVec2 centre(const theme::Rect& r) { return {r.center().x, r.center().y}; }

TEST(RecapModal, ThePromptAnswersByButtonAndEscape) {
  theme::testing::Harness h;
  RecapLayout layout;
  std::optional<PromptChoice> choice;
  auto body = [&] {
    // An answer is given in the frame where it happens, so only a filled one is stored; a
    // following frame without an answer would otherwise wipe it.
    auto c = render_close_prompt(&layout);
    if (c) choice = c;
  };
  // An ImGui window that fits its content takes its size from the frame before, so a second frame
  // is drawn before any rectangle is used.
  h.frame(body);
  h.frame(body);
  EXPECT_FALSE(choice);
  ASSERT_NE(ImGui::FindWindowByName("recap_close_prompt"), nullptr);
  h.click(centre(layout.send_recap), body);
  EXPECT_EQ(choice, PromptChoice::SendRecap);
  // Cleared so that the next check sees the answer to Escape and not the one left by the button.
  choice.reset();
  h.tap(ImGuiKey_Escape, body);
  EXPECT_EQ(choice, PromptChoice::JustLeave);
}

TEST(RecapModal, DialogChipsAndActions) {
  theme::testing::Harness h;
  LessonRecapModal m;
  m.lesson_started_ms = 1765962300000;
  m.this_lesson_summary = "lesson";
  m.whole_score_summary = "whole";
  m.highlights = "lesson";
  std::vector<RosterStudent> roster;
  RecapLayout layout;
  RecapAction last;
  auto body = [&] {
    auto a = render(m, roster, "Great rehearsal today!", &layout);
    if (a.kind != RecapAction::Kind::None) last = a;
  };
  h.frame(body);
  h.frame(body);
  ASSERT_NE(ImGui::FindWindowByName("lesson_recap"), nullptr);
  // The score choice comes back as an action for the caller to carry out, whereas the chip for
  // everyone, clicked next, writes send_to_room straight into the modal.
  h.click(centre(layout.whole_score), body);
  EXPECT_EQ(last.kind, RecapAction::Kind::SetWholeScore);
  EXPECT_TRUE(last.whole_score);
  h.click(centre(layout.everyone), body);
  EXPECT_TRUE(m.send_to_room);
  // The chip has changed the modal, so one more frame records where the send button now stands.
  h.frame(body);
  h.click(centre(layout.send), body);
  EXPECT_EQ(last.kind, RecapAction::Kind::Send);
  // While sending, the button gives nothing.
  last = {};
  m.sending = true;
  h.frame(body);
  h.click(centre(layout.send), body);
  EXPECT_EQ(last.kind, RecapAction::Kind::None);
  // Sending holds back the send button alone: copying the text and closing with Escape still give
  // their actions.
  h.click(centre(layout.copy), body);
  EXPECT_EQ(last.kind, RecapAction::Kind::CopyText);
  h.tap(ImGuiKey_Escape, body);
  EXPECT_EQ(last.kind, RecapAction::Kind::Close);
}

// The preview stands in a frame across the dialog's width, its text 10 points inside on each side
// (a line of 12.5-point text and 20 points of margin), 16 points above the action row.
TEST(RecapModal, ThePreviewIsFramedTenPointsAroundItsText) {
  theme::testing::Harness h;
  LessonRecapModal m;
  std::vector<RosterStudent> roster;
  RecapLayout layout;
  auto body = [&] { render(m, roster, "Great rehearsal today!", &layout); };
  h.frame(body);
  h.frame(body);
  EXPECT_FLOAT_EQ(layout.preview.width(), 460);
  // The bounds are 32.5 and 45, so one line with its margins fits, while a second line would reach
  // 45 and fail.
  EXPECT_GE(layout.preview.height(), 20 + 12.5f);
  EXPECT_LT(layout.preview.height(), 20 + 2 * 12.5f);
  EXPECT_GE(layout.send.min.y - layout.preview.max.y, 16);
}

TEST(RecapModal, ThisLessonLabelIsLocalTime) {
  const char* old = std::getenv("TZ");
  // Copied at once, since setenv may invalidate the pointer getenv returned; after this, old is
  // only tested for null.
  std::string saved = old ? old : "";
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  // The start is in milliseconds since the epoch, and this one is 09:05 UTC.
  EXPECT_EQ(this_lesson_label(1765962300000), "This rehearsal (since 9:05 AM)");
  ::setenv("TZ", "EST5", 1);
  ::tzset();
  // EST5 is five hours behind UTC with no summer time: ten hours after 09:05 is 19:05 UTC, which
  // is 2:05 PM there.
  EXPECT_EQ(this_lesson_label(1765962300000 + 10 * 3600 * 1000), "This rehearsal (since 2:05 PM)");
  // The zone belongs to the whole process, so it is put back for later tests. A variable that was
  // not set is removed, because an empty TZ is not the same as none. The checks above are EXPECTs,
  // so a failure still reaches this point.
  if (old)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace client::rooms::recap
