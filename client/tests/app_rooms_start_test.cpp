// The start page's room answers, the activity page, hosting a score picked for a new room and the
// room-share window, through the application object in the headless window.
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
#include "client/src/app/account.hpp"
#include "client/src/app/library_window.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/pdf/engine.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "base/src/uuid.hpp"
#include "client/src/app/modals_state.hpp"
#include "client/src/app/room_share.hpp"
#include "client/src/app/room_share_state.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/app/start_step.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/history/history.hpp"
#include "client/src/os_open/os_open.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/sidecar/sidecar_state.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/test_driver/test_session.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/support/run_tool.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
namespace act = start_page::act;
namespace ap = ::client::rooms::activity_page;
namespace ua = ::client::ui::activity;

struct BlankScore {
  std::filesystem::path dir, pdf;
  explicit BlankScore(const std::string& name)
      : dir(std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()))), pdf(dir / "Minuet in G.pdf") {
    std::filesystem::create_directories(dir);
    const auto bytes = std::get<std::vector<uint8_t>>(pdf::generate_blank_pdf({}));
    std::ofstream(pdf, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~BlankScore() { std::filesystem::remove_all(dir); }
};

history::HistoryItem room_item(std::string code, std::optional<std::string> name, std::optional<float> zoom = {}) {
  history::HistoryItem item;
  item.id = std::move(code);
  item.item_type = history::ItemType::RemoteRoom;
  item.name = std::move(name);
  item.zoom_factor = zoom;
  return item;
}

struct Window {
  sh::Harness h;
  std::unique_ptr<sh::App> holder;
  PdfViewerApp* app;
  Window() {
    holder = h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(PdfViewerApp::new_sandboxed()); });
    app = static_cast<PdfViewerApp*>(holder.get());
    app->headless = true;
    app->room->server_url = "ws://127.0.0.1:9/";  // nothing listens: the room is never reached
  }
  void frames(int n = 2) {
    for (int i = 0; i < n; ++i) h.run_frame(*app);
  }
  void click(const theme::Rect& r) {
    h.click({r.center().x, r.center().y});
    frames(3);
  }
};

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

namespace client::app {
namespace {

// A newer version found and not yet installed keeps rooms from starting, hosted or joined: the
// update window opens and the user is told; every other update state lets them go on.
TEST(AppRoomsStart, AFoundUpdateStopsHostingAndJoiningUntilItIsInstalled) {
  namespace up = modal_router::update;
  struct Case {
    const char* name;
    modal_router::UpdateStatus status;
    bool blocks;
  };
  const Case cases[] = {
      {"idle", up::Idle{}, false},
      {"checking", up::Checking{}, false},
      {"up to date", up::UpToDate{"0.2.0"}, false},
      {"failed", up::Failed{"offline"}, false},
      {"available", up::Available{"0.3.0", "https://tessaline.app/d", ""}, true},
      {"downloading", up::Downloading{"", 40}, true},
      {"ready", up::ReadyToInstall{}, true},
      {"finishing", up::FinishInstall{"restart"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BlankScore score("app_rooms_update_");
    Window w;
    w.app->modals->windows.update_status = c.status;
    ASSERT_TRUE(w.app->open_file_path(score.pdf));
    room_share::share_room_with_code(*w.app, "UPDATE0001", "Gate");
    EXPECT_EQ(std::holds_alternative<mode::Room>(w.app->mode), !c.blocks);
    EXPECT_EQ(w.app->modals->windows.show_update_window, c.blocks);
    const auto& items = w.app->history->config.items;
    EXPECT_EQ(std::any_of(items.begin(), items.end(), [](const auto& i) { return i.id == "UPDATE0001"; }), !c.blocks)
        << "a refused room is not remembered";
    if (c.blocks) {
      ASSERT_FALSE(w.app->board->toasts.empty());
      EXPECT_EQ(w.app->board->toasts.back(), "An update is required to share or join collaborative rooms.");
    }
    Window joiner;
    joiner.app->modals->windows.update_status = c.status;
    joiner.app->start_join("UPDATE0002");
    EXPECT_EQ(std::holds_alternative<mode::Room>(joiner.app->mode), !c.blocks);
    EXPECT_EQ(joiner.app->modals->windows.show_update_window, c.blocks);
    if (c.blocks) {
      ASSERT_TRUE(joiner.app->room->status_text);
      EXPECT_EQ(joiner.app->room->status_text->text, "An update is required to join collaborative rooms.");
    }
  }
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// Leaving a hosted lesson: with marks made during it and an account, the close button first asks
// whether to send a recap (once); "Send Recap" opens the dialog over the room, which leaves once
// it is closed after sending, and closing it keeps the room; without marks it leaves at once.
TEST(AppRoomsStart, LeavingAHostedLessonWithMarksOffersTheRecapOnce) {
  for (const bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "marked" : "no marks");
    const BlankScore score("app_rooms_recap_");
    Window w;
    api::Identity id;
    id.token = "tok-recap";
    id.email = "ann@example.com";
    id.username = "ann";
    id.display_name = "Ann Lee";
    w.app->account->auth->state = auth::state::SignedIn{id};
    ASSERT_TRUE(w.app->open_file_path(score.pdf));
    room_share::share_room_with_code(*w.app, "RECAP00001", "Minuet lesson");
    ASSERT_TRUE(w.app->rooms->students->lesson_started_ms.has_value()) << "hosting starts the lesson";
    if (marked) {
      model::CommentData c;
      c.id = base::uuid_v7();
      c.author = "ann";
      c.text = "Bar 12: breathe";
      c.timestamp = 1766000000000;
      rooms::write_comment(*w.app, c, false);
    }
    rooms::close_room(*w.app);
    ::client::rooms::StudentController& st = *w.app->rooms->students;
    if (!marked) {
      EXPECT_FALSE(std::holds_alternative<mode::Room>(w.app->mode)) << "nothing to recap: the room is left";
      EXPECT_FALSE(st.recap_prompt);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<mode::Room>(w.app->mode)) << "the question comes first";
    EXPECT_TRUE(st.recap_prompt);
    rooms::answer_recap_prompt(*w.app, true);
    EXPECT_FALSE(st.recap_prompt);
    ASSERT_TRUE(st.recap.has_value()) << "the recap dialog opened";
    EXPECT_TRUE(st.recap->leave_after_send);
    EXPECT_EQ(st.recap->room_code, "RECAP00001");
    EXPECT_EQ(st.recap->score_title, "Minuet lesson");
    EXPECT_TRUE(rooms::recap_before_dialog(*w.app));
    ::client::rooms::recap::RecapAction close;
    close.kind = ::client::rooms::recap::RecapAction::Kind::Close;
    rooms::recap_action(*w.app, close);
    EXPECT_FALSE(st.recap.has_value());
    EXPECT_TRUE(std::holds_alternative<mode::Room>(w.app->mode)) << "closing the dialog unsent stays in the room";
    // The question is asked once per lesson: the next close leaves.
    rooms::close_room(*w.app);
    EXPECT_FALSE(st.recap_prompt);
    EXPECT_FALSE(std::holds_alternative<mode::Room>(w.app->mode));
  }
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// The prompt's library pick, offered once the library says it holds a score: it shows the
// library's scores and hosts the one opened from there.
TEST(AppRoomsStart, AScorePickedInTheLibraryIsHostedOnceOpen) {
  const BlankScore score("app_rooms_library_");
  Window w;
  start::apply_start_action(*w.app, act::CreateRoom{});
  w.frames();
  EXPECT_FALSE(w.app->start->prompt_layout.library_enabled) << "without a library only browsing is offered";
  int shown = 0;
  w.app->start->library_has_scores = [] { return true; };
  w.app->start->show_library_scores = [&] {
    ++shown;
    library_window::show(*w.app);  // the pick lasts while the library's scores are shown
  };
  w.frames();
  ASSERT_TRUE(w.app->start->prompt_layout.library_enabled);
  w.click(w.app->start->prompt_layout.library);
  EXPECT_FALSE(w.app->start->create_prompt_open);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(w.app->start->hosting_armed, 1);
  ASSERT_TRUE(w.app->open_file_path(score.pdf));
  start::host_if_armed(*w.app, score.pdf);
  w.frames();
  const auto* room = std::get_if<mode::Room>(&w.app->mode);
  ASSERT_TRUE(room);
  EXPECT_TRUE(room->hosted);
  EXPECT_EQ(room->name, "Minuet in G");
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// The comments panel in the application: the visible comments as cards, newest first; only the
// author's own cards offer Edit and Delete; Delete asks once more; read cards can be hidden; an
// edit saved with Enter rewrites the comment; a private comment carries its tag; a card's click
// closes the panel and takes the board to the comment.
TEST(AppRoomsStart, TheCommentsPanelListsEditsAndDeletesTheViewersComments) {
  const BlankScore score("app_rooms_panel_");
  Window w;
  w.app->history->config.username = "ann";
  ASSERT_TRUE(w.app->open_file_path(score.pdf));
  auto comment = [&](const std::string& id, const std::string& author, std::int64_t at, bool is_private) {
    model::CommentData c;
    c.id = id;
    c.author = author;
    c.text = "Text of " + id;
    c.timestamp = at;
    rooms::write_comment(*w.app, c, is_private);
  };
  comment("c-old", "ann", 1766000000000, false);
  comment("c-bo", "bo", 1766000500000, false);
  comment("c-private", "ann", 1766000900000, true);
  comment("c-bo-private", "bo", 1766001000000, true);  // another's private note is never listed
  w.app->modals->comments_panel = true;
  w.frames(3);
  const auto& layout = w.app->rooms->comments_layout;
  ASSERT_EQ(layout.order, (std::vector<std::string>{"c-private", "c-bo", "c-old"})) << "newest first";
  EXPECT_GT(layout.cards.at("c-old").edit.width(), 0);
  EXPECT_EQ(layout.cards.at("c-bo").edit.width(), 0) << "another's comment offers no Edit";
  EXPECT_EQ(layout.cards.at("c-bo").remove.width(), 0) << "nor Delete";
  EXPECT_EQ(layout.cards.at("c-old").report.width(), 0) << "one's own comment offers no Report";

  // Another's comment is reported as a comment; Block asks first, and once answered the
  // comments of the blocked author leave the panel.
  auto& moderation = *w.app->rooms->moderation;
  w.click(layout.cards.at("c-bo").report);
  ASSERT_TRUE(moderation.state.report.has_value());
  EXPECT_EQ(moderation.state.report->target,
            ::client::sync::moderation::ReportTarget::comment("bo", "c-bo", "Text of c-bo", ""));
  w.h.tap_key(sh::Key::Escape);
  w.frames(2);
  EXPECT_FALSE(moderation.state.report.has_value()) << "Escape closes the report window";

  // Delete, then Confirm?, removes the comment (the list scrolled to bring it in).
  w.h.move_pointer({layout.cards.at("c-bo").card.center().x, layout.cards.at("c-bo").card.center().y});
  w.h.scroll({0, -10});
  w.frames(3);
  w.click(layout.cards.at("c-old").remove);
  EXPECT_EQ(w.app->rooms->comments_panel.confirm_delete, std::optional<std::string>("c-old"));
  EXPECT_TRUE(::client::rooms::comments::get_comment(*w.app->annotations->doc, "c-old").has_value());
  w.click(w.app->rooms->comments_layout.cards.at("c-old").remove);
  EXPECT_FALSE(::client::rooms::comments::get_comment(*w.app->annotations->doc, "c-old").has_value());
  w.frames();
  EXPECT_EQ(w.app->rooms->comments_layout.order, (std::vector<std::string>{"c-private", "c-bo"}));

  // Mark Read, then Hide Read leaves the read card out.
  w.click(w.app->rooms->comments_layout.cards.at("c-bo").read);
  EXPECT_TRUE(w.app->rooms->comments_panel.read.count("c-bo"));
  w.click(w.app->rooms->comments_layout.hide_read);
  w.frames();
  EXPECT_EQ(w.app->rooms->comments_layout.order, (std::vector<std::string>{"c-private"}));

  // Edit with Enter: the private comment keeps its privacy and takes the new text, trimmed.
  w.click(w.app->rooms->comments_layout.cards.at("c-private").edit);
  ASSERT_EQ(w.app->rooms->comments_panel.editing, std::optional<std::string>("c-private"));
  EXPECT_TRUE(w.app->rooms->comments_panel.edit_private);
  w.app->rooms->comments_panel.edit_buffer = "  Slower here  ";
  w.h.tap_key(sh::Key::Enter);
  w.frames(3);
  EXPECT_FALSE(w.app->rooms->comments_panel.editing);
  const auto shown = rooms::shown_comments(*w.app);
  const auto edited = std::find_if(shown.begin(), shown.end(), [](const auto& s) { return s.comment.id == "c-private"; });
  ASSERT_NE(edited, shown.end());
  EXPECT_EQ(edited->comment.text, "Slower here");
  EXPECT_TRUE(edited->is_private);

  // A click on the card closes the panel and asks the board for the comment's page.
  w.click(w.app->rooms->comments_layout.cards.at("c-private").card);
  EXPECT_FALSE(w.app->modals->comments_panel);
  EXPECT_TRUE(w.app->rooms->comments_panel.read.count("c-private"));

  // Blocking bo: the question, its answer, and bo's comment is no longer listed.
  w.app->rooms->comments_panel.hide_read = false;
  w.app->modals->comments_panel = true;
  w.frames(3);
  w.click(w.app->rooms->comments_layout.cards.at("c-bo").block);
  ASSERT_EQ(moderation.state.block_prompt, std::optional<std::string>("bo"));
  w.app->modals->comments_panel = false;  // the question's own "Block" is then the only one
  w.frames(2);
  // The question's "Block", found by its id in the question's window.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(w.h.imgui());
  ImGuiWindow* question = ImGui::FindWindowByName("moderation_block_question");
  const ImGuiID block_id = question ? question->GetID("Block") : 0;
  ImGui::SetCurrentContext(previous);
  ASSERT_NE(block_id, 0u) << "the block question shows";
  bool clicked = false;
  for (const sh::DrawnItem& item : w.h.last_items())
    if (item.id == block_id && !clicked) {
      w.h.click({(item.rect.min_x + item.rect.max_x) / 2, (item.rect.min_y + item.rect.max_y) / 2});
      clicked = true;
    }
  ASSERT_TRUE(clicked);
  w.frames(3);
  w.app->modals->comments_panel = true;
  w.frames(3);
  EXPECT_FALSE(moderation.state.block_prompt);
  EXPECT_EQ(w.app->history->config.blocked_users, std::vector<std::string>{"bo"});
  EXPECT_EQ(w.app->rooms->comments_layout.order, std::vector<std::string>{"c-private"});
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// Signed in, the start page carries the roster card with a chip for each student; "View roster"
// opens the roster window, whose "Resume Lesson with …" joins the student's room. Signed out,
// neither shows.
TEST(AppRoomsStart, TheRosterCardOpensTheRosterWindowWhichResumesAStudentsLesson) {
  Window w;
  w.frames();
  EXPECT_EQ(w.app->rooms->roster_card_layout.chips, 0) << "signed out: no roster card";
  api::Identity id;
  id.token = "tok-roster";
  id.email = "ann@example.com";
  id.username = "ann";
  ::client::rooms::StudentController& st = *w.app->rooms->students;
  // The test hands the roster in itself: a request to the service (which nothing answers here)
  // would come back at any moment with its error and move the card under the pointer.
  st.network = false;
  w.app->account->auth->state = auth::state::SignedIn{id};
  w.frames(3);
  ::client::rooms::RosterStudent sam;
  sam.id = 41;
  sam.student_name = "Sam Lee";
  sam.slug = "sam-lee-4k2";
  sam.join_url = "http://localhost:3000/join/sam-lee-4k2";
  sam.room_code = "SAMROOM001";
  ::client::rooms::RosterStudent kim = sam;
  kim.id = 42;
  kim.student_name = "Kim";
  kim.room_code = "KIMROOM001";
  st.roster.students = std::vector<::client::rooms::RosterStudent>{sam, kim};
  st.roster.status.reset();
  w.frames(3);
  const auto& card = w.app->rooms->roster_card_layout;
  EXPECT_EQ(card.chips, 2);
  ASSERT_TRUE(card.view_roster_shown);
  // The card sits in the start page's column, below what an 800 x 600 screen shows at first.
  w.h.move_pointer({400, 300});
  for (int i = 0; i < 40 && card.view_roster.max.y > 590; ++i) {
    w.h.scroll({0, -1});
    w.frames(2);
  }
  ASSERT_LT(card.view_roster.max.y, 600) << "scrolled into view";
  ASSERT_GT(card.view_roster.min.y, 0);
  w.click(card.view_roster);
  ASSERT_TRUE(st.roster.open) << "View roster opens the window";
  w.frames(3);
  const auto& window = w.app->rooms->roster_layout;
  ASSERT_GT(window.first_resume.width(), 0);
  w.click(window.first_resume);
  const auto* room = std::get_if<mode::Room>(&w.app->mode);
  ASSERT_TRUE(room) << "the lesson's room is joined";
  EXPECT_EQ(room->code, "SAMROOM001");
  EXPECT_FALSE(room->hosted);
  EXPECT_FALSE(st.roster.open);
}

}  // namespace
}  // namespace client::app

namespace client::app {
namespace {

// Another user's "Don't rush" sign on a page: turning forward before its time is told with the
// time still to wait; turning back, waiting it out, one's own sign and a jump to a comment are not.
TEST(AppRoomsStart, TurningPastAnotherUsersDwellSignTooSoonIsToldOnce) {
  namespace cs = ::shared::comment_sign;
  Window w;
  w.app->history->config.username = "ann";
  ASSERT_TRUE(w.app->open_file_path(TESSALINE_SOURCE_DIR "/client/tests/fixtures/pdf/drawn-kinds.pdf"));
  for (int i = 0; i < 300 && w.app->board->drawn.visible_pages.empty(); ++i) {
    w.frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(w.app->board->pages.page_count(), 8u);
  auto signed_comment = [&](const std::string& id, const std::string& author, std::uint16_t page) {
    model::CommentData c;
    c.id = id;
    c.author = author;
    c.page_index = page;
    c.text = "Hold it";
    rooms::write_comment(*w.app, c, false, cs::CommentSignSpec::make(cs::kDontRush, true, 3000));
  };
  signed_comment("c-bo", "bo", 0);
  signed_comment("c-ann", "ann", 1);
  auto rush_toasts = [&] {
    return std::count_if(w.app->board->toasts.begin(), w.app->board->toasts.end(),
                         [](const std::string& t) { return t.rfind("Don't rush! Hold here ", 0) == 0; });
  };
  auto turn_to = [&](std::size_t page) {
    w.app->board->canvas.scroll_request = page;
    for (int i = 0; i < 60 && w.app->board->canvas.current_page != page; ++i) w.frames(1);
    ASSERT_EQ(w.app->board->canvas.current_page, page);
    w.frames(2);
  };
  w.frames(3);
  w.h.advance(std::chrono::milliseconds(1000));
  turn_to(1);
  ASSERT_EQ(rush_toasts(), 1) << "a forward turn after about 1 s of a 3 s sign";
  EXPECT_EQ(w.app->board->toasts.back().substr(0, 22), "Don't rush! Hold here ");
  turn_to(0);  // back: never told
  w.h.advance(std::chrono::milliseconds(3500));
  turn_to(1);  // the sign's time has passed
  turn_to(2);  // leaving ann's own sign at once
  EXPECT_EQ(rush_toasts(), 1);
}

}  // namespace
}  // namespace client::app
