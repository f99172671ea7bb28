// The start page's room answers, the activity page, hosting a score picked for a new room, the
// room-share window and a join link handed over, through the application object in the headless
// window. Leaving a lesson, the comments panel, the roster and the dwell signs are in
// app_rooms_teaching_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <fmt/format.h>
#include <unistd.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "client/src/app/app.hpp"
#include "client/src/app/board_state.hpp"
#include "client/src/pdf/engine.hpp"
#include "client/src/app/room_share.hpp"
#include "client/src/app/room_share_state.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/app/start_step.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/test_driver/test_session.hpp"
#include "client/tests/app_rooms_start_support.hpp"
#include "tests/support/run_tool.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
namespace act = start_page::act;
namespace ap = ::client::rooms::activity_page;
namespace ua = ::client::ui::activity;
using rooms_start_support::BlankScore;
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
  auto& items = w.app->history->config.items;
  items = {room_item("ROOMA00001", "Quartet"), room_item("ROOMB00001", std::nullopt)};
  start::apply_start_action(*w.app, act::ArchiveRoom{"ROOMA00001"});
  EXPECT_TRUE(items[0].archived);
  w.frames();
  const theme::Rect undo = w.app->start->layout.undo;
  ASSERT_GT(undo.width(), 0) << "the undo strip shows the archived room";
  EXPECT_NE(std::find(w.app->start->layout.texts.begin(), w.app->start->layout.texts.end(), "Archived Quartet"),
            w.app->start->layout.texts.end());
  w.click(undo);
  EXPECT_FALSE(items[0].archived);
  EXPECT_FALSE(w.app->start->last_archived);

  start::apply_start_action(*w.app, act::ArchiveRoom{"ROOMB00001"});
  start::apply_start_action(*w.app, act::ForgetRoom{"ROOMB00001"});
  w.frames();
  EXPECT_EQ(w.app->start->delete_layout.title, "Forget \"ROOMB00001\"?");
  w.click(w.app->start->delete_layout.remove);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, "ROOMA00001");
  EXPECT_FALSE(w.app->start->pending_delete);
  EXPECT_FALSE(w.app->start->last_archived) << "the undo strip of a forgotten room goes with it";
  // Saved: the settings file agrees.
  auto again = history::HistoryManager::at(w.app->test_session->dir() / "history.json");
  EXPECT_EQ(again.config.items.size(), 1u);
}

TEST(AppRoomsStart, JoiningARoomTakesTheZoomItsHistoryRemembers) {
  Window w;
  w.app->history->config.items = {room_item("ZOOMS00001", "Trio", 1.5f)};
  w.app->document->zoom_factor = 1.0f;
  start::apply_start_action(*w.app, act::OpenRoom{"ZOOMS00001"});
  EXPECT_FLOAT_EQ(w.app->document->zoom_factor, 1.5f);
  ASSERT_TRUE(std::holds_alternative<mode::Room>(w.app->mode));
  start::apply_start_action(*w.app, act::OpenRoom{"OTHER00001"});
  EXPECT_FLOAT_EQ(w.app->document->zoom_factor, 1.5f) << "a room never visited keeps the current zoom";
  EXPECT_EQ(std::get<mode::Room>(w.app->mode).code, "OTHER00001");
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
  const std::vector<activity_feed::ConnectedUserRecord> people = {{"bo", 0, {"LISTED0001"}}};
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

TEST(AppRoomsStart, AScorePickedForANewRoomIsHostedOnceOpen) {
  const BlankScore score("app_rooms_host_");
  Window w;
  start::apply_start_action(*w.app, act::CreateRoom{});
  w.frames();
  EXPECT_GT(w.app->start->prompt_layout.browse.width(), 0) << "the create-room prompt shows";
  w.click(w.app->start->prompt_layout.not_now);
  EXPECT_FALSE(w.app->start->create_prompt_open);

  // A file picked while not armed is only opened.
  ASSERT_TRUE(w.app->open_file_path(score.pdf));
  start::host_if_armed(*w.app, score.pdf);
  w.frames();
  EXPECT_TRUE(std::holds_alternative<mode::LocalDocument>(w.app->mode));

  w.app->start->hosting_armed = 2;
  start::host_if_armed(*w.app, score.pdf);
  EXPECT_EQ(w.app->start->hosting_armed, 0);
  w.frames();
  const auto* room = std::get_if<mode::Room>(&w.app->mode);
  ASSERT_TRUE(room);
  EXPECT_TRUE(room->hosted);
  EXPECT_EQ(room->name, "Minuet in G");
  EXPECT_EQ(room->code.size(), 10u);
  EXPECT_TRUE(std::all_of(room->code.begin(), room->code.end(), [](char c) { return std::isupper(c) || std::isdigit(c); }));
  EXPECT_FALSE(w.app->start->pending_host_path);
  EXPECT_TRUE(w.app->rooms->share->open && w.app->rooms->share->live) << "the live panel shows the new room";
  ASSERT_FALSE(w.app->board->toasts.empty());
  EXPECT_EQ(w.app->board->toasts.back(), "Room code copied to clipboard!");
  w.frames();
  const auto& texts = w.app->rooms->share->layout.texts;
  EXPECT_NE(std::find(texts.begin(), texts.end(), room->code), texts.end()) << "the live panel shows the open room's code";
}

TEST(AppRoomsStart, TheShareButtonOpensTheWindowOverAScore) {
  const BlankScore score("app_rooms_share_");
  Window w;
  w.frames();
  w.app->board->deferred_calls.push_back("trigger_share_room");
  w.frames();
  EXPECT_FALSE(w.app->rooms->share->open) << "nothing to share from the start page";
  ASSERT_TRUE(w.app->open_file_path(score.pdf));
  w.app->board->deferred_calls.push_back("trigger_share_room");
  w.frames();
  const RoomShareWindow& share = *w.app->rooms->share;
  EXPECT_TRUE(share.open);
  EXPECT_FALSE(share.live);
  EXPECT_EQ(share.form.room_name, "Minuet in G");
  EXPECT_TRUE(share.form.shared_with_code);
  EXPECT_TRUE(std::none_of(w.app->board->deferred_calls.begin(), w.app->board->deferred_calls.end(),
                           [](const auto& c) { return c == "trigger_share_room"; }));
  // Confirming the form hosts the score under the name typed.
  room_share::confirm_share_room(*w.app, {"  Evening run  ", false, false, {}, {}});
  const auto* room = std::get_if<mode::Room>(&w.app->mode);
  ASSERT_TRUE(room);
  EXPECT_EQ(room->name, "Evening run");
  ASSERT_FALSE(w.app->board->toasts.empty());
  EXPECT_EQ(w.app->board->toasts.back(), "Room created. Only people you invite can join.");
  w.frames();
  EXPECT_TRUE(share.live);
  EXPECT_EQ(std::find(share.layout.texts.begin(), share.layout.texts.end(), room->code), share.layout.texts.end())
      << "an invite-only room's code is not on show";
}

// The window's own button hosts the score: the click on "Share" in the set-up form.
TEST(AppRoomsStart, TheShareWindowsButtonHostsTheScore) {
  const BlankScore score("app_rooms_click_");
  Window w;
  ASSERT_TRUE(w.app->open_file_path(score.pdf));
  w.app->board->deferred_calls.push_back("trigger_share_room");
  w.frames(3);
  const RoomShareWindow& share = *w.app->rooms->share;
  ASSERT_GT(share.layout.share.width(), 0);
  w.click(share.layout.share);
  const auto* room = std::get_if<mode::Room>(&w.app->mode);
  ASSERT_TRUE(room);
  EXPECT_TRUE(room->hosted);
  EXPECT_EQ(room->name, "Minuet in G");
  ASSERT_FALSE(w.app->board->toasts.empty());
  EXPECT_EQ(w.app->board->toasts.back(), "Room code copied to clipboard!");
  w.frames();
  EXPECT_NE(std::find(share.layout.texts.begin(), share.layout.texts.end(), room->code), share.layout.texts.end())
      << "the live panel shows the open room's code";
}

// The window closes with its own close button and with a click outside it, but not with the
// click inside it or in the frame that opened it.
TEST(AppRoomsStart, TheShareWindowClosesFromItsButtonAndAClickOutside) {
  const BlankScore score("app_rooms_close_");
  Window w;
  ASSERT_TRUE(w.app->open_file_path(score.pdf));
  const RoomShareWindow& share = *w.app->rooms->share;
  auto open_it = [&] {
    // The click that asked for the window is still on the screen's edge when it opens.
    w.h.press();
    w.app->board->deferred_calls.push_back("trigger_share_room");
    w.frames(1);
    w.h.release();
    w.frames(2);
  };
  w.h.move_pointer({2, 598});
  open_it();
  ASSERT_TRUE(share.open) << "the click that opened it does not close it";
  ASSERT_GT(share.layout.share.width(), 0);
  // A click inside it, where no control stands, keeps it.
  {
    ImGuiWindow* win = ImGui::FindWindowByName("Room");
    ASSERT_TRUE(win);
    const float x = win->Pos.x + 4, y = win->Pos.y + win->Size.y / 2;
    w.click({{x - 1, y - 1}, {x + 1, y + 1}});
  }
  EXPECT_TRUE(share.open);
  // A click far outside closes it, and no action came with it.
  w.h.click({2, 598});
  w.frames(2);
  EXPECT_FALSE(share.open);
  EXPECT_TRUE(std::holds_alternative<mode::LocalDocument>(w.app->mode));
  // Opened again, its close button closes it.
  w.h.move_pointer({2, 598});
  open_it();
  ASSERT_TRUE(share.open);
  ASSERT_GT(share.layout.share.width(), 0);
  const theme::Rect s = share.layout.share;
  // The close button stands at the right of the heading, above the form.
  ImGuiWindow* win = ImGui::FindWindowByName("Room");
  ASSERT_TRUE(win);
  const float close_x = win->Pos.x + win->Size.x - win->WindowPadding.x - 14;
  const float close_y = win->Pos.y + win->WindowPadding.y + 14;
  EXPECT_LT(close_y, s.min.y);
  w.click({{close_x - 1, close_y - 1}, {close_x + 1, close_y + 1}});
  EXPECT_FALSE(share.open);
}

// The name a score offers its room: the file's name without its extension, trimmed, with bytes
// that are not UTF-8 replaced; "Shared document" when nothing is left.
TEST(AppRoomsStart, TheDefaultRoomNameIsTheScoresFileName) {
  struct Case {
    std::optional<std::filesystem::path> path;
    std::string name;
  };
  const Case cases[] = {
      {std::filesystem::path("/scores/  Minuet in G .pdf"), "Minuet in G"},
      {std::filesystem::path("/scores/Étude.op.10.pdf"), "Étude.op.10"},
      {std::filesystem::path("/scores/\xff\xfeSuite.pdf"), "\uFFFD\uFFFDSuite"},
      {std::filesystem::path("/scores/   .pdf"), "Shared document"},
      {std::filesystem::path("/scores/"), "Shared document"},
      {std::nullopt, "Shared document"},
  };
  for (const Case& c : cases) EXPECT_EQ(room_share::default_room_name(c.path), c.name) << c.name;
}

// The student form's answer reaches the window: a created student's link is copied, shown and
// announced, the fields emptied; a refusal is the form's error. "Copy Link" says so in the window.
TEST(AppRoomsStart, TheStudentFormsAnswerReachesTheShareWindow) {
  Window w;
  w.frames(1);
  RoomShareWindow& share = *w.app->rooms->share;
  share.form.student_form_open = true;
  share.form.student_name = "Leo";
  share.form.lesson_notes = "Piano";
  ::client::rooms::RosterStudent leo;
  leo.student_name = "Leo";
  leo.join_url = "https://tessaline.app/join/leo-1";
  w.app->rooms->students->room_student_result = base::Result<::client::rooms::RosterStudent>(leo);
  w.frames(1);
  EXPECT_FALSE(w.app->rooms->students->room_student_result) << "taken once";
  EXPECT_EQ(share.form.created_link, std::optional<std::string>("https://tessaline.app/join/leo-1"));
  EXPECT_EQ(share.form.student_name, "");
  EXPECT_EQ(share.form.lesson_notes, "");
  EXPECT_EQ(share.form.message, std::optional<std::string>("Link for Leo copied."));
  EXPECT_FALSE(share.form.message_is_error);
  EXPECT_STREQ(ImGui::GetClipboardText(), "https://tessaline.app/join/leo-1");
  share.form.created_link.reset();
  w.app->rooms->students->room_student_result = base::Result<::client::rooms::RosterStudent>(base::err("That name is taken."));
  w.frames(1);
  EXPECT_EQ(share.form.student_error, std::optional<std::string>("That name is taken."));
  EXPECT_FALSE(share.form.created_link);
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// A room's join link handed over by the desktop joins the room on the next frames; a student's
// link waits for the account service, which a scripted run never reaches.
TEST(AppRoomsStart, AJoinLinkHandedOverJoinsItsRoom) {
  Window w;
  ASSERT_TRUE(w.app->services.open_queue);
  EXPECT_FALSE(w.app->services.open_queue->push_join_link("not a link at all"));
  ASSERT_TRUE(w.app->services.open_queue->push_join_link("  tessaline://join/LINKROOM01 "));
  w.frames(3);
  const auto* room = std::get_if<mode::Room>(&w.app->mode);
  ASSERT_TRUE(room);
  EXPECT_EQ(room->code, "LINKROOM01");
  EXPECT_FALSE(room->hosted);
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// Textures that keep their pixels, so a test can read what the window put on screen.
struct KeptTextures : canvas::PageTextureStore {
  std::map<canvas::TextureHandle, std::pair<std::string, pdf::RgbaImage>> live;
  canvas::TextureHandle next = 1;
  canvas::TextureHandle upload(const std::string& name, const pdf::RgbaImage& image, bool) override {
    live[next] = {name, image};
    return next++;
  }
  void release(canvas::TextureHandle h) override { live.erase(h); }
};

// What zbarimg reads in an RGBA image.
std::string zbar(const pdf::RgbaImage& img) {
  std::string pgm = fmt::format("P5\n{} {}\n255\n", img.width, img.height);
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) pgm += static_cast<char>(img.pixels[i]);
  const auto file = std::filesystem::temp_directory_path() / fmt::format("app-share-qr-{}.pgm", ::getpid());
  std::ofstream(file, std::ios::binary) << pgm;
  auto r = test_support::run_tool({"zbarimg", "--raw", "-q", file.string()});
  std::filesystem::remove(file);
  return r.status == 0 ? r.out : "zbarimg failed: " + r.err;
}

// The live panel of a hosted room shows the room code as a QR image that zbarimg reads; its texture
// goes once the window no longer draws it.
TEST(AppRoomsStart, TheShareWindowShowsTheRoomCodeAsAReadableQrCode) {
  ASSERT_TRUE(test_support::require_tool("zbarimg"));
  const BlankScore score("app_rooms_qr_");
  Window w;
  auto store = std::make_unique<KeptTextures>();
  KeptTextures& kept = *store;
  w.app->board->textures = std::move(store);
  ASSERT_TRUE(w.app->open_file_path(score.pdf));
  room_share::share_room_with_code(*w.app, "QR7ROOMK2X", "Scales");
  w.frames(3);
  const RoomShareWindow& share = *w.app->rooms->share;
  ASSERT_TRUE(share.open && share.live);
  EXPECT_TRUE(share.layout.code_qr.has_value()) << "the code's QR image is drawn";
  std::vector<std::string> codes;
  for (const auto& [h, t] : kept.live)
    if (t.first.find("QR7ROOMK2X") != std::string::npos) codes.push_back(zbar(t.second));
  EXPECT_EQ(codes, std::vector<std::string>{"QR7ROOMK2X\n"}) << "one texture, made once over the frames";
  w.app->rooms->share->open = false;
  w.frames(2);
  EXPECT_TRUE(std::none_of(kept.live.begin(), kept.live.end(),
                           [](const auto& t) { return t.second.first.find("QR7ROOMK2X") != std::string::npos; }))
      << "the closed window's code texture was released";
}

}  // namespace
}  // namespace client::app
