// The comment composers over a page in the headless toolkit.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/src/canvas/overlays/comment_input.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/theme/text_edit_widget.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::canvas::overlays {
namespace {

struct Fixture {
  theme::testing::Harness h;
  platform::crdt::Doc doc;
  sidecar::SidecarState state;
  std::vector<model::CommentData> cache;
  CommentComposerState st;
  CommentContext cx;
  CommentResult last;
  bool editing = false;

  explicit Fixture(bool in_room, ImVec2 window = {1280, 800}) : h(theme::AppTheme::SonataGold, window) {
    st.open = true;
    st.page = 1;
    st.anchor = {0.5f, 0.25f};
    cx.author = "ana";
    cx.now_ms = 1234;
    cx.target = {&doc, &state, in_room, &cache};
    cx.new_id = [] { return std::string("c-new"); };
  }
  void frame() {
    h.frame([&] {
      const CommentResult r = editing ? comment_edit_overlay(st, 1, {{0, 0}, {800, 1000}}, cx)
                                      : comment_input_overlay(st, 1, {{0, 0}, {800, 1000}}, cx);
      if (r.outcome != editors::Outcome::Stay) last = r;
    });
  }
  void type(const char* s) {
    ImGui::GetIO().AddInputCharactersUTF8(s);
    frame();
  }
  void tap(ImGuiKey k, bool shift = false) {
    ImGui::GetIO().KeyShift = shift;
    h.key(k, true);
    frame();
    h.key(k, false);
    frame();
    ImGui::GetIO().KeyShift = false;
  }
};

TEST(CanvasOverlaysCommentInput, EnterSendsShiftEnterBreaksTheLine) {
  Fixture f(false);
  f.st.sign.kind = 2;
  f.frame();
  f.frame();
  f.type(" first");
  f.tap(ImGuiKey_Enter, true);
  EXPECT_TRUE(f.st.open);
  EXPECT_EQ(f.st.buffer, " first\n");
  f.type("second ");
  f.tap(ImGuiKey_Enter);
  EXPECT_FALSE(f.st.open);
  ASSERT_EQ(f.last.outcome, editors::Outcome::Commit);
  ASSERT_TRUE(f.last.placed);
  const auto c = editors::find_comment(f.doc, "c-new");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->text, "first\nsecond");
  EXPECT_EQ(c->timestamp, 1234);
  EXPECT_EQ(c->pos, (std::array<float, 2>{0.5f, 0.25f}));
  // The sign went with it, and the next comment starts afresh.
  EXPECT_TRUE(f.state.comment_signs.contains("c-new"));
  EXPECT_EQ(f.st.sign.kind, 0);
  EXPECT_EQ(f.st.sign.dwell_ms, 2500u);
  EXPECT_TRUE(f.st.buffer.empty());
}

// The composer stands at its anchor; opened near an edge it moves just far enough to lie whole
// inside the window, flush with that edge.
TEST(CanvasOverlaysCommentInput, TheComposerMovesJustInsideTheWindow) {
  struct Case {
    float width;
    Vec2 anchor;  // of the 800 × 1000 page at the corner of a window 1000 high
    bool flush_right, flush_bottom;
  };
  const Case cases[] = {
      {1280, {0.1f, 0.25f}, false, false},  // room enough: at the anchor itself
      {1280, {0.95f, 0.25f}, true, false},  // past the right edge
      {1280, {0.1f, 0.95f}, false, true},   // past the bottom edge
      {1280, {0.95f, 0.95f}, true, true},   // past both
      {560, {0.95f, 0.25f}, true, false},   // a narrow window
      {420, {0.95f, 0.25f}, true, false},   // narrower than the usual width
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.width << " " << k.anchor.x << "," << k.anchor.y);
    Fixture f(false, {k.width, 1000});
    f.st.anchor = k.anchor;
    for (int i = 0; i < 8; ++i) f.frame();
    const ImGuiWindow* area = ImGui::FindWindowByName("##comment_input_area");
    ASSERT_NE(area, nullptr);
    EXPECT_GE(area->Pos.x, 0.0f);
    EXPECT_GE(area->Pos.y, 0.0f);
    if (k.flush_right)
      EXPECT_NEAR(area->Pos.x + area->Size.x, k.width, 0.5f) << "flush with the right edge";
    else
      EXPECT_NEAR(area->Pos.x, k.anchor.x * 800, 0.5f) << "at the anchor";
    if (k.flush_bottom)
      EXPECT_NEAR(area->Pos.y + area->Size.y, 1000, 0.5f) << "flush with the bottom edge";
    else
      EXPECT_NEAR(area->Pos.y, k.anchor.y * 1000, 0.5f) << "at the anchor";
  }
}

TEST(CanvasOverlaysCommentInput, EscapeAndBlankTextStoreNothing) {
  for (bool blank : {false, true}) {
    Fixture f(false);
    f.frame();
    f.frame();
    f.type(blank ? "   " : "draft");
    f.tap(blank ? ImGuiKey_Enter : ImGuiKey_Escape);
    EXPECT_FALSE(f.st.open) << blank;
    EXPECT_EQ(f.last.outcome, editors::Outcome::Cancel) << blank;
    EXPECT_FALSE(editors::find_comment(f.doc, "c-new")) << blank;
  }
}

// A comment is trimmed of Unicode white space at both ends; one of ideographic spaces alone is
// not sent.
TEST(CanvasOverlaysCommentInput, UnicodeWhiteSpaceIsTrimmedAtBothEnds) {
  for (const char* typed : {"\u3000\u00A0slower here\u3000", "\u3000\u3000"}) {
    Fixture f(false);
    f.frame();
    f.frame();
    f.type(typed);
    f.tap(ImGuiKey_Enter);
    EXPECT_FALSE(f.st.open);
    const auto c = editors::find_comment(f.doc, "c-new");
    if (std::string_view(typed) == "\u3000\u3000") {
      EXPECT_EQ(f.last.outcome, editors::Outcome::Cancel);
      EXPECT_FALSE(c);
    } else {
      ASSERT_TRUE(c);
      EXPECT_EQ(c->text, "slower here");
    }
  }
}

// In a room a private comment goes to this client's cache, and its editor finds it there.
TEST(CanvasOverlaysCommentInput, PrivateInARoomAndEditedInPlace) {
  Fixture f(true);
  f.st.private_flag = true;
  f.frame();
  f.frame();
  f.type("just mine");
  f.tap(ImGuiKey_Enter);
  ASSERT_EQ(f.last.outcome, editors::Outcome::Commit);
  EXPECT_FALSE(editors::find_comment(f.doc, "c-new"));
  ASSERT_EQ(f.cache.size(), 1u);
  EXPECT_FALSE(f.st.private_flag);
  f.editing = true;
  f.st.editing_id = "c-new";
  f.st.buffer = "just mine";
  f.st.private_flag = true;
  f.frame();
  f.frame();
  f.type(" again");
  f.tap(ImGuiKey_Enter);
  EXPECT_FALSE(f.st.editing_id);
  EXPECT_TRUE(f.last.document_changed);
  EXPECT_EQ(f.cache[0].text, "just mine again");
  EXPECT_FALSE(editors::find_comment(f.doc, "c-new"));
}

// The editor of a stored comment whose field lost the focus to nothing of its own takes it back
// after the composer is drawn, and what is typed next goes into the comment.
TEST(CanvasOverlaysCommentInput, TheEditorTakesTheFocusBackAfterTheComposer) {
  Fixture f(false);
  f.frame();
  f.frame();
  f.type("kept");
  f.tap(ImGuiKey_Enter);
  ASSERT_TRUE(editors::find_comment(f.doc, "c-new"));
  f.editing = true;
  f.st.editing_id = "c-new";
  f.st.buffer = "kept";
  f.frame();
  std::uint32_t id = 0;
  f.h.frame([&] {
    ImGui::Begin("##comment_edit_area");
    id = ImGui::GetID("comment_edit_edit");
    ImGui::End();
  });
  EXPECT_TRUE(theme::has_focus(id)) << "the first frame shown asks for the focus";
  theme::surrender_focus(id);
  f.frame();
  EXPECT_TRUE(theme::has_focus(id));
  EXPECT_TRUE(f.st.editing_id) << "a field without the focus saved nothing";
  f.type(" too");
  f.tap(ImGuiKey_Enter);
  EXPECT_FALSE(f.st.editing_id);
  EXPECT_EQ(editors::find_comment(f.doc, "c-new")->text, "kept too");
}

}  // namespace
}  // namespace client::canvas::overlays
