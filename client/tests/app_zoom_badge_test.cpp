// The toolbox's zoom badge in a room, through the application object in the headless window: a
// follower who keeps a zoom of their own sees it, its Match takes the presenter's share of the
// page width and writes it to the room at once, and the next framing of the presenter brings the
// zoom to it; the toolbox's zoom keys give the follower a share of their own.
#include <gtest/gtest.h>

#include <string_view>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include <unistd.h>

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays_state.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/viewport.hpp"
#include "client/src/canvas/overlays/viewport_share.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/toolbar/toolbox_strip.hpp"
#include "client/tests/theme_harness.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/pdf/loader.hpp"
#include "client/src/rooms/roster_api.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/rooms_frame/room_share_state.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/style.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/support/eventually.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace client::app {
namespace {

namespace sh = platform::shell;
namespace vs = canvas::overlays::viewport_share;

struct FollowerWindow {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zoom_badge_" + std::to_string(::getpid()));
  sh::Harness h;
  std::unique_ptr<sh::App> holder;
  PdfViewerApp* app = nullptr;

  FollowerWindow() {
    std::filesystem::create_directories(dir);
    const auto bytes = std::get<std::vector<uint8_t>>(pdf::generate_blank_pdf({}));
    std::ofstream(dir / "score.pdf", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    holder = h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(PdfViewerApp::new_sandboxed()); });
    app = static_cast<PdfViewerApp*>(holder.get());
    app->headless = true;
  }
  ~FollowerWindow() { std::filesystem::remove_all(dir); }

  bool open() {
    if (!app->open_file_path(dir / "score.pdf")) return false;
    const bool shown = test_support::eventually([&] {
      frames(1);
      return !app->board->drawn.page_rects.empty() && app->board->canvas.viewport;
    });
    // The toolbox strip changes its playback keys when the score's reading ends, which moves the
    // badge: the reading ends first, so that a badge found in one frame is still there to click.
    return shown && test_support::eventually([&] {
             frames(1);
             return !modals::score_reading_running(*app);
           });
  }
  // In a room where "teacher" presents (named in the room document and present) and this client
  // follows.
  void follow_teacher() {
    app->mode = mode::Room{"ZOOM01", std::nullopt, false};
    // The room is entered (its first frame) before the teacher is seen in it.
    frames(1);
    app->presence->participant_last_seen["teacher"] = h.now();
    auto meta = app->annotations->doc->get_or_insert_map("room_metadata");
    {
      auto txn = app->annotations->doc->transact_mut();
      meta.insert(*txn, "active_presenter_id", platform::crdt::Value(std::string("teacher")));
    }
    app->rooms->presenter.follow.following = true;
    frames(2);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) h.run_frame(*app);
  }
  std::optional<theme::Rect> badge() const { return ui::chrome::rect_of(ImGui::GetCurrentContext(), "zoom_badge"); }
  void click_badge() {
    const auto r = badge();
    ASSERT_TRUE(r);
    h.click({r->center().x, r->center().y});
    frames(3);
  }
  overlays::OverlaysState& o() { return overlays::state(*app); }
  std::optional<float> stored_span() {
    return canvas::read_viewer_zoom_span(*app->annotations->doc, app->local_participant_name());
  }
  // Puts `v` into the room's metadata under the follower span key of `name`.
  void store_raw(const std::string& name, platform::crdt::Value v) {
    auto meta = app->annotations->doc->get_or_insert_map("room_metadata");
    auto txn = app->annotations->doc->transact_mut();
    meta.insert(*txn, "viewer_zoom_span:" + name, std::move(v));
  }
  const platform::crdt::Value* raw(const std::string& name) {
    auto txn = app->annotations->doc->transact();
    auto meta = app->annotations->doc->get_map("room_metadata");
    return meta ? meta->get(*txn, "viewer_zoom_span:" + name) : nullptr;
  }
  // Following ends and begins again, so that the follower's span is read back from the room.
  void follow_again() {
    app->rooms->presenter.follow.following = false;
    frames(2);
    app->rooms->presenter.follow.following = true;
    frames(2);
  }
};

TEST(AppZoomBadge, MatchTakesThePresentersShareAndTheZoomFollowsTheNextFraming) {
  FollowerWindow w;
  ASSERT_TRUE(w.open());
  EXPECT_FALSE(w.badge()) << "outside a room: no badge";
  w.follow_teacher();
  EXPECT_FALSE(w.badge()) << "a follower without a zoom of their own sees none";

  w.o().followed_zoom_span = 1.0f;
  w.o().room_view.presenter_span = theme::Vec2{0.5f, 0.4f};
  w.frames(2);
  ASSERT_TRUE(w.badge());
  w.click_badge();
  ASSERT_TRUE(w.o().followed_zoom_span);
  EXPECT_FLOAT_EQ(*w.o().followed_zoom_span, 0.5f);
  EXPECT_EQ(w.stored_span(), 0.5f) << "written to the room at once";
  EXPECT_TRUE(w.badge()) << "still the follower's own zoom, now the presenter's";

  // The presenter's next framing fits the zoom to half the page width on the board.
  w.o().room_view.presenter_viewport = vs::PendingFraming{0, {0.5f, 0.5f}, theme::Vec2{0.8f, 0.6f}};
  w.frames(3);
  const float board = w.app->board->canvas.viewport->width();
  const float page = w.app->board->pages.sizes.at(0).width;
  EXPECT_NEAR(w.app->document->zoom_factor, board / (0.5f * page), 1e-3f);

  // Without a known share of the presenter's, Match does nothing.
  w.o().followed_zoom_span = 0.7f;
  w.o().room_view.presenter_span.reset();
  w.frames(2);
  w.click_badge();
  EXPECT_FLOAT_EQ(*w.o().followed_zoom_span, 0.7f);
  EXPECT_EQ(w.stored_span(), 0.5f);
}

// A follower's zoom is fitted to the board as the frame finds it: in the frame the window grows,
// the pages are laid out at the zoom that shows the follower's share of the page on the new board.
TEST(AppZoomBadge, TheFollowersFitTakesTheBoardOfTheFrameTheWindowIsResizedIn) {
  FollowerWindow w;
  ASSERT_TRUE(w.open());
  w.follow_teacher();
  w.o().followed_zoom_span = 0.5f;
  const auto framing = vs::PendingFraming{0, {0.5f, 0.5f}, theme::Vec2{0.8f, 0.6f}};
  w.o().room_view.presenter_viewport = framing;
  w.frames(3);
  const float page = w.app->board->pages.sizes.at(0).width;
  const float before = w.app->board->canvas.viewport->width();
  EXPECT_NEAR(w.app->document->zoom_factor, before / (0.5f * page), 1e-3f);

  w.o().room_view.presenter_viewport = framing;
  w.h.resize({1100.0f, 600.0f});
  w.frames(1);
  const float board = w.app->board->canvas.viewport->width();
  ASSERT_GT(board, before + 200.0f) << "the board grew with the window";
  EXPECT_NEAR(w.app->document->zoom_factor, board / (0.5f * page), 1e-3f) << "fitted to the grown board";
  ASSERT_FALSE(w.app->board->drawn.page_rects.empty());
  EXPECT_NEAR(w.app->board->drawn.page_rects[0].width(), board / 0.5f, 0.5f) << "and laid out at it in that frame";
}

// "Your zoom" alone (the presenter's share within 1 % of the follower's) is no button: hovered it
// keeps its border and the arrow, its text is muted, and a click on it changes nothing. With the
// shares apart it reads "Your zoom · Match" in the strip's text colour, lights its outline in the
// accent and shows the hand under the pointer, and a click adopts the presenter's share and writes
// it to the room. The badge is the text's width plus 18 points.
TEST(AppZoomBadge, OnlyTheMatchBadgeTakesClicksAndLightsUpUnderThePointer) {
  FollowerWindow w;
  ASSERT_TRUE(w.open());
  w.follow_teacher();
  const ui::toolbar::StripColors c = ui::toolbar::strip_colors(theme::active_theme());
  // The badge hovered for a frame: its outline and text colours' vertices, and the cursor.
  struct Look {
    int accent, border, secondary, muted;
    ImGuiMouseCursor cursor;
  };
  const auto hovered = [&] {
    const auto r = w.badge();
    EXPECT_TRUE(r);
    if (!r) return Look{};
    w.h.move_pointer({r->center().x, r->center().y});
    w.frames(2);
    ImGui::SetCurrentContext(w.h.imgui());
    const ImVec2 a{r->min.x - 1, r->min.y - 1}, b{r->max.x + 1, r->max.y + 1};
    return Look{theme::testing::vertices_in(c.accent, a, b), theme::testing::vertices_in(c.border, a, b),
                theme::testing::vertices_in(c.secondary, a, b), theme::testing::vertices_in(c.muted, a, b),
                ImGui::GetMouseCursor()};
  };

  w.o().followed_zoom_span = 0.502f;
  w.o().room_view.presenter_span = theme::Vec2{0.5f, 0.4f};
  w.frames(2);
  const auto r = w.badge();
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->width(), theme::measure_text("Your zoom", 12).x + 18, 0.5f);
  const Look plain = hovered();
  EXPECT_EQ(plain.accent, 0) << "no accent outline under the pointer";
  EXPECT_GT(plain.border, 0) << "the border colour";
  EXPECT_GT(plain.muted, 0) << "muted text";
  EXPECT_EQ(plain.secondary, 0);
  EXPECT_NE(plain.cursor, ImGuiMouseCursor_Hand);
  w.click_badge();
  ASSERT_TRUE(w.o().followed_zoom_span);
  EXPECT_FLOAT_EQ(*w.o().followed_zoom_span, 0.502f) << "the click is not taken";
  EXPECT_FALSE(w.stored_span()) << "nothing written to the room";

  w.o().room_view.presenter_span = theme::Vec2{0.4f, 0.3f};
  w.h.move_pointer({10, 400});
  w.frames(2);
  ASSERT_TRUE(w.badge());
  EXPECT_NEAR(w.badge()->width(), theme::measure_text("Your zoom \u00B7 Match", 12).x + 18, 0.5f);
  const Look match = hovered();
  EXPECT_GT(match.accent, 0) << "the accent outline under the pointer";
  EXPECT_GT(match.secondary, 0) << "the strip's text colour";
  EXPECT_EQ(match.muted, 0);
  EXPECT_EQ(match.cursor, ImGuiMouseCursor_Hand);
  w.click_badge();
  EXPECT_FLOAT_EQ(*w.o().followed_zoom_span, 0.4f);
  EXPECT_EQ(w.stored_span(), 0.4f) << "written to the room at once";
}

// Following that begins reads the follower's own span of the page back from the room, where an
// earlier visit kept it; following that ends forgets it.
TEST(AppZoomBadge, FollowingThatBeginsReadsTheFollowersOwnSpanFromTheRoom) {
  FollowerWindow w;
  ASSERT_TRUE(w.open());
  ASSERT_TRUE(canvas::store_viewer_zoom_span(*w.app->annotations->doc, w.app->local_participant_name(), 0.6f));
  w.follow_teacher();
  ASSERT_TRUE(w.o().followed_zoom_span);
  EXPECT_FLOAT_EQ(*w.o().followed_zoom_span, 0.6f);
  w.app->rooms->presenter.follow.following = false;
  w.frames(2);
  EXPECT_FALSE(w.o().followed_zoom_span) << "forgotten when following ends";
}

// The room window's Follow switch reads the follower's span from the room in the frame of the
// click, before any later step of the frame could read it; switching it off again forgets it.
TEST(AppZoomBadge, TheRoomWindowsFollowSwitchReadsTheSpanInItsOwnFrame) {
  FollowerWindow w;
  ASSERT_TRUE(w.open());
  ASSERT_TRUE(canvas::store_viewer_zoom_span(*w.app->annotations->doc, w.app->local_participant_name(), 0.55f));
  w.follow_teacher();
  w.app->rooms->presenter.follow.following = false;
  w.frames(2);
  ASSERT_FALSE(w.o().followed_zoom_span);
  w.app->rooms->share->open = true;
  w.app->rooms->share->room_window_live = true;
  w.frames(2);
  const auto follow_key = [&]() -> std::optional<theme::Rect> {
    for (const auto& row : w.app->rooms->share->layout.rows)
      if (row.name == "teacher" && row.follow.width() > 0) return row.follow;
    return std::nullopt;
  };
  ASSERT_TRUE(follow_key()) << "the presenter's row offers Follow";
  const theme::Rect key = *follow_key();
  w.h.click({key.center().x, key.center().y});
  for (int i = 0; i < 5 && !w.app->rooms->presenter.follow.following; ++i) w.frames(1);
  ASSERT_TRUE(w.app->rooms->presenter.follow.following);
  ASSERT_TRUE(w.o().followed_zoom_span) << "read by the switch itself";
  EXPECT_FLOAT_EQ(*w.o().followed_zoom_span, 0.55f);
  w.frames(2);
  ASSERT_TRUE(follow_key());
  const theme::Rect again = *follow_key();
  w.h.click({again.center().x, again.center().y});
  w.frames(2);
  EXPECT_FALSE(w.app->rooms->presenter.follow.following);
  EXPECT_FALSE(w.o().followed_zoom_span);
}

// The follower's span is kept under the name this client takes part in the room with (here a
// guest's student name), not the settings' user name: an entry under the settings' name is no span
// of this participant's, read or written.
TEST(AppZoomBadge, TheFollowersSpanIsKeptUnderTheNameItTakesPartInTheRoomWith) {
  FollowerWindow w;
  ASSERT_TRUE(w.open());
  w.app->history->config.username = "ada";
  w.app->rooms->students->guest = ::client::rooms::GuestJoin{"Mia", "ZOOM01", "", "", "teacher"};
  ASSERT_EQ(w.app->local_participant_name(), "Mia");
  ASSERT_EQ(w.app->local_user(), "ada");
  w.store_raw("ada", 0.4);
  w.follow_teacher();
  EXPECT_FALSE(w.o().followed_zoom_span) << "the settings' name's entry is not read";
  EXPECT_FALSE(w.app->read_viewer_zoom_span());
  w.store_raw("Mia", 0.7);
  w.follow_again();
  ASSERT_TRUE(w.o().followed_zoom_span);
  EXPECT_FLOAT_EQ(*w.o().followed_zoom_span, 0.7f) << "the room name's entry";

  // A zoom of the user's is written under the room name half a second later.
  const auto key = ui::chrome::rect_of(ImGui::GetCurrentContext(), "zoom_in");
  ASSERT_TRUE(key);
  w.h.click({key->center().x, key->center().y});
  w.frames(3);
  w.h.advance(std::chrono::milliseconds(600));
  w.frames(2);
  const platform::crdt::Value* mia = w.raw("Mia");
  ASSERT_TRUE(mia);
  ASSERT_EQ(mia->kind(), platform::crdt::Value::Kind::Float);
  ASSERT_TRUE(w.o().followed_zoom_span);
  EXPECT_FLOAT_EQ(static_cast<float>(mia->as_float()), *w.o().followed_zoom_span);
  EXPECT_NE(mia->as_float(), 0.7) << "the new span";
  const platform::crdt::Value* ada = w.raw("ada");
  ASSERT_TRUE(ada);
  EXPECT_EQ(ada->as_float(), 0.4) << "nothing written under the settings' name";
}

// What following reads back of the room's metadata: a number above 2^-150 that is finite as a
// 32-bit float (an integer too, as a peer writes a whole number); anything else gives no span of
// the follower's own.
TEST(AppZoomBadge, OnlyAPositiveNumberFiniteAsAFloatIsTakenAsTheFollowersSpan) {
  FollowerWindow w;
  ASSERT_TRUE(w.open());
  w.follow_teacher();
  struct Case {
    const char* what;
    platform::crdt::Value stored;
    std::optional<float> taken;
  };
  const Case cases[] = {
      {"a share", platform::crdt::Value(0.6), 0.6f},
      {"a whole number", platform::crdt::Value(2), 2.0f},
      {"the smallest float", platform::crdt::Value(std::ldexp(1.0, -149)), std::ldexp(1.0f, -149)},
      {"the largest float", platform::crdt::Value(double(std::numeric_limits<float>::max())),
       std::numeric_limits<float>::max()},
      {"0", platform::crdt::Value(0.0), std::nullopt},
      {"2^-150", platform::crdt::Value(std::ldexp(1.0, -150)), std::nullopt},
      {"a negative number", platform::crdt::Value(-0.5), std::nullopt},
      {"a negative whole number", platform::crdt::Value(-1), std::nullopt},
      {"beyond a float", platform::crdt::Value(1e39), std::nullopt},
      {"infinity", platform::crdt::Value(std::numeric_limits<double>::infinity()), std::nullopt},
      {"not a number", platform::crdt::Value(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
      {"a text", platform::crdt::Value("0.5"), std::nullopt},
      {"true", platform::crdt::Value(true), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.store_raw(w.app->local_participant_name(), c.stored);
    w.follow_again();
    EXPECT_EQ(w.o().followed_zoom_span, c.taken);
  }
}

// The follower's fit is no zoom of the user's: it changes the zoom without stamping a change, so
// the pages are not rendered again for it and nothing is written to the room; a zoom of the
// user's afterwards is stamped as ever.
TEST(AppZoomBadge, TheFollowersFitStartsNoRerender) {
  FollowerWindow w;
  ASSERT_TRUE(w.open());
  w.follow_teacher();
  w.h.advance(std::chrono::milliseconds(600));
  w.frames(2);
  const float scale = w.app->board->pages.scale;
  const pdf::PageWants* job = w.app->board->pages.wants.get();
  const float before = w.app->document->zoom_factor;
  w.o().room_view.presenter_viewport = vs::PendingFraming{0, {0.5f, 0.5f}, theme::Vec2{0.5f, 0.4f}};
  w.frames(3);
  const float board = w.app->board->canvas.viewport->width();
  const float page = w.app->board->pages.sizes.at(0).width;
  ASSERT_NEAR(w.app->document->zoom_factor, board / (0.5f * page), 1e-3f) << "the presenter's share";
  ASSERT_GT(std::abs(w.app->document->zoom_factor - before), 0.01f);
  EXPECT_FALSE(w.app->board->pages.zoom_timers.due()) << "no change stamped";
  w.h.advance(std::chrono::milliseconds(600));
  w.frames(3);
  EXPECT_EQ(w.app->board->pages.wants.get(), job) << "no re-render";
  EXPECT_FLOAT_EQ(w.app->board->pages.scale, scale);
  EXPECT_FALSE(w.o().followed_zoom_span) << "the fit is not the follower's own span";
  EXPECT_FALSE(w.stored_span());

  const auto key = ui::chrome::rect_of(ImGui::GetCurrentContext(), "zoom_in");
  ASSERT_TRUE(key);
  w.h.click({key->center().x, key->center().y});
  w.frames(2);
  EXPECT_TRUE(w.app->board->pages.zoom_timers.due()) << "the user's zoom is stamped";
}

TEST(AppZoomBadge, TheToolboxZoomKeysGiveTheFollowerAShareOfTheirOwn) {
  FollowerWindow w;
  ASSERT_TRUE(w.open());
  w.follow_teacher();
  ASSERT_FALSE(w.o().followed_zoom_span);
  const float before = w.app->document->zoom_factor;
  const auto key = ui::chrome::rect_of(ImGui::GetCurrentContext(), "zoom_in");
  ASSERT_TRUE(key);
  w.h.click({key->center().x, key->center().y});
  w.frames(3);
  ASSERT_NEAR(w.app->document->zoom_factor, before * 1.2f, 1e-4f);
  ASSERT_TRUE(w.o().followed_zoom_span);
  const float board = w.app->board->canvas.viewport->width();
  const float page = w.app->board->pages.sizes.at(0).width;
  EXPECT_NEAR(*w.o().followed_zoom_span, board / (w.app->document->zoom_factor * page), 1e-4f);
  EXPECT_TRUE(w.badge()) << "the follower now keeps a zoom of their own";
  // The share is written to the room half a second after the last change.
  EXPECT_FALSE(w.stored_span());
  w.h.advance(std::chrono::milliseconds(600));
  w.frames(2);
  EXPECT_TRUE(w.stored_span());
}

// The application object's own zoom calls: a zoom the user made while following becomes the
// follower's share of the page width, kept at once and written to the room only when asked (the
// frame asks half a second later); with no share of the follower's own nothing is written.
TEST(AppZoomBadge, TheApplicationsZoomCallsKeepTheFollowersShareAndWriteItWhenAsked) {
  FollowerWindow w;
  ASSERT_TRUE(w.open());
  w.app->write_viewer_zoom_span();
  EXPECT_FALSE(w.stored_span()) << "not following: no share to write";
  w.follow_teacher();
  ASSERT_FALSE(w.o().followed_zoom_span);
  w.app->write_viewer_zoom_span();
  EXPECT_FALSE(w.stored_span()) << "following at the presenter's share";
  w.app->document->zoom_factor *= 1.5f;
  w.app->note_user_zoom_change();
  ASSERT_TRUE(w.o().followed_zoom_span);
  const float board = w.app->board->canvas.viewport->width();
  const float page = w.app->board->pages.sizes.at(0).width;
  EXPECT_NEAR(*w.o().followed_zoom_span, board / (w.app->document->zoom_factor * page), 1e-4f);
  EXPECT_FALSE(w.stored_span()) << "kept, not yet written";
  w.app->write_viewer_zoom_span();
  ASSERT_TRUE(w.stored_span());
  EXPECT_FLOAT_EQ(*w.stored_span(), *w.o().followed_zoom_span);
}

// What the application reads of a follower's framing: its own span as the room keeps it, and the
// share of the page's width and height a visible rectangle shows at the zoom (the page's own
// size, a rectangle half the board's width showing half the share).
TEST(AppZoomBadge, TheApplicationReadsTheFollowersOwnSpanAndTheShareAVisibleRectangleShows) {
  FollowerWindow w;
  ASSERT_TRUE(w.open());
  EXPECT_FALSE(w.app->read_viewer_zoom_span()) << "nothing stored yet";
  w.store_raw(w.app->local_participant_name(), 0.55);
  ASSERT_TRUE(w.app->read_viewer_zoom_span());
  EXPECT_FLOAT_EQ(*w.app->read_viewer_zoom_span(), 0.55f);

  const theme::Rect board = *w.app->board->canvas.viewport;
  const auto page = w.app->board->pages.sizes.at(w.app->board->canvas.current_page);
  const float zoom = w.app->document->zoom_factor;
  const auto whole = w.app->own_viewport_span(board);
  ASSERT_TRUE(whole);
  EXPECT_NEAR(whole->x, board.width() / (page.width * zoom), 1e-5f);
  EXPECT_NEAR(whole->y, board.height() / (page.height * zoom), 1e-5f);
  const theme::Rect half{board.min, {board.min.x + board.width() / 2, board.max.y}};
  const auto part = w.app->own_viewport_span(half);
  ASSERT_TRUE(part);
  EXPECT_NEAR(part->x, whole->x / 2, 1e-5f);
  EXPECT_NEAR(part->y, whole->y, 1e-5f);
  EXPECT_FALSE(w.app->own_viewport_span(theme::Rect{board.min, board.min})) << "an empty rectangle shows nothing";
  EXPECT_FALSE(w.app->compute_viewfinder_box(board)) << "no follower reported a view";
}

// Whether the last frame laid out a tooltip window, and whether it showed it (the toolkit sizes a
// new tooltip unseen in its first frame).
bool tooltip_laid_out(sh::Harness& h) {
  for (ImGuiWindow* w : h.imgui()->Windows)
    if (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip)) return true;
  return false;
}
bool tooltip_shown(sh::Harness& h) {
  for (ImGuiWindow* w : h.imgui()->Windows)
    if (w->Active && !w->Hidden && (w->Flags & ImGuiWindowFlags_Tooltip)) return true;
  return false;
}

// A key's hover card waits until the pointer has rested on it for the tooltip delay; the frame
// under the still pointer asks for the frame that lays it out, that frame for the one that shows
// it, and a move starts the wait again.
TEST(AppTooltips, HoverHelpWaitsForThePointerToRest) {
  FollowerWindow w;
  ASSERT_TRUE(w.open());
  const auto key = ui::chrome::rect_of(ImGui::GetCurrentContext(), "zoom_in");
  ASSERT_TRUE(key);
  w.h.move_pointer({key->center().x, key->center().y});
  sh::FrameResult r = w.h.run_frame(*w.app);
  EXPECT_FALSE(tooltip_laid_out(w.h)) << "the pointer has just come";
  for (int i = 0; i < 4; ++i) r = w.h.run_frame(*w.app);  // about 67 ms of rest
  EXPECT_FALSE(tooltip_laid_out(w.h));
  // The hover help asks for the frame at the end of the delay, within 0.3 s, and the window is
  // asked for a frame no later.
  const std::optional<double> due = theme::repaint_after_due();
  ASSERT_TRUE(due);
  EXPECT_GT(*due, 0.0);
  EXPECT_LT(*due, 0.3);
  ASSERT_TRUE(r.repaint_after);
  EXPECT_LE(*r.repaint_after, std::chrono::milliseconds(static_cast<long>(std::ceil(*due * 1000))));
  // The toolkit's clock moves a frame's time a frame: 0.25 s of rest, then up to 0.4 s.
  for (int i = 0; i < 10; ++i) w.h.run_frame(*w.app);
  EXPECT_FALSE(tooltip_laid_out(w.h)) << "before the delay ends";
  for (int i = 0; i < 8 && !tooltip_laid_out(w.h); ++i) r = w.h.run_frame(*w.app);
  ASSERT_TRUE(tooltip_laid_out(w.h)) << "rested for the delay";
  EXPECT_FALSE(tooltip_shown(w.h)) << "sized unseen first";
  EXPECT_TRUE(r.repaint_requested) << "the frame that shows it is asked for";
  w.h.run_frame(*w.app);
  EXPECT_TRUE(tooltip_shown(w.h));
  w.frames(3);
  EXPECT_TRUE(tooltip_shown(w.h)) << "and stays while the pointer rests";
  // A move on the key starts the rest again.
  w.h.move_pointer({key->center().x + 2, key->center().y});
  w.h.run_frame(*w.app);
  EXPECT_FALSE(tooltip_laid_out(w.h));
  w.frames(5);
  EXPECT_FALSE(tooltip_laid_out(w.h));
  w.frames(16);
  EXPECT_TRUE(tooltip_shown(w.h));
}

// The rectangle of the tooltip the last frame showed.
std::optional<theme::Rect> shown_tooltip(sh::Harness& h) {
  for (ImGuiWindow* w : h.imgui()->Windows)
    if (w->Active && !w->Hidden && (w->Flags & ImGuiWindowFlags_Tooltip))
      return theme::Rect{{w->Pos.x, w->Pos.y}, {w->Pos.x + w->Size.x, w->Pos.y + w->Size.y}};
  return std::nullopt;
}

// The toolkit's plain tooltip window of the last frame, when it was laid out (shown or not).
ImGuiWindow* plain_tooltip(sh::Harness& h) {
  for (ImGuiWindow* w : h.imgui()->Windows)
    if (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip) && std::string_view(w->Name).starts_with("##Tooltip_"))
      return w;
  return nullptr;
}

// The zoom badge's plain tooltip (the toolkit's own, at the pointer) keeps the hover rule of all
// hover help: nothing in the first frames under the pointer, nothing while the pointer creeps a
// point a frame (30 frames, half a second), shown once it has rested for the delay; its text is
// in the tooltip text colour, `text_strong`, not the body text's `text`.
TEST(AppTooltips, APlainTooltipWaitsForThePointerToRestAndIsInTheTooltipTextColour) {
  FollowerWindow w;
  ASSERT_TRUE(w.open());
  w.follow_teacher();
  w.o().followed_zoom_span = 0.502f;
  w.o().room_view.presenter_span = theme::Vec2{0.4f, 0.3f};
  w.frames(2);
  const auto badge = w.badge();
  ASSERT_TRUE(badge);
  w.h.move_pointer({badge->center().x, badge->center().y});
  w.frames(3);
  EXPECT_FALSE(plain_tooltip(w.h)) << "the pointer has just come";
  for (int i = 0; i < 30; ++i) {
    w.h.move_pointer({badge->center().x + float(i % 2), badge->center().y});
    w.h.run_frame(*w.app);
    ASSERT_FALSE(plain_tooltip(w.h)) << "the pointer moves, frame " << i;
  }
  w.frames(30);
  ImGuiWindow* shown = plain_tooltip(w.h);
  ASSERT_TRUE(shown && !shown->Hidden) << "rested for the delay";
  ImGui::SetCurrentContext(w.h.imgui());
  const theme::Tokens t = theme::tokens();
  ASSERT_NE(t.text_strong, t.text);
  // Counted in the tooltip's own list: the board beneath it has text of its own.
  const auto in_tooltip = [&](theme::Color32 c) {
    int n = 0;
    for (const ImDrawVert& v : shown->DrawList->VtxBuffer) n += v.col == theme::to_toolkit(c);
    return n;
  };
  EXPECT_GT(in_tooltip(t.text_strong), 40) << "the tooltip's text";
  EXPECT_EQ(in_tooltip(t.text), 0);
}

// The hover help of the keys at the window's edges stays inside the 800 x 600 window: the page
// pill's layout key at the bottom shows its help above it, the Preferences key at the top right
// moves its help left; and from its first seen frame on, not only once it has been measured again.
TEST(AppTooltips, HoverHelpAtTheWindowsEdgesStaysInsideIt) {
  FollowerWindow w;
  ASSERT_TRUE(w.open());
  w.frames(5);  // the islands settle into their corners
  for (const char* name : {"page_view", "preferences"}) {
    SCOPED_TRACE(name);
    const auto key = ui::chrome::rect_of(ImGui::GetCurrentContext(), name);
    ASSERT_TRUE(key);
    w.h.move_pointer({key->center().x, key->center().y});
    std::optional<theme::Rect> tip;
    for (int i = 0; i < 40 && !tip; ++i) {
      w.h.run_frame(*w.app);
      tip = shown_tooltip(w.h);
    }
    ASSERT_TRUE(tip) << "the help is shown";
    for (int seen = 0; seen < 3; ++seen) {
      EXPECT_GE(tip->min.x, 0);
      EXPECT_GE(tip->min.y, 0);
      EXPECT_LE(tip->max.x, 800);
      EXPECT_LE(tip->max.y, 600);
      EXPECT_FALSE(tip->min.y < key->max.y && key->min.y < tip->max.y) << "it covers no part of its key";
      w.h.run_frame(*w.app);
      tip = shown_tooltip(w.h);
      ASSERT_TRUE(tip);
    }
    w.h.move_pointer({400, 300});
    w.frames(3);
  }
}

}  // namespace
}  // namespace client::app
