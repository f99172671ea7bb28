// The board's pointer record (which the room is told) is set by a page's own area while it is
// hovered: over a bar of the chrome or a window above a page there is none; over a cropped page
// it is the point across the whole page; over the gap a crop leaves between pages there is none.
// A click of the Text tool opens its input there, and the text typed stays put when it is stored.
#include <algorithm>

#include <gtest/gtest.h>
#include <fmt/format.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <string_view>

#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/sidecar/doc_bridge.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/chrome_app_part_view_support.hpp"

namespace client::app::documents_test {
namespace {

using frame_testing::on_page;

std::optional<canvas::PagePointer> pointer_after_frames(sh::Harness& h, PdfViewerApp& app, sh::Vec2 at) {
  h.move_pointer(at);
  for (int i = 0; i < 3; ++i) h.run_frame(app);
  return app.board->drawn.pointer;
}

TEST_F(AppDocumentsTest, ThePointerRecordIsSetOnlyWhileAPagesAreaIsHovered) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frames_until_idle(*app, 3);

  const sh::Vec2 page_middle = on_page(*app, 0, 0.5f, 0.5f);
  const auto on = pointer_after_frames(h, *app, page_middle);
  ASSERT_TRUE(on.has_value());
  EXPECT_EQ(on->page, 0u);
  EXPECT_NEAR(on->at.x, 0.5f, 0.01f);
  EXPECT_NEAR(on->at.y, 0.5f, 0.01f);
  // The chrome's top bar lies over the board's top edge.
  EXPECT_FALSE(pointer_after_frames(h, *app, {page_middle.x, 8.0f}));
  // Preferences open above the page.
  app->ticks->preferences_open = true;
  EXPECT_FALSE(pointer_after_frames(h, *app, page_middle));
  app->ticks->preferences_open = false;
  EXPECT_TRUE(pointer_after_frames(h, *app, page_middle));
  h.run_frames_until_idle(*app, 2);
}

// A score of 40 blank pages, far more than the board shows at once, open with its pages in.
class LongScoreBoardTest : public AppDocumentsTest {
 protected:
  PdfViewerApp* open_long_score(sh::Harness& h) {
    frame_testing::write_blank_score(docs.path() / "long.pdf", 40);
    PdfViewerApp* app = start(h);
    if (!app->open_file_path(docs.path() / "long.pdf") || !run_until_pages(h, *app)) return nullptr;
    h.run_frames_until_idle(*app, 3);
    return app;
  }
};

// Every page laid out has its body run each frame; the pages off the board end theirs after the
// follow rules, and the count of those is the pages laid out less the pages on the board.
TEST_F(LongScoreBoardTest, EveryPageLaidOutHasItsBodyRunEachFrame) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open_long_score(h);
  ASSERT_NE(app, nullptr);
  for (const float scroll : {0.0f, 6.0f}) {
    SCOPED_TRACE(scroll);
    app->board->canvas.pending_scroll = scroll;
    h.run_frames_until_idle(*app, 4);
    const canvas::BoardDrawn& drawn = app->board->drawn;
    ASSERT_EQ(drawn.page_rects.size(), 40u);
    ASSERT_FALSE(drawn.visible_pages.empty());
    ASSERT_LT(drawn.visible_pages.size(), 40u);
    EXPECT_EQ(drawn.page_bodies, 40u);
    EXPECT_EQ(drawn.bodies_off_board, 40u - drawn.visible_pages.size());
  }
  h.run_frames_until_idle(*app, 2);
}

// In the part view every band laid out has its body run each frame, as every page does in the page
// column: the bands off the board end theirs at once, and their count is the bands laid out less
// the bands that meet the board.
TEST_F(LongScoreBoardTest, EveryBandLaidOutHasItsBodyRunEachFrame) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open_long_score(h);
  ASSERT_NE(app, nullptr);
  std::string pages;
  for (int p = 0; p < 40; ++p)
    pages += fmt::format(R"({}{{"index":{},"systems":[{{"bounds":{{"left":0.1,"top":0.2,"right":0.9,"bottom":0.4}},)"
                         R"("bands":[{{"instrument_id":0,"top":0.2,"bottom":0.3}},)"
                         R"({{"instrument_id":1,"top":0.3,"bottom":0.4}}]}}]}})",
                         p ? "," : "", p);
  const std::string map =
      R"({"version":1,"page_count":40,"instruments":[{"id":0,"name":"Violin","abbrev":"","staves":1},)"
      R"({"id":1,"name":"Cello","abbrev":"","staves":1}],"pages":[)" +
      pages + "]}";
  ASSERT_TRUE(ui::chrome::app_testing::store_score_map(*app, map));
  h.run_frames_until_idle(*app, 4);
  ui::chrome::app_testing::set_shown_parts(*app, {1});
  h.run_frames_until_idle(*app, 8);
  ASSERT_TRUE(app->board->canvas.viewport);
  const theme::Rect visible = *app->board->canvas.viewport;
  for (const float scroll : {0.0f, 6.0f}) {
    SCOPED_TRACE(scroll);
    app->board->canvas.pending_scroll = scroll;
    h.run_frames_until_idle(*app, 4);
    const canvas::BoardDrawn& drawn = app->board->drawn;
    ASSERT_TRUE(drawn.part_view);
    ASSERT_EQ(drawn.bands.size(), 40u);
    std::size_t on_board = 0;
    for (const auto& b : drawn.bands) on_board += b.band.max.y >= visible.min.y && b.band.min.y <= visible.max.y;
    ASSERT_GT(on_board, 0u);
    ASSERT_LT(on_board, 40u);
    EXPECT_EQ(drawn.page_bodies, 40u);
    EXPECT_EQ(drawn.bodies_off_board, 40u - on_board);
  }
  ui::chrome::app_testing::set_shown_parts(*app, {});
  h.run_frames_until_idle(*app, 2);
}

// A stroke begun on a page goes on while the wheel scrolls that page off the board and back: the
// page's area keeps the drag, and the release lays the stroke on the page it was drawn on.
TEST_F(LongScoreBoardTest, AStrokeGoesOnWhileItsPageIsScrolledOffTheBoardAndBack) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open_long_score(h);
  ASSERT_NE(app, nullptr);
  h.tap_key(sh::Key::P);
  h.run_frames_until_idle(*app, 4);
  ASSERT_EQ(app->chrome->current_tool, tools::ToolType::Pen);
  const std::size_t before = strokes_in(*app);

  const sh::Vec2 from = on_page(*app, 0, 0.2f, 0.5f);
  h.move_pointer(from);
  h.press();
  h.run_frame(*app);
  for (int i = 1; i <= 4; ++i) {
    h.move_pointer({from.x + 10.0f * i, from.y});
    h.run_frame(*app);
  }
  // Down until page 0 has left the board, the button still held.
  int wheel = 0;
  while (wheel < 60 && std::find(app->board->drawn.visible_pages.begin(), app->board->drawn.visible_pages.end(), 0u) !=
                           app->board->drawn.visible_pages.end()) {
    h.scroll({0, -1});
    h.run_frame(*app);
    ++wheel;
  }
  const auto& shown = app->board->drawn.visible_pages;
  ASSERT_EQ(std::find(shown.begin(), shown.end(), 0u), shown.end()) << "page 0 is off the board";
  h.move_pointer({from.x + 50.0f, from.y});
  h.run_frame(*app);
  // And back, the pointer over page 0 again, where the stroke ends.
  for (int i = 0; i < wheel + 4; ++i) {
    h.scroll({0, 1});
    h.run_frame(*app);
  }
  const sh::Vec2 to = on_page(*app, 0, 0.6f, 0.5f);
  h.move_pointer(to);
  h.run_frame(*app);
  h.release();
  h.run_frames_until_idle(*app, 8);
  EXPECT_EQ(strokes_in(*app), before + 1);
}

// With the pages cropped to their top 80 %, the pointer is placed across the whole page it is
// over, and over the gap between two pages, where the page above would reach uncropped, it is on
// no page.
TEST_F(AppDocumentsTest, OverACroppedPageThePointerRecordIsTakenAcrossTheWholePage) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  sidecar::write_document_crop(*app->annotations->doc, geometry::DocumentCrop{0, 0, 1, 0.8f, 0});
  h.run_frames_until_idle(*app, 6);
  ASSERT_FLOAT_EQ(app->board->crop.bottom, 0.8f);
  ASSERT_GE(app->board->drawn.page_rects.size(), 2u);

  const auto middle = pointer_after_frames(h, *app, on_page(*app, 0, 0.5f, 0.5f));
  ASSERT_TRUE(middle.has_value());
  EXPECT_EQ(middle->page, 0u);
  EXPECT_NEAR(middle->at.x, 0.5f, 0.01f);
  EXPECT_NEAR(middle->at.y, 0.4f, 0.01f) << "half the shown 80 % is 40 % of the whole page";

  const theme::Rect first = frame_testing::drawn_page_rect(*app, 0);
  const theme::Rect second = frame_testing::drawn_page_rect(*app, 1);
  ASSERT_GE(second.min.y - first.max.y, 2.0f) << "a gap between the pages";
  EXPECT_FALSE(pointer_after_frames(h, *app, {first.center().x, (first.max.y + second.min.y) / 2}))
      << "the gap below a cropped page is not that page";
  ASSERT_LT(second.min.y + 0.05f * second.height(), first.max.y + 400) << "the next page's top is on the board";
  const auto next = pointer_after_frames(h, *app, on_page(*app, 1, 0.5f, 0.05f));
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->page, 1u);
  EXPECT_NEAR(next->at.y, 0.04f, 0.01f);
}


// What a drag across the page does to a mark already selected: the Mover carries the mark the
// drag starts on, a placing tool carries a mark of its own kind it picked up, but a drag that did
// not start on what the tool in hand may take up moves nothing, with no tool in hand too (where
// the markup menu keeps its mark selected).
TEST_F(AppDocumentsTest, ADragMovesOnlyTheMarkTheToolInHandTookUp) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frames_until_idle(*app, 3);
  struct Case {
    const char* what;
    tools::ToolType tool;
    float from_u, from_v;  // where the drag starts on page 0
    bool moves;
  };
  const Case cases[] = {
      {"no tool, a drag on empty paper", tools::ToolType::None, 0.7f, 0.3f, false},
      {"no tool, a drag on the mark itself", tools::ToolType::None, 0.4f, 0.4f, false},
      {"the text tool, a drag on a stroke", tools::ToolType::Text, 0.4f, 0.4f, false},
      {"the Mover, a drag on empty paper", tools::ToolType::Mover, 0.7f, 0.3f, false},
      {"the Mover, a drag on the mark", tools::ToolType::Mover, 0.4f, 0.4f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_one_stroke(*app, 0);
    app->chrome->current_tool = c.tool;
    h.run_frames_until_idle(*app, 3);
    app->board->tools->selection = tools::SelectedItem{tools::selected::Stroke{"s"}};
    const auto before = sidecar::from_doc(*app->annotations->doc).strokes.at("s").points;
    drag_in_frames(h, *app, on_page(*app, 0, c.from_u, c.from_v), on_page(*app, 0, c.from_u + 0.1f, c.from_v + 0.05f),
                   8);
    h.run_frames_until_idle(*app, 3);
    const auto after = sidecar::from_doc(*app->annotations->doc).strokes.at("s").points;
    ASSERT_EQ(after.size(), before.size());
    if (c.moves) {
      EXPECT_NEAR(after[0][0] - before[0][0], 0.1f, 0.02f);
      EXPECT_NEAR(after[0][1] - before[0][1], 0.05f, 0.02f);
    } else {
      EXPECT_EQ(after, before);
    }
  }
  app->chrome->current_tool = tools::ToolType::None;
}

// A click on empty paper with a mark selected lets go of the mark before the tools run: the text
// tool's click then finds nothing selected and opens its entry where the click was.
TEST_F(AppDocumentsTest, AClickBesideASelectedMarkLetsGoOfItBeforeTheToolsRun) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  put_one_stroke(*app, 0);
  app->history->config.username = "ann";
  app->chrome->current_tool = tools::ToolType::Text;
  h.run_frames_until_idle(*app, 3);
  app->board->tools->selection = tools::SelectedItem{tools::selected::Stroke{"s"}};
  frame_testing::click_in_frames(h, *app, on_page(*app, 0, 0.8f, 0.3f));
  h.run_frames_until_idle(*app, 3);
  EXPECT_FALSE(app->board->tools->selection);
  EXPECT_TRUE(app->overlays->text.open) << "the same click opened a text entry";
  EXPECT_NEAR(app->overlays->text.anchor.x, 0.8f, 0.01f);
  app->overlays->text = {};
  app->chrome->current_tool = tools::ToolType::None;
  h.run_frames_until_idle(*app, 3);
}

// A colour no other part of the window paints with.
constexpr tools::Rgba kInk{3, 5, 250, 255};

struct Ink {
  float left = std::numeric_limits<float>::infinity(), right = -std::numeric_limits<float>::infinity();
  float top = std::numeric_limits<float>::infinity();
  int glyph_vertices = 0;
};

// Where the last frame painted letters in `kInk` between the heights `top` and `bottom`: the
// glyphs' quads (a line in the same colour, the caret, is painted from the font's white texel and
// left out).
Ink painted_ink(float top, float bottom) {
  Ink out;
  const ImDrawData* dd = ImGui::GetDrawData();
  if (!dd || !dd->Valid) return out;
  const ImU32 col = IM_COL32(kInk[0], kInk[1], kInk[2], kInk[3]);
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  for (int l = 0; l < dd->CmdListsCount; ++l) {
    const ImDrawList* list = dd->CmdLists[l];
    for (const ImDrawVert& v : list->VtxBuffer) {
      if (v.col != col || (v.uv.x == white.x && v.uv.y == white.y) || v.pos.y < top || v.pos.y > bottom) continue;
      out.left = std::min(out.left, v.pos.x);
      out.right = std::max(out.right, v.pos.x);
      out.top = std::min(out.top, v.pos.y);
      ++out.glyph_vertices;
    }
  }
  return out;
}

// A text typed with the Text tool is shown where it will stay: the letters the input in place
// paints while the text is typed stand where the page paints them once Enter has stored it, for
// a left-to-right text, a right-to-left one, a mixed one and one of two right-to-left lines.
TEST_F(AppDocumentsTest, ATypedTextDoesNotMoveWhenItIsStored) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "ann";
  app->tool_styles->text_color = kInk;
  app->tool_styles->text_size = 16;
  struct Case {
    const char* what;
    const char* first_line;
    const char* second_line;  // after Shift+Enter, when not empty
  };
  const Case cases[] = {
      {"a Latin word", "Allegro", ""},
      {"a Hebrew word", "\u05e9\u05dc\u05d5\u05dd", ""},
      {"two Arabic words", "\u0645\u0631\u062d\u0628\u0627 \u0628\u0643", ""},
      {"Latin with a Hebrew word", "Fine \u05e9\u05dc\u05d5\u05dd", ""},
      {"two Hebrew lines of unequal width", "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd", "\u05e8\u05d1"},
  };
  float v = 0.2f;
  for (const Case& c : cases) {
    app->chrome->current_tool = tools::ToolType::Text;
    h.run_frames_until_idle(*app, 3);
    const sh::Vec2 at = on_page(*app, 0, 0.3f, v);
    frame_testing::click_in_frames(h, *app, at);
    // The text's own band of the page, below the last text's, and no double click.
    const float band_top = at.y - 4, band_bottom = on_page(*app, 0, 0.3f, v + 0.14f).y;
    v += 0.15f;
    ASSERT_TRUE(app->overlays->text.open) << c.what;
    h.text(c.first_line);
    if (*c.second_line) {
      h.run_frames_until_idle(*app, 3);
      h.tap_key(sh::Key::Enter, sh::Modifiers{.shift = true});
      h.run_frames_until_idle(*app, 3);
      h.text(c.second_line);
    }
    h.run_frames_until_idle(*app, 4);
    const Ink typed = painted_ink(band_top, band_bottom);
    ASSERT_GT(typed.glyph_vertices, 0) << c.what << ": the input paints the text in the tool's colour";
    h.tap_key(sh::Key::Enter);
    h.run_frames_until_idle(*app, 6);
    ASSERT_FALSE(app->overlays->text.open) << c.what;
    const Ink stored = painted_ink(band_top, band_bottom);
    ASSERT_EQ(stored.glyph_vertices, typed.glyph_vertices) << c.what << ": the same letters, once";
    EXPECT_NEAR(stored.left, typed.left, 0.5f) << c.what;
    EXPECT_NEAR(stored.right, typed.right, 0.5f) << c.what;
    EXPECT_NEAR(stored.top, typed.top, 0.5f) << c.what;
  }
  app->chrome->current_tool = tools::ToolType::None;
  h.run_frames_until_idle(*app, 3);
}

// The three inputs a typed word goes into, and whether the one asked for is open.
enum class Input { Text, NewComment, StoredComment };
bool input_open(const PdfViewerApp& app, Input input) {
  switch (input) {
    case Input::Text: return app.overlays->text.open;
    case Input::NewComment: return app.overlays->composer.open;
    case Input::StoredComment: return app.overlays->composer.editing_id.has_value();
  }
  return false;
}

// An empty comment of ann's at (0.3, 0.3) on page 0, id "stored-note".
void store_empty_note(PdfViewerApp& app) {
  model::CommentData note;
  note.id = "stored-note";
  note.author = "ann";
  note.page_index = 0;
  note.pos = {0.3f, 0.3f};
  store_comment(app, note);
}

// Words typed into a text, a new comment or the edit of a stored comment while the wheel has
// taken its page off the board go in with the rest: the input keeps the keyboard while its page is
// away and stands there again when the page comes back.
TEST_F(LongScoreBoardTest, WordsTypedWhileTheirPageIsOffTheBoardGoIn) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = open_long_score(h);
  ASSERT_NE(app, nullptr);
  app->history->config.username = "ann";
  struct Case {
    const char* what;
    Input input;
  };
  const Case cases[] = {
      {"a text", Input::Text},
      {"a new comment", Input::NewComment},
      {"the edit of a stored comment", Input::StoredComment},
  };
  for (const Case& c : cases) {
    const char* what = c.what;
    auto typed = [&]() -> const std::string& {
      return c.input == Input::Text ? app->overlays->text.buffer : app->overlays->composer.buffer;
    };
    auto open = [&] { return input_open(*app, c.input); };
    if (c.input == Input::StoredComment) {
      // The empty comment opened for editing by the Mover's double click.
      store_empty_note(*app);
      app->chrome->current_tool = tools::ToolType::Mover;
      h.run_frames_until_idle(*app, 3);
      h.advance(std::chrono::seconds(1));
      h.move_pointer(on_page(*app, 0, 0.3f, 0.3f));
      for (int i = 0; i < 2; ++i) {
        h.press();
        h.run_frames_until_idle(*app, 4);
        h.release();
        h.run_frames_until_idle(*app, 4);
      }
      ASSERT_EQ(app->overlays->composer.editing_id, std::optional<std::string>("stored-note")) << what;
    } else {
      app->chrome->current_tool = c.input == Input::Text ? tools::ToolType::Text : tools::ToolType::Comment;
      h.run_frames_until_idle(*app, 3);
      frame_testing::click_in_frames(h, *app, on_page(*app, 0, 0.3f, 0.3f));
    }
    ASSERT_TRUE(open()) << what;
    h.text("ab");
    h.run_frames_until_idle(*app, 3);
    ASSERT_EQ(typed(), "ab") << what << ": typed while the page is on the board";
    // The wheel over the page, left of the input, until page 0 has left the board.
    h.move_pointer(on_page(*app, 0, 0.1f, 0.8f));
    h.run_frame(*app);
    int wheel = 0;
    while (wheel < 80 && app->board->drawn.page_rects[0].max.y >= app->board->canvas.viewport->min.y) {
      h.scroll({0, -1});
      h.run_frame(*app);
      ++wheel;
    }
    ASSERT_LT(app->board->drawn.page_rects[0].max.y, app->board->canvas.viewport->min.y) << what;
    h.text("cd");
    h.run_frames_until_idle(*app, 3);
    EXPECT_TRUE(open()) << what;
    EXPECT_EQ(typed(), "abcd") << what << ": typed while the page is off the board";
    for (int i = 0; i < wheel + 4; ++i) {
      h.scroll({0, 1});
      h.run_frame(*app);
    }
    h.run_frames_until_idle(*app, 3);
    h.text("e");
    h.run_frames_until_idle(*app, 3);
    EXPECT_EQ(typed(), "abcde") << what << ": and on once it is back";
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 4);
    ASSERT_FALSE(open()) << what;
  }
}


// Each letter as a keyboard sends it: its key goes down, the letter comes, its key goes up.
void type_as_keys(sh::Harness& h, std::string_view letters) {
  for (const char ch : letters) {
    const sh::Key key = ch == ' ' ? sh::Key::Space
                                  : static_cast<sh::Key>(static_cast<int>(sh::Key::A) +
                                                         (std::tolower(static_cast<unsigned char>(ch)) - 'a'));
    h.key(key, true);
    h.text(std::string(1, ch));
    h.key(key, false);
  }
}

// A letter typed just before the input commits is in the stored text, however the letters and the
// commit fall into frames: all in the frame of the Enter or of a click outside the input, only the
// last letter in that frame, or the last letter in the frame before it. For a new text, a new
// comment and the edit of a stored comment.
TEST_F(AppDocumentsTest, ALetterTypedJustBeforeTheInputCommitsIsStored) {
  sh::Harness& h = shared_harness();
  enum class Timing { AllWithEnd, LastLetterWithEnd, LastLetterFrameBefore };
  enum class End { Enter, ClickElsewhere };
  const std::string word = "Breathe here";
  for (const Input input : {Input::Text, Input::NewComment, Input::StoredComment}) {
    for (const Timing timing : {Timing::AllWithEnd, Timing::LastLetterWithEnd, Timing::LastLetterFrameBefore}) {
      for (const End end : {End::Enter, End::ClickElsewhere}) {
        const std::string what = fmt::format("input {} timing {} end {}", static_cast<int>(input),
                                             static_cast<int>(timing), static_cast<int>(end));
        PdfViewerApp* app = start(h);
        ASSERT_TRUE(app->open_file_path(score())) << what;
        ASSERT_TRUE(run_until_pages(h, *app)) << what;
        app->history->config.username = "ann";
        h.run_frames_until_idle(*app, 3);
        auto open = [&] { return input_open(*app, input); };
        if (input == Input::StoredComment) {
          // The empty comment opened for editing by a click of the Comment tool.
          store_empty_note(*app);
          app->chrome->current_tool = tools::ToolType::Comment;
          h.run_frames_until_idle(*app, 3);
          frame_testing::click_in_frames(h, *app, on_page(*app, 0, 0.3f, 0.3f));
        } else {
          app->chrome->current_tool = input == Input::Text ? tools::ToolType::Text : tools::ToolType::Comment;
          h.run_frames_until_idle(*app, 3);
          frame_testing::click_in_frames(h, *app, on_page(*app, 0, 0.3f, 0.3f));
        }
        ASSERT_TRUE(open()) << what;
        const std::string head = word.substr(0, word.size() - 1), last = word.substr(word.size() - 1);
        switch (timing) {
          case Timing::AllWithEnd:
            type_as_keys(h, word);
            break;
          case Timing::LastLetterWithEnd:
            type_as_keys(h, head);
            h.run_frames_until_idle(*app, 4);
            type_as_keys(h, last);
            break;
          case Timing::LastLetterFrameBefore:
            type_as_keys(h, word);
            h.run_frames_until_idle(*app, 4);
            break;
        }
        if (end == End::ClickElsewhere) {
          // Outside the input, where the tool opens another, which Escape lets go.
          h.move_pointer(on_page(*app, 0, 0.05f, 0.05f));
          h.press();
          h.release();
          h.run_frames_until_idle(*app, 6);
          h.tap_key(sh::Key::Escape);
        } else {
          h.tap_key(sh::Key::Enter);
        }
        h.run_frames_until_idle(*app, 6);
        EXPECT_FALSE(open()) << what << ": the input commits";
        const sidecar::SidecarState stored = sidecar::from_doc(*app->annotations->doc);
        std::vector<std::string> texts;
        if (input == Input::Text) {
          for (const auto& [id, t] : stored.texts) texts.push_back(t.text);
        } else {
          for (const auto& [id, c] : stored.comments) texts.push_back(c.text);
        }
        EXPECT_EQ(texts, std::vector<std::string>{word}) << what;
      }
    }
  }
}

// A press where the tool in hand may take nothing up lets go of both the selection and the mark
// the tools hold: a covering tape keeps the Mover from the mark under it (the tape itself too),
// and with no tool in hand nothing is ever taken up. The tape tool takes up the tape itself.
TEST_F(AppDocumentsTest, APressWhereNothingMayBeTakenUpLetsGoOfBothSelections) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  h.run_frames_until_idle(*app, 3);
  const tools::SelectedItem tape_item{tools::selected::MaskingTape{"tape"}};
  const tools::SelectedItem stroke_item{tools::selected::Stroke{"s"}};
  struct Case {
    const char* what;
    tools::ToolType tool;
    bool drag;
    float u, v;  // where the press falls on page 0
    std::optional<tools::SelectedItem> selected, held;  // afterwards
  };
  const Case cases[] = {
      {"the Mover, a click on the stroke under the tape", tools::ToolType::Mover, false, 0.4f, 0.4f, {}, {}},
      {"the Mover, a drag on the stroke under the tape", tools::ToolType::Mover, true, 0.42f, 0.42f, {}, {}},
      {"no tool, a click on empty paper", tools::ToolType::None, false, 0.8f, 0.2f, {}, {}},
      {"no tool, a drag on empty paper", tools::ToolType::None, true, 0.8f, 0.25f, {}, {}},
      {"no tool, a click on the stroke", tools::ToolType::None, false, 0.25f, 0.25f, {}, {}},
      {"the Mover, a click on the stroke beside the tape", tools::ToolType::Mover, false, 0.56f, 0.56f, stroke_item,
       stroke_item},
      // A drag takes up without holding: the held slot keeps what it held.
      {"the tape tool, a drag on the tape", tools::ToolType::MaskingTape, true, 0.4f, 0.4f, tape_item, tape_item},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_one_stroke(*app, 0);
    shared::masking_tape::MaskingTapeData tape;
    tape.id = "tape";
    tape.shape = shared::masking_tape::MaskShape::Box;
    tape.start = {0.3f, 0.3f};
    tape.end = {0.5f, 0.5f};
    store_mask(*app, tape);
    app->chrome->current_tool = c.tool;
    h.run_frames_until_idle(*app, 3);
    app->board->tools->selection = tape_item;
    app->board->tools->page.held = tape_item;
    const auto before = sidecar::from_doc(*app->annotations->doc).strokes.at("s").points;
    const sh::Vec2 at = on_page(*app, 0, c.u, c.v);
    if (c.drag)
      drag_in_frames(h, *app, at, on_page(*app, 0, c.u + 0.05f, c.v + 0.05f), 8);
    else
      frame_testing::click_in_frames(h, *app, at);
    h.run_frames_until_idle(*app, 3);
    EXPECT_EQ(app->board->tools->selection, c.selected);
    EXPECT_EQ(app->board->tools->page.held, c.held);
    EXPECT_EQ(sidecar::from_doc(*app->annotations->doc).strokes.at("s").points, before) << "the stroke stays put";
  }
  app->chrome->current_tool = tools::ToolType::None;
  app->board->tools->selection.reset();
  app->board->tools->page.held.reset();
  h.run_frames_until_idle(*app, 3);
}

// A drag that runs past the page's edge hands the pen places along the edge: the stroke stays on
// the page.
TEST_F(AppDocumentsTest, APenStrokeDraggedPastThePageEdgeStaysOnThePage) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  app->chrome->current_tool = tools::ToolType::Pen;
  h.run_frames_until_idle(*app, 3);
  const std::size_t before = sidecar::from_doc(*app->annotations->doc).strokes.size();
  const theme::Rect page = frame_testing::drawn_page_rect(*app, 0);
  drag_in_frames(h, *app, on_page(*app, 0, 0.8f, 0.3f), {page.max.x + 40, on_page(*app, 0, 0.8f, 0.35f).y}, 10);
  h.run_frames_until_idle(*app, 3);
  const auto strokes = sidecar::from_doc(*app->annotations->doc).strokes;
  ASSERT_EQ(strokes.size(), before + 1);
  float right = 0;
  for (const auto& [id, s] : strokes)
    for (const auto& p : s.points) {
      right = std::max(right, p[0]);
      EXPECT_GE(p[0], 0.0f);
      EXPECT_LE(p[0], 1.0f);
    }
  EXPECT_FLOAT_EQ(right, 1.0f) << "the stroke runs along the page's right edge";
  app->chrome->current_tool = tools::ToolType::None;
  h.run_frames_until_idle(*app, 3);
}

}  // namespace
}  // namespace client::app::documents_test

namespace client::app::documents_test {
namespace {

// The letters typed in the very first input after the click that opens a new text go into it:
// its field has the keys from the frame that opened it, so none of them picks a tool (the "B" of
// "Breathe" would take up the Barre and drop the text).
TEST_F(AppDocumentsTest, ANewTextTakesTheLettersTypedRightAfterItsClick) {
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h);
  ASSERT_TRUE(app->open_file_path(score()));
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.username = "ann";
  app->chrome->current_tool = tools::ToolType::Text;
  h.run_frames_until_idle(*app, 3);
  h.move_pointer(on_page(*app, 0, 0.3f, 0.3f));
  h.run_frame(*app);
  h.press();
  h.run_frame(*app);
  h.release();
  h.run_frame(*app);
  ASSERT_TRUE(app->overlays->text.open);
  ASSERT_FALSE(app->overlays->text.editing_id);
  type_as_keys(h, "Breathe");
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(app->chrome->current_tool, tools::ToolType::Text);
  EXPECT_TRUE(app->overlays->text.open);
  EXPECT_EQ(app->overlays->text.buffer, "Breathe");
}

}  // namespace
}  // namespace client::app::documents_test
