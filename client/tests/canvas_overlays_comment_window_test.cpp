// The open comment's window in the headless toolkit: the author's actions, the two-click delete,
// the close button, and no actions on someone else's comment.
#include <gtest/gtest.h>

#include "client/src/canvas/overlays/comment_window.hpp"
#include "client/src/overlays/overlays_comment_window.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/tools/pins.hpp"
#include "shared/src/comment_sign/comment_sign.hpp"
#include "client/tests/theme_harness.hpp"
#include "imgui_internal.h"

namespace client::canvas::overlays {
namespace {

ImVec2 centre(const theme::Rect& r) { return {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}; }

TEST(CanvasOverlaysCommentWindow, AuthorEditsAndDeletesInTwoClicks) {
  theme::testing::Harness h;
  const model::CommentData c{"c1", "ana", 0, {0.5f, 0.5f}, "Watch the **bowing**", {255, 0, 0, 255}, 1'709'164'800'000};
  CommentWindowFacts facts;
  facts.comment = &c;
  facts.own = true;
  CommentWindowAnswer last;
  const auto body = [&] { last = show_comment_window({100, 200}, facts); };
  h.frame(body);
  h.frame(body);
  ASSERT_TRUE(last.window);
  EXPECT_EQ(last.window->min, (theme::Vec2{120, 180}));
  EXPECT_LE(last.window->width(), kCommentWindowWidth + 2 * ImGui::GetStyle().WindowPadding.x + 1);
  ASSERT_TRUE(last.delete_button && last.edit_button);
  const theme::Rect del = *last.delete_button;
  bool armed = false;
  h.move(centre(del));
  h.press(true);
  h.frame(body);
  armed = armed || last.arm_delete;
  EXPECT_FALSE(last.confirm_delete);
  facts.delete_armed = armed;
  h.press(false);
  h.frame(body);
  EXPECT_TRUE(armed);
  EXPECT_FALSE(last.confirm_delete);  // the release of the arming click confirms nothing
  h.frame(body);
  ASSERT_TRUE(last.delete_button);
  h.click(centre(*last.delete_button), body);
  bool confirmed = last.confirm_delete;
  if (!confirmed) {
    h.frame(body);
    confirmed = last.confirm_delete;
  }
  EXPECT_TRUE(confirmed);
  ASSERT_TRUE(last.edit_button);
  bool edit = false;
  h.move(centre(*last.edit_button));
  h.press(true);
  h.frame(body);
  edit = edit || last.edit;
  h.press(false);
  h.frame(body);
  edit = edit || last.edit;
  EXPECT_TRUE(edit);
}

TEST(CanvasOverlaysCommentWindow, OthersCommentHasNoAuthorActions) {
  theme::testing::Harness h;
  const model::CommentData c{"c2", "ben", 0, {0.5f, 0.5f}, "Hello", {255, 0, 0, 255}, std::nullopt};
  CommentWindowFacts facts;
  facts.comment = &c;
  facts.offers_moderation = true;
  facts.author_blocked = true;
  std::optional<bool> moderation_saw;
  CommentWindowAnswer last;
  const auto body = [&] {
    last = show_comment_window({100, 200}, facts, [&](bool blocked) {
      moderation_saw = blocked;
      return false;
    });
  };
  h.frame(body);
  h.frame(body);
  EXPECT_FALSE(last.edit_button);
  EXPECT_FALSE(last.delete_button);
  EXPECT_EQ(moderation_saw, true);
  ASSERT_TRUE(last.window);
  // The close button in the title bar's right end.
  const theme::Rect w = *last.window;
  const float bar = ImGui::GetFrameHeight();
  bool closed = false;
  h.move({w.max.x - bar / 2 - 1, w.min.y + bar / 2});
  h.press(true);
  h.frame(body);
  closed = closed || last.closed;
  h.press(false);
  h.frame(body);
  closed = closed || last.closed;
  EXPECT_TRUE(closed);
}

// A private comment's window carries the comments panel's amber "Private note" tag (fill 110, 72, 8
// behind its text), after the time or alone without one; a public comment has none.
TEST(CanvasOverlaysCommentWindow, APrivateCommentShowsThePrivateNoteTag) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> timestamp;
    bool is_private;
  };
  const Case cases[] = {
      {"private, with its time", 1'709'164'800'000, true},
      {"private, without a time", std::nullopt, true},
      {"public", 1'709'164'800'000, false},
  };
  const ImU32 tag_fill = IM_COL32(110, 72, 8, 255);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    theme::testing::Harness h;
    const model::CommentData c{"c3", "ana", 0, {0.5f, 0.5f}, "Mine alone", {255, 0, 0, 255}, k.timestamp};
    CommentWindowFacts facts;
    facts.comment = &c;
    facts.own = true;
    facts.is_private = k.is_private;
    int tag_vertices = 0;
    const auto body = [&] {
      show_comment_window({100, 200}, facts);
      const ImGuiWindow* w = ImGui::FindWindowByName("###comment_window_c3");
      ASSERT_NE(w, nullptr);
      tag_vertices = 0;
      for (const ImDrawVert& v : w->DrawList->VtxBuffer) tag_vertices += v.col == tag_fill;
    };
    h.frame(body);
    h.frame(body);
    EXPECT_EQ(tag_vertices > 0, k.is_private);
  }
}

// The moderation row: Report, then Block, or Unblock for an author blocked already; the button
// clicked is the choice of that frame and none otherwise.
TEST(CanvasOverlaysCommentWindow, ModerationButtonsReportAndBlockOrUnblock) {
  for (const bool blocked : {false, true}) {
    theme::testing::Harness h;
    std::optional<ModerationChoice> choice, seen;
    theme::Rect report, block;
    const auto body = [&] {
      ImGui::SetNextWindowPos(ImVec2(40, 40));
      ImGui::Begin("moderation", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
      choice = moderation_buttons(blocked);
      ImGui::End();
      if (choice) seen = choice;
    };
    h.frame(body);
    h.frame(body);
    EXPECT_EQ(choice, std::nullopt) << "nothing is chosen without a click";
    // The two buttons lie one after the other on a row, 6 points apart.
    h.frame([&] {
      ImGui::SetNextWindowPos(ImVec2(40, 40));
      ImGui::Begin("moderation", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
      moderation_buttons(blocked);
      // The last item is the second button; the first ends where the item spacing begins.
      const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
      block = {{a.x, a.y}, {b.x, b.y}};
      ImGui::End();
    });
    const float first_width = ImGui::CalcTextSize("Report").x + 2 * ImGui::GetStyle().FramePadding.x;
    report = {{block.min.x - 6 - first_width, block.min.y}, {block.min.x - 6, block.max.y}};
    EXPECT_NEAR(block.width(), ImGui::CalcTextSize(blocked ? "Unblock" : "Block").x + 2 * ImGui::GetStyle().FramePadding.x,
                1.0f);
    h.click(centre(report), body);
    h.frame(body);
    EXPECT_EQ(seen, ModerationChoice::Report);
    seen.reset();
    h.click(centre(block), body);
    h.frame(body);
    EXPECT_EQ(seen, blocked ? ModerationChoice::Unblock : ModerationChoice::Block) << blocked;
  }
}

}  // namespace
}  // namespace client::canvas::overlays

namespace client::overlays {
namespace {

// "Edit" in the window of one's own comment opens the editor on the comment's whole sign, as the
// page read it: the anti-rush alarm and its duration come with the kind, so that saving the edit
// keeps them; a comment without a sign starts from the default sign.
TEST(OverlaysCommentWindow, EditStartsFromTheCommentsWholeSign) {
  namespace cs = shared::comment_sign;
  struct Case {
    const char* what;
    std::optional<cs::CommentSignSpec> sign;
    cs::CommentSignDraft draft;
  };
  const Case cases[] = {
      {"an alarm of 4 s", cs::CommentSignSpec::make(cs::kDontRush, true, 4000), {4000, cs::kDontRush, true}},
      {"a kind without an alarm", cs::CommentSignSpec::make(cs::kEyesUp, false, 0), {2500, cs::kEyesUp, false}},
      {"no sign", std::nullopt, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    theme::testing::Harness h;
    const model::CommentData c{"c1", "ana", 0, {0.5f, 0.5f}, "Hold", {255, 0, 0, 255}, 0};
    OverlaysState o;
    if (k.sign) {
      o.comments.signs[c.id] = *k.sign;
      o.comments.sign_kinds[c.id] = k.sign->kind;
      o.comments.sign_captions[c.id] = cs::sign_caption(*k.sign);
    }
    o.composer.sign = {9000, cs::kBreath, true};  // what an earlier edit left
    OverlaysCommentWindowInputs in;
    in.me = "ana";
    tools::PinState pins;
    pins.popup = c.id;
    // Where the window's "Edit" lies: the same window drawn from the same facts.
    canvas::overlays::CommentWindowFacts facts;
    facts.comment = &c;
    facts.own = true;
    if (k.sign) {
      facts.sign_kind = k.sign->kind;
      facts.sign_caption = cs::sign_caption(*k.sign);
    }
    facts.screen_height = ImGui::GetIO().DisplaySize.y;
    canvas::overlays::CommentWindowAnswer drawn;
    const auto same = [&] { drawn = canvas::overlays::show_comment_window({100, 200}, facts); };
    h.frame(same);
    h.frame(same);
    ASSERT_TRUE(drawn.edit_button);
    const theme::Rect edit = *drawn.edit_button;
    const auto body = [&] { comment_window::show_window(o, in, pins, c, {100, 200}); };
    h.frame(body);
    h.click({(edit.min.x + edit.max.x) / 2, (edit.min.y + edit.max.y) / 2}, body);
    h.frame(body);
    ASSERT_EQ(o.composer.editing_id, std::optional<std::string>("c1"));
    EXPECT_EQ(pins.popup, std::optional<std::string>("c1")) << "the comment stays open beside its editor";
    EXPECT_EQ(o.composer.sign, k.draft);
  }
}

}  // namespace
}  // namespace client::overlays
