#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/src/app/app.hpp"
#include "client/src/app/commands_step.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/ime.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/tests/chord_support.hpp"
#include "client/tests/chrome_app_support.hpp"

namespace client::app::ime {
namespace {

namespace sh = platform::shell;

sh::Event press(sh::Key k, sh::Modifiers m = {}) { return sh::KeyEvent{k, true, false, m}; }
sh::Event release(sh::Key k) { return sh::KeyEvent{k, false, false, {}}; }
sh::Event text(std::string t) { return sh::TextEvent{std::move(t)}; }

TEST(ImeFilter, ComposingBatchLosesPlainKeysAndDuplicateText) {
  sh::Modifiers cmd;
  cmd.command = true;
  cmd.ctrl = true;
  sh::Modifiers shift;
  shift.shift = true;
  sh::Modifiers alt;
  alt.alt = true;
  std::vector<sh::Event> batch = {
      sh::ImeStarted{},       press(sh::Key::N),   sh::ImePreedit{"n"},    press(sh::Key::I, shift),
      press(sh::Key::H, alt), release(sh::Key::N), press(sh::Key::C, cmd), sh::ImeCommitted{"日本"},
      text("日本"),           text("日本語")};
  FilterState s = filter_events(batch, false, false, true);
  EXPECT_EQ(s, (FilterState{false, true}));
  ASSERT_EQ(batch.size(), 6u);
  EXPECT_TRUE(std::holds_alternative<sh::ImeStarted>(batch[0]));
  EXPECT_TRUE(std::holds_alternative<sh::ImePreedit>(batch[1]));
  EXPECT_FALSE(std::get<sh::KeyEvent>(batch[2]).pressed);       // releases stay
  EXPECT_EQ(std::get<sh::KeyEvent>(batch[3]).key, sh::Key::C);  // shortcuts stay
  EXPECT_TRUE(std::holds_alternative<sh::ImeCommitted>(batch[4]));
  EXPECT_EQ(std::get<sh::TextEvent>(batch[5]).text, "日本語");  // differs from the commit
}

TEST(ImeFilter, ConfirmingEnterOfTheNextBatchIsDropped) {
  std::vector<sh::Event> next = {press(sh::Key::Enter), press(sh::Key::Escape), press(sh::Key::A)};
  FilterState s = filter_events(next, false, true, true);
  EXPECT_EQ(s, (FilterState{false, false}));
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(std::get<sh::KeyEvent>(next[0]).key, sh::Key::A);
  std::vector<sh::Event> later = {press(sh::Key::Enter)};
  filter_events(later, s.composing, s.committed, true);
  EXPECT_EQ(later.size(), 1u);
}

TEST(ImeFilter, StateAcrossBatches) {
  std::vector<sh::Event> start = {sh::ImeStarted{}, sh::ImePreedit{"k"}};
  EXPECT_EQ(filter_events(start, false, false, true), (FilterState{true, false}));
  std::vector<sh::Event> empty_update = {sh::ImePreedit{""}};
  EXPECT_EQ(filter_events(empty_update, true, false, true), (FilterState{false, false}));
  std::vector<sh::Event> nothing;
  EXPECT_EQ(filter_events(nothing, true, false, false), (FilterState{false, false}));  // focus lost
  EXPECT_EQ(filter_events(nothing, true, false, true), (FilterState{true, false}));
}

// Each of Control, Mac Command and the platform command alone keeps a key: in a composing batch
// and as the Enter or Escape after a commit; Alt, Shift or nothing do not.
TEST(ImeFilter, OnlyTheThreeCommandModifiersEachKeepAKey) {
  struct Case {
    const char* name;
    sh::Modifiers held;
    bool kept;
  };
  const Case cases[] = {
      {"nothing", {}, false},
      {"Alt", {.alt = true}, false},
      {"Shift", {.shift = true}, false},
      {"Control", {.ctrl = true}, true},
      {"Mac Command", {.mac_cmd = true}, true},
      {"the platform command", {.command = true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<sh::Event> composing = {sh::ImeStarted{}, press(sh::Key::P, c.held)};
    filter_events(composing, false, false, true);
    EXPECT_EQ(composing.size(), c.kept ? 2u : 1u);
    for (sh::Key k : {sh::Key::Enter, sh::Key::Escape}) {
      std::vector<sh::Event> after_commit = {press(k, c.held)};
      filter_events(after_commit, false, true, true);
      EXPECT_EQ(after_commit.size(), c.kept ? 1u : 0u);
    }
  }
}

TEST(ImeFilter, PlainBatchIsUnchanged) {
  std::vector<sh::Event> batch = {press(sh::Key::Enter), text("a"), press(sh::Key::B), sh::PointerGone{}};
  const std::size_t n = batch.size();
  EXPECT_EQ(filter_events(batch, false, false, false), (FilterState{false, false}));
  ASSERT_EQ(batch.size(), n);
  // Not only as many events: the same ones, in the same order.
  EXPECT_EQ(std::get<sh::KeyEvent>(batch[0]).key, sh::Key::Enter);
  EXPECT_EQ(std::get<sh::TextEvent>(batch[1]).text, "a");
  EXPECT_EQ(std::get<sh::KeyEvent>(batch[2]).key, sh::Key::B);
  EXPECT_TRUE(std::holds_alternative<sh::PointerGone>(batch[3]));
}

}  // namespace
}  // namespace client::app::ime

namespace client::app {
namespace {

// While an editor of a stored mark or a comment input is open, single keys belong to it and not to
// the tool keys, whether or not its field has the toolkit's focus in this frame (no toolkit
// context here). A new text's input holds them through its field alone: it has no controls of
// its own and closes when the field loses the focus.
TEST(TextEntryInApp, EachOpenEditorOfTheBoardHoldsTheKeys) {
  struct Row {
    const char* what;
    void (*open)(PdfViewerApp&);
    bool holds;
  };
  const Row rows[] = {
      {"a text mark edited where it stands",
       [](PdfViewerApp& a) {
         a.overlays->text.open = true;
         a.overlays->text.editing_id = "t1";
       },
       true},
      {"a text mark asked for editing", [](PdfViewerApp& a) { a.board->tools->page.pins.text_editing = "t1"; }, true},
      {"a comment edited where it stands", [](PdfViewerApp& a) { a.overlays->composer.editing_id = "c1"; }, true},
      {"a comment asked for editing", [](PdfViewerApp& a) { a.board->tools->page.pins.comment_editing = "c1"; }, true},
      {"a new comment's input", [](PdfViewerApp& a) { a.overlays->composer.open = true; }, true},
      {"a new comment asked for", [](PdfViewerApp& a) { a.board->tools->page.pins.comment_entry = tools::PagePoint{0, {0.5f, 0.5f}}; }, true},
      {"a card of the comments panel", [](PdfViewerApp& a) { a.rooms->comments_panel.editing = "c1"; }, true},
      {"a composition", [](PdfViewerApp& a) { a.ime_composing = true; }, true},
      {"a new text's input without its field's focus", [](PdfViewerApp& a) { a.overlays->text.open = true; }, false},
      {"a new text asked for", [](PdfViewerApp& a) { a.board->tools->page.pins.text_entry = tools::PagePoint{0, {0.5f, 0.5f}}; }, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ui::chrome::app_testing::OpenScore o("text_entry_");
    ASSERT_TRUE(o.wait_for_pages());
    EXPECT_FALSE(o.app->text_entry_active(nullptr));
    r.open(*o.app);
    EXPECT_EQ(o.app->text_entry_active(nullptr), r.holds);
    // The frame's one reading of who has the keyboard hands it to the tool keys' gate.
    o.app->keyboard = o.app->keyboard_owner(nullptr);
    EXPECT_EQ(command_step::tool_key_gate(*o.app, nullptr).text_entry_active, r.holds);
  }
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// The composition ends in the first batch after the text field gave the keyboard up: the reading
// of "a text field has the keys" is the last frame's, not the one before it.
TEST(TextEntryInApp, CompositionEndsInTheFirstBatchAfterTheFieldLostTheKeys) {
  ui::chrome::app_testing::OpenScore o("ime_focus_");
  ASSERT_TRUE(o.wait_for_pages());
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGuiContext* ctx = ImGui::CreateContext();
  struct Row {
    const char* what;
    bool field_in_frame_before_last, field_in_last_frame, composing_after;
  };
  const Row rows[] = {
      {"the field gave the keys up in the last frame", true, false, false},
      {"the field took the keys in the last frame", false, true, true},
      {"the field kept the keys", true, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The toolkit's flag holds what the frame before last asked; the request, the last frame's.
    ctx->IO.WantTextInput = r.field_in_frame_before_last;
    ctx->WantTextInputNextFrame = r.field_in_last_frame ? 1 : -1;
    o.app->ime_composing = true;
    o.app->ime_committed = false;
    platform::shell::RawInput input;
    o.app->raw_input_hook(ctx, input);
    EXPECT_EQ(o.app->ime_composing, r.composing_after);
  }
  ImGui::DestroyContext(ctx);
  ImGui::SetCurrentContext(previous);
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

namespace sh = platform::shell;

std::size_t strokes(const PdfViewerApp& app) { return sidecar::from_doc(*app.annotations->doc).strokes.size(); }

// A word composed into the search bar's field, as an input method delivers it, through the
// application's frames: the Backspace the input method edits its preedit with deletes nothing of
// the field, the Control+Z pressed during the composition still undoes, the committed word goes in
// once though the platform also sends it as text, and the Escape of the next batch (the key that
// confirmed the word) does not close the bar; an Escape after that does.
TEST(TextEntryInApp, AComposedWordGoesIntoTheFieldOnceAndItsKeysDoNotAct) {
  ui::chrome::app_testing::OpenScore o("ime_compose_");
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  o.frames(4);
  o.stroke(0.4f);
  ASSERT_EQ(strokes(*o.app), 1u);
  modal_router::SearchBar& bar = o.app->modals->windows.search;
  bar.search_open = true;
  o.frames(4);
  ASSERT_TRUE(bar.field_had_focus) << "the query field has the keyboard";
  o.h.text("ab");
  o.frames(2);
  ASSERT_EQ(bar.search_query, "ab");

  o.h.push(sh::ImeStarted{});
  o.h.key(sh::Key::Backspace, true);
  o.h.push(sh::ImePreedit{"へん"});
  o.h.key(sh::Key::Backspace, false);
  o.h.key(sh::Key::Z, true, chord_testing::ctrl());
  o.h.key(sh::Key::Z, false, chord_testing::ctrl());
  o.h.push(sh::ImePreedit{"変奏"});
  o.h.push(sh::ImeCommitted{"変奏"});
  o.h.text("変奏");
  o.frames(1);
  EXPECT_FALSE(o.app->ime_composing);
  EXPECT_TRUE(o.app->ime_committed);
  o.h.tap_key(sh::Key::Escape);
  o.frames(1);
  EXPECT_FALSE(o.app->ime_committed) << "for one batch only";
  o.h.run_frames_until_idle(*o.app, 8);
  EXPECT_TRUE(bar.search_open) << "the confirming Escape closed the bar";
  EXPECT_EQ(bar.search_query, "ab変奏");
  EXPECT_EQ(strokes(*o.app), 0u) << "Control+Z undoes during a composition";

  o.h.tap_key(sh::Key::Escape);
  o.h.run_frames_until_idle(*o.app, 8);
  EXPECT_FALSE(bar.search_open) << "a later Escape acts";
}

}  // namespace
}  // namespace client::app
