// The overlays' room part and their layers' step are called over the overlays' state with a record
// of what they read, and ask the board, the document's zoom and the follow state for what they
// cannot do themselves as typed commands: a follower's fitted zoom, the follower's own span armed
// or called off, the presenter's latest framing kept, a page to bring into view.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays.hpp"
#include "client/src/overlays/overlays_layers.hpp"
#include "client/src/overlays/overlays_page.hpp"
#include "client/src/overlays/overlays_room.hpp"
#include "client/src/overlays/overlays_room_inputs.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "client/src/canvas/board_draw.hpp"
#include "client/src/canvas/paint/page_markups.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "shared/src/room_messages/room_messages.hpp"
#include "client/src/canvas/overlays/arrival_toast.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/theme/controls.hpp"
#include "imgui_internal.h"
#include "platform/src/shell/harness.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
namespace rm = shared::room_messages;
namespace vs = canvas::overlays::viewport_share;
using commands::Command;
namespace room = overlays::room;

// A frame of its own, with no toolkit context: what the room part draws it leaves out.
struct RoomTestFrame {
  sh::Instant start = sh::Clock::now();
  sh::Instant now = start + std::chrono::seconds(3);
  std::shared_ptr<sh::RepaintSignal> signal = std::make_shared<sh::RepaintSignal>([t = now] { return t; }, [] {});
  sh::FrameRequests requests;
  sh::Frame frame{nullptr, signal, start, now, {}, requests};
};

const std::vector<geometry::PageSize> kFollowedPages{{600, 800}, {600, 800}};

// A follower of "teacher" in room "R1", on a board 900 wide showing the first of two pages.
overlays::OverlaysRoomInputs teacher_follower() {
  overlays::OverlaysRoomInputs in;
  in.room_code = "R1";
  in.me = "pupil";
  in.presenter.active = "teacher";
  in.presenter.following = true;
  in.follow_flag = true;
  in.board_frame = true;
  in.viewport = theme::Rect{{0, 0}, {900, 700}};
  in.page_count = kFollowedPages.size();
  in.page_sizes = kFollowedPages;
  in.zoom = 1.0f;
  return in;
}

// "teacher" presenting in room "R1" on a board 1,600 × 900.
overlays::OverlaysRoomInputs teacher_presenting() {
  overlays::OverlaysRoomInputs in = teacher_follower();
  in.me = "teacher";
  in.presenter = {std::string("teacher"), true, false, true};
  in.follow_flag = false;
  in.viewport = theme::Rect{{0, 0}, {1600, 900}};
  return in;
}

std::vector<Command> queued_kinds(const commands::Commands& out) {
  std::vector<Command> k;
  for (const auto& q : out.queued) k.push_back(q.command);
  return k;
}

struct RoomCallRow {
  const char* name;
  std::function<void(overlays::OverlaysState&, overlays::OverlaysRoomInputs&)> arrange;
  std::function<void(overlays::OverlaysState&, const overlays::OverlaysRoomInputs&, commands::Commands&, sh::Frame&)>
      call;
  std::vector<Command> queued;
};

TEST(AppOverlaysRoomCommands, EachCallQueuesWhatItAsksOfTheOthers) {
  rm::ViewportUpdate from_teacher;
  from_teacher.room_code = "R1";
  from_teacher.user = "teacher";
  from_teacher.viewport_page = 1;
  from_teacher.viewport_center = rm::Point{0.5f, 0.5f};
  from_teacher.viewport_span = rm::Point{0.4f, 0.3f};
  rm::ViewportUpdate from_pupil = from_teacher;
  from_pupil.user = "another pupil";
  const std::vector<RoomCallRow> rows = {
      {"a follower's fit to the presenter's framing sets the zoom",
       [](overlays::OverlaysState& o, overlays::OverlaysRoomInputs&) {
         o.room_view.presenter_viewport = vs::PendingFraming{0, {0.5f, 0.5f}, {{0.25f, 0.25f}}};
       },
       [](auto& o, auto& in, auto& out, auto& f) { room::follow_zoom(o, in, out, f); },
       {Command::SetFollowZoom}},
      {"without a framing waiting the zoom stays",
       [](overlays::OverlaysState&, overlays::OverlaysRoomInputs&) {},
       [](auto& o, auto& in, auto& out, auto& f) { room::follow_zoom(o, in, out, f); },
       {}},
      {"following that ends calls off the own span's write",
       [](overlays::OverlaysState& o, overlays::OverlaysRoomInputs& in) {
         o.was_following = true;
         in.follow_flag = false;
       },
       [](auto& o, auto& in, auto& out, auto& f) { room::follow_zoom(o, in, out, f); },
       {Command::CancelZoomSpanWrite}},
      {"a user's zoom while following arms the own span's write",
       [](overlays::OverlaysState&, overlays::OverlaysRoomInputs&) {},
       [](auto& o, auto& in, auto& out, auto& f) { room::note_user_zoom_change(o, in, out, f.now()); },
       {Command::ArmZoomSpanWrite}},
      {"a user's zoom outside a room is the board's alone",
       [](overlays::OverlaysState&, overlays::OverlaysRoomInputs& in) { in = overlays::OverlaysRoomInputs{}; },
       [](auto& o, auto& in, auto& out, auto& f) { room::note_user_zoom_change(o, in, out, f.now()); },
       {}},
      {"the badge's Match calls off the span's pending write",
       [](overlays::OverlaysState&, overlays::OverlaysRoomInputs&) {},
       [](auto& o, auto&, auto& out, auto&) { room::match_presenter_zoom(o, out, 0.4f); },
       {Command::CancelZoomSpanWrite}},
      {"the presenter's report is kept for the follow state",
       [](overlays::OverlaysState&, overlays::OverlaysRoomInputs&) {},
       [&](auto& o, auto& in, auto& out, auto&) { room::take_viewport(o, in, out, from_teacher); },
       {Command::KeepPresenterView}},
      {"another participant's report is not",
       [](overlays::OverlaysState&, overlays::OverlaysRoomInputs&) {},
       [&](auto& o, auto& in, auto& out, auto&) { room::take_viewport(o, in, out, from_pupil); },
       {}},
      {"nothing is kept while nobody presents",
       [](overlays::OverlaysState&, overlays::OverlaysRoomInputs& in) { in.presenter = {}; },
       [&](auto& o, auto& in, auto& out, auto&) { room::take_viewport(o, in, out, from_teacher); },
       {}},
  };
  for (const RoomCallRow& row : rows) {
    SCOPED_TRACE(row.name);
    client::frame::OwnedState<overlays::OverlaysState> o = overlays::make_state();
    overlays::OverlaysRoomInputs in = teacher_follower();
    row.arrange(*o, in);
    RoomTestFrame bf;
    commands::Commands out;
    row.call(*o, in, out, bf.frame);
    EXPECT_EQ(queued_kinds(out), row.queued);
  }
}

TEST(AppOverlaysRoomCommands, TheCommandsCarryTheirMomentAndWhatTheyTake) {
  RoomTestFrame bf;
  overlays::OverlaysRoomInputs in = teacher_follower();
  {
    client::frame::OwnedState<overlays::OverlaysState> o = overlays::make_state();
    o->room_view.presenter_viewport = vs::PendingFraming{0, {0.5f, 0.5f}, {{0.25f, 0.25f}}};
    commands::Commands out;
    room::follow_zoom(*o, in, out, bf.frame);
    ASSERT_EQ(out.queued.size(), 1u);
    const auto* z = std::get_if<commands::ZoomTo>(&out.queued[0].payload);
    ASSERT_NE(z, nullptr);
    EXPECT_GT(z->zoom, in.zoom) << "a quarter of the page in view is a closer zoom than the whole page's";
  }
  {
    client::frame::OwnedState<overlays::OverlaysState> o = overlays::make_state();
    commands::Commands out;
    room::note_user_zoom_change(*o, in, out, bf.now);
    ASSERT_EQ(out.queued.size(), 1u);
    EXPECT_EQ(out.queued[0].payload, commands::Payload(commands::At{bf.now}));
    EXPECT_TRUE(o->followed_zoom_span.has_value()) << "the follower's own span is the state's";
  }
  {
    client::frame::OwnedState<overlays::OverlaysState> o = overlays::make_state();
    commands::Commands out;
    rm::ViewportUpdate u;
    u.room_code = "R1";
    u.user = "teacher";
    u.viewport_page = 0;
    u.viewport_center = rm::Point{0.3f, 0.6f};
    room::take_viewport(*o, in, out, u);
    ASSERT_EQ(out.queued.size(), 1u);
    EXPECT_EQ(out.queued[0].payload, commands::Payload(u));
  }
}

// The layers' step before the board brings the presenter's framing into view: a page out of view
// is asked for, one in view is left where it is.
// The layers' and the page's calls into the others, doing nothing: these steps are read here for
// the scrolls they ask, which need none of them.
class NoLayersCalls final : public overlays::OverlaysLayersCalls {
 public:
  void open_window(const model::CommentData&, theme::Vec2, canvas::overlays::ActionSlots*) const override {}
  const canvas::overlays::BarFixerLayers& bar_fix_layers() const override { return no_bar_fixes; }

 private:
  class NoBarFixes final : public canvas::overlays::BarFixerLayers {
   public:
    std::optional<canvas::overlays::BarFixerPage> bar_fixer(std::uint16_t) const override { return std::nullopt; }
    std::optional<canvas::overlays::FixesPage> fixes(std::uint16_t, const platform::crdt::Doc*) const override {
      return std::nullopt;
    }
    void bar_band_drawn(const theme::Rect&) const override {}
    bool take_fix_written() const override { return false; }
  } no_bar_fixes;
};
class NoPageCalls final : public overlays::OverlaysPageCalls {
 public:
  std::optional<canvas::overlays::ListenerPage> listener(std::uint16_t) const override { return std::nullopt; }
  std::vector<std::array<float, 4>> fingering_masks(std::uint16_t) const override { return {}; }
  std::optional<std::string> playing_tape() const override { return std::nullopt; }
  bool has_hidden_notes(const shared::masking_tape::MaskingTapeData&) const override { return false; }
  shared::masking_tape::Cover mask_cover(std::string_view, std::uint64_t) const override { return {}; }
  void write_comment(const model::CommentData&, bool, const canvas::overlays::CommentContext::Sign&) const override {}
  bool edit_comment(const std::string&, std::string_view, bool,
                    const canvas::overlays::CommentContext::Sign&) const override {
    return false;
  }
  std::optional<model::CommentData> find_comment(std::string_view) const override { return std::nullopt; }
  bool commit_text_edit(const std::string&) const override { return false; }
  bool commit_fretboard_editor() const override { return false; }
  void instrument_overlay(canvas::overlays::editors::Overlay, const canvas::paint::PagePlacement&) const override {}
};

TEST(AppOverlaysRoomCommands, ThePresentersPageOutOfViewIsAskedForBeforeTheBoard) {
  struct Case {
    const char* name;
    std::vector<std::size_t> visible;
    std::vector<commands::Queued> scrolls;
  };
  const Case cases[] = {
      {"the second page out of view", {0}, {{Command::ScrollToPage, commands::PageScroll{1}}}},
      {"the second page in view", {0, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas::BoardDrawn drawn;
    drawn.visible_pages = c.visible;
    overlays::OverlaysLayersInputs in;
    in.room = teacher_follower();
    in.room.drawn = &drawn;
    client::frame::OwnedState<overlays::OverlaysState> o = overlays::make_state();
    o->room_view.presenter_viewport = vs::PendingFraming{1, {0.5f, 0.5f}, std::nullopt};
    RoomTestFrame bf;
    commands::Commands out;
    const NoLayersCalls calls;
    ASSERT_TRUE(overlays::layers::read_comments(*o, in));
    overlays::layers::gather(*o, in, calls, out, bf.frame);
    std::vector<commands::Queued> scrolls;
    for (const auto& q : out.queued)
      if (q.command == Command::ScrollToPage || q.command == Command::ScrollBoardBy) scrolls.push_back(q);
    EXPECT_EQ(scrolls, c.scrolls);
  }
}

// On a page laid out, a follower's board scrolls by the presenter's framing there as a command; a
// framing of another page waits for that page. The page's own step before its overlays puts its
// layers in and scrolls nothing (the board runs the follow as the page's scroll rule).
TEST(OverlaysPageStep, AFollowerScrollsToThePresentersFramingByACommand) {
  struct Case {
    const char* name;
    std::uint64_t framed_page;
    std::vector<commands::Queued> scrolls;
  };
  // The page fills 600 x 800 from the board's top, its window is 700 high: a framing centred at
  // three quarters of the page height puts its focus 600 down, 250 below the window's centre.
  const Case cases[] = {
      {"the framing on this page", 0, {{Command::ScrollBoardBy, commands::ScrollBy{250.0f / 700.0f, -150}}}},
      {"the framing on another page", 1, {}},
  };
  const theme::Rect full{{0, 0}, {600, 800}}, visible{{0, 0}, {900, 700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client::frame::OwnedState<overlays::OverlaysState> o = overlays::make_state();
    o->room_view.presenter_viewport = vs::PendingFraming{c.framed_page, {0.5f, 0.75f}, std::nullopt};
    overlays::OverlaysPageInputs in;
    commands::Commands out;
    overlays::page_step::presenter_follow(*o, in, 0, full, visible, out);
    EXPECT_EQ(out.queued, c.scrolls);

    canvas::paint::MarkupInput m;
    m.placement.page_index = 0;
    m.placement.page_rect = full;
    m.placement.visible = visible;
    board::BoardTools t;
    // No document: the inputs in place are left out, the layers are not.
    overlays::page_step::page(*o, in, std::make_shared<NoPageCalls>(), t, m);
    EXPECT_TRUE(static_cast<bool>(m.hooks[canvas::overlays::kTapeLayer]));
  }
}

// A room where another participant's mark arrived on the page in view 150 ms ago: the vignette
// is rising.
struct VignetteScene {
  sync::RoomSession session;
  client::frame::OwnedState<overlays::OverlaysState> o = overlays::make_state();
  overlays::OverlaysRoomInputs in = teacher_follower();
  commands::Commands out;
  VignetteScene() {
    canvas::overlays::ArrivalIntake intake;
    intake.visible_pages = {0};
    EXPECT_TRUE(canvas::overlays::ingest_markup_arrival(session.arrival_flash, intake, "ben", 0, "Text", 0.5f, 0.5f, 1000));
    o->arrival_now = 1150;
    in.session = &session;
  }
};

// Another participant's new mark lights the board's edges over the pages but under the chrome's
// bars and windows: the vignette is painted on the board's own window, none of it in front.
TEST(AppOverlaysRoomCommands, TheArrivalVignetteLiesOverThePagesAndUnderTheChrome) {
  sh::Harness h;
  VignetteScene scene;
  auto& [session, o, in, out] = scene;
  int board_added = -1, front_added = -1;
  h.run_ui([&](sh::Frame& f) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(900, 700));
    ImGui::Begin("##board");
    ImGui::End();
    ImGuiWindow* board = ImGui::FindWindowByName("##board");
    const int board_before = board->DrawList->VtxBuffer.Size;
    const int front_before = ImGui::GetForegroundDrawList()->VtxBuffer.Size;
    room::arrivals(*o, in, out, f);
    board_added = board->DrawList->VtxBuffer.Size - board_before;
    front_added = ImGui::GetForegroundDrawList()->VtxBuffer.Size - front_before;
  });
  EXPECT_GT(board_added, 0) << "the vignette is on the board";
  EXPECT_EQ(front_added, 0) << "nothing of it lies over the chrome";
}

// Before the board has a rectangle the vignette lights the screen's edges: its outer corners are
// the screen's, in amber.
TEST(AppOverlaysRoomCommands, TheArrivalVignetteLightsTheScreenUntilTheBoardHasARectangle) {
  sh::Harness h;
  VignetteScene scene;
  auto& [session, o, in, out] = scene;
  in.viewport.reset();
  bool corner = false;
  int added = -1, over_windows = -1;
  h.run_ui([&](sh::Frame& f) {
    // With no board window it lies behind the windows, under the floating bars, not over them.
    ImDrawList* back = ImGui::GetBackgroundDrawList();
    ImDrawList* front = ImGui::GetForegroundDrawList();
    const int before = back->VtxBuffer.Size, front_before = front->VtxBuffer.Size;
    room::arrivals(*o, in, out, f);
    added = back->VtxBuffer.Size - before;
    over_windows = front->VtxBuffer.Size - front_before;
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    for (int i = before; i < back->VtxBuffer.Size; ++i) {
      const ImDrawVert& v = back->VtxBuffer[i];
      if (v.pos.x == screen.x && v.pos.y == screen.y && (v.col >> IM_COL32_A_SHIFT & 0xFF) > 0) corner = true;
    }
  });
  EXPECT_GT(added, 0) << "the vignette is painted without a board rectangle";
  EXPECT_EQ(over_windows, 0) << "nothing of it over the floating bars";
  EXPECT_TRUE(corner) << "its outer corner is the screen's";
}

// A mark added on a page out of view is named on a toast that is one of the chrome's floating
// islands: a card of the island's own drawing, recorded with the frame's islands so that the
// tools keep off it, hanging by its top centre 64 points below the board's top.
// A follower's room with one arrival on a page out of view, whose toast is drawn frame by frame.
struct ToastScene {
  sync::RoomSession session;
  canvas::overlays::ArrivalIntake intake;  // no page on screen
  client::frame::OwnedState<overlays::OverlaysState> o = overlays::make_state();
  overlays::OverlaysRoomInputs in = teacher_follower();
  commands::Commands out;
  explicit ToastScene(const std::string& author) {
    EXPECT_TRUE(canvas::overlays::ingest_markup_arrival(session.arrival_flash, intake, author, 1, "Text", 0.5f, 0.5f, 1000));
    o->arrival_now = 1150;
    in.session = &session;
  }
  void frames(sh::Harness& h, int n) {
    for (int i = 0; i < n; ++i)
      h.run_ui([&](sh::Frame& f) {
        ui::chrome::begin_frame(f.imgui());
        room::arrival_toast(*o, in, out, f);
      });
  }
};

TEST(AppOverlaysRoomCommands, TheArrivalToastIsAFloatingIslandOfTheChrome) {
  sh::Harness h;
  ToastScene scene("ben");
  auto& [session, intake, o, in, out] = scene;
  ImGuiContext* const islands = h.imgui();
  scene.frames(h, 3);
  const std::optional<theme::Rect> card = ui::chrome::rect_of(islands, "markup_arrival_toast");
  ASSERT_TRUE(card) << "the toast is recorded as an island";
  EXPECT_TRUE(ui::chrome::covers(islands, card->center()));
  EXPECT_NEAR(card->center().x, in.viewport->center().x, 1);
  EXPECT_FLOAT_EQ(card->min.y, in.viewport->min.y + 64);
  const ImGuiWindow* w = ImGui::FindWindowByName("markup_arrival_toast");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Flags & ImGuiWindowFlags_NoBackground) << "the card is the island's, not the toolkit's window";
  // One row: the star, 2 points, the message, 2 points and 6 more, "Jump", within the padding.
  float message = 0, chip = 0;
  h.run_ui([&](sh::Frame&) {
    message = theme::text_width({"ben added Text on Page 2", 13, {}, theme::serif_font(13).family});
    chip = theme::button_width_of(theme::chip("Jump", theme::ChipStyle{{}, {}, {}, 13}));
  });
  EXPECT_NEAR(card->width(), 16 + 2 + message + 2 + 6 + chip + 2 * ui::chrome::kIslandPadding, 0.5f);

  // "Jump" on the island takes the board to the mark's page.
  // The chip ends the island's row: a point just inside the card's padding at its middle.
  h.move_pointer({card->max.x - ui::chrome::kIslandPadding - 8, card->center().y});
  scene.frames(h, 1);
  h.press();
  scene.frames(h, 1);
  h.release();
  scene.frames(h, 2);
  const auto scroll = std::find_if(out.queued.begin(), out.queued.end(),
                                   [](const commands::Queued& q) { return q.command == Command::ScrollToPage; });
  ASSERT_NE(scroll, out.queued.end()) << "Jump asks for the mark's page";
  EXPECT_EQ(*scroll, (commands::Queued{Command::ScrollToPage, commands::PageScroll{1}}));
  out.queued.clear();
  // The toast went with the Jump; a new arrival brings one back for the window's edge below.
  ASSERT_TRUE(canvas::overlays::ingest_markup_arrival(session.arrival_flash, intake, "ben", 1, "Text", 0.5f, 0.5f, 1100));

  // On a board narrower than the toast at the window's left edge the toast is kept inside the
  // window rather than hung half outside it.
  in.viewport = theme::Rect{{0, 0}, {60, 700}};
  scene.frames(h, 3);
  const std::optional<theme::Rect> kept = ui::chrome::rect_of(islands, "markup_arrival_toast");
  ASSERT_TRUE(kept);
  EXPECT_GT(kept->width(), 60) << "the toast is wider than the board";
  EXPECT_NEAR(kept->min.x, 0, 1);
}

// The toast is kept inside the window from the first frame it is drawn in: at the window's left
// edge, over a board narrower than itself, its card never starts left of the window.
TEST(AppOverlaysRoomCommands, TheArrivalToastsFirstFramesStayInsideTheWindow) {
  sh::Harness h;
  ToastScene scene("ben");
  scene.in.viewport = theme::Rect{{0, 0}, {60, 700}};
  for (int frame = 1; frame <= 4; ++frame) {
    SCOPED_TRACE(frame);
    scene.frames(h, 1);
    const std::optional<theme::Rect> card = ui::chrome::rect_of(h.imgui(), "markup_arrival_toast");
    ASSERT_TRUE(card);
    EXPECT_GE(card->min.x, -0.5f);
    if (frame >= 2) {
      EXPECT_GT(card->width(), 60) << "drawn at its size";
    }
  }
}

// The toast's row wraps: in a window too narrow for the message and "Jump" side by side, the chip
// goes to a line of its own below the message, and the card stays inside the window.
TEST(AppOverlaysRoomCommands, TheArrivalToastsRowWrapsWhereTheWindowEnds) {
  sh::Harness h;
  const auto card_for = [&](const std::string& author) {
    ToastScene scene(author);
    scene.frames(h, 3);
    return ui::chrome::rect_of(h.imgui(), "markup_arrival_toast");
  };
  // A name that leaves the message just room enough on its own line, not beside the chip.
  float window = 0, chip = 0, star_and_gaps = 16 + 2 + 2 + 6;
  std::string author = "ben";
  h.run_ui([&](sh::Frame&) {
    window = ImGui::GetIO().DisplaySize.x;
    chip = theme::button_width_of(theme::chip("Jump", theme::ChipStyle{{}, {}, {}, 13}));
    const auto width = [](const std::string& a) {
      return theme::text_width({a + " added Text on Page 2", 13, {}, theme::serif_font(13).family});
    };
    while (width(author) + star_and_gaps + chip <= window - 24 + 4) author += " ben";
  });
  const std::optional<theme::Rect> one_row = card_for("ben");
  const std::optional<theme::Rect> wrapped = card_for(author);
  ASSERT_TRUE(one_row && wrapped);
  // One row is the chip's height; wrapped, the message's line stands above the chip.
  EXPECT_GE(wrapped->height(), one_row->height() + 15) << "the chip went to a line of its own";
  EXPECT_LE(wrapped->max.x, window);
  EXPECT_GE(wrapped->min.x, 0);
}

// The presenter's framing names the page its board shows most of: while a page asked for is on
// its way (the current page already that page) the board still stands on the one it shows.
TEST(AppOverlaysRoomCommands, ThePresenterSendsThePageItsBoardShows) {
  sh::Harness h;
  client::frame::OwnedState<overlays::OverlaysState> o = overlays::make_state();
  overlays::OverlaysRoomInputs in = teacher_presenting();
  in.viewport_debug = true;
  in.current_page = 1;  // asked for, not yet reached
  canvas::BoardDrawn drawn;
  drawn.page_rects = {theme::Rect{{500, 50}, {1100, 850}}, theme::Rect{{500, 853}, {1100, 1653}}};
  drawn.visible_pages = {0, 1};
  drawn.best_visible = 0;
  in.drawn = &drawn;
  testing::internal::CaptureStdout();
  h.run_ui([&](sh::Frame& f) { room::report_viewport(*o, in, f); });
  const std::string sent = testing::internal::GetCapturedStdout();
  EXPECT_NE(sent.find("[vp] send page=0 centre=(0.5000,0.5000)"), std::string::npos) << sent;
}

// A board that laid out no page (the score's pages not there yet) says nothing to the room and
// frames no box; the part view with no band of the chosen parts still reports: the current page,
// taken as its spread's lead page, no span, and the page's middle while presenting.
TEST(AppOverlaysRoomCommands, OnlyABoardWithItsPagesLaidOutReportsToTheRoom) {
  struct Case {
    const char* what;
    bool part_view;
    canvas::PageViewMode mode;
    std::size_t current;
    const char* line;  // nothing: no message
  };
  const Case cases[] = {
      {"no page laid out", false, canvas::PageViewMode::Single, 2, nullptr},
      {"two-page view, no page laid out", false, canvas::PageViewMode::TwoPage, 3, nullptr},
      {"the part view with no band", true, canvas::PageViewMode::Single, 3,
       "[vp] send page=3 centre=(0.5000,0.5000) span=none my_screen=1600.0x900.0 framing=real"},
  };
  for (const Case& c : cases) {
    sh::Harness h;
    client::frame::OwnedState<overlays::OverlaysState> o = overlays::make_state();
    // A follower's 4:3 screen, which would frame a box on a board that stands.
    o->room_view.presence["pupil"] = 1;
    o->followers.screen = theme::Vec2{800, 600};
    overlays::OverlaysRoomInputs in = teacher_presenting();
    in.viewport_debug = true;
    in.view = canvas::BoardView{c.mode, false};
    in.current_page = c.current;
    canvas::BoardDrawn drawn;
    drawn.part_view = c.part_view;
    if (c.part_view) drawn.page_rects = {theme::Rect{{500, 50}, {1100, 850}}};
    in.drawn = &drawn;
    testing::internal::CaptureStdout();
    h.run_ui([&](sh::Frame& f) { room::report_viewport(*o, in, f); });
    const std::string sent = testing::internal::GetCapturedStdout();
    if (c.line) {
      EXPECT_NE(sent.find(c.line), std::string::npos) << c.what << ": " << sent;
    } else {
      EXPECT_EQ(sent.find("[vp] send"), std::string::npos) << c.what << ": " << sent;
      EXPECT_FALSE(o->viewfinder.has_value()) << c.what;
    }
  }
}

// In two-page view the right-hand page of a spread may be the one the board shows most of: the
// framing names the spread's lead page and its centre and span are taken on that page's
// rectangle, where a follower looks for them.
TEST(AppOverlaysRoomCommands, InTwoPageViewThePresentersCentreIsOnTheLeadPage) {
  sh::Harness h;
  client::frame::OwnedState<overlays::OverlaysState> o = overlays::make_state();
  overlays::OverlaysRoomInputs in = teacher_presenting();
  in.viewport_debug = true;
  in.view = canvas::BoardView{canvas::PageViewMode::TwoPage, false};
  in.current_page = 1;
  canvas::BoardDrawn drawn;
  // A spread of two pages side by side, the board scrolled so that the right one is shown most.
  drawn.page_rects = {theme::Rect{{-100, 50}, {500, 850}}, theme::Rect{{503, 50}, {1103, 850}}};
  drawn.visible_pages = {0, 1};
  drawn.best_visible = 1;
  in.drawn = &drawn;
  testing::internal::CaptureStdout();
  h.run_ui([&](sh::Frame& f) { room::report_viewport(*o, in, f); });
  const std::string sent = testing::internal::GetCapturedStdout();
  // The board's centre (800, 450) on page 0's rectangle: (900/600, 400/800); its width over 600.
  EXPECT_NE(sent.find("[vp] send page=0 centre=(1.5000,0.5000)"), std::string::npos) << sent;
  EXPECT_NE(sent.find("span=(2.6667,1.1250)"), std::string::npos) << sent;
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// "pupil" present in the room, reporting a 4:3 screen of 800 × 600.
rm::ViewportUpdate pupil_present(overlays::OverlaysState& o) {
  o.room_view.presence["pupil"] = 1;
  rm::ViewportUpdate from_pupil;
  from_pupil.room_code = "R1";
  from_pupil.user = "pupil";
  from_pupil.client_screen_width = 800;
  from_pupil.client_screen_height = 600;
  return from_pupil;
}

// "teacher" presenting on a board whose one page stands at (500, 20), "pupil" present.
struct AppOverlaysPresenterWithPupil : testing::Test {
  sh::Harness h;
  client::frame::OwnedState<overlays::OverlaysState> o = overlays::make_state();
  overlays::OverlaysRoomInputs in = teacher_presenting();
  canvas::BoardDrawn drawn;
  rm::ViewportUpdate from_pupil = pupil_present(*o);
  AppOverlaysPresenterWithPupil() {
    drawn.page_rects = {theme::Rect{{500, 20}, {1100, 820}}};
    in.drawn = &drawn;
  }
};

// The presenter's board with a follower whose 4:3 screen shows less than the board: the box is
// painted over the board, and a repaint is asked at once while it is painted, so that its fade
// runs frame by frame.
TEST_F(AppOverlaysPresenterWithPupil, ThePaintedViewfinderAsksForARepaintAtOnce) {
  o->followers.store(from_pupil);
  sh::FrameResult frame = h.run_ui([&](sh::Frame& f) { room::report_viewport(*o, in, f); });
  ASSERT_TRUE(o->viewfinder.has_value()) << "the box is painted";
  EXPECT_NEAR(o->viewfinder->width(), 1200, 0.01f);
  EXPECT_NEAR(o->viewfinder->height(), 900, 0.01f);
  EXPECT_TRUE(frame.repaint_requested);

  // The board's movement is measured from the frame before, whether or not this client presented
  // in it: a board that moved while someone else presented and rests since counts as still.
  o->followers.span = theme::Vec2{0.5f, 0.5f};
  in.presenter = {std::string("ben"), false, false};
  drawn.page_rects = {theme::Rect{{500, 320}, {1100, 1120}}};
  h.run_ui([&](sh::Frame& f) { room::report_viewport(*o, in, f); });
  in.presenter = {std::string("teacher"), true, false, true};
  from_pupil.viewport_span = rm::Point{0.25f, 0.25f};
  o->followers.store(from_pupil);
  h.run_ui([&](sh::Frame& f) { room::report_viewport(*o, in, f); });
  ASSERT_TRUE(o->followers.span.has_value());
  EXPECT_FLOAT_EQ(o->followers.span->x, 0.5f) << "the pending span waits for the board to move";
  EXPECT_TRUE(o->followers.pending_span.has_value());
}

// The board's position is the visible area's corner from the first page's corner: when the
// visible area moves with the pages (a bar shown above the board pushes both down) the board has
// not moved, and a follower's pending span still waits; a scroll moves it and the span is applied.
TEST_F(AppOverlaysPresenterWithPupil, TheBoardMovesByItsScrollNotByItsVisibleAreasPlace) {
  from_pupil.viewport_span = rm::Point{0.5f, 0.5f};
  o->followers.store(from_pupil);
  h.run_ui([&](sh::Frame& f) { room::report_viewport(*o, in, f); });
  ASSERT_TRUE(o->board_pos.has_value());
  EXPECT_EQ(*o->board_pos, (theme::Vec2{-500, -20}));

  struct Row {
    const char* name;
    float visible_top, page_top;
    bool applied;
  };
  for (const Row& r : {Row{"a bar above pushes the visible area and the pages down alike", 40, 60, false},
                       Row{"a scroll moves the pages in the visible area", 40, 20, true}}) {
    SCOPED_TRACE(r.name);
    o->followers.span = theme::Vec2{0.5f, 0.5f};
    from_pupil.viewport_span = rm::Point{0.25f, 0.25f};
    o->followers.store(from_pupil);
    in.viewport = theme::Rect{{0, r.visible_top}, {1600, r.visible_top + 900}};
    drawn.page_rects = {theme::Rect{{500, r.page_top}, {1100, r.page_top + 800}}};
    h.run_ui([&](sh::Frame& f) { room::report_viewport(*o, in, f); });
    ASSERT_TRUE(o->followers.span.has_value());
    EXPECT_FLOAT_EQ(o->followers.span->x, r.applied ? 0.25f : 0.5f);
    EXPECT_EQ(o->followers.pending_span.has_value(), !r.applied);
    // Back where the rows start from.
    in.viewport = theme::Rect{{0, 40}, {1600, 940}};
    drawn.page_rects = {theme::Rect{{500, 60}, {1100, 860}}};
    o->followers.pending_span.reset();
    h.run_ui([&](sh::Frame& f) { room::report_viewport(*o, in, f); });
  }
}


// The box and its scroll pad belong to the room's active presenter, also while it holds its
// framing back after sharing the room (it then sends no framing); a participant who is not the
// presenter sees neither.
// The box, its pad and its label are for someone other than this user: a presence under this
// user's own name written with other capitals or white space around it is this user's echo.
TEST(AppOverlaysRoomCommands, TheViewfinderIsForAnotherParticipantNotThisUsersOwnNameWrittenOtherwise) {
  struct Case {
    const char* present;
    bool box;
  };
  for (const Case c : {Case{"teacher", false}, Case{"Teacher ", false}, Case{"\u00A0TEACHER", false},
                       Case{"teachers", true}, Case{"pupil", true}}) {
    sh::Harness h;
    client::frame::OwnedState<overlays::OverlaysState> o = overlays::make_state();
    overlays::OverlaysRoomInputs in = teacher_presenting();
    canvas::BoardDrawn drawn;
    drawn.page_rects = {theme::Rect{{500, 20}, {1100, 820}}};
    in.drawn = &drawn;
    o->room_view.presence[c.present] = 1;
    rm::ViewportUpdate from_pupil;
    from_pupil.user = "pupil";
    from_pupil.client_screen_width = 800;
    from_pupil.client_screen_height = 300;
    o->followers.store(from_pupil);
    h.run_ui([&](sh::Frame& f) { room::report_viewport(*o, in, f); });
    EXPECT_EQ(o->viewfinder.has_value(), c.box) << c.present;
    EXPECT_EQ(room::viewfinder_pad(*o, in) > 0, c.box) << c.present;
  }
}

TEST(AppOverlaysRoomCommands, TheViewfinderIsTheActivePresentersAlsoWhileItHoldsBack) {
  struct Case {
    const char* what;
    overlays::PresenterFacts presenter;
    bool box;
  };
  const Case cases[] = {
      {"presenting", {std::string("teacher"), true, false, true}, true},
      {"holding back", {std::string("teacher"), false, false, true}, true},
      {"someone else presents", {std::string("ben"), false, false, false}, false},
  };
  for (const Case& c : cases) {
    sh::Harness h;
    client::frame::OwnedState<overlays::OverlaysState> o = overlays::make_state();
    overlays::OverlaysRoomInputs in = teacher_presenting();
    in.presenter = c.presenter;
    canvas::BoardDrawn drawn;
    drawn.page_rects = {theme::Rect{{500, 20}, {1100, 820}}};
    in.drawn = &drawn;
    o->room_view.presence["pupil"] = 1;
    rm::ViewportUpdate from_pupil;
    from_pupil.user = "pupil";
    from_pupil.client_screen_width = 800;
    from_pupil.client_screen_height = 300;  // wider than the board: slack above and below the box
    o->followers.store(from_pupil);
    h.run_ui([&](sh::Frame& f) { room::report_viewport(*o, in, f); });
    EXPECT_EQ(o->viewfinder.has_value(), c.box) << c.what;
    EXPECT_EQ(room::viewfinder_pad(*o, in) > 0, c.box) << c.what;
  }
}

}  // namespace
}  // namespace client::app
