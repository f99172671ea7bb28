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

namespace cov = canvas::overlays;

// Where a button of the window drawn from `facts` lies: the same window drawn twice in a toolkit
// context of the harness's own.
theme::Rect button_of(theme::testing::Harness& h, const cov::CommentWindowFacts& facts, bool edit) {
  cov::CommentWindowAnswer drawn;
  const auto same = [&] { drawn = cov::show_comment_window({100, 200}, facts); };
  h.frame(same);
  h.frame(same);
  const std::optional<theme::Rect> r = edit ? drawn.edit_button : drawn.delete_button;
  EXPECT_TRUE(r);
  return r.value_or(theme::Rect{});
}

ImVec2 middle(const theme::Rect& r) { return {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}; }

// One comment's window over an overlays' state of its own, its choices going to slots of its own,
// with the facts that draw the same window (to find its buttons).
struct WindowScene {
  model::CommentData c;
  OverlaysState o;
  cov::ActionSlots slots;
  OverlaysCommentWindowInputs in;
  tools::PinState pins;
  cov::CommentWindowFacts facts;
  WindowScene(model::CommentData comment, std::string me) : c(std::move(comment)) {
    in.me = std::move(me);
    in.slots = &slots;
    pins.popup = c.id;
    facts.comment = &c;
    facts.own = in.me == c.author;
    facts.screen_height = ImGui::GetIO().DisplaySize.y;
  }
  WindowScene(const WindowScene&) = delete;
  WindowScene& operator=(const WindowScene&) = delete;
  void show() { comment_window::show_window(o, in, pins, c, {100, 200}); }
};

// "Edit" in the window of one's own comment opens no editor itself: a copy of the comment goes
// into the board's edit slot, and the editor opened on it (as the board does) starts from the
// comment's whole sign, as the page read it: the anti-rush alarm and its duration come with the
// kind, so that saving the edit keeps them; a comment without a sign starts from the default sign.
TEST(OverlaysCommentWindow, EditFillsTheEditSlotAndTheEditorStartsFromTheCommentsWholeSign) {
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
    WindowScene w({"c1", "ana", 0, {0.5f, 0.5f}, "Hold", {255, 0, 0, 255}, 0}, "ana");
    OverlaysState& o = w.o;
    const model::CommentData& c = w.c;
    const cov::ActionSlots& slots = w.slots;
    if (k.sign) {
      o.comments.signs[c.id] = *k.sign;
      o.comments.sign_kinds[c.id] = k.sign->kind;
      o.comments.sign_captions[c.id] = cs::sign_caption(*k.sign);
      w.facts.sign_kind = k.sign->kind;
      w.facts.sign_caption = cs::sign_caption(*k.sign);
    }
    o.comments.private_ids = {"c1"};
    w.facts.is_private = true;
    o.composer.sign = {9000, cs::kBreath, true};  // what an earlier edit left
    const theme::Rect edit = button_of(h, w.facts, true);
    const auto body = [&] { w.show(); };
    h.frame(body);
    h.click(middle(edit), body);
    h.frame(body);
    ASSERT_EQ(slots.comment_edit, c) << "the comment is copied into the edit slot";
    EXPECT_FALSE(slots.arm || slots.to_delete || slots.moderation);
    EXPECT_FALSE(o.composer.editing_id) << "the window opens no editor itself";
    comment_window::open_editor(o, *slots.comment_edit);
    ASSERT_EQ(o.composer.editing_id, std::optional<std::string>("c1"));
    EXPECT_EQ(o.composer.buffer, "Hold");
    EXPECT_TRUE(o.composer.private_flag);
    EXPECT_EQ(w.pins.popup, std::optional<std::string>("c1")) << "the comment stays open beside its editor";
    EXPECT_EQ(o.composer.sign, k.draft);
  }
}

// "Delete" puts the comment's id into the arm slot and "Confirm?" into the delete slot; the window
// itself arms nothing, deletes nothing and stays open: the board does each from its slot.
TEST(OverlaysCommentWindow, DeleteFillsTheArmSlotAndConfirmTheDeleteSlot) {
  theme::testing::Harness h;
  WindowScene w({"c1", "ana", 0, {0.5f, 0.5f}, "Hold", {255, 0, 0, 255}, 0}, "ana");
  cov::ActionSlots& slots = w.slots;
  const theme::Rect del = button_of(h, w.facts, false);
  const auto body = [&] { w.show(); };
  h.frame(body);
  h.click(middle(del), body);
  h.frame(body);
  EXPECT_EQ(slots.arm, std::optional<std::string>("c1"));
  EXPECT_FALSE(slots.to_delete) << "one click deletes nothing";
  EXPECT_FALSE(w.o.delete_armed) << "the window arms nothing itself";
  // Armed, as the board leaves it: the button reads "Confirm?", and its click asks for the delete.
  w.o.delete_armed = w.c.id;
  slots = {};
  w.facts.delete_armed = true;
  const theme::Rect confirm = button_of(h, w.facts, false);
  h.frame(body);
  h.click(middle(confirm), body);
  h.frame(body);
  EXPECT_EQ(slots.to_delete, std::optional<std::string>("c1"));
  EXPECT_EQ(w.pins.popup, std::optional<std::string>("c1")) << "the board closes the window when it deletes";
}

// Report, Block and Unblock on someone else's comment fill the moderation slot with the rooms'
// number of the click and the comment as a report names it (its author, id, text and the room);
// a later choice replaces an earlier one.
TEST(OverlaysCommentWindow, ModerationFillsTheModerationSlotWithTheCommentAsReportTarget) {
  namespace md = ::client::rooms::moderation;
  std::vector<std::string> blocked;
  md::Moderation moderation{md::ModerationService{}, md::BlockSettings{&blocked, "ana", nullptr}};
  for (const bool is_blocked : {false, true}) {
    SCOPED_TRACE(is_blocked);
    theme::testing::Harness h;
    blocked = is_blocked ? std::vector<std::string>{"ben"} : std::vector<std::string>{};
    WindowScene w({"c2", "ben", 0, {0.5f, 0.5f}, "Hello", {255, 0, 0, 255}, std::nullopt}, "ana");
    w.in.blocked = &blocked;
    w.in.room_code = "ROOM7";
    w.in.moderation = &moderation;
    const cov::ActionSlots& slots = w.slots;
    // Where the two buttons lie: the same window drawn from the same facts, the row measured.
    cov::CommentWindowFacts& facts = w.facts;
    facts.offers_moderation = true;
    facts.author_blocked = is_blocked;
    theme::Rect first, second;
    const auto same = [&] {
      cov::show_comment_window({100, 200}, facts, [&](bool b) {
        const ImVec2 start = ImGui::GetCursorScreenPos();
        cov::moderation_buttons(b);
        const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
        second = {{lo.x, lo.y}, {hi.x, hi.y}};
        first = {{start.x, lo.y}, {lo.x - 6, hi.y}};
        return false;
      });
    };
    h.frame(same);
    h.frame(same);
    const auto body = [&] { w.show(); };
    h.frame(body);
    const auto target = ::client::sync::moderation::ReportTarget::comment("ben", "c2", "Hello", "ROOM7");
    h.click(middle(first), body);
    h.frame(body);
    EXPECT_EQ(slots.moderation, (cov::ModerationRequest{static_cast<std::uint8_t>(md::ModerationClick::Report), target}));
    h.click(middle(second), body);
    h.frame(body);
    const md::ModerationClick click = is_blocked ? md::ModerationClick::Unblock : md::ModerationClick::Block;
    EXPECT_EQ(slots.moderation, (cov::ModerationRequest{static_cast<std::uint8_t>(click), target}));
    EXPECT_FALSE(slots.comment_edit || slots.arm || slots.to_delete) << "another's comment offers no Edit or Delete";
    EXPECT_FALSE(moderation.state.report || moderation.state.block_prompt) << "the window asks the board, not the rooms";
  }
}

}  // namespace
}  // namespace client::overlays
