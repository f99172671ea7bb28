// Hosting a score picked for a new room and the room-share window, through the application object
// in the headless window: the share button and the window's own, closing it, the name a score
// offers its room, the student form's answer and the room code's QR image.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <imgui.h>

#include "client/src/app/account_calls.hpp"
#include "client/src/app/app.hpp"
#include "client/src/api/room_records.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/pdf/engine.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/rooms_frame/room_share_inputs.hpp"
#include "client/src/rooms_frame/room_share_state.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/app/session_calls.hpp"
#include "client/src/start_page/start_step.hpp"
#include "client/src/app/start_step_calls.hpp"
#include "client/tests/start_answer_support.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/rooms/share_action_types.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/rooms/lesson_recap_flow.hpp"
#include "client/tests/app_rooms_share_window_support.hpp"
#include "client/tests/app_rooms_start_support.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/controls.hpp"
#include "client/tests/toolkit_support.hpp"
#include "client/src/modals/modals_state.hpp"
#include "client/src/rooms/moderation_actions.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include <imgui_internal.h>
#include "tests/support/run_tool.hpp"
#include "tests/support/eventually.hpp"

namespace client::app {
namespace {

namespace act = start_page::act;
using rooms_start_support::BlankScore;
using rooms_start_support::Window;
using share_window_support::defer;
using share_window_support::deferred;
using share_window_support::toasts;

TEST(AppRoomsStart, AScorePickedForANewRoomIsHostedOnceOpen) {
  const BlankScore score("app_rooms_host_");
  Window w;
  w.sign_in({"", "ann@example.com", "ann"});  // hosting waits for an account
  start::apply_dashboard_action(*w.app, act::CreateRoom{});
  w.frames();
  EXPECT_GT(w.app->start->prompt_layout.browse.width(), 0) << "the create-room prompt shows";
  w.click(w.app->start->prompt_layout.not_now);
  EXPECT_FALSE(w.app->library->runtime.create_room_prompt);

  // A file picked while not armed is only opened.
  ASSERT_TRUE(w.app->open_file_path(score.pdf));
  start::host_if_armed(*w.app, score.pdf);
  w.frames();
  EXPECT_TRUE(std::holds_alternative<mode::LocalDocument>(w.app->mode));

  w.app->library->runtime.host_pick = 2;
  start::host_if_armed(*w.app, score.pdf);
  EXPECT_EQ(w.app->library->runtime.host_pick, 0);
  w.frames();
  const auto* room = std::get_if<mode::Room>(&w.app->mode);
  ASSERT_TRUE(room);
  EXPECT_TRUE(room->hosted);
  EXPECT_EQ(room->name, "Minuet in G");
  EXPECT_EQ(room->code.size(), 10u);
  EXPECT_TRUE(std::all_of(room->code.begin(), room->code.end(), [](char c) { return std::isupper(c) || std::isdigit(c); }));
  EXPECT_FALSE(w.app->library->runtime.host_path);
  EXPECT_TRUE(w.app->rooms->share->open && w.app->rooms->share->room_window_live) << "the live panel shows the new room";
  ASSERT_FALSE(toasts(*w.app).empty());
  EXPECT_EQ(toasts(*w.app).back(), "Room code copied to clipboard!");
  w.frames();
  const auto& texts = w.app->rooms->share->layout.texts;
  EXPECT_NE(std::find(texts.begin(), texts.end(), room->code), texts.end()) << "the live panel shows the open room's code";
}

// A score picked to host that is not the open document yet (another score is open, or it did not
// open) is kept, and hosted in the first frame in which it is the open score.
TEST(AppRoomsStart, AScorePickedToHostWaitsWhileAnotherScoreIsOpen) {
  const BlankScore open_one("app_rooms_host_other_");
  const BlankScore picked("app_rooms_host_wait_");
  Window w;
  w.sign_in({"", "ann@example.com", "ann"});  // hosting waits for an account
  ASSERT_TRUE(w.app->open_file_path(open_one.pdf));
  w.frames();
  w.app->library->runtime.host_pick = 2;
  start::host_if_armed(*w.app, picked.pdf);
  w.frames(4);
  EXPECT_TRUE(std::holds_alternative<mode::LocalDocument>(w.app->mode)) << "the other score is not hosted";
  EXPECT_EQ(w.app->library->runtime.host_path, std::optional<std::filesystem::path>(picked.pdf)) << "kept";
  // What an earlier set-up form was left with is not what the score is hosted with: the form is
  // made afresh for the score, as the share window makes it when it opens over a score.
  auto& form = w.app->rooms->share->form;
  form.room_name = "Last week's room";
  form.read_only_code = true;
  form.shared_with_code = false;
  form.set_message("Could not share the room", true);
  ASSERT_TRUE(w.app->open_file_path(picked.pdf));
  w.frames();
  const auto* room = std::get_if<mode::Room>(&w.app->mode);
  ASSERT_TRUE(room) << "hosted once it is the open score";
  EXPECT_TRUE(room->hosted);
  EXPECT_EQ(w.app->document_path(), picked.pdf);
  EXPECT_FALSE(w.app->library->runtime.host_path);
  EXPECT_EQ(form.room_name, rooms_frame::room_share::default_room_name(picked.pdf));
  EXPECT_EQ(room->name, form.room_name);
  EXPECT_TRUE(form.shared_with_code);
  EXPECT_FALSE(form.read_only_code);
  EXPECT_NE(form.message, std::optional<std::string>("Could not share the room")) << "the old message is gone";
  EXPECT_FALSE(w.app->rooms->share->escape_guard) << "hosting at once raises no escape guard";
}

// A picture picked to host is kept while it becomes a PDF beside it, then hosted as that PDF.
TEST(AppRoomsStart, APicturePickedToHostIsHostedOnceItIsAPdf) {
  ASSERT_TRUE(test_support::require_tool("convert"));
  const BlankScore score("app_rooms_host_picture_");
  const std::filesystem::path picture = score.dir / "Etude.png";
  ASSERT_EQ(test_support::run_tool({"convert", "-size", "40x30", "xc:white", picture.string()}).status, 0);
  Window w;
  w.sign_in({"", "ann@example.com", "ann"});  // hosting waits for an account
  w.frames();
  w.app->library->runtime.host_pick = 2;
  ASSERT_TRUE(w.app->open_file_path(picture));
  start::host_if_armed(*w.app, picture);
  EXPECT_EQ(w.app->library->runtime.host_path, std::optional<std::filesystem::path>(picture))
      << "kept while the picture is converted";
  test_support::eventually([&] {
    if (std::holds_alternative<mode::Room>(w.app->mode)) return true;
    w.frames(1);
    return std::holds_alternative<mode::Room>(w.app->mode);
  });
  const auto* room = std::get_if<mode::Room>(&w.app->mode);
  ASSERT_TRUE(room) << "the converted picture is hosted";
  EXPECT_TRUE(room->hosted);
  EXPECT_EQ(w.app->document_path(), score.dir / "Etude.pdf");
  EXPECT_FALSE(w.app->library->runtime.host_path);
}

TEST(AppRoomsStart, TheShareButtonOpensTheWindowOverAScore) {
  const BlankScore score("app_rooms_share_");
  Window w;
  w.sign_in({"", "ann@example.com", "ann"});  // hosting waits for an account
  w.frames();
  defer(*w.app, commands::Command::ShareRoom);
  w.frames();
  EXPECT_FALSE(w.app->rooms->share->open) << "nothing to share from the start page";
  ASSERT_TRUE(w.app->open_file_path(score.pdf));
  defer(*w.app, commands::Command::ShareRoom);
  w.frames();
  const rooms_frame::RoomShareWindow& share = *w.app->rooms->share;
  EXPECT_TRUE(share.open);
  EXPECT_FALSE(share.room_window_live);
  EXPECT_EQ(share.form.room_name, "Minuet in G");
  EXPECT_TRUE(share.form.shared_with_code);
  EXPECT_FALSE(deferred(*w.app, commands::Command::ShareRoom));
  // Confirming the form hosts the score under the name typed.
  room_share::confirm_share_room(*w.app, {"  Evening run  ", false, false, {}, {}});
  const auto* room = std::get_if<mode::Room>(&w.app->mode);
  ASSERT_TRUE(room);
  EXPECT_EQ(room->name, "Evening run");
  ASSERT_FALSE(toasts(*w.app).empty());
  EXPECT_EQ(toasts(*w.app).back(), "Room created. Only people you invite can join.");
  w.frames();
  EXPECT_TRUE(share.room_window_live);
  EXPECT_EQ(std::find(share.layout.texts.begin(), share.layout.texts.end(), room->code), share.layout.texts.end())
      << "an invite-only room's code is not on show";
}

// The window's own button hosts the score: the click on "Share" in the set-up form.
TEST(AppRoomsStart, TheShareWindowsButtonHostsTheScore) {
  const BlankScore score("app_rooms_click_");
  Window w;
  w.sign_in({"", "ann@example.com", "ann"});  // hosting waits for an account
  ASSERT_TRUE(w.app->open_file_path(score.pdf));
  defer(*w.app, commands::Command::ShareRoom);
  w.frames(3);
  const rooms_frame::RoomShareWindow& share = *w.app->rooms->share;
  ASSERT_GT(share.layout.share.width(), 0);
  w.click(share.layout.share);
  const auto* room = std::get_if<mode::Room>(&w.app->mode);
  ASSERT_TRUE(room);
  EXPECT_TRUE(room->hosted);
  EXPECT_EQ(room->name, "Minuet in G");
  ASSERT_FALSE(toasts(*w.app).empty());
  EXPECT_EQ(toasts(*w.app).back(), "Room code copied to clipboard!");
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
  const rooms_frame::RoomShareWindow& share = *w.app->rooms->share;
  auto open_it = [&] {
    // The click that asked for the window is still on the screen's edge when it opens.
    w.h.press();
    defer(*w.app, commands::Command::ShareRoom);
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
    const std::optional<theme::Rect> win = toolkit_testing::window_rect(w.h, "Room");
    ASSERT_TRUE(win);
    const float x = win->min.x + 4, y = win->min.y + win->height() / 2;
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
  const std::optional<theme::Rect> win = toolkit_testing::window_rect(w.h, "Room");
  const std::optional<theme::Vec2> padding = toolkit_testing::window_padding(w.h, "Room");
  ASSERT_TRUE(win && padding);
  // Framed by the theme's modal frame: its outline colour, not the toolkit's window border.
  {
    const theme::WindowFrame frame = theme::modal_frame_for(theme::active_theme(w.h.imgui()));
    const std::optional<std::vector<toolkit_testing::DrawnVertex>> drawn = toolkit_testing::window_vertices(w.h, "Room");
    ASSERT_TRUE(drawn);
    // A translucent outline that adds light is drawn with its stored bytes (on the premultiplied
    // blend), never as the toolkit's window border, which would clamp it.
    const theme::Color32 o = frame.outline.color;
    const std::uint32_t stored = IM_COL32(o.r, o.g, o.b, o.a), handed = theme::to_toolkit(o);
    const std::uint32_t outline = theme::adds_light(o) ? stored : handed;
    EXPECT_TRUE(std::any_of(drawn->begin(), drawn->end(), [&](const auto& v) { return v.col == outline; }));
    if (theme::adds_light(o)) {
      EXPECT_TRUE(std::none_of(drawn->begin(), drawn->end(), [&](const auto& v) { return v.col == handed; }));
    }
  }
  const float close_x = win->max.x - padding->x - 14;
  const float close_y = win->min.y + padding->y + 14;
  EXPECT_LT(close_y, s.min.y);
  w.click({{close_x - 1, close_y - 1}, {close_x + 1, close_y + 1}});
  EXPECT_FALSE(share.open);
}

// When in the last frame the window of that name was begun, counted among the windows begun.
int begun_at(const char* name) {
  const ImGuiWindow* w = ImGui::FindWindowByName(name);
  return w && w->LastFrameActive == ImGui::GetFrameCount() ? w->BeginOrderWithinContext : -1;
}

// The score open and its room window asked for, with the pointer resting at the screen's edge.
const rooms_frame::RoomShareWindow& open_room_window(Window& w, const BlankScore& score) {
  EXPECT_TRUE(w.app->open_file_path(score.pdf));
  w.h.move_pointer({2, 598});
  defer(*w.app, commands::Command::ShareRoom);
  w.frames(3);
  return *w.app->rooms->share;
}

// The room window is as wide as its content, at most 480 points: the set-up form as its 420-point
// fields and the margins, a guest's window (no field to fill) narrower, a room name too long for
// the heading stops it at 480, and a short name again narrows it; the close button stays at its
// right end, and what it shows stays inside it.
TEST(AppRoomsStart, TheRoomWindowIsAsWideAsItsContentUpTo480Points) {
  const BlankScore score("app_rooms_width_");
  Window w;
  w.set_username("ann");
  const rooms_frame::RoomShareWindow& share = open_room_window(w, score);
  ASSERT_TRUE(share.open);
  ASSERT_FALSE(share.room_window_live);
  const std::optional<theme::Vec2> padding = toolkit_testing::window_padding(w.h, "Room");
  ASSERT_TRUE(padding);
  const auto window = [&] { return toolkit_testing::window_rect(w.h, "Room").value_or(theme::Rect{}); };
  EXPECT_FLOAT_EQ(window().width(), 420 + 2 * padding->x) << "the set-up form: its fields and the margins";

  const std::string long_name(60, 'W');
  struct Case {
    std::string name;
    bool narrow;  // else as wide as the window may be
  };
  for (const Case& c : {Case{"Duets", true}, Case{long_name, false}, Case{"Duets", true}}) {
    SCOPED_TRACE(c.name);
    w.app->mode = mode::Room{"KQ7P2M", c.name, false};
    room_share::trigger_open_room_window(*w.app);
    w.frames(3);
    ASSERT_TRUE(share.open);
    ASSERT_TRUE(share.room_window_live);
    const theme::Rect r = window();
    if (c.narrow) {
      EXPECT_LT(r.width(), 420) << "a guest's window has no field to be as wide as";
      EXPECT_GT(share.layout.request_present.width(), 0);
      EXPECT_LE(share.layout.request_present.max.x, r.max.x - padding->x) << "its content fits inside it";
    } else {
      EXPECT_FLOAT_EQ(r.width(), 480) << "a longer heading stops at the greatest width";
    }
  }
  // The close button stands at the narrow window's right end.
  const theme::Rect r = window();
  const float close_x = r.max.x - padding->x - 14, close_y = r.min.y + padding->y + 14;
  w.click({{close_x - 1, close_y - 1}, {close_x + 1, close_y + 1}});
  EXPECT_FALSE(share.open);
}

// The room window is the last of the dialogs' windows; a block question raised meanwhile takes
// the click that answers it, and the room window stays open under it.
TEST(AppRoomsStart, TheRoomWindowComesAfterTheDialogsAndStaysWhenAQuestionOverItIsAnswered) {
  const BlankScore score("app_rooms_last_");
  Window w;
  const rooms_frame::RoomShareWindow& share = open_room_window(w, score);
  ASSERT_TRUE(share.open);
  w.app->modals->windows.show_about_window = true;
  w.frames(2);
  const int about = begun_at("about_modal_shield"), room = begun_at("Room");
  ASSERT_GE(about, 0);
  ASSERT_GE(room, 0);
  EXPECT_LT(about, room) << "the About window is drawn before the room window";
  w.app->modals->windows.show_about_window = false;
  w.frames(2);
  ASSERT_TRUE(share.open);
  auto& moderation = *w.app->rooms->moderation;
  moderation.state.block_prompt = "ann";
  w.frames(2);
  ASSERT_TRUE(toolkit_testing::window_rect(w.h, "moderation_block_question"));
  ASSERT_TRUE(toolkit_testing::click_in(w.h, "moderation_block_question", "Block"));
  w.frames(3);
  EXPECT_FALSE(moderation.state.block_prompt.has_value());
  EXPECT_TRUE(share.open) << "the click was the question's";
}

// Escape goes to a report dialog the room window raised: the dialog closes and the room window
// stays; the next Escape closes the room window.
TEST(AppRoomsStart, EscapeOverAReportDialogLeavesTheRoomWindowOpen) {
  const BlankScore score("app_rooms_report_escape_");
  Window w;
  const rooms_frame::RoomShareWindow& share = open_room_window(w, score);
  ASSERT_TRUE(share.open);
  auto& moderation = *w.app->rooms->moderation;
  moderation.open_report(::client::sync::moderation::ReportTarget::user("bo", ""));
  w.frames(2);
  ASSERT_TRUE(moderation.state.report.has_value());
  w.h.tap_key(platform::shell::Key::Escape);
  w.frames(2);
  EXPECT_FALSE(moderation.state.report.has_value()) << "the report dialog takes the Escape";
  EXPECT_TRUE(share.open) << "the room window stays under it";
  w.h.tap_key(platform::shell::Key::Escape);
  w.frames(2);
  EXPECT_FALSE(share.open) << "with no dialog over it, Escape closes the room window";
}

// The start page draws no room window, but a window the user left open is not closed by it: it
// shows again over the next score opened.
TEST(AppRoomsStart, TheStartPageHidesTheRoomWindowAndKeepsItOpen) {
  const BlankScore score("app_rooms_home_");
  Window w;
  ASSERT_TRUE(w.app->open_file_path(score.pdf));
  const rooms_frame::RoomShareWindow& share = *w.app->rooms->share;
  defer(*w.app, commands::Command::ShareRoom);
  w.frames(3);
  ASSERT_TRUE(share.open);
  ASSERT_GE(begun_at("Room"), 0) << "drawn over the score";
  w.app->close_to_dashboard();
  w.frames(3);
  ASSERT_TRUE(std::holds_alternative<mode::Dashboard>(w.app->mode));
  EXPECT_EQ(begun_at("Room"), -1) << "not drawn over the start page";
  EXPECT_TRUE(share.open) << "kept open on the start page";
  ASSERT_TRUE(w.app->open_file_path(score.pdf));
  w.frames(3);
  EXPECT_TRUE(share.open);
  EXPECT_GE(begun_at("Room"), 0) << "shown again over the next score";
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
  for (const Case& c : cases) EXPECT_EQ(rooms_frame::room_share::default_room_name(c.path), c.name) << c.name;
}

// A room code is ten characters of A to Z and 0 to 9, each index the high half of a random word
// times 36, with the four lowest low halves drawn again.
TEST(AppRoomsStart, ARoomCodeIsTenUniformCharactersDrawnByWideningMultiplication) {
  struct Case {
    std::uint32_t word;
    std::optional<std::size_t> index;
  };
  const Case cases[] = {
      {0u, std::nullopt},          {3u, 0},  // 3 × 36 = 108: the high half 0, the low half above 4
      {119304647u, 0},             {119304648u, 1},  // 36 × 119304648 = 2^32 + 32
      {0x80000000u, std::nullopt},  // 18 × 2^32: the low half 0, drawn again
      {0xFFFFFFFFu, 35},
  };
  for (const Case& c : cases) EXPECT_EQ(app::room_code_index(c.word), c.index) << c.word;
  const std::string a = app::generate_room_code();
  const std::string b = app::generate_room_code();
  for (const std::string& code : {a, b}) {
    ASSERT_EQ(code.size(), 10u) << code;
    for (char ch : code) EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) << code;
  }
  EXPECT_NE(a, b) << "two codes are drawn apart";
}

namespace {

// The 64 key-stream bytes of ChaCha20 at block `counter` under `key`, as OpenSSL makes them (its
// 16-byte IV: the 32-bit block counter, then a nonce of zeros).
std::vector<std::uint8_t> openssl_chacha20_block(const std::array<std::uint8_t, 32>& key, std::uint32_t counter) {
  std::array<std::uint8_t, 16> iv{};
  for (int i = 0; i < 4; ++i) iv[i] = static_cast<std::uint8_t>(counter >> (8 * i));
  std::vector<std::uint8_t> zeros(64, 0), out(64, 0);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0;
  EXPECT_EQ(EVP_EncryptInit_ex(ctx, EVP_chacha20(), nullptr, key.data(), iv.data()), 1);
  EXPECT_EQ(EVP_EncryptUpdate(ctx, out.data(), &len, zeros.data(), 64), 1);
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

std::vector<std::uint8_t> block_bytes(const std::array<std::uint32_t, 16>& words) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t w : words)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
  return out;
}

}  // namespace

// The room codes' generator is the ChaCha block function: at 20 rounds it gives OpenSSL's ChaCha20
// key stream for the same key and block, and at 12 rounds the published stream of the all-zero key.
TEST(AppRoomsStart, TheRoomCodesStreamIsChaCha) {
  struct Case {
    const char* name;
    std::array<std::uint8_t, 32> key;
    std::uint32_t counter;
  };
  std::array<std::uint8_t, 32> counting{};
  for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<std::uint8_t>(i);
  std::array<std::uint8_t, 32> high{};
  high.fill(0xA5);
  const Case cases[] = {{"zero key, first block", {}, 0},
                        {"counting key, second block", counting, 1},
                        {"0xA5 key, a far block", high, 0x89ABCDEFu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<std::uint32_t, 8> words{};
    for (std::size_t i = 0; i < 8; ++i)
      for (int b = 0; b < 4; ++b) words[i] |= std::uint32_t{c.key[4 * i + b]} << (8 * b);
    EXPECT_EQ(block_bytes(app::chacha_block(words, c.counter, 20)), openssl_chacha20_block(c.key, c.counter));
  }
  const std::vector<std::uint8_t> twelve = block_bytes(app::chacha_block({}, 0, 12));
  const std::vector<std::uint8_t> published = {0x9b, 0xf4, 0x9a, 0x6a, 0x07, 0x55, 0xf9, 0x53,
                                               0x81, 0x1f, 0xce, 0x12, 0x5f, 0x26, 0x83, 0xd5};
  EXPECT_EQ(std::vector<std::uint8_t>(twelve.begin(), twelve.begin() + 16), published);
}

// The student form's answer reaches the window: a created student's link is copied, shown and
// announced, the fields emptied; a refusal is the form's error. "Copy Link" says so in the window.
TEST(AppRoomsStart, TheStudentFormsAnswerReachesTheShareWindow) {
  const BlankScore score("app_rooms_student_");
  Window w;
  ASSERT_TRUE(w.app->open_file_path(score.pdf));
  w.frames(1);
  rooms_frame::RoomShareWindow& share = *w.app->rooms->share;
  defer(*w.app, commands::Command::ShareRoom);
  w.frames(1);
  ASSERT_TRUE(share.open);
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

// While the window is closed or hidden in full screen, the student form's answer waits in the
// student controller; the window takes it when it shows again.
TEST(AppRoomsStart, TheStudentFormsAnswerWaitsUntilTheShareWindowShows) {
  const BlankScore score("app_rooms_student_wait_");
  Window w;
  ASSERT_TRUE(w.app->open_file_path(score.pdf));
  w.frames(1);
  rooms_frame::RoomShareWindow& share = *w.app->rooms->share;
  ::client::rooms::RosterStudent leo;
  leo.student_name = "Leo";
  leo.join_url = "https://tessaline.app/join/leo-2";
  auto& result = w.app->rooms->students->room_student_result;
  result = base::Result<::client::rooms::RosterStudent>(leo);
  w.frames(2);
  EXPECT_TRUE(result) << "closed: the answer waits";
  EXPECT_FALSE(share.form.message);
  w.h.tap_key(platform::shell::Key::F11);
  w.frames(2);
  defer(*w.app, commands::Command::ShareRoom);
  w.frames(2);
  ASSERT_TRUE(share.open);
  EXPECT_TRUE(result) << "hidden in full screen: the answer waits";
  w.h.tap_key(platform::shell::Key::F11);
  w.frames(2);
  EXPECT_FALSE(result) << "shown: the answer is taken";
  EXPECT_EQ(share.form.message, std::optional<std::string>("Link for Leo copied."));
  EXPECT_EQ(share.form.created_link, std::optional<std::string>("https://tessaline.app/join/leo-2"));
}

// In a room this user does not host, the owner shown is the one its history item keeps, and none
// when the item keeps none, whatever the account's room list says of it.
TEST(AppRoomsStart, TheRoomWindowsOwnerIsTheHistoryItemsOnly) {
  Window w;
  w.sign_in({"", "ann@example.com", "ann"});
  w.frames(1);
  w.app->mode = mode::Room{"KQ7P2M", std::string("Duets"), false};
  api::RoomCard card;
  card.room_code = "KQ7P2M";
  card.owner_name = "Ms Ruiz";
  account::controller(*w.app).room_library.cards.push_back(card);
  auto view = [&] { return rooms_frame::room_share::window_view(*w.app->rooms, room_share::window_inputs(*w.app)); };
  EXPECT_EQ(view().owner_name, std::nullopt) << "no history item: no owner";
  w.history_items().push_back(rooms_start_support::room_item("KQ7P2M", std::string("Duets")));
  EXPECT_EQ(view().owner_name, std::nullopt) << "a history item without an owner: no owner";
  w.history_items().back().owner_name = "Mr Lee";
  EXPECT_EQ(view().owner_name, std::optional<std::string>("Mr Lee"));
}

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
  share_window_support::use_textures(*w.app, std::move(store));
  ASSERT_TRUE(w.app->open_file_path(score.pdf));
  room_share::share_room_with_code(*w.app, "QR7ROOMK2X", "Scales");
  w.frames(3);
  const rooms_frame::RoomShareWindow& share = *w.app->rooms->share;
  ASSERT_TRUE(share.open && share.room_window_live);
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

// Over its own records the window asks the others for what a hosted room and the window's opening
// need: a toast and the hosted workshops as commands, the room's access and the form's picks as
// calls into the account, each only where the account is there to take it.
TEST(AppRoomsStart, TheShareWindowAsksTheAccountAndTheToastThroughItsRecords) {
  struct Access {
    std::string code;
    bool invite_only = false, read_only = false;
    bool operator==(const Access&) const = default;
  };
  struct Case {
    const char* name;
    bool signed_in, invite_only;
    std::vector<std::string> picks;
    std::string toast;
    std::vector<Access> access;
    std::vector<std::string> invited;  // the annotators invited, in one call when any
  };
  const std::string copied(::client::rooms::share::kRoomCodeCopied);
  const std::string invite_only = "Room created. Only people you invite can join.";
  const Case cases[] = {
      {"signed out, open to its code", false, false, {"ada"}, copied, {}, {}},
      {"signed in, open, nobody picked", true, false, {}, copied, {{"ROOM000001", false, true}}, {}},
      {"signed in, invite-only, people picked", true, true, {"ada", "bo"}, invite_only,
       {{"ROOM000001", true, true}}, {"ada", "bo"}},
  };
  for (const Case& c : cases) {
    client::frame::OwnedState<rooms_frame::RoomShareWindow> window = rooms_frame::room_share::make_window();
    rooms_frame::RoomShareWindow& share = *window;
    share.invite_only = c.invite_only;
    share.read_only = true;
    share.invite_edit = c.picks;
    share.form.awaiting_answer = true;
    rooms_frame::ShareWindowInputs in;
    in.signed_in = c.signed_in;
    // The account's side as the window asks it: the access set and the annotators invited.
    struct Recorded final : rooms_frame::ShareCalls {
      std::vector<Access> access;
      std::vector<std::string> invited;
      void set_room_access(const std::string& code, bool only, bool read_only,
                           const std::optional<std::string>&) override {
        access.push_back({code, only, read_only});
      }
      void invite_many(const std::string&, const std::optional<std::string>&, std::vector<std::string> edit,
                       std::vector<std::string>) override {
        invited = std::move(edit);
      }
      void revoke_invitation(const std::string&, std::int64_t) override {}
      ::client::rooms::recap::RecapRoom recap_room() override { return {}; }
      void host_room(const std::string&) override {}
      void follow_switched_on() override {}
    } calls;
    commands::Commands out;
    rooms_frame::room_share::room_hosted(share, in, calls, out, "ROOM000001", "Duet");
    EXPECT_EQ(out.queued, (std::vector<commands::Queued>{{commands::Command::ShowToast, commands::Text{c.toast}}}))
        << c.name;
    EXPECT_EQ(calls.access, c.access) << c.name;
    EXPECT_EQ(calls.invited, c.invited) << c.name;
    EXPECT_TRUE(share.open && share.room_window_live) << c.name;
    EXPECT_TRUE(share.invite_edit.empty() || !c.signed_in) << c.name << ": the picks sent are not kept";
    EXPECT_EQ(share.form.awaiting_answer, !c.invited.empty()) << c.name << ": an answer is awaited only for invites";
  }

  // Opened over a local score, the form starts afresh; in a room the live panel opens. Either way a
  // signed-in user's workshops are asked for again.
  struct Opening {
    const char* name;
    bool local, signed_in;
    std::vector<commands::Queued> asked;
    bool live;
  };
  const Opening openings[] = {
      {"a local score, signed in", true, true, {{commands::Command::RefreshHostingWorkshops, {}}}, false},
      {"a local score, signed out", true, false, {}, false},
      {"a room, signed in", false, true, {{commands::Command::RefreshHostingWorkshops, {}}}, true},
      {"a room, signed out", false, false, {}, true},
  };
  for (const Opening& o : openings) {
    client::frame::OwnedState<rooms_frame::RoomShareWindow> window = rooms_frame::room_share::make_window();
    rooms_frame::ShareWindowInputs in;
    in.local_document = o.local;
    in.signed_in = o.signed_in;
    in.document_path = std::filesystem::path("/scores/Evening run.pdf");
    commands::Commands out;
    rooms_frame::room_share::trigger_share_room(*window, in, out);
    EXPECT_EQ(out.queued, o.asked) << o.name;
    EXPECT_TRUE(window->open) << o.name;
    EXPECT_EQ(window->room_window_live, o.live) << o.name;
    if (o.local) {
      EXPECT_EQ(window->form.room_name, "Evening run") << o.name;
    }
  }
}

}  // namespace
}  // namespace client::app
