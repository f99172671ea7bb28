// The Text tool's input over a page in the headless toolkit: typing, Shift+Enter, Enter, Escape
// and a change of tool.
#include <gtest/gtest.h>

#include "client/src/canvas/overlays/text_input.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::canvas::overlays {
namespace {

// An input already open on page 2, with its own toolkit, document and state. The context keeps
// pointers to the fixture's members, so an instance must stay where it was built.
struct TextFixture {
  theme::testing::Harness h;
  platform::crdt::Doc doc;
  sidecar::SidecarState state;
  TextInputState st;
  TextInputContext cx;
  TextInputResult last;
  std::string tool = "Text";

  TextFixture() {
    st.open = true;
    st.page = 2;
    st.anchor = {0.25f, 0.5f};
    st.focus_request = true;
    cx.author = "ana";
    cx.size = 14;
    cx.target = {&doc, &state, false, nullptr};
    // A fixed id lets stored() find the new text by key. A second text in one fixture would share
    // that key.
    cx.new_id = [] { return std::string("t-new"); };
  }
  void frame() {
    cx.tool = tool;
    h.frame([&] {
      const TextInputResult r = text_input_overlay(st, 2, {{0, 0}, {400, 600}}, 1, cx);
      // Stay is skipped because tap() runs another frame for the key's release, which would
      // otherwise overwrite the outcome of the press.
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
  // Gives nullopt for a missing map or key, and equally for a value that isn't bytes or doesn't
  // decode.
  std::optional<model::TextData> stored() const {
    auto txn = doc.transact();
    const auto m = doc.get_map("texts_map");
    if (!txn || !m) return std::nullopt;
    const platform::crdt::Value* v = m->get(*txn, "t-new");
    if (!v || !v->is_bytes()) return std::nullopt;
    auto r = canvas::view_frame::decode_canonical<model::TextData>(v->as_bytes());
    if (!r) return std::nullopt;
    return *r;
  }
};

TEST(CanvasOverlaysTextInput, ShiftEnterBreaksTheLineEnterStores) {
  TextFixture f;
  // A frame without input comes first, so the requested focus can settle before characters arrive.
  f.frame();
  f.type("  two");
  f.tap(ImGuiKey_Enter, true);
  EXPECT_TRUE(f.st.open);
  EXPECT_EQ(f.st.buffer, "  two\n");
  f.type("lines  ");
  f.tap(ImGuiKey_Enter);
  EXPECT_FALSE(f.st.open);
  EXPECT_EQ(f.last.outcome, editors::Outcome::Commit);
  ASSERT_TRUE(f.last.placed);
  const auto t = f.stored();
  ASSERT_TRUE(t);
  // Only the end is trimmed: the two leading blanks stay, the two after "lines" go.
  EXPECT_EQ(t->text, "  two\nlines");
  EXPECT_EQ(t->page_index, 2);
  // Kept as page fractions, not as the point (100, 300) they mark on the 400 × 600 page.
  EXPECT_EQ(t->pos, (std::array<float, 2>{0.25f, 0.5f}));
  EXPECT_FLOAT_EQ(t->size, 14);
}

// White space is Unicode's: the ideographic space an input method types and a pasted no-break
// space are taken off the end like blanks, and a text of them alone stores nothing.
TEST(CanvasOverlaysTextInput, UnicodeWhiteSpaceAtTheEndIsNotStored) {
  struct Case {
    const char* typed;
    std::optional<std::string> stored;
  };
  for (const Case& c : {Case{"\u3000Allegro\u3000\u00A0 ", "\u3000Allegro"}, Case{"\u3000\u3000", std::nullopt},
                        Case{"\u00A0\u2003", std::nullopt}}) {
    // Each case needs a new fixture, since Enter closes the input even when nothing is stored.
    TextFixture f;
    f.frame();
    f.type(c.typed);
    f.tap(ImGuiKey_Enter);
    EXPECT_FALSE(f.st.open) << c.typed;
    const auto t = f.stored();
    ASSERT_EQ(t.has_value(), c.stored.has_value()) << c.typed;
    if (t) {
      EXPECT_EQ(t->text, *c.stored);
    }
    EXPECT_EQ(f.last.placed.has_value(), c.stored.has_value()) << c.typed;
  }
}

TEST(CanvasOverlaysTextInput, EscapeOrAnotherToolDropsTheText) {
  for (const char* how : {"escape", "pen", "mover"}) {
    TextFixture f;
    f.frame();
    f.type("draft");
    if (std::string_view(how) == "escape") {
      f.tap(ImGuiKey_Escape);
    } else {
      // The new tool reaches the context in the next frame() call, and that one frame must cancel
      // the draft.
      f.tool = std::string_view(how) == "pen" ? "Pen" : "Mover";
      f.frame();
    }
    EXPECT_FALSE(f.st.open) << how;
    EXPECT_EQ(f.last.outcome, editors::Outcome::Cancel) << how;
    EXPECT_FALSE(f.stored()) << how;
  }
  // Editing an existing text, the Mover keeps the input and Enter hands the text to the edit.
  TextFixture f;
  // A set editing id makes this an edit: "was" plus " here " reaches commit_edit once, as "was
  // here", with the end trimmed.
  f.st.editing_id = "old";
  f.st.buffer = "was";
  std::vector<std::string> edits;
  f.cx.commit_edit = [&](const std::string& s) {
    edits.push_back(s);
    return true;
  };
  f.tool = "Mover";
  f.frame();
  EXPECT_TRUE(f.st.open);
  f.type(" here ");
  f.tap(ImGuiKey_Enter);
  EXPECT_EQ(edits, (std::vector<std::string>{"was here"}));
  EXPECT_TRUE(f.last.document_changed);
  // Looks under the new-text id, so it shows that the edit didn't also add a second text.
  EXPECT_FALSE(f.stored());
}

}  // namespace
}  // namespace client::canvas::overlays
