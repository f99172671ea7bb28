// The start page's room answers, the activity page and a join link handed over, through the
// application object in the headless window. Hosting a score picked for a new room and the
// room-share window are in app_rooms_share_window_test.cpp; leaving a lesson, the comments panel,
// the roster and the dwell signs are in app_rooms_teaching_test.cpp.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "client/src/api/identity.hpp"
#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/os_open/macos/handover.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/theme/frames.hpp"
#include "client/src/app/start_step_calls.hpp"
#include "client/tests/start_answer_support.hpp"
#include "client/tests/app_rooms_start_support.hpp"

namespace client::app {
namespace {

namespace act = start_page::act;
namespace ap = ::client::rooms::activity_page;
namespace ua = ::client::ui::activity;
using rooms_start_support::room_item;
using rooms_start_support::Window;


TEST(AppRoomsStart, RoomLabelsAreTheirNamesOrTheirCodes) {
  const std::vector<history::HistoryItem> items = {room_item("BLANK00001", "   "), room_item("NAMED00001", " Duo "),
                                                   room_item("BLANK00001", "Later")};
  EXPECT_EQ(start::room_label(items, "BLANK00001"), "BLANK00001") << "the first item decides, even when blank";
  EXPECT_EQ(start::room_label(items, "NAMED00001"), " Duo ");
  EXPECT_EQ(start::room_label(items, "NEVER00001"), "NEVER00001");
}

TEST(AppRoomsStart, ArchiveUndoAndForgetARoomOnThisDevice) {
  Window w;
  auto& items = w.history_items();
  items = {room_item("ROOMA00001", "Quartet"), room_item("ROOMB00001", std::nullopt)};
  start::apply_dashboard_action(*w.app, act::ArchiveRoom{"ROOMA00001"});
  EXPECT_TRUE(items[0].archived);
  w.frames();
  const theme::Rect undo = w.start().layout.undo;
  ASSERT_GT(undo.width(), 0) << "the undo strip shows the archived room";
  EXPECT_NE(std::find(w.start().layout.texts.begin(), w.start().layout.texts.end(), "Archived Quartet"),
            w.start().layout.texts.end());
  w.click(undo);
  EXPECT_FALSE(items[0].archived);
  EXPECT_FALSE(w.start().last_archived);

  start::apply_dashboard_action(*w.app, act::ArchiveRoom{"ROOMB00001"});
  start::apply_dashboard_action(*w.app, act::ForgetRoom{"ROOMB00001"});
  w.frames();
  EXPECT_EQ(w.start().delete_layout.title, "Forget \"ROOMB00001\"?");
  EXPECT_EQ(w.start().delete_layout.body,
            "This removes the room from this device. You are signed out, so the room itself is not affected.");
  w.click(w.start().delete_layout.remove);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, "ROOMA00001");
  EXPECT_FALSE(w.start().pending_delete);
  EXPECT_FALSE(w.start().last_archived) << "the undo strip of a forgotten room goes with it";
  // Saved: the settings file agrees.
  EXPECT_EQ(w.saved_history_size(), 1u);
}

// The question before a room is forgotten takes the keyboard, and Escape answers it "Never mind":
// the room stays.
TEST(AppRoomsStart, EscapeAnswersTheRoomDeletionQuestionNeverMind) {
  Window w;
  auto& items = w.history_items();
  items = {room_item("ROOMB00001", std::nullopt)};
  start::apply_dashboard_action(*w.app, act::ArchiveRoom{"ROOMB00001"});
  start::apply_dashboard_action(*w.app, act::ForgetRoom{"ROOMB00001"});
  w.frames();
  ASSERT_TRUE(w.start().pending_delete);
  ASSERT_GT(w.start().delete_layout.remove.width(), 0) << "the question shows";
  EXPECT_EQ(w.app->keyboard_owner(nullptr).top_window, "Delete room");
  w.h.tap_key(platform::shell::Key::Escape);
  w.frames();
  EXPECT_FALSE(w.start().pending_delete);
  ASSERT_EQ(items.size(), 1u) << "the room stays";
}

// The undo strip of an archived room shows for 10 seconds from the archiving, then goes by
// itself; the room stays archived. The seconds count from the archiving, not from the first frame
// that draws the strip.
TEST(AppRoomsStart, TheUndoStripOfAnArchivedRoomShowsForTenSeconds) {
  Window w;
  auto& items = w.history_items();
  items = {room_item("ROOMA00001", "Quartet")};
  start::apply_dashboard_action(*w.app, act::ArchiveRoom{"ROOMA00001"});
  w.h.advance(std::chrono::milliseconds(4000));
  w.frames();
  ASSERT_GT(w.start().layout.undo.width(), 0);
  w.h.advance(std::chrono::milliseconds(5800));
  w.frames();
  EXPECT_GT(w.start().layout.undo.width(), 0) << "still within its 10 seconds";
  w.h.advance(std::chrono::milliseconds(300));
  w.frames();
  EXPECT_EQ(w.start().layout.undo.width(), 0) << "gone once its 10 seconds are over";
  EXPECT_FALSE(w.start().last_archived);
  EXPECT_TRUE(items[0].archived) << "the room stays archived";
}

// The question before a room goes is one centred column: its title over the body, then the
// large "Delete room" or "Forget room" beside a frameless "Never mind" on one row.
TEST(AppRoomsStart, TheDeleteQuestionAndTheCreatePromptAreDrawnAsCards) {
  Window w;
  w.history_items() = {room_item("ROOMB00001", "Quartet in G")};
  start::apply_dashboard_action(*w.app, act::ForgetRoom{"ROOMB00001"});
  w.frames();
  const start_page::DeleteLayout& d = w.start().delete_layout;
  ASSERT_GT(d.title_rect.width(), 0);
  EXPECT_EQ(d.remove.height(), 44) << "the large primary button";
  EXPECT_FLOAT_EQ(d.never_mind.center().y, d.remove.center().y) << "both answers on one row";
  const float row_centre = (d.remove.min.x + d.never_mind.max.x) / 2;
  EXPECT_NEAR(d.title_rect.center().x, row_centre, 2) << "the title and the row share one centre";
  EXPECT_GE(d.title_rect.height(), 18);
  w.click(d.never_mind);
  EXPECT_FALSE(w.start().pending_delete);
  ASSERT_EQ(w.history_items().size(), 1u) << "never mind keeps the room";

  start::apply_dashboard_action(*w.app, act::CreateRoom{});
  w.frames();
  const start_page::PromptLayout& p = w.start().prompt_layout;
  EXPECT_GE(p.title.height(), 22) << "the prompt's title is large";
  EXPECT_EQ(p.library.height(), 64);
  EXPECT_EQ(p.browse.height(), 64);
  EXPECT_EQ(p.library.width(), p.browse.width());
  EXPECT_NEAR(p.browse.min.y - p.library.max.y, 12, 1) << "12 points between the two choices";
  EXPECT_NEAR(p.not_now.max.x, p.browse.max.x, 1) << "\"Not now\" stands at the right";
  EXPECT_LT(p.not_now.height(), 30) << "a frameless text button, not a framed one";
  ASSERT_TRUE(w.create_prompt_open()) << "the prompt is open in the library's runtime";
  w.click(p.not_now);
  EXPECT_FALSE(w.create_prompt_open());
}

api::Identity ana() {
  api::Identity id;
  id.email = "ana@example.com";
  id.username = "ana";
  id.token = "token-ana";
  return id;
}

TEST(AppRoomsStart, JoiningARoomTakesTheZoomItsHistoryRemembers) {
  Window w;
  w.history_items() = {room_item("ZOOMS00001", "Trio", 1.5f)};
  w.zoom_factor() = 1.0f;
  w.sign_in(ana());
  w.frames();
  start::apply_dashboard_action(*w.app, act::OpenRoom{"ZOOMS00001"});
  EXPECT_FLOAT_EQ(w.zoom_factor(), 1.5f);
  ASSERT_TRUE(w.room() != nullptr);
  start::apply_dashboard_action(*w.app, act::OpenRoom{"OTHER00001"});
  EXPECT_FLOAT_EQ(w.zoom_factor(), 1.5f) << "a room never visited keeps the current zoom";
  EXPECT_EQ(w.room_code(), "OTHER00001");
}

// The settings file may hold any number as a room's zoom (edited by hand, written by another
// build): joining brings it back held to 0.25..5.0, as every zoom is.
TEST(AppRoomsStart, AZoomARoomsHistoryHoldsOutsideTheLimitsIsHeldToThem) {
  const struct {
    float stored, joined;
  } cases[] = {{12.0f, 5.0f}, {5.5f, 5.0f}, {0.0f, 0.25f}, {-2.0f, 0.25f}, {0.1f, 0.25f}, {3.0f, 3.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Window w;
    w.history_items() = {room_item("ZOOMS00002", "Quartet", c.stored)};
    w.zoom_factor() = 1.0f;
    w.sign_in(ana());
    w.frames();
    start::apply_dashboard_action(*w.app, act::OpenRoom{"ZOOMS00002"});
    ASSERT_TRUE(w.room() != nullptr);
    EXPECT_FLOAT_EQ(w.zoom_factor(), c.joined);
  }
}

// A failure reported by a run without a window is written to the standard error and goes nowhere
// else; with a window it is handed to the board's crash reporting.
TEST(AppRoomsStart, AHeadlessRunOnlyWritesTheCrashReportItSuppresses) {
  Window w;
  ASSERT_TRUE(w.app->headless);
  testing::internal::CaptureStderr();
  w.app->report_crash("Worker died at the render step");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[crash-report suppressed] Worker died at the render step\n"), std::string::npos) << err;
  EXPECT_TRUE(w.app->board->crash_reports.empty()) << "nothing was sent";
}

// The page's answers and what they ask of the application.
TEST(AppRoomsStart, TheActivityPageAnswers) {
  const std::vector<history::HistoryItem> items = {room_item("ACTIV00001", "Quartet", 1.25f)};
  ap::ActivityPageState s;
  s.expanded = {"kept"};
  s.include_mine = false;
  ap::show(s, std::string("bo"));
  s.search = "bar";
  ap::show(s, std::string("bo"));
  EXPECT_EQ(s.search, "");
  EXPECT_EQ(s.expanded, std::set<std::string>{"kept"});
  EXPECT_FALSE(s.include_mine);

  struct Case {
    const char* name;
    ua::ActivityAction action;
    bool open_after;
    std::size_t limit_after;
    ap::Outcome outcome;
  };
  const ua::action::OpenComment room_comment{activity_feed::source::Room{"Quartet", "ACTIV00001"}, {0.2f, 0.3f}, 4};
  const ua::action::OpenComment local_comment{activity_feed::source::Local{"/scores/a.pdf", "a"}, {0.5f, 0.5f}, 1};
  const Case cases[] = {
      {"load more", ua::action::LoadMore{}, true, 60, {}},
      {"choose a room", ua::action::SelectRoom{"ACTIV00001"}, true, 20, {}},
      {"enter a room", ua::action::EnterRoom{"ACTIV00001"}, false, 40, {"ACTIV00001"}},
      {"a room's comment", room_comment, false, 40, {"ACTIV00001", std::nullopt, 4, {{0.2f, 0.3f}}, 1.25f}},
      {"a score's comment", local_comment, false, 40, {std::nullopt, "/scores/a.pdf", 1, {{0.5f, 0.5f}}, std::nullopt}},
      {"back", ua::action::Back{}, false, 40, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ap::ActivityPageState t;
    ap::show(t, std::nullopt);
    t.limit = 40;
    EXPECT_EQ(ap::apply(t, k.action, items), k.outcome);
    EXPECT_EQ(t.page.has_value(), k.open_after);
    EXPECT_EQ(t.limit, k.limit_after);
  }
}

// The activity page asked for on the start page fills the window with a scroll area of at least 64
// by 64 points, the page laid in the content column.
TEST(AppRoomsStart, TheActivityPageLiesInTheContentColumnOfAScrollArea) {
  struct Case {
    const char* name;
    platform::shell::Vec2 size;
  };
  const Case cases[] = {{"a wide window", {1280, 800}}, {"a narrow window", {420, 600}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w(c.size);
    w.frames();
    start::apply_dashboard_action(*w.app, act::ShowActivity{});
    w.frames();
    ImGuiWindow* page = ImGui::FindWindowByName("##activity_page");
    ASSERT_TRUE(page && page->Active);
    ImGuiWindow* area = nullptr;
    for (ImGuiWindow* child : page->DC.ChildWindows)
      if (std::string(child->Name).find("##activity_scroll") != std::string::npos) area = child;
    ASSERT_TRUE(area && area->Active) << "the page is drawn in its own scroll area";
    EXPECT_GE(area->Size.x, 64.0f);
    EXPECT_GE(area->Size.y, 64.0f);
    // The column reaches its gap plus its width across the area.
    const theme::ContentColumn column = theme::content_column_layout(area->ContentRegionRect.GetWidth());
    EXPECT_GE(area->ContentSize.x + 0.5f, column.left_gap + column.column_width);
  }
}

TEST(AppRoomsStart, TheActivityPageGathersAPersonsRooms) {
  using model::CommentData;
  auto by = [](std::string id, std::string author, std::int64_t t) {
    CommentData c;
    c.id = std::move(id);
    c.author = std::move(author);
    c.text = "note " + c.id;
    c.timestamp = t;
    return c;
  };
  history::HistoryItem owned = room_item("OWNED00001", "Owned");
  owned.owner = "  BO ";
  const std::vector<history::HistoryItem> items = {room_item("SAVED00001", "Saved"), owned,
                                                   room_item("OTHER00001", "Other")};
  const ap::CommentCache saved = {{"SAVED00001", {by("s1", "ann", 1000)}}, {"OTHER00001", {by("o1", "cy", 1000)}}};
  const ap::CommentCache live = {{"SAVED00001", {by("s2", " Bo", 2000)}}};
  const std::string me = "ann";
  const std::vector<model::ConnectedUserRecord> people = {{"bo", 0, {"LISTED0001"}}};
  const ap::ActivityInputs in{items, me, people, saved, live, [](const std::string&) { return std::nullopt; }};
  const auto merged = ap::merged_cache(saved, live);
  EXPECT_EQ(merged.at("SAVED00001").front().id, "s2") << "the live cache wins over the saved one";
  EXPECT_EQ(ap::person_rooms("bo", in, merged), (std::vector<std::string>{"LISTED0001", "SAVED00001", "OWNED00001"}));

  ap::ActivityPageState s;
  ap::show(s, std::string("bo"));
  s.chosen_room = "NOT-SHARED";
  const ua::ActivityView view = ap::build_view(s, in, 1);
  ASSERT_EQ(view.groups.size(), 1u);
  EXPECT_EQ(view.groups[0].items.size(), 1u);
  EXPECT_EQ(view.groups[0].items[0].comment_id, "s2");
  EXPECT_FALSE(view.selected_room) << "a chosen room that is not shared is ignored";
  EXPECT_EQ(s.chosen_room, "NOT-SHARED") << "but stays stored";
  EXPECT_EQ(view.search, &s.search);
}

// A room's join link handed over by the desktop brings the window to the front in the frame that
// takes it, a modal window open or not, and, signed in, joins the room on the next frames (signed
// out the room waits for the sign-in: app_account_rooms_test.cpp); a student's link waits for the
// account service, which a scripted run never reaches.
TEST(AppRoomsStart, AJoinLinkHandedOverJoinsItsRoom) {
  Window w;
  w.sign_in(ana());
  EXPECT_FALSE(w.push_join_link("not a link at all"));
  w.app->modals->windows.show_about_window = true;
  w.frames(2);
  EXPECT_FALSE(w.h.run_frame(*w.app).focus_requested) << "nothing handed over yet";
  ASSERT_TRUE(w.push_join_link("  tessaline://join/LINKROOM01 "));
  EXPECT_TRUE(w.h.run_frame(*w.app).focus_requested);
  w.frames(3);
  const auto* room = w.room();
  ASSERT_TRUE(room);
  EXPECT_EQ(room->code, "LINKROOM01");
  EXPECT_FALSE(room->hosted);
}

// Whatever another start hands over (nothing, a folder, a file that is gone, a link that is no
// join link), the window is asked to come to the front in the next frame, once.
TEST(AppRoomsStart, EveryHandOverBringsTheWindowToTheFrontWhateverItHolds) {
  Window w;
  const rooms_start_support::BlankScore score("Handed");
  const std::filesystem::path folder = score.dir / "a folder";
  std::filesystem::create_directories(folder);
  std::string run = (std::filesystem::temp_directory_path() / "tessaline-front-XXXXXX").string();
  ASSERT_NE(::mkdtemp(run.data()), nullptr);
  const std::filesystem::path socket = std::filesystem::path(run) / "rt" / "open.sock";
  {
    auto listener = os_open::macos::install(socket);
    ASSERT_TRUE(listener) << listener.error();
    w.frames(2);
    EXPECT_FALSE(w.h.run_frame(*w.app).focus_requested) << "nothing handed over yet";
    struct Case {
      const char* what;
      os_open::macos::Handover handover;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"a folder", {{{os_open::HandedArg::Kind::File, folder.string()}}}},
        {"a file that is gone", {{{os_open::HandedArg::Kind::File, (score.dir / "gone.pdf").string()}}}},
        {"a link that is no join link", {{{os_open::HandedArg::Kind::Link, "https://example.com/"}}}},
    };
    for (const Case& c : cases) {
      auto sent = os_open::macos::hand_over(socket, c.handover);  // returns once all is queued
      ASSERT_TRUE(sent) << c.what << ": " << sent.error();
      EXPECT_TRUE(*sent) << c.what;
      EXPECT_TRUE(w.h.run_frame(*w.app).focus_requested) << c.what;
      EXPECT_FALSE(w.h.run_frame(*w.app).focus_requested) << c.what << ": once";
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(run, ec);
}

// A score handed over by the desktop brings the window to the front in the frame that opens it.
TEST(AppRoomsStart, AScoreHandedOverBringsTheWindowToTheFront) {
  Window w;
  const rooms_start_support::BlankScore score("Handed");
  w.frames(2);
  os_open::push(score.pdf.string());
  EXPECT_TRUE(w.h.run_frame(*w.app).focus_requested);
}

}  // namespace
}  // namespace client::app
