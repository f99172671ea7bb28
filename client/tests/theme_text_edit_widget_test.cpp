#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imgui.h"

#include "client/src/bidi/utf.hpp"
#include "client/src/markdown/render.hpp"
#include "client/src/canvas/comment_sign_paint/comment_sign_paint.hpp"
#include "client/src/theme/text_edit_widget.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/frames.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "client/tests/theme_harness.hpp"

namespace client::theme {
namespace {

using theme::testing::Harness;

// The grapheme pass over the current window's region, as the editors' callers run it.
void prepass(uint32_t id, std::string& text) {
  ToolkitEditorRegion ui;
  text_graphemes::grapheme_key_prepass(ui, id, text);
}

void type(const char* utf8) {
  for (char32_t c : bidi::to_u32(utf8)) ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
}

struct FieldRig {
  Harness h;
  std::string text;
  theme::Response r;
  uint32_t id = 0;
  void body() {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    r = theme::sized_bidi_field("field", text, theme::hint("Search"), 15, theme::Family::Proportional,
                                theme::style_fields, 400, 44, 12);
    id = r.id;
  }
  void frame() {
    h.frame([this] { body(); });
  }
  void click(ImVec2 p) {
    h.click(p, [this] { body(); });
  }
  void tap(ImGuiKey k) {
    h.tap(k, [this] { body(); });
  }
  CursorRange cursor() { return *editor_state(id).cursor; }
};

TEST(TextEditWidget, TypesHebrewAndArabicAndRightAlignsTheField) {
  FieldRig f;
  f.frame();
  EXPECT_FALSE(ImGui::GetIO().WantTextInput);
  f.click({100, 40});
  EXPECT_TRUE(has_focus(f.id));
  f.frame();
  EXPECT_TRUE(ImGui::GetIO().WantTextInput);  // the window knows a field has the keyboard
  EXPECT_TRUE(ImGui::GetIO().WantCaptureKeyboard);
  type("שלום");
  f.frame();
  EXPECT_EQ(f.text, "שלום");
  f.frame();  // alignment follows from the next frame on
  auto out_rect = f.r.rect;
  // The caret before the first letter sits at the right end: the field is right-aligned.
  f.tap(ImGuiKey_Home);
  EXPECT_EQ(f.cursor(), (CursorRange{0, 0}));
  f.tap(ImGuiKey_End);
  type(" بلا");
  f.frame();
  EXPECT_EQ(f.text, "שלום بلا");
  EXPECT_GT(out_rect.width(), 0);
}

TEST(TextEditWidget, CaretMovesAndDeletesByGrapheme) {
  FieldRig f;
  f.frame();
  f.click({100, 40});
  type("a🇩🇪e\u0301");
  f.frame();
  EXPECT_EQ(f.cursor().primary, 5u);
  f.tap(ImGuiKey_LeftArrow);
  EXPECT_EQ(f.cursor().primary, 3u);
  f.tap(ImGuiKey_LeftArrow);
  EXPECT_EQ(f.cursor().primary, 1u);
  f.tap(ImGuiKey_Delete);
  EXPECT_EQ(f.text, "ae\u0301");
  f.tap(ImGuiKey_End);
  f.tap(ImGuiKey_Backspace);
  EXPECT_EQ(f.text, "a");
}

TEST(TextEditWidget, ClipboardUndoAndInputMethodCommit) {
  FieldRig f;
  std::string clip;
  ImGuiIO& io = ImGui::GetIO();
  io.SetClipboardTextFn = [](void* ud, const char* t) { *static_cast<std::string*>(ud) = t; };
  io.GetClipboardTextFn = [](void* ud) -> const char* { return static_cast<std::string*>(ud)->c_str(); };
  io.ClipboardUserData = &clip;
  f.frame();
  f.click({100, 40});
  io.AddInputCharactersUTF8("日本語");  // an input method's commit, as the shell hands it on
  f.frame();
  EXPECT_EQ(f.text, "日本語");
  io.KeyCtrl = true;
  f.tap(ImGuiKey_A);
  f.tap(ImGuiKey_C);
  EXPECT_EQ(clip, "日本語");
  f.tap(ImGuiKey_X);
  EXPECT_EQ(f.text, "");
  f.tap(ImGuiKey_V);
  f.tap(ImGuiKey_V);
  EXPECT_EQ(f.text, "日本語日本語");
  f.tap(ImGuiKey_Z);
  EXPECT_EQ(f.text, "日本語");
  io.KeyCtrl = false;
  // Escape ends editing; a click elsewhere too
  f.tap(ImGuiKey_Escape);
  EXPECT_FALSE(has_focus(f.id));
}

TEST(TextEditWidget, ClickPlacesTheCaretOnTheDisplayedRightToLeftText) {
  FieldRig f;
  f.text = "שלום";
  f.frame();
  f.click({100, 40});  // left of the right-aligned word: the end of the string
  EXPECT_EQ(f.cursor(), (CursorRange{4, 4}));
  f.click({417, 40});  // at the field's right edge: before the first letter
  EXPECT_EQ(f.cursor(), (CursorRange{0, 0}));
  // triple click selects everything, primary at the end
  ImGuiIO& io = ImGui::GetIO();
  f.click({300, 40});
  f.click({300, 40});
  f.click({300, 40});
  EXPECT_EQ(f.cursor(), (CursorRange{4, 0}));
  (void)io;
}

// Presses on a right-to-left field of two words, in turn: each sets the caret and anchor from
// the displayed letters (the field's text runs from its right end; left of the text is the end).
TEST(TextEditWidget, PressesOnARightToLeftFieldSetTheSelection) {
  FieldRig f;
  f.text = "שלום עולם";  // two words of four letters
  f.frame();
  ImGuiIO& io = ImGui::GetIO();
  struct Press {
    float x;
    int clicks;  // one press, or a double click
    bool shift;
    CursorRange expected;
  };
  const Press presses[] = {
      {417, 1, false, {0, 0}},  // the right edge: before the first letter
      {100, 1, true, {9, 0}},   // Shift: left of the text, extended from the anchor
      {100, 1, false, {9, 9}},  // a plain press collapses it
      {400, 2, false, {4, 0}},  // a double click inside the first word: that word
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.x);
    io.KeyShift = p.shift;
    for (int i = 0; i < p.clicks; ++i) f.click({p.x, 40});
    io.KeyShift = false;
    EXPECT_EQ(f.cursor(), p.expected);
    f.frame();
    f.frame();  // (no double click with the next press)
    ImGui::GetIO().MouseClickedTime[0] = -FLT_MAX;
  }
}

// The selection of a right-to-left field is painted from the displayed positions, in the field's
// selection colour halved in linear light, as one span per run of adjacent letters; the field's
// own fill in the full colour is not drawn at all.
TEST(TextEditWidget, RightToLeftSelectionIsPaintedOverTheDisplayedLetters) {
  FieldRig f;
  f.text = "שלום";
  f.frame();
  f.click({100, 40});
  ASSERT_TRUE(has_focus(f.id));
  const Color32 full = fields_styled_by(style_fields).selection;
  const Color32 half = scale_linear(full, 0.5f);
  ASSERT_NE(half, full);
  // What carries the full colour with nothing selected (the focused field's outline): a
  // selection adds nothing to it.
  editor_state(f.id).cursor = CursorRange{2, 2};
  f.frame();
  const int unselected = testing::vertices_in(full, {0, 0}, {1280, 800});
  // The x extent of the painted selection for the cursor (primary, anchor); none when nothing.
  auto painted = [&](CursorRange range) -> std::optional<std::pair<float, float>> {
    editor_state(f.id).cursor = range;
    f.frame();
    EXPECT_EQ(testing::vertices_in(full, {0, 0}, {1280, 800}), unselected);
    float lo = INFINITY, hi = -INFINITY;
    int n = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
        if (v.col == to_toolkit(half)) {
          lo = std::min(lo, v.pos.x);
          hi = std::max(hi, v.pos.x);
          ++n;
        }
    if (n == 0) return std::nullopt;
    EXPECT_EQ(n, 4) << "one span, one rectangle";
    return std::pair{lo, hi};
  };
  EXPECT_FALSE(painted({2, 2}));  // a collapsed cursor paints nothing
  const auto word = painted({4, 0});
  ASSERT_TRUE(word);
  EXPECT_GT(word->second - word->first, 20.0f);
  // The first letter is displayed at the word's right end, the last at its left end.
  const auto first = painted({1, 0});
  ASSERT_TRUE(first);
  EXPECT_NEAR(first->second, word->second, 0.01f);
  EXPECT_GT(first->first, word->first + 1);
  const auto last = painted({4, 3});
  ASSERT_TRUE(last);
  EXPECT_NEAR(last->first, word->first, 0.01f);
  EXPECT_LT(last->second, word->second - 1);
  // The two middle letters: one span over the middle of the displayed word.
  const auto middle = painted({3, 1});
  ASSERT_TRUE(middle);
  EXPECT_GT(middle->first, word->first + 1);
  EXPECT_LT(middle->second, word->second - 1);
  EXPECT_NEAR(middle->first, last->second, 0.01f);
  EXPECT_NEAR(middle->second, first->first, 0.01f);
}

TEST(TextEditWidget, GraphemePrepassTakesPlainBackspaceOnly) {
  Harness h;
  std::string text = "x🇩🇪";
  uint32_t id = 0;
  auto body = [&] {
    id = ImGui::GetID("composer_editor");
    prepass(id, text);
    EditorOptions o;
    o.width = 300;
    o.multiline = true;
    o.rows = 3;
    text_editor(id, text, o);
  };
  h.frame(body);
  h.key(ImGuiKey_Backspace, true);
  h.frame(body);  // unfocused: untouched
  h.key(ImGuiKey_Backspace, false);
  EXPECT_EQ(text, "x🇩🇪");
  h.frame(body);
  request_focus(id);
  editor_state(id).cursor = CursorRange{3, 3};
  h.tap(ImGuiKey_Backspace, body);
  EXPECT_EQ(text, "x");
  // with a selection the press is left to the editor
  text = "abc";
  editor_state(id).cursor = CursorRange{3, 1};
  h.tap(ImGuiKey_Backspace, body);
  EXPECT_EQ(text, "a");
}

TEST(TextEditWidget, TwoPressesInOneFrameRemoveTwoClusters) {
  using P = DeletionPress;
  const P back{}, del{.forward = true};
  struct Case {
    const char* text;
    std::size_t cursor;
    std::vector<P> presses;
    const char* out;
    std::size_t out_cursor;
  };
  const Case cases[] = {
      {"a🇩🇪e\u0301", 5, {back, back}, "a", 1},
      {"a🇩🇪e\u0301xy", 3, {del, del, back}, "ay", 1},
      {"a🇩🇪e\u0301", 5, {back, back, back, back}, "", 0},  // presses past the start do nothing
      {"xyz", 1, {del, back, del}, "", 0},
      // a press with Control or Alt among them: the plain ones remove their clusters, then the
      // editor deletes a word for each of the others
      {"ab cd", 5, {back, P{.command = true}}, "ab ", 3},
      {"ab ce\u0301", 6, {P{.alt = true}, back}, "ab ", 3},
      {"ab cd ef", 0, {P{.forward = true, .alt = true}, del}, " cd ef", 0},
  };
  for (const auto& c : cases) {
    Harness h;
    std::string text = c.text;
    uint32_t id = 0;
    auto body = [&] {
      id = ImGui::GetID("frame_keys_editor");
      prepass(id, text);
      EditorOptions o;
      o.width = 300;
      text_editor(id, text, o);
    };
    h.frame(body);
    request_focus(id);
    h.frame(body);
    editor_state(id).cursor = CursorRange{c.cursor, c.cursor};
    // The window saw these presses before the frame; the toolkit's state shows the keys down.
    set_coming_deletion_presses(h.context(), c.presses);
    for (const auto& p : c.presses) h.key(p.forward ? ImGuiKey_Delete : ImGuiKey_Backspace, true);
    h.frame(body);
    // The key state then catches up with the presses, one change of a key per frame, while no
    // new press arrives: those presses were taken already and act no more.
    auto quiet_frame = [&] {
      set_coming_deletion_presses(h.context(), {});
      h.frame(body);
    };
    h.key(ImGuiKey_Delete, false);
    h.key(ImGuiKey_Backspace, false);
    quiet_frame();
    int backs = 0, dels = 0;
    for (const auto& p : c.presses) (p.forward ? dels : backs) += p.command ? 0 : 1;
    for (int i = 1; i < std::max(backs, dels); ++i) {
      if (i < backs) h.key(ImGuiKey_Backspace, true);
      if (i < dels) h.key(ImGuiKey_Delete, true);
      quiet_frame();
      h.key(ImGuiKey_Delete, false);
      h.key(ImGuiKey_Backspace, false);
      quiet_frame();
    }
    EXPECT_EQ(text, c.out) << c.text;
    EXPECT_EQ(editor_state(id).cursor->primary, c.out_cursor) << c.text;
  }
}

TEST(TextEditWidget, HeldKeyRepeatsInTheListActAndTheToolkitsOwnRepeatsDoNot) {
  Harness h;
  std::string text = "abcdefgh";
  uint32_t id = 0;
  auto body = [&] {
    id = ImGui::GetID("repeat_editor");
    prepass(id, text);
    EditorOptions o;
    o.width = 300;
    text_editor(id, text, o);
  };
  h.frame(body);
  request_focus(id);
  h.frame(body);
  editor_state(id).cursor = CursorRange{8, 8};
  set_coming_deletion_presses(h.context(), {DeletionPress{}});
  h.key(ImGuiKey_Backspace, true);
  h.frame(body);
  EXPECT_EQ(text, "abcdefg");
  // Held for a second: the toolkit would repeat the key itself, but only the window's repeats
  // (two of them here) delete.
  for (int f = 0; f < 60; ++f) {
    std::vector<DeletionPress> presses;
    if (f == 30 || f == 45) presses.push_back(DeletionPress{.repeat = true});
    set_coming_deletion_presses(h.context(), presses);
    h.frame(body);
  }
  EXPECT_EQ(text, "abcde");
  h.key(ImGuiKey_Backspace, false);
  set_coming_deletion_presses(h.context(), {});
  h.frame(body);
  EXPECT_EQ(text, "abcde");
}

TEST(MarkdownComposer, ToolbarBoldWithNothingSelectedAndRows) {
  EXPECT_EQ(markdown::composer_rows(260), 3);
  EXPECT_EQ(markdown::composer_rows(430), 5);
  EXPECT_EQ(markdown::composer_rows(600), 6);
  EXPECT_EQ(markdown::composer_rows(100), 3);
  // Widths whose true row count lies just below a half (3.4999998, 5.4999998).
  EXPECT_EQ(markdown::composer_rows(303.333313f), 3);
  EXPECT_EQ(markdown::composer_rows(476.666656f), 5);
  EXPECT_EQ(markdown::clamp_dwell(2499), 2500u);
  EXPECT_EQ(markdown::clamp_dwell(2750), 3000u);
  EXPECT_EQ(markdown::clamp_dwell(200), 1000u);
  EXPECT_EQ(markdown::clamp_dwell(99999), 10000u);
  EXPECT_EQ(markdown::dwell_text(2500), "2.5 s");
  Harness h;
  std::string text = "hi";
  markdown::CommentSignDraft sign;
  bool priv = false;
  markdown::ComposerOutput out;
  uint32_t cid = 0;
  auto body = [&] {
    cid = ImGui::GetID("comment");
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    out = markdown::render_comment_composer_with_sign("comment", text, &sign, &priv, "Add a comment...", 320);
  };
  h.frame(body);
  // "B" is the first toolbar button, at the card's top-left inside its 10-point margin
  h.click({20 + 10 + 13, 20 + 10 + 11}, body);
  EXPECT_EQ(text, "hi****");  // no stored state: at the end of the text
  EXPECT_TRUE(has_focus(cid));
  EXPECT_EQ(editor_state(cid).cursor, (CursorRange{4, 4}));
  // choosing Caution shows the alarm card; Eyes afterwards switches the alarm off
  sign.kind = 2;
  sign.alarm = true;
  h.frame(body);
  sign.kind = 1;
  h.frame(body);
  EXPECT_FALSE(sign.alarm);
}

// A hovered toolbar button lies on the wash, its corners rounded as every widget of the base
// visuals (6 points): its corner-most point of the wash stands that far inside both its edges.
TEST(MarkdownComposer, AHoveredToolbarButtonsWashHasTheWidgetsCorners) {
  Harness h;
  std::string text;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    (void)markdown::render_comment_composer_with_sign("comment", text, nullptr, nullptr, "Add a comment...", 320);
  };
  h.move({20 + 10 + 13, 20 + 10 + 11});  // over "B"
  h.frame(body);
  h.frame(body);
  // The painter hands the toolkit the stored (premultiplied) bytes.
  const Color32 w = tokens().accent_wash;
  const ImU32 wash = IM_COL32(w.r, w.g, w.b, w.a);
  float left = FLT_MAX, top = FLT_MAX;
  std::vector<ImVec2> points;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
      if (v.col == wash && v.pos.y < 60) {
        points.push_back(v.pos);
        left = std::min(left, v.pos.x);
        top = std::min(top, v.pos.y);
      }
  ASSERT_FALSE(points.empty());
  float corner = FLT_MAX;
  for (const ImVec2& p : points) corner = std::min(corner, (p.x - left) + (p.y - top));
  // The arc's first point past the edge: 1 − cos 30° and 1 − sin 30° of the radius, 3.8 points
  // along both edges together for 6 (2.5 for 4).
  EXPECT_NEAR(corner, 6 * (2 - std::cos(0.5236f) - std::sin(0.5236f)), 0.05f);
}

// Enter without Shift sends the comment: the letters typed in the Enter's own frame stay in the
// text and no line break goes in for it, wherever the caret stands; Shift+Enter breaks the line.
TEST(MarkdownComposer, EnterSendsWithTheLettersTypedBeforeItAndShiftEnterBreaksTheLine) {
  struct Case {
    bool shift;
    bool submitted;
    const char* text;
  };
  const Case cases[] = {{false, true, "SloXwer"}, {true, false, "SloX\nwer"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shift ? "Shift+Enter" : "Enter");
    Harness h;
    std::string text = "Slower";
    markdown::ComposerOutput out;
    bool submitted = false;
    auto body = [&] {
      ImGui::SetCursorScreenPos(ImVec2(20, 20));
      out = markdown::render_comment_composer_with_sign("comment", text, nullptr, nullptr, "Add a comment...", 320);
      submitted |= out.response.submitted;
    };
    h.frame(body);
    const Rect e = out.response.rect;
    h.click(ImVec2(e.center().x, e.center().y), body);
    h.frame(body);
    ASSERT_TRUE(has_focus(out.response.id));
    editor_state(out.response.id).cursor = CursorRange{3, 3};
    submitted = false;
    ImGui::GetIO().KeyShift = c.shift;
    type("X");
    h.tap(ImGuiKey_Enter, body);
    ImGui::GetIO().KeyShift = false;
    EXPECT_EQ(submitted, c.submitted);
    EXPECT_EQ(text, c.text);
  }
}

// Save and Cancel are buttons of the usual padding: each its 11-point label plus the button
// padding on every side, Save ending at the content's right edge and Cancel one item spacing left
// of it. Clicks along the bottom row find each button's extent.
TEST(MarkdownComposer, SaveAndCancelAreButtonsOfTheUsualPadding) {
  Harness h;
  std::string text = "hi";
  bool saved = false, cancelled = false;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    auto out = markdown::render_comment_composer_with_sign("comment", text, nullptr, nullptr, "Add a comment...", 320);
    saved |= out.save;
    cancelled |= out.cancel;
  };
  h.frame(body);
  const float right = 20 + 10 + 320;  // the content's right edge
  auto hits = [&](float x, float y) {
    saved = cancelled = false;
    h.click({x, y}, body);
    return std::pair{saved, cancelled};
  };
  int top = -1, bottom = -1;
  for (int y = 20; y < 400; ++y)
    if (hits(right - 3, static_cast<float>(y)).first) {
      if (top < 0) top = y;
      bottom = y;
    }
  ASSERT_GE(top, 0);
  const ImVec2 pad = ImGui::GetStyle().FramePadding;
  const theme::Vec2 ss = theme::measure_text("Save", 11), cs = theme::measure_text("Cancel", 11);
  EXPECT_NEAR(bottom - top + 1, ss.y + 2 * pad.y, 1);
  const float mid = (top + bottom) / 2.0f;
  int save_left = -1, cancel_left = -1, cancel_right = -1, save_right = -1;
  for (int x = static_cast<int>(right) + 5; x > static_cast<int>(right) - 200; --x) {
    auto [s, c] = hits(static_cast<float>(x), mid);
    if (s) {
      if (save_right < 0) save_right = x;
      save_left = x;
    }
    if (c) {
      if (cancel_right < 0) cancel_right = x;
      cancel_left = x;
    }
  }
  ASSERT_GE(cancel_left, 0);
  EXPECT_NEAR(save_right + 1, right, 1);
  EXPECT_NEAR(save_right - save_left + 1, ss.x + 2 * pad.x, 1);
  EXPECT_NEAR(cancel_right - cancel_left + 1, cs.x + 2 * pad.x, 1);
  EXPECT_NEAR(save_left - cancel_right - 1, ImGui::GetStyle().ItemSpacing.x, 1);
}

// Save is a button of the base visuals filled in `accent` in every state: outlined 1 point in the
// state's outline (idle `border`, Spruce `track`; hovered `accent`; pressed `accent_bright`), the
// dark theme without one, and its label in `on_accent`.
TEST(MarkdownComposer, SaveIsAnAccentButtonOutlinedAsItsStateIs) {
  struct Row {
    AppTheme theme;
    WidgetState state;
    std::optional<Color32> outline;  // none: no outline
  };
  const Tokens gold = tokens_for(AppTheme::SonataGold), spruce = tokens_for(AppTheme::Spruce),
               ivory = tokens_for(AppTheme::IvoryWhite);
  const Row rows[] = {
      {AppTheme::SonataGold, WidgetState::Idle, gold.border},
      {AppTheme::SonataGold, WidgetState::Hovered, gold.accent},
      {AppTheme::SonataGold, WidgetState::Pressed, gold.accent_bright},
      {AppTheme::Spruce, WidgetState::Idle, spruce.track},
      {AppTheme::IvoryWhite, WidgetState::Pressed, ivory.accent_bright},
      {AppTheme::DarkRosewood, WidgetState::Idle, std::nullopt},
      {AppTheme::DarkRosewood, WidgetState::Pressed, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(app_theme_name(r.theme)) + " state " + std::to_string(int(r.state)));
    const Tokens t = tokens_for(r.theme);
    Harness h(r.theme);
    std::string text = "hi";
    auto body = [&] {
      ImGui::SetCursorScreenPos(ImVec2(20, 20));
      markdown::render_comment_composer_with_sign("comment", text, nullptr, nullptr, "Add a comment...", 320);
    };
    h.move({5, 5});
    h.frame(body);
    // The button: the accent fill at the bottom right, below the toolbar's accent labels.
    const float right = 20 + 10 + 320;
    ImVec2 lo(FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX);
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
        if (v.col == to_toolkit(t.accent) && v.pos.x > right - 80 && v.pos.y > 90) {
          lo = ImVec2(std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y));
          hi = ImVec2(std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y));
        }
    ASSERT_LT(lo.x, hi.x) << "the accent fill";
    const ImVec2 centre((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
    if (r.state != WidgetState::Idle) h.move(centre);
    if (r.state == WidgetState::Pressed) h.press(true);
    for (int i = 0; i < 3; ++i) h.frame(body);
    const ImVec2 a(lo.x - 1, lo.y - 1), b(hi.x + 2, hi.y + 2);
    EXPECT_GE(testing::vertices_in(t.accent, lo, b), 4) << "the fill";
    EXPECT_GT(testing::vertices_in(t.on_accent, a, b), 10) << "the label";
    if (r.outline) {
      EXPECT_GE(testing::vertices_in(*r.outline, a, b), 8) << "the outline";
      for (const WidgetState other : {WidgetState::Idle, WidgetState::Hovered, WidgetState::Pressed}) {
        const Color32 c = widget_look(r.theme, other).outline;
        if (other != r.state && c != *r.outline && c != t.accent) {
          EXPECT_EQ(testing::vertices_in(c, a, b), 0) << "no other state's outline";
        }
      }
    } else {
      EXPECT_EQ(testing::vertices_in(t.border, a, b), 0);
      EXPECT_EQ(testing::vertices_in(t.accent_bright, a, b), 0);
    }
    h.press(false);
  }
}

// The composer's editor lies on `field` and is outlined as the theme's base visuals outline a
// widget: idle in `border` (Spruce: `track`; the dark theme none), and while it is being edited in
// the selection outline (white, Nocturn `text_strong`), never in the pressed `accent_bright`.
TEST(MarkdownComposer, TheEditorIsOutlinedInTheThemesBaseVisuals) {
  struct Row {
    AppTheme theme;
    std::optional<Color32> idle, edited;  // none: no outline
  };
  const Tokens spruce = tokens_for(AppTheme::Spruce), nocturn = tokens_for(AppTheme::Nocturn),
               gold = tokens_for(AppTheme::SonataGold);
  const Row rows[] = {
      {AppTheme::SonataGold, gold.border, kWhite},
      {AppTheme::Spruce, spruce.track, kWhite},
      {AppTheme::Nocturn, nocturn.border, nocturn.text_strong},
      {AppTheme::DarkRosewood, std::nullopt, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(theme_index(r.theme));
    const Tokens t = tokens_for(r.theme);
    Harness h(r.theme);
    std::string text;
    markdown::ComposerOutput out;
    auto body = [&] {
      ImGui::SetCursorScreenPos(ImVec2(20, 20));
      out = markdown::render_comment_composer_with_sign("comment", text, nullptr, nullptr, "Add a comment...", 320);
    };
    h.move({900, 700});
    h.frame(body);
    h.frame(body);
    const Rect e = out.response.rect;
    const ImVec2 lo{e.min.x - 1, e.min.y - 1}, hi{e.max.x + 1, e.max.y + 1};
    EXPECT_GT(testing::vertices_in(t.field, lo, hi), 0) << "its background";
    if (r.idle) {
      EXPECT_GT(testing::vertices_in(*r.idle, lo, hi), 0) << "idle";
    }
    if (r.theme == AppTheme::Spruce || !r.idle) {
      EXPECT_EQ(testing::vertices_in(t.border, lo, hi), 0) << "idle";
    }
    h.click(ImVec2(e.center().x, e.center().y), body);
    h.frame(body);
    ASSERT_TRUE(has_focus(out.response.id));
    if (r.edited) {
      EXPECT_GT(testing::vertices_in(*r.edited, lo, hi), 0) << "being edited";
    }
    EXPECT_EQ(testing::vertices_in(t.accent_bright, lo, hi), 0) << "being edited";
  }
}

// The sign picker's tiles carry the badges the page draws: the spectacles, triangle, bolt and
// breath mark in glyph brown, the stop sign's red octagon, over the plates' soft shadow.
// The sign picker alone at (20, 20), over `sign`.
std::function<void()> picker_at_20(markdown::CommentSignDraft& sign) {
  return [&sign] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    markdown::sign_picker(sign);
  };
}

TEST(MarkdownComposer, TheSignPickersTilesCarryThePagesBadges) {
  Harness h;
  markdown::CommentSignDraft sign;
  const auto body = picker_at_20(sign);
  h.frame(body);
  h.frame(body);
  EXPECT_GT(theme::testing::vertices_in(canvas::comment_sign_paint::kGlyphBrown, {0, 0}, {1280, 200}), 0);
  EXPECT_GT(theme::testing::vertices_in(theme::rgb(205, 45, 45), {0, 0}, {1280, 200}), 0);
  EXPECT_GT(theme::testing::vertices_in(theme::rgba(0, 0, 0, 45), {0, 0}, {1280, 200}), 0);
}

// Each tile holds its sign's badge as the page paints it beside a comment (its plate in the
// sign's fill, with the plate's shadow and the glyph's ink), 28 x 22 from 4 points inside the
// tile's left edge, three tiles a row in the kinds' order. (A fill's own vertices stand half a point
// inside its drawn edge: the toolkit's soft fringe lies around them.)
TEST(MarkdownComposer, EachTileHoldsItsSignsBadgeAsThePagePaintsIt) {
  Harness h;
  markdown::CommentSignDraft sign;
  float left = 0;  // where the picker's lines start
  const auto picker = [&sign, &left] {
    left = ImGui::GetCursorScreenPos().x;
    markdown::sign_picker(sign);
  };
  h.frame(picker);
  h.frame(picker);
  // The box of the vertices of one colour in the last frame.
  const auto box_of = [](theme::Color32 c) {
    const ImU32 want = theme::to_toolkit(c);
    theme::Rect box{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
        if (v.col == want) {
          box.min = {std::min(box.min.x, v.pos.x), std::min(box.min.y, v.pos.y)};
          box.max = {std::max(box.max.x, v.pos.x), std::max(box.max.y, v.pos.y)};
        }
    return box;
  };
  EXPECT_GT(theme::testing::vertices_in(canvas::comment_sign_paint::kGlyphBrown, {0, 0}, {1280, 200}), 0);
  EXPECT_GT(theme::testing::vertices_in(theme::rgba(0, 0, 0, 45), {0, 0}, {1280, 200}), 0);
  std::vector<theme::Rect> plates;
  for (std::uint8_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(int(k));
    const theme::Rect plate = box_of(canvas::comment_sign_paint::badge_fill(k));
    ASSERT_LT(plate.min.x, plate.max.x) << "the plate is drawn";
    EXPECT_NEAR(plate.width() + 1, 28, 0.01f);
    EXPECT_NEAR(plate.height() + 1, 22, 0.01f);
    plates.push_back(plate);
  }
  // The first tile starts at the region's left edge; each badge 4 points inside its tile.
  EXPECT_NEAR(plates[0].min.x - 0.5f, left + 4, 0.01f);
  EXPECT_NEAR(plates[2].min.x - plates[1].min.x, plates[1].min.x - plates[0].min.x, 0.01f) << "tiles of one width";
  for (std::uint8_t k : {1, 2, 4, 5}) EXPECT_GT(plates[k].min.x, plates[k - 1].max.x) << int(k);
  // Three tiles a row: the second row's badges sit under the first's.
  EXPECT_NEAR(plates[3].min.x, plates[0].min.x, 0.01f);
  EXPECT_GT(plates[3].min.y, plates[0].max.y);
}

// A dwell sign's alarm card takes the sign's colour and its darkened form (each channel times 2/3,
// rounded down); the slider's rail is filled with the darkened colour, and so is its knob at rest;
// hovered, the knob takes the sign's colour.
TEST(MarkdownComposer, TheDwellSlidersRailIsTheDarkenedSignColour) {
  struct Case {
    uint8_t kind;
    theme::Color32 sign, darkened;
  };
  for (const Case& c : {Case{2, theme::rgb(245, 165, 35), theme::rgb(163, 110, 23)},
                        Case{3, theme::rgb(205, 45, 45), theme::rgb(136, 30, 30)}}) {
    const markdown::DwellColors d = markdown::dwell_colors(c.kind);
    EXPECT_EQ(d.sign, c.sign) << int(c.kind);
    EXPECT_EQ(d.darkened, c.darkened) << int(c.kind);
    EXPECT_EQ(d.rail, c.darkened) << int(c.kind);
    EXPECT_EQ(d.knob_idle, c.darkened) << int(c.kind);
    EXPECT_EQ(d.knob_lit, c.sign) << int(c.kind);
    // Left of the dwell pill the darkened colour outlines the card; with the alarm on, the
    // slider's rail adds its own.
    const auto darkened_left_of_pill = [&](bool alarm) {
      Harness h;
      markdown::CommentSignDraft sign;
      sign.kind = c.kind;
      sign.alarm = alarm;
      sign.dwell_ms = 2500;
      const auto body = picker_at_20(sign);
      h.frame(body);
      h.frame(body);
      return theme::testing::vertices_in(c.darkened, {0, 0}, {1100, 800});
    };
    EXPECT_GT(darkened_left_of_pill(true), darkened_left_of_pill(false)) << int(c.kind);

    // With the pointer away, the sign's colour is the pill's alone; over the slider the knob adds
    // its own.
    Harness h;
    markdown::CommentSignDraft sign;
    sign.kind = c.kind;
    sign.alarm = true;
    sign.dwell_ms = 5500;
    const auto body = picker_at_20(sign);
    const auto sign_colour_with_pointer_at = [&](ImVec2 p) {
      h.move(p);
      h.frame(body);
      h.frame(body);
      return theme::testing::vertices_in(c.sign, {0, 0}, {1280, 800});
    };
    const int at_rest = sign_colour_with_pointer_at({1270, 790});
    int over_slider = 0;
    for (float y = 100; y < 400 && over_slider <= at_rest; y += 2) over_slider = sign_colour_with_pointer_at({400, y});
    EXPECT_GT(at_rest, 0) << int(c.kind);
    EXPECT_GT(over_slider, at_rest) << int(c.kind);
    EXPECT_EQ(sign.dwell_ms, 5500u) << int(c.kind);
  }
}

// The dwell slider's knob stands where the toolkit's slider puts its grab: 2 points inside the
// frame, its centre moving from one end of the usable length to the other.
TEST(MarkdownComposer, TheDwellKnobFollowsTheValue) {
  const theme::Rect frame{{100, 50}, {300, 70}};
  struct Case {
    float t, left;
  };
  for (const Case& c : {Case{0, 102}, Case{1, 288}, Case{0.5f, 195}, Case{-1, 102}, Case{2, 288}}) {
    const theme::Rect k = markdown::dwell_knob_rect(frame, c.t, 10);
    EXPECT_FLOAT_EQ(k.min.x, c.left) << c.t;
    EXPECT_FLOAT_EQ(k.width(), 10) << c.t;
    EXPECT_FLOAT_EQ(k.min.y, 52) << c.t;
    EXPECT_FLOAT_EQ(k.max.y, 68) << c.t;
  }
}

// Inside the composer the sign picker's three columns share the composer's width: a click just
// inside its right edge picks a sign of the third column, one beyond it picks nothing.
TEST(MarkdownComposer, TheSignTilesKeepToTheComposersWidth) {
  Harness h;
  std::string text;
  markdown::CommentSignDraft sign;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    (void)markdown::render_comment_composer_with_sign("comment", text, &sign, nullptr, "Add a comment...", 320);
  };
  h.frame(body);
  const auto picked_at = [&](float x) {
    std::vector<int> kinds;
    for (int y = 20; y < 420; y += 4) {
      sign.kind = 1;  // Eyes, of the middle column: the clicks test for a change away from it
      h.click({x, static_cast<float>(y)}, body);
      if (sign.kind != 1 && std::find(kinds.begin(), kinds.end(), sign.kind) == kinds.end()) kinds.push_back(sign.kind);
    }
    return kinds;
  };
  EXPECT_EQ(picked_at(20 + 10 + 320 - 5), (std::vector<int>{2, 5})) << "Caution and Breath";
  EXPECT_EQ(picked_at(20 + 10 + 320 + 30), std::vector<int>{}) << "beyond the composer";
}

// The tiles stand in rows of three, 32 points high, 4 points apart across a row; each row is
// followed by 4 points of space on top of the usual spacing between items. A click down the first
// column finds which sign each height picks.
TEST(MarkdownComposer, EachRowOfSignTilesIsFollowedByItsSpace) {
  Harness h;
  markdown::CommentSignDraft sign;
  const auto body = picker_at_20(sign);
  h.frame(body);
  std::vector<std::pair<int, int>> rows;  // first and last heights that pick a tile of the column
  for (int y = 20; y < 140; ++y) {
    sign.kind = 5;
    h.click({30, static_cast<float>(y)}, body);
    const int picked = sign.kind == 5 ? -1 : sign.kind;
    if (picked == 0 || picked == 3) {
      const std::size_t row = picked == 0 ? 0 : 1;
      if (rows.size() <= row) rows.push_back({y, y});
      rows[row].second = y;
    }
  }
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].second - rows[0].first + 1, 32);
  EXPECT_EQ(rows[1].second - rows[1].first + 1, 32);
  const int spacing = static_cast<int>(ImGui::GetStyle().ItemSpacing.y);
  EXPECT_EQ(rows[1].first - rows[0].second - 1, 4 + spacing);
}

// Each extra space of the composer comes on top of the usual spacing between items, once: 6
// points below the toolbar and below the editor, 4 below the privacy switch. The bottom row's
// top is found by clicking Save down the right edge.
TEST(MarkdownComposer, ItsSpacesComeOnTopOfTheUsualSpacingOnce) {
  const float spacing = 4;
  struct Case {
    const char* name;
    bool with_private;
  };
  for (const Case& c : {Case{"text only", false}, Case{"with the privacy switch", true}}) {
    Harness h;
    ASSERT_EQ(ImGui::GetStyle().ItemSpacing.y, spacing);
    std::string text = "hi";
    bool priv = false, saved = false;
    markdown::ComposerOutput out;
    auto body = [&] {
      ImGui::SetCursorScreenPos(ImVec2(20, 20));
      out = markdown::render_comment_composer_with_sign("comment", text, nullptr, c.with_private ? &priv : nullptr,
                                                        "Add a comment...", 320);
      saved |= out.save;
    };
    h.frame(body);
    // The toolbar's buttons are at least 22 high, their labels at 12 points with 2 above and below.
    float toolbar = 22;
    for (const char* label : {"B", "\u2022", "1.", "\U0001F517"})
      toolbar = std::max(toolbar, theme::measure_text(label, 12).y + 4);
    EXPECT_NEAR(out.response.rect.min.y, 20 + 10 + toolbar + spacing + 6, 0.5f) << c.name;
    const float editor_bottom = out.response.rect.max.y;
    int save_top = -1;
    for (int y = static_cast<int>(editor_bottom); y < 400 && save_top < 0; ++y) {
      saved = false;
      h.click({20 + 10 + 320 - 3, static_cast<float>(y)}, body);
      if (saved) save_top = y;
    }
    ASSERT_GE(save_top, 0) << c.name;
    float above_row = editor_bottom + spacing + 6;
    if (c.with_private) {
      // The switch's own extent, from the clicks that toggle it.
      int top = -1, bottom = -1;
      for (int y = static_cast<int>(editor_bottom); y < save_top; ++y) {
        const bool was = priv;
        h.click({20 + 10 + 5, static_cast<float>(y)}, body);
        if (priv != was) {
          if (top < 0) top = y;
          bottom = y;
        }
      }
      ASSERT_GE(top, 0) << c.name;
      EXPECT_NEAR(top, editor_bottom + spacing + 6, 1) << c.name;
      above_row = bottom + 1 + spacing + 4;
    }
    EXPECT_NEAR(save_top, above_row, 1) << c.name;
  }
}

// The privacy switch is the toolkit's check box, ticked in the accent; the styled check box with
// its tick in the on-accent colour is the alarm's.
TEST(MarkdownComposer, ThePrivacySwitchIsTheToolkitsCheckBox) {
  Harness h;
  std::string text = "hi";
  bool priv = true;
  markdown::ComposerOutput out;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    out = markdown::render_comment_composer_with_sign("comment", text, nullptr, &priv, "Add a comment...", 320);
  };
  h.move({1270, 790});
  h.frame(body);
  h.frame(body);
  const theme::Tokens t = theme::tokens();
  // Between the editor and the bottom row: the switch alone.
  const ImVec2 min{20, out.response.rect.max.y + 1}, max{20 + 10 + 320, out.response.rect.max.y + 30};
  EXPECT_EQ(theme::testing::vertices_in(t.on_accent, min, max), 0);
  EXPECT_GT(theme::testing::vertices_in(t.accent, min, max), 0);
  EXPECT_TRUE(priv);
}

TEST(MarkdownRender, LinkClickHandsTheUrlToTheOpener) {
  Harness h;
  std::string opened;
  markdown::set_link_opener([&](const std::string& url) { opened = url; });
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    markdown::render("[site](https://example.com/a) and [bad](javascript:alert(1))");
  };
  h.frame(body);
  h.click({30, 28}, body);
  EXPECT_EQ(opened, "https://example.com/a");
  opened.clear();
  h.click({200, 28}, body);  // the refused link is plain text
  EXPECT_EQ(opened, "");
}

TEST(MarkdownRender, LinesTakeRowsOfTheInteractionHeightAndWrap) {
  std::string long_line;
  for (int i = 0; i < 30; ++i) long_line += i % 3 ? "word " : "**bold** ";
  long_line += "[a link at the end](https://example.com/x) " + std::string(60, 'x');  // one word wider than a row
  // A right-to-left line of many links: they go on from the right edge of the next row.
  std::string rtl_links = "\u05e9\u05dc\u05d5\u05dd";
  for (int i = 0; i < 30; ++i) rtl_links += " [\u05e7\u05d9\u05e9\u05d5\u05e8](https://example.com/" + std::to_string(i) + ")";
  struct Case {
    std::string text;
    float size;  // 0: the body style
    bool wraps;
  };
  // A row is the ordinary row height of labels and small controls, or the text's size where that
  // is taller.
  const Case cases[] = {
      {"Hello", 0, false},
      {"Hello", 12, false},
      {"- a bullet", 0, false},
      {"\u05e9\u05dc\u05d5\u05dd", 12, false},       // a right-to-left line
      {"1. \u05e9\u05dc\u05d5\u05dd [\u05e7\u05d9\u05e9\u05d5\u05e8](https://example.com)", 12, false},
      {long_line, 0, true},
      {long_line, 12, true},
      {rtl_links, 12, true},
      {"- " + rtl_links, 0, true},
  };
  for (const auto& c : cases) {
    Harness h;
    float height = 0, right = 0, left = 0, avail = 0, row = 0, leftmost = 1e9f;
    h.frame([&] {
      ImGui::SetCursorScreenPos(ImVec2(20, 20));
      ImGui::BeginChild("comment", ImVec2(300, 700));
      left = ImGui::GetCursorScreenPos().x;
      avail = ImGui::GetContentRegionAvail().x;
      ImDrawList* d = ImGui::GetWindowDrawList();
      const int first = d->VtxBuffer.Size;
      {
        const BodyTextStyle body(c.size);  // (0: the program's body size)
        markdown::render(c.text);
      }
      height = ImGui::GetItemRectSize().y;
      row = std::max(theme::kInteractionHeight, c.size > 0 ? c.size : theme::text_styles().body);
      for (int i = first; i < d->VtxBuffer.Size; ++i) {
        right = std::max(right, d->VtxBuffer[i].pos.x);
        leftmost = std::min(leftmost, d->VtxBuffer[i].pos.x);
      }
      ImGui::EndChild();
    });
    const float rows = height / row;
    EXPECT_GE(leftmost, left - 1) << c.text;
    EXPECT_FLOAT_EQ(rows, std::round(rows)) << c.text;
    EXPECT_EQ(rows > 1, c.wraps) << c.text << " " << rows;
    EXPECT_LE(right, left + avail + 1) << c.text;  // (the strong text's second pass is 0.6 further)
    if (c.wraps) {
      EXPECT_GE(rows, 4) << c.text;
    }
  }
}

}  // namespace
}  // namespace client::theme
