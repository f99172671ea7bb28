#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "imgui.h"

#include "base/src/channel.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/chrome_calls.hpp"
#include "client/src/app/practice_calls.hpp"
#include "client/src/app/preferences_calls.hpp"
#include "client/src/app/room_share_calls.hpp"
#include "client/src/audio/fake_host.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"
#include "client/src/theme/draw.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_magic_pen_support.hpp"
#include "client/tests/app_rooms_start_support.hpp"
#include "client/tests/chrome_app_support.hpp"
#include "client/tests/app_overlays_state_support.hpp"
#include "client/tests/toolkit_support.hpp"
#include "platform/src/shell/harness.hpp"
#include "shared/src/room_messages/room_messages.hpp"
#include "tests/support/eventually.hpp"

namespace client::ui::chrome {
namespace {

// The opened score, its harness and the Command chord (chrome_app_support.hpp).
using namespace app_testing;

// The room's list of participants handed to the chrome, as the room's messages hand it.
bool room_participants(app::PdfViewerApp& app, const std::vector<std::string>& names, double now) {
  const auto* room = std::get_if<app::mode::Room>(&app.mode);
  return room && chrome_frame::room_participants(*app.chrome, *room, app.local_participant_name(), names, now);
}

// The timeline opens with its chord, steps back through the marks (hiding the later ones, putting
// the pen away, refusing undo and reducing the rail) and returns to the present.
TEST(ChromeInApp, TimelineStepsBackAndReturnsToThePresent) {
  OpenScore o("chrome_timeline_");
  ASSERT_TRUE(o.wait_for_pages());
  o.h.tap_key(sh::Key::P);
  o.frames(4);
  ASSERT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen);
  o.stroke(0.3f);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the second mark at a later moment
  // On the screen below the bars, as the first.
  o.stroke(0.45f);
  auto strokes = [&] { return app::documents_test::stroke_count(*o.app); };
  ASSERT_EQ(strokes(), 2u);
  auto shown = [&] { return app::documents_test::shown_stroke_count(*o.app); };
  EXPECT_EQ(shown(), 2u);

  o.h.tap_key(sh::Key::T, ctrl(true));
  o.frames(3);
  ASSERT_TRUE(o.app->chrome->timeline_open);
  ASSERT_TRUE(o.rect("timeline_bar"));
  EXPECT_FALSE(o.app->chrome->timeline_past) << "it opens at the present";

  o.click("timeline_back");
  EXPECT_TRUE(o.app->chrome->timeline_past);
  EXPECT_EQ(shown(), 1u) << "the later mark is hidden";
  // The board shows where the mark taken away was: its spot on its page pulses.
  // The first pulse of a jump, leaving out one still running at `other_y`.
  const auto jump_pulse = [&](std::optional<float> other_y) -> std::optional<app::overlays_testing::LiveFlash> {
    for (int i = 0; i < 30; ++i) {
      for (const auto& f : app::overlays_testing::live_flashes(*o.app))
        if (f.comment_jump && (!other_y || std::abs(f.y - *other_y) > 0.01f)) return f;
      o.frames(1);
    }
    return std::nullopt;
  };
  const auto taken = jump_pulse(std::nullopt);
  ASSERT_TRUE(taken) << "a step back shows the place of the mark it takes away";
  EXPECT_EQ(taken->page, 0u);
  EXPECT_TRUE(o.rect("timeline_banner"));
  EXPECT_FALSE(o.rect("tool_rail")) << "the rail gives way while the past is shown";
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::None) << "the pen is put away";
  o.h.tap_key(sh::Key::Z, ctrl());
  o.frames(3);
  EXPECT_EQ(strokes(), 2u) << "no undo while the past is shown";

  o.click("timeline_back");
  EXPECT_EQ(shown(), 0u) << "before the first mark";
  o.click("timeline_forward");
  EXPECT_EQ(shown(), 1u);
  const auto brought = jump_pulse(taken->y);
  ASSERT_TRUE(brought) << "a step forward shows the place of the mark it brings back";
  EXPECT_LT(brought->y, taken->y) << "the first stroke, above the second";
  o.click("timeline_back");
  ASSERT_EQ(shown(), 0u);
  o.click("timeline_present");
  EXPECT_FALSE(o.app->chrome->timeline_past);
  EXPECT_EQ(shown(), 2u);
  EXPECT_FALSE(o.rect("timeline_banner"));
  EXPECT_TRUE(o.rect("tool_rail"));
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen) << "the pen comes back";

  o.h.tap_key(sh::Key::T, ctrl(true));
  o.frames(3);
  EXPECT_FALSE(o.app->chrome->timeline_open);
  EXPECT_FALSE(o.rect("timeline_bar"));
}

// Outside a room a participant toast is dropped at once.
TEST(ChromeInApp, ParticipantToastOnlyInARoom) {
  OpenScore o("chrome_participant_");
  o.frames(2);
  o.app->chrome->participant = ParticipantToast{"Ana joined the stand", std::nullopt, 0};
  o.frames(1);
  EXPECT_FALSE(o.app->chrome->participant);
  EXPECT_FALSE(o.rect("participant_toast"));
}

// The preferences window's Auto Page Turn page: the hands-free switch (not saved) brings the
// hands-free pill, which pauses and resumes (Ctrl+Shift+A waits while the window has the keyboard); the acoustic switch shows the sound
// check, whose Start meters the microphone and speaks of its level; Escape closes the window.
TEST(ChromeInApp, PreferencesSwitchHandsFreeAndCallTheSoundCheck) {
  audio::ScopedFakeHost fake;
  OpenScore o("chrome_preferences_");
  // The sound check meters the audio layer's fake device: the listener takes the device starter a
  // scripted object does not hold.
  app::acoustic::of(*o.app)->microphone_factory = ::client::acoustic_turn::microphone;
  o.frames(3);
  o.defer_call(app::commands::Command::OpenPreferences);
  o.frames(2);
  ASSERT_TRUE(app::preferences::is_open(*o.app));
  PreferencesWindowState& w = o.app->chrome->preferences;
  EXPECT_FALSE(o.rect("hands_free_pill"));
  o.h.click({w.hands_free_switch.center().x, w.hands_free_switch.center().y});
  o.frames(3);
  EXPECT_TRUE(o.hands_free_enabled());
  EXPECT_TRUE(o.rect("hands_free_pill"));
  // Preferences has the keyboard while it is open: Ctrl+Shift+A waits.
  o.h.tap_key(sh::Key::A, ctrl(true));
  o.frames(2);
  EXPECT_FALSE(o.hands_free_paused());
  // The pill pauses it with a click, and resumes it with another.
  const auto pill = o.rect("hands_free_pill");
  ASSERT_TRUE(pill);
  // An island with its card: a button of this program (its two runs at 12 points with the
  // buttons' 10 points each side) inside the card's 4-point margins (the area around it is whole
  // points).
  EXPECT_NEAR(pill->width(),
              theme::measure_text("\u26AB ", 12).x + theme::measure_text("\U0001F441 Auto-Scroll: ON", 12).x + 20 +
                  2 * ui::chrome::kIslandPadding,
              1.0);
  o.h.click({pill->center().x, pill->center().y});
  o.frames(2);
  EXPECT_TRUE(o.hands_free_paused());
  ASSERT_TRUE(o.hands_free_notice());
  EXPECT_EQ(*o.hands_free_notice(), "\u23F8 Auto-Scroll Paused");
  o.h.click({pill->center().x, pill->center().y});
  o.frames(2);
  EXPECT_FALSE(o.hands_free_paused());
  EXPECT_EQ(*o.hands_free_notice(), "\u25B6 Auto-Scroll Active");
  o.h.click({pill->center().x, pill->center().y});
  o.frames(2);
  ASSERT_TRUE(o.hands_free_paused());

  EXPECT_FALSE(o.rect("sound_check:Start")) << "no sound check while listening is off";
  // The acoustic section is below the camera's: the page scrolls inside its column.
  auto scroll = [&](int turns, float by) {
    for (int i = 0; i < turns; ++i) {
      o.h.move_pointer({w.window.center().x + 100, w.window.center().y});
      o.h.scroll({0, by});
      o.frames(1);
    }
  };
  // Turns listening on: a click on the switch, made again if it fell where the switch no longer
  // was (the column may still glide a frame after it seemed to rest). The click took when
  // listening is on, or when it has turned itself off again and said why.
  const auto flip_listening = [&] {
    for (int attempt = 0; attempt < 5; ++attempt) {
      for (int i = 0; i < 40 && w.acoustic_switch.max.y > w.window.max.y - 24; ++i) scroll(1, -5);
      for (int i = 0; i < 40 && w.acoustic_switch.min.y < w.window.min.y + 24; ++i) scroll(1, 5);
      // The column may still be gliding from the last wheel turn: click where the switch settles.
      for (int i = 0; i < 60; ++i) {
        const float top = w.acoustic_switch.min.y;
        o.frames(1);
        if (w.acoustic_switch.min.y == top) break;
      }
      o.h.click({w.acoustic_switch.center().x, w.acoustic_switch.center().y});
      o.frames(3);
      if (app::documents_test::acoustic_turn_enabled(*o.app) || o.app->chrome->toast.message) return;
    }
  };
  // Without a microphone listening switches itself off again and says why (the blank score has
  // no notes to follow: the sound check is what wants the microphone).
  // Whether it is the sound check or the score's reading that first wants the microphone, the
  // switch goes back off.
  flip_listening();
  // Start is clicked where it has come to rest, and again should a click have fallen where the
  // column had glided away from (the window's frames come slowly on a loaded machine).
  int frames_since_click = 30;
  decltype(o.rect("")) last_start;
  ASSERT_TRUE(test_support::eventually([&] {
    o.frames(1);
    ++frames_since_click;
    const auto start = o.rect("sound_check:Start");
    const bool resting = start && last_start && start->min.y == last_start->min.y;
    last_start = start;
    if (start && frames_since_click >= 30) {
      if (start->max.y > w.window.max.y - 24) {
        scroll(1, -5);
      } else if (resting) {
        o.h.click({start->center().x, start->center().y});
        frames_since_click = 0;
      }
    }
    return !app::documents_test::acoustic_turn_enabled(*o.app);
  }));
  EXPECT_EQ(o.app->chrome->toast.message.value_or(""), "Acoustic page turn is off. No microphone was found.");
  EXPECT_FALSE(o.rect("sound_check:Start"));

  fake.host.input = audio::FakeDeviceSpec{};
  fake.host.input->config = audio::StreamConfig{48000, 1, audio::SampleFormat::F32};
  // The toast goes first: it may sit over the switch.
  o.h.advance(std::chrono::seconds(6));
  o.frames(3);
  flip_listening();
  EXPECT_TRUE(app::documents_test::acoustic_turn_enabled(*o.app));
  scroll(20, -5);
  // The column glides on a little after the wheel stops: the sound check's row is read and clicked
  // once it has come to rest.
  for (int still = 0, i = 0; still < 3 && i < 120; ++i) {
    const auto before = o.rect("sound_check:label");
    o.frames(1);
    const auto after = o.rect("sound_check:label");
    still = before && after && before->min.y == after->min.y ? still + 1 : 0;
  }
  // The row opens with the same label as the Preferences' chip rows: 14 points, at least 96 wide,
  // 34 high, level with the chips and 8 points before the first.
  const auto label = o.rect("sound_check:label");
  const auto guitar = o.rect("sound_check:Classical guitar");
  ASSERT_TRUE(label && guitar);
  EXPECT_FLOAT_EQ(label->max.x - label->min.x, 96);
  EXPECT_FLOAT_EQ(label->max.y - label->min.y, 34);
  EXPECT_FLOAT_EQ(guitar->min.x, label->max.x + 8);
  EXPECT_FLOAT_EQ(guitar->min.y, label->min.y);
  // 8 points below the turn-ahead row, on top of the window's 4-point item spacing.
  const auto turn_ahead = o.rect("preferences:turn_ahead");
  ASSERT_TRUE(turn_ahead);
  EXPECT_FLOAT_EQ(label->min.y - turn_ahead->max.y, 4 + 8);
  // While the stored choice is automatic, the chip shown selected is the guitar rail's instrument;
  // a click on it still stores that instrument as the fixed choice and saves. Once stored, the
  // same click writes nothing.
  namespace sa = shared::score_audio;
  history::HistoryManager& settings = *o.app->history;
  settings.config.hidden_bar_instrument = sa::choice::Auto{};
  settings.config.show_guitar_toolbar = true;
  settings.config.show_violin_toolbar = false;
  ASSERT_TRUE(settings.flush_saves());
  std::filesystem::remove(settings.path);
  o.frames(2);
  o.click("sound_check:Classical guitar");
  EXPECT_EQ(app::documents_test::hidden_bar_instrument(*o.app),
            (sa::InstrumentChoice{sa::choice::Fixed{sa::PlaybackInstrument::ClassicalGuitar}}));
  EXPECT_TRUE(std::filesystem::exists(settings.path)) << "the fixed choice is saved";
  ASSERT_TRUE(settings.flush_saves());
  std::filesystem::remove(settings.path);
  o.click("sound_check:Classical guitar");
  EXPECT_FALSE(std::filesystem::exists(settings.path)) << "the stored choice already was the guitar";
  o.click("sound_check:Piano");
  EXPECT_EQ(app::documents_test::hidden_bar_instrument(*o.app),
            (shared::score_audio::InstrumentChoice{
                shared::score_audio::choice::Fixed{shared::score_audio::PlaybackInstrument::Piano}}));
  // The blank score has no notes to follow; the open sound check keeps the microphone open.
  o.click("sound_check:Start");
  ASSERT_TRUE(o.app->chrome->page_turn->sound_check());
  EXPECT_EQ(o.app->chrome->page_turn->sound_check()->verdict, "Nothing heard yet. Play a note.");
  EXPECT_TRUE(o.rect("sound_check:Stop"));
  ASSERT_TRUE(test_support::eventually([&] {
    o.frames(1);
    return !fake.host.streams.empty() && fake.host.last().playing;
  })) << "the microphone opens for the sound check";
  // A steady tone of amplitude 0.1 (about -23 dB) is a fine level.
  std::vector<float> tone(4800);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.1f * std::sqrt(2.0f) * std::sin(0.0575f * float(i));
  // The listening thread hears the tone on its own time; the window shows its verdict once it has.
  // The tone goes on sounding until then, as a held note would.
  const std::string fine = "Play a few notes, then a passage from your score.";
  EXPECT_TRUE(test_support::eventually([&] {
    fake.host.last().feed(tone);
    o.frames(1);
    return o.app->chrome->page_turn->sound_check()->verdict == fine;
  })) << o.app->chrome->page_turn->sound_check()->verdict;
  o.click("sound_check:Stop");
  EXPECT_FALSE(o.app->chrome->page_turn->sound_check());

  o.h.tap_key(sh::Key::Escape);
  o.frames(2);
  EXPECT_FALSE(app::preferences::is_open(*o.app));
}

// The board's scroll dims the islands that follow it, and the dim lifts once it rests.
TEST(ChromeInApp, ScrollingTheBoardDimsItsIslands) {
  OpenScore o("chrome_scroll_dim_");
  ASSERT_TRUE(o.wait_for_pages());
  // The opened score first goes to its current page, which moves the board too; the test starts
  // once that motion's dim has lifted (the toolkit's animations run on the frames' own time).
  o.frames(60);
  EXPECT_FLOAT_EQ(scroll_dim_or_one(ImGui::GetCurrentContext()), 1.0f);
  const float top = o.page_rect(0).min.y;
  o.h.move_pointer(o.on_page(0.5f, 0.5f));
  for (int i = 0; i < 12; ++i) {
    o.h.scroll({0, -2});
    o.frames(1);
  }
  ASSERT_LT(o.page_rect(0).min.y, top) << "the board scrolled";
  EXPECT_FLOAT_EQ(scroll_dim_or_one(ImGui::GetCurrentContext()), 0.5f);
  // 0.18 s of hold after the last movement, then 0.15 s back up.
  o.frames(30);
  EXPECT_FLOAT_EQ(scroll_dim_or_one(ImGui::GetCurrentContext()), 1.0f);
}

// Frames run as the window's loop runs them (one whenever it is due, else the clock moves on):
// the dim lifts by itself once the board rests, though frames come between the movement and the
// end of its hold, and a frame asked for after a time is forgotten once another frame comes first.
TEST(ChromeInApp, TheDimLiftsByItselfOnceTheBoardRests) {
  OpenScore o("chrome_dim_lifts_");
  ASSERT_TRUE(o.wait_for_pages());
  for (int i = 0; i < 3; ++i) {
    o.frames(3);
    o.h.advance(std::chrono::milliseconds(400));
  }
  o.frames(2);
  o.h.move_pointer(o.on_page(0.5f, 0.5f));
  for (int i = 0; i < 12; ++i) {
    o.h.scroll({0, -2});
    o.frames(1);
  }
  ASSERT_FLOAT_EQ(scroll_dim_or_one(ImGui::GetCurrentContext()), 0.5f) << "dimmed while the board moves";
  const auto until = o.h.now() + std::chrono::seconds(2);
  for (int i = 0; i < 400 && o.h.now() < until; ++i) {
    if (o.h.frame_due())
      o.h.run_frame(*o.app);
    else
      o.h.advance(std::min<sh::Duration>(o.h.wait_time(), std::chrono::milliseconds(50)));
  }
  EXPECT_FLOAT_EQ(scroll_dim_or_one(ImGui::GetCurrentContext()), 1.0f);
}

// The score's first frames, then the pen taken and full screen asked for.
void pen_in_full_screen(OpenScore& o) {
  o.frames(3);
  o.h.tap_key(sh::Key::P);
  o.frames(2);
  ASSERT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen);
  o.h.tap_key(sh::Key::F11);
  ASSERT_EQ(o.h.run_frame(*o.app).fullscreen_requested, true);
}

// Escape with the room-share window open closes only that window; the next one puts the tool
// away.
TEST(ChromeInApp, EscapeClosesTheShareWindowFirst) {
  OpenScore o("chrome_escape_");
  ASSERT_NO_FATAL_FAILURE(pen_in_full_screen(o));
  app::room_share::trigger_share_room(*o.app);
  ASSERT_TRUE(app::room_share::window_open(*o.app));
  o.h.tap_key(sh::Key::Escape);
  EXPECT_FALSE(o.h.run_frame(*o.app).fullscreen_requested) << "full screen stays";
  o.frames(1);
  EXPECT_FALSE(app::room_share::window_open(*o.app));
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::Pen) << "the tool stays";
  o.h.tap_key(sh::Key::Escape);
  EXPECT_EQ(o.h.run_frame(*o.app).fullscreen_requested, false) << "the next Escape leaves full screen";
  o.frames(1);
  EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::None);
}

// The escape guard: opened to share the room, the window raises it, and the first Escape after
// only lowers it (however the window closed); opened from the menus or the room key, the window
// raises none, and the Escape that closes it also puts the tool away and leaves full screen.
TEST(ChromeInApp, TheShareWindowsEscapeGuardKeepsTheToolForOneEscape) {
  struct Case {
    const char* name;
    bool share;         // opened to share the room, else from the menus
    bool closed_first;  // closed by another road before the Escape
    bool tool_stays;    // after the first Escape
  };
  const Case cases[] = {
      {"shared, closed by Escape", true, false, true},
      {"shared, closed by a click outside", true, true, true},
      {"from the menus, closed by Escape", false, false, false},
      {"from the menus, closed by a click outside", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenScore o("chrome_escape_guard_");
    ASSERT_NO_FATAL_FAILURE(pen_in_full_screen(o));
    if (c.share)
      app::room_share::trigger_share_room(*o.app);
    else
      app::room_share::trigger_open_room_window(*o.app);
    ASSERT_TRUE(app::room_share::window_open(*o.app));
    o.frames(1);
    if (c.closed_first) {
      app::room_share::close_window(*o.app);
      o.frames(1);
    }
    o.h.tap_key(sh::Key::Escape);
    const bool left_full_screen = o.h.run_frame(*o.app).fullscreen_requested == std::optional<bool>(false);
    o.frames(1);
    EXPECT_FALSE(app::room_share::window_open(*o.app));
    EXPECT_EQ(o.app->chrome->current_tool == tools::ToolType::Pen, c.tool_stays);
    EXPECT_EQ(left_full_screen, !c.tool_stays);
    // The next Escape always puts the tool away.
    o.h.tap_key(sh::Key::Escape);
    o.frames(2);
    EXPECT_EQ(o.app->chrome->current_tool, tools::ToolType::None);
  }
}

// Collaboration ▸ Send Rehearsal Recap opens the recap dialog of the room the user hosts.
TEST(ChromeInApp, SendRecapOpensTheRoomsRecap) {
  OpenScore o("chrome_recap_");
  o.frames(2);
  o.app->mode = app::mode::Room{"QRT-221", std::string("Studio"), true};
  app::documents_test::choose(*o.app, MenuAction::SendRecap);
  o.frames(2);
  ASSERT_TRUE(app::rooms_start_support::students_made(*o.app));
  ASSERT_TRUE(app::rooms_start_support::recap_room_code(*o.app));
  EXPECT_EQ(*app::rooms_start_support::recap_room_code(*o.app), "QRT-221");
}

// The pill of the room's markups: shown while a room's state has come without its marks, then
// "up to date" for a moment once they are in, and never outside a room. The messages come on the
// room's connection as the network thread hands them over.
TEST(ChromeInApp, TheMarkupLoadingPillTellsWhetherTheRoomsMarksAreIn) {
  namespace rm = shared::room_messages;
  OpenScore o("chrome_loading_pill_");
  o.frames(2);
  auto [tx, rx] = base::channel<sync::Arrival>();
  o.app->room->link->net_rx = std::move(rx);
  o.app->room->link->awaiting_deferred_markups = true;
  o.frames(1);
  EXPECT_FALSE(o.app->chrome->loading_pill_drawn) << "not outside a room";
  o.app->mode = app::mode::Room{"QRT-221", std::string("Studio"), false};
  tx.send(sync::Arrival(rm::RoomState{{}, {}}));
  o.frames(1);
  EXPECT_EQ(o.app->chrome->loading_pill_drawn, std::optional<std::string>("Downloading markups & audio notes\u2026"));
  // Its fill, #1E1916 at alpha 240, reaches the toolkit as that colour premultiplied as the theme
  // stores it; its text is the amber #E8B665.
  const auto drawn_in = [](theme::Color32 c) {
    const ImU32 want = theme::to_toolkit(c);
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; data && l < data->CmdListsCount; ++l)
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
        if (v.col == want) return true;
    return false;
  };
  EXPECT_TRUE(drawn_in(theme::from_unmultiplied(0x1E, 0x19, 0x16, 240)));
  EXPECT_TRUE(drawn_in(theme::hex(0xE8B665)));
  EXPECT_TRUE(o.h.run_frame(*o.app).repaint_requested) << "a frame after every frame while it shows";
  tx.send(sync::Arrival(rm::RoomMarkups{"QRT-221", {}}));
  o.frames(1);
  EXPECT_EQ(o.app->chrome->loading_pill_drawn, std::optional<std::string>("\u2713 Score annotations up to date"));
  o.h.advance(std::chrono::milliseconds(1900));
  o.frames(1);
  EXPECT_FALSE(o.app->chrome->loading_pill_drawn) << "gone 1.8 s after";
  // A state and its marks taken in one frame: the marks are in, and the pill says so.
  tx.send(sync::Arrival(rm::RoomState{{}, {}}));
  tx.send(sync::Arrival(rm::RoomMarkups{"QRT-221", {}}));
  o.frames(1);
  EXPECT_EQ(o.app->chrome->loading_pill_drawn, std::optional<std::string>("\u2713 Score annotations up to date"));
  o.h.advance(std::chrono::milliseconds(1900));
  o.frames(1);
  EXPECT_FALSE(o.app->chrome->loading_pill_drawn);
}

// The room's list of participants: a change of who is there gives the participant toast and the
// room key's join pulse, which runs 1.8 s and then leaves the plain dot; a list that changes
// nobody, or only the user, says nothing.
TEST(ChromeInApp, ParticipantsNoticeStartsTheRoomKeysPulse) {
  OpenScore o("chrome_room_pulse_");
  app::documents_test::set_username(*o.app, "Me");
  o.frames(2);
  o.app->mode = app::mode::Room{"QRT-221", std::string("Studio"), false};
  // The room is entered (its first frame) before its first list arrives.
  o.frames(1);
  EXPECT_TRUE(room_participants(*o.app, {"Me", "Ana"}, 0.0));
  ASSERT_TRUE(o.app->chrome->participant);
  EXPECT_EQ(o.app->chrome->participant->title, "Connected to Studio");
  o.frames(1);
  EXPECT_TRUE(o.rect("room_key"));
  EXPECT_TRUE(o.app->chrome->room_pulse_start) << "the pulse runs";
  EXPECT_FALSE(room_participants(*o.app, {"Ana", " me "}, 0.0)) << "nobody came or went";
  EXPECT_TRUE(room_participants(*o.app, {"Ana", "Me", "Ben"}, 0.0));
  EXPECT_EQ(o.app->chrome->participant->title, "Ben joined the stand");
  o.h.advance(std::chrono::milliseconds(2000));
  o.frames(1);
  EXPECT_FALSE(o.app->chrome->room_pulse_start) << "over after 1.8 s";
  o.click("room_info");
  ASSERT_TRUE(app::rooms_start_support::share_window_made(*o.app));
  EXPECT_TRUE(app::room_share::window_open(*o.app)) << "the room key opens the room's window";
  EXPECT_TRUE(app::room_share::live_panel_shown(*o.app));
  o.click("room_info");
  EXPECT_FALSE(app::room_share::window_open(*o.app)) << "and closes it";
  EXPECT_TRUE(room_participants(*o.app, {"Ana", "Me"}, 2.0));
  EXPECT_EQ(o.app->chrome->participant->title, "Ben left the stand");
  o.app->mode = app::mode::LocalDocument{};
  o.frames(1);
  EXPECT_FALSE(o.app->chrome->room_pulse_start);
  EXPECT_TRUE(o.app->chrome->roster.members.empty()) << "a room entered later starts afresh";
}

// In a room the participant toast stands 8 points above the room pill the bottom bar drew in the
// same frame, its right edge on the pill's.
// The room's lists of who is there, as the connection hands them in: the toast tells of another
// who joined, with the room key's pulse started at the same moment, and says nothing when the one
// who came is the user, whose name the roster compares in lower case whatever the script (the
// settings' "émile" is the list's "Émile").
TEST(ChromeInApp, ThePresenceListsGiveOneNoticeWithThePulse) {
  namespace rm = shared::room_messages;
  OpenScore o("chrome_presence_notice_");
  app::documents_test::set_username(*o.app, "\u00E9mile");
  o.frames(2);
  auto [tx, rx] = base::channel<sync::Arrival>();
  o.app->room->link->net_rx = std::move(rx);
  o.app->mode = app::mode::Room{"QRT-221", std::string("Studio"), false};
  o.frames(1);
  tx.send(sync::Arrival(rm::Presence{"QRT-221", {"Ana"}}));
  o.frames(1);
  ASSERT_TRUE(o.app->chrome->participant);
  EXPECT_EQ(o.app->chrome->participant->title, "Connected to Studio");
  o.app->chrome->room_pulse_start.reset();
  tx.send(sync::Arrival(rm::Presence{"QRT-221", {"Ana", "\u00C9mile"}}));
  o.frames(1);
  EXPECT_EQ(o.app->chrome->participant->title, "Connected to Studio") << "the user's own arrival says nothing";
  EXPECT_FALSE(o.app->chrome->room_pulse_start);
  tx.send(sync::Arrival(rm::Presence{"QRT-221", {"Ana", "\u00C9mile", "Ben"}}));
  o.frames(1);
  EXPECT_EQ(o.app->chrome->participant->title, "Ben joined the stand");
  EXPECT_TRUE(o.app->chrome->room_pulse_start) << "the pulse starts with the toast";
}

TEST(ChromeInApp, TheParticipantToastStandsAboveTheRoomPill) {
  OpenScore o("chrome_participant_place_");
  app::documents_test::set_username(*o.app, "Me");
  o.frames(2);
  // The host's room pill carries "Start Presenting".
  o.app->mode = app::mode::Room{"QRT-221", std::string("Studio"), true};
  o.frames(2);
  EXPECT_TRUE(room_participants(*o.app, {"Me", "Ana"}, 0.0));
  ASSERT_TRUE(o.app->chrome->participant);
  // The toast is stamped on the toolkit's input clock, the room key's pulse on the frame's.
  ASSERT_GT(ImGui::GetTime(), 0.0);
  EXPECT_DOUBLE_EQ(o.app->chrome->participant->shown_at, ImGui::GetTime());
  EXPECT_EQ(o.app->chrome->room_pulse_start, 0.0);
  // Risen into place: half a second on the toolkit's input clock, which the toast is timed on.
  o.app->chrome->participant->shown_at = ImGui::GetTime() - 0.5;
  o.frames(2);
  const auto pill = o.rect("room_pill");
  const auto toast = o.rect("participant_toast");
  ASSERT_TRUE(pill);
  ASSERT_TRUE(toast);
  EXPECT_NEAR(toast->max.x, pill->max.x, 0.5);
  EXPECT_NEAR(toast->max.y, pill->min.y - 8, 0.5);
}

// The room key opens the room window fixed beside it; a click on the key or in the window keeps
// it, full screen hides it without closing it, and a click elsewhere closes it.
TEST(ChromeInApp, TheRoomWindowStandsBesideTheRoomKey) {
  OpenScore o("chrome_room_place_");
  o.frames(2);
  o.app->mode = app::mode::Room{"QRT-221", std::string("Studio"), false};
  o.frames(1);
  o.h.advance(std::chrono::milliseconds(2000));  // the islands settle
  o.frames(2);
  const auto key = o.rect("room_info");
  ASSERT_TRUE(key);
  o.click("room_info");
  o.frames(2);  // an auto-sized window takes its size in its second frame
  ASSERT_TRUE(app::room_share::window_open(*o.app));
  const auto room = ::client::toolkit_testing::window_rect(o.h, "Room");
  ASSERT_TRUE(room);
  EXPECT_FLOAT_EQ(room->min.x, key->max.x + 12) << "its bottom-left corner 12 points right of the key";
  EXPECT_FLOAT_EQ(room->max.y, key->max.y + 4) << "and 4 points below it";
  o.h.click({room->min.x + 8, room->min.y + 8});
  o.frames(1);
  EXPECT_TRUE(app::room_share::window_open(*o.app)) << "a click inside keeps it";
  // Hidden in full screen, the window takes no click: one far from it leaves it open.
  o.h.tap_key(sh::Key::F11);
  o.frames(2);
  o.h.click({room->max.x + 200, room->min.y + 10});
  o.frames(1);
  EXPECT_TRUE(app::room_share::window_open(*o.app)) << "hidden in full screen, still open";
  o.h.tap_key(sh::Key::F11);
  o.frames(2);
  o.h.click({room->max.x + 200, room->min.y + 10});
  o.frames(1);
  EXPECT_FALSE(app::room_share::window_open(*o.app)) << "a click elsewhere closes it";
}

// The live dot: plain, then swollen with a fading ring while the pulse runs.
TEST(ChromeGui, RoomKeyDotPulses) {
  const Color32 green = theme::rgb(0x3D, 0x78, 0x28);
  const theme::Shapes plain = room_dot_shapes({10, 10}, std::nullopt, green);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_FLOAT_EQ(std::get<theme::CircleShape>(plain[0]).radius, 3.5f);
  const theme::Shapes half = room_dot_shapes({10, 10}, 0.9, green);
  ASSERT_EQ(half.size(), 2u);
  EXPECT_FLOAT_EQ(std::get<theme::CircleShape>(half[0]).radius, 4.0f);
  const auto ring = std::get<theme::CircleShape>(half[1]);
  EXPECT_FLOAT_EQ(ring.radius, 8.0f);
  EXPECT_FLOAT_EQ(ring.stroke.width, 1.5f);
  EXPECT_EQ(ring.stroke.color.a, 90);
  // Premultiplied: no channel above the alpha, so the ring fades instead of adding light.
  EXPECT_LE(std::max({ring.stroke.color.r, ring.stroke.color.g, ring.stroke.color.b}), ring.stroke.color.a);
  EXPECT_EQ(room_dot_shapes({10, 10}, 1.8, green).size(), 1u) << "ended";
}

}  // namespace
}  // namespace client::ui::chrome
