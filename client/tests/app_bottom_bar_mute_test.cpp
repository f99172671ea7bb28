// The bottom bar's mute for the room owner's metronome, through the application object in the
// headless window: a participant who is not the host gets the button once the owner's running
// metronome arrives from the room, with the page controls on or off; a click silences it for this
// participant alone and a second click brings it back; a metronome the owner keeps to themselves
// offers no button.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "base/src/channel.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/ui/chrome/islands.hpp"
#include "client/src/history/history.hpp"
#include "client/src/pdf/blank_pdf.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/support/eventually.hpp"

namespace client::app {
namespace {

namespace sh = platform::shell;
namespace rm = shared::room_messages;
using shared::metronome::MetronomeAudience;

// A guest in room "METRO1" on a blank score, whose incoming room channel the test feeds.
struct MuteGuestWindow {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bottom_bar_mute_" + std::to_string(::getpid()));
  sh::Harness h;
  std::unique_ptr<sh::App> holder;
  PdfViewerApp* app = nullptr;
  std::optional<base::Sender<client::sync::Arrival>> from_room;

  MuteGuestWindow() {
    std::filesystem::create_directories(dir);
    const auto bytes = std::get<std::vector<uint8_t>>(pdf::generate_blank_pdf({}));
    std::ofstream(dir / "score.pdf", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    holder = h.create([](sh::CreationContext&) { return std::unique_ptr<sh::App>(PdfViewerApp::new_sandboxed()); });
    app = static_cast<PdfViewerApp*>(holder.get());
    app->headless = true;
    app->audio_output_mode = 1;
  }
  ~MuteGuestWindow() { std::filesystem::remove_all(dir); }

  bool open_in_room() {
    if (!app->open_file_path(dir / "score.pdf")) return false;
    const bool drawn = test_support::eventually([&] {
      frames(1);
      return !app->board->drawn.page_rects.empty();
    });
    if (!drawn) return false;
    app->mode = mode::Room{"METRO1", std::nullopt, false};
    auto [tx, rx] = base::channel<client::sync::Arrival>();
    app->room->link->net_rx = std::move(rx);
    from_room = std::move(tx);
    frames(2);
    return true;
  }
  void owner_metronome(MetronomeAudience audience) {
    rm::MetronomeState s;
    s.room_code = "METRO1";
    s.user = "teacher";
    s.running = true;
    s.bpm = 96;
    s.beats = 4;
    s.audience = audience;
    ASSERT_TRUE(from_room->send(rm::MessagePayload{s}));
    frames(3);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) h.run_frame(*app);
  }
  std::optional<theme::Rect> room_pill() const { return ui::chrome::rect_of(ImGui::GetCurrentContext(), "room_pill"); }
  void click_mute() {
    const auto r = room_pill();
    ASSERT_TRUE(r);
    h.click({r->center().x, r->center().y});
    frames(3);
  }
  bool self_muted() { return app::practice_calls::metronome(*app).room().self_muted(); }
};

TEST(AppBottomBarMute, TheOwnersMetronomeIsMutedAndUnmutedHereByTheBarsButton) {
  for (const bool page_controls : {true, false}) {
    SCOPED_TRACE(page_controls ? "page controls on" : "page controls off");
    MuteGuestWindow w;
    ASSERT_TRUE(w.open_in_room());
    w.app->history->config.show_bottom_bar = page_controls;
    w.frames(2);
    EXPECT_FALSE(w.room_pill()) << "no metronome in the room: no mute";

    w.owner_metronome(MetronomeAudience::Everyone);
    ASSERT_TRUE(w.room_pill());
    ASSERT_FALSE(w.self_muted());
    w.click_mute();
    EXPECT_TRUE(w.self_muted());
    EXPECT_TRUE(w.room_pill()) << "the button stays, now to unmute";
    w.click_mute();
    EXPECT_FALSE(w.self_muted());
  }
}

TEST(AppBottomBarMute, AMetronomeTheOwnerKeepsToThemselvesOffersNoMute) {
  MuteGuestWindow w;
  ASSERT_TRUE(w.open_in_room());
  w.owner_metronome(MetronomeAudience::JustMe);
  EXPECT_FALSE(w.room_pill());
  w.owner_metronome(MetronomeAudience::Viewers);
  EXPECT_TRUE(w.room_pill());
}

}  // namespace
}  // namespace client::app
