// Recorded sound and smart ink through the whole application, frame by frame: the Audio tool's
// click records from the synthetic input, the recording window saves the take as one audio pin
// whose WAV file other programs read, a click on the pin plays it in the playback window, and the
// Magic Pen held still at the end of a stroke stores the recognised shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "imgui_internal.h"

#include "base/src/uuid.hpp"
#include "client/src/account/account.hpp"
#include "client/src/auth/controller.hpp"
#include "client/src/app/app.hpp"
#include "shared/src/audio_engine/wav.hpp"
#include "client/src/app/audio_takes_calls.hpp"
#include "client/src/app/frame/frame_ctx.hpp"
#include "client/tests/app_echo_support.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sync/annotation_document.hpp"
#include "client/src/practice/audio_step.hpp"
#include "client/src/practice/audio_step_state.hpp"
#include "client/src/audio/fake_host.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/tests/app_audio_takes_support.hpp"
#include "client/tests/app_frame_support.hpp"
#include "client/tests/frame_board_support.hpp"
#include "client/tests/frame_ticks_support.hpp"
#include "client/tests/app_instrument_fixture.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "client/tests/app_rooms_start_support.hpp"
#include "client/tests/audio_test_support.hpp"
#include "client/tests/toolkit_support.hpp"
#include "client/tests/history_test_support.hpp"
#include "platform/src/crdt/doc.hpp"
#include "platform/src/shell/harness.hpp"
#include "tests/support/run_tool.hpp"

namespace client::app {
namespace {

namespace fs = std::filesystem;
namespace sh = platform::shell;
using frame_testing::on_page;
using frame_testing::run_until_pages;
using history::testing::spit;
using history::testing::TempDir;
using tools::ToolType;
using namespace audio_takes_testing;
using instrument_testing::current_tool;
using instrument_testing::Stored;
using instrument_testing::stored_audios;
using instrument_testing::stored_count;
using instrument_testing::stored_strokes;

sh::Harness& shared_harness() {
  static sh::Harness* h = new sh::Harness();
  return *h;
}

// What a command printed on its standard output; none when it could not run or failed.
std::optional<std::string> run_command(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe)) out += buf;
  if (::pclose(pipe) != 0) return std::nullopt;
  return out;
}

class AppAudioTakesTest : public instrument_testing::InstrumentApp {
 protected:
  AppAudioTakesTest() : InstrumentApp(shared_harness(), 2) {}
  void TearDown() override {
    // The pages' loader and the players go before the next test's clock.
    holder.reset();
  }
  practice::audio_takes::AudioTakesState& takes() { return *app->audio_takes; }
  // A click on the first page. The audio windows draw before the board, so what the click opened
  // there (the recording window, a pin's inspector) is laid out in the frame after it, which the
  // board asks for at once: that frame is run too.
  void click_page(float u, float v) {
    h.click(on_page(*app, 0, u, v));
    last_click = h.run_frames_until_idle(*app, 6);
    h.run_frame(*app);
  }
  // Starts a recording with the Audio tool on the first page.
  void start_recording(float u, float v) {
    pick(ToolType::Audio);
    click_page(u, v);
    ASSERT_NE(takes().recorder, nullptr) << "the Audio tool's click did not start the recorder";
  }
  // A frame after `secs` seconds of recording, the window drawn with the times of then.
  void record_for(double secs) {
    clock.advance(secs);
    h.run_frame(*app);
  }
  // A second's voice note recorded and saved on the first page, left with the Mover, which the
  // save hands over; one frame more for the board to settle.
  void save_a_voice_note_with_the_mover() {
    start_recording(0.4f, 0.3f);
    record_for(1.0);
    ASSERT_TRUE(click_button("audio_recording", kSave));
    h.run_frames_until_idle(*app, 6);
    ASSERT_EQ(current_tool(*app), ToolType::Mover);
    h.run_frame(*app);
  }
  // The theme's buttons draw their labels themselves, so the harness knows them by their ids: a
  // label's id inside the named window, as the toolkit hashes it.
  const sh::DrawnItem* button(const char* window, std::string_view label) const {
    const ImGuiID id = frame_testing::label_id(window, label);
    for (const auto& item : h.last_items())
      if (item.id == id) return &item;
    return nullptr;
  }
  bool click_button(const char* window, std::string_view label) {
    const sh::DrawnItem* b = button(window, label);
    if (!b) return false;
    h.click({(b->rect.min_x + b->rect.max_x) / 2, (b->rect.min_y + b->rect.max_y) / 2});
    return true;
  }
  bool recording_window_shown() const { return button("audio_recording", kSave) != nullptr; }
  // A pin of `user`'s, recorded for a second at (0.4, 0.3) of the first page; its id.
  std::string pin_of(const char* user) {
    app->history->config.username = user;
    start_recording(0.4f, 0.3f);
    record_for(1.0);
    EXPECT_TRUE(click_button("audio_recording", kSave));
    h.run_frames_until_idle(*app, 6);
    EXPECT_TRUE(takes().last_saved_pin);
    return takes().last_saved_pin.value_or("");
  }
  // A take of `author`'s on a pin, stored in the document as a peer would.
  void put_take(const std::string& id, const std::string& pin, const char* author, float secs,
                std::vector<std::uint8_t> wav) {
    auto& doc = *app->annotations->doc;
    auto txn = doc.transact_mut();
    txn->get_or_insert_map("audio_takes_map")
        .insert(*txn, id,
                platform::crdt::Value::bytes(::shared::audio_echo::EchoTake{pin, author, secs, std::move(wav)}.encode()));
  }
  // ann's pin with bob's take `take` on it, tapped with the Audio tool; the pin's id.
  std::string tap_pin_with_bobs_take(const std::string& take, float secs = 1.0f, std::vector<std::uint8_t> wav = {}) {
    const std::string pin = pin_of("ann");
    EXPECT_FALSE(pin.empty());
    put_take(take, pin, "bob", secs, std::move(wav));
    pick(ToolType::Audio);
    click_page(0.4f, 0.3f);
    return pin;
  }
  // A widget of a take's row in the pin's inspector: its label hashed under the take's id inside
  // the window.
  const sh::DrawnItem* in_take_row(const std::string& take, std::string_view label) const {
    const char* window = "Audio pin###audio_inspector";
    const ImGuiID id = ImHashStr(label.data(), label.size(), ImHashStr(take.c_str(), 0, ImHashStr(window)));
    for (const auto& item : h.last_items())
      if (item.id == id) return &item;
    return nullptr;
  }
  // The top of each rule the window drew in the active theme's rule colour: a shape one point
  // high across most of the window.
  std::vector<float> rule_tops(const char* window) {
    const std::uint32_t c = theme::modal_rule_color(app->history->config.theme);
    // As the toolkit packs a colour: alpha, blue, green, red.
    const std::uint32_t col = 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
    std::vector<float> tops;
    const auto drawn = toolkit_testing::window_vertices(h, window);
    if (!drawn) return tops;
    for (std::size_t i = 0; i < drawn->size();) {
      if ((*drawn)[i].col != col) {
        ++i;
        continue;
      }
      float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
      for (; i < drawn->size() && (*drawn)[i].col == col; ++i) {
        const auto& p = (*drawn)[i].pos;
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      }
      if (x1 - x0 > 250.0f && std::abs(y1 - y0 - 1.0f) < 0.01f) tops.push_back(y0);
    }
    return tops;
  }
  static constexpr std::string_view kSave = "\u23F9\uFE0F Stop & Save Pin";

  audio_test::ManualClock clock;
  TempDir out;
  // The last frame of the last click on the page.
  sh::FrameResult last_click;
};

// The recording window reads its own Escape but does not block the frame: behind it the tool
// keys still act (P picks the pen, the recording going on), and its Escape discards the recording
// without also putting the tool away.
TEST_F(AppAudioTakesTest, WhileARecordingRunsTheToolKeysStillActAndEscapeIsTheWindows) {
  start_recording(0.4f, 0.3f);
  record_for(0.5);
  EXPECT_EQ(app->frame_slots.modal_windows_open(), std::vector<std::string>{"Audio recording"});
  EXPECT_FALSE(app->keyboard_owner(nullptr).blocked);
  h.tap_key(sh::Key::P);
  h.run_frames_until_idle(*app, 3);
  EXPECT_EQ(current_tool(*app), ToolType::Pen);
  ASSERT_NE(takes().recorder, nullptr) << "the recording goes on";
  h.tap_key(sh::Key::Escape);
  h.run_frames_until_idle(*app, 3);
  ASSERT_EQ(takes().recorder, nullptr) << "Escape discards the recording";
  EXPECT_NE(current_tool(*app), ToolType::None) << "the same Escape does not put the tool away";
}

TEST_F(AppAudioTakesTest, ARecordedTakeStoresOnePinWhoseWaveFileOtherProgramsRead) {
  start_recording(0.3f, 0.4f);
  record_for(1.5);
  ASSERT_TRUE(recording_window_shown()) << "the recording window is drawn while the recorder runs";
  ASSERT_TRUE(click_button("audio_recording", kSave));
  h.run_frames_until_idle(*app, 6);

  EXPECT_EQ(takes().recorder, nullptr);
  const auto audios = stored_audios(*app);
  ASSERT_EQ(audios.size(), 1u);
  const model::AudioData& pin = audios.begin()->second;
  EXPECT_EQ(pin.id, audios.begin()->first);
  EXPECT_EQ(takes().last_saved_pin, pin.id);
  EXPECT_EQ(pin.author, app->local_participant_name());
  EXPECT_EQ(pin.page_index, 0);
  EXPECT_NEAR(pin.pos[0], 0.3f, 0.01f);
  EXPECT_NEAR(pin.pos[1], 0.4f, 0.01f);
  EXPECT_FALSE(audio_pin_pending(*app));
  EXPECT_EQ(current_tool(*app), ToolType::Mover) << "without the dial to return to, the Mover";

  const fs::path wav = out.path() / "take.wav";
  {
    std::ofstream f(wav, std::ios::binary);
    f.write(reinterpret_cast<const char*>(pin.wav_bytes.data()), static_cast<std::streamsize>(pin.wav_bytes.size()));
  }
  // Python's reader: one channel, 16 kHz, 16-bit, a second and a half.
  const auto read = run_command(
      "python3 -c \"import wave,sys; w=wave.open(sys.argv[1]); "
      "print(w.getnchannels(), w.getframerate(), w.getsampwidth(), w.getnframes())\" " +
      wav.string());
  ASSERT_TRUE(read) << "python3 could not read the take";
  std::istringstream fields(*read);
  int channels = 0, rate = 0, width = 0, frames = 0;
  fields >> channels >> rate >> width >> frames;
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(rate, 16000);
  EXPECT_EQ(width, 2);
  EXPECT_NEAR(frames, 24000, 2);
  // sox hears the synthetic input's 440 Hz tone in it.
  if (const auto stat = run_command("sox " + wav.string() + " -n stat 2>&1")) {
    const auto at = stat->find("Rough   frequency:");
    ASSERT_NE(at, std::string::npos) << *stat;
    const int hz = std::atoi(stat->c_str() + at + std::string("Rough   frequency:").size());
    EXPECT_NEAR(hz, 440, 10);
  }
}

struct EndingCase {
  const char* name;
  // How the recording ends, after `secs` seconds.
  double secs;
  const char* button;  // clicked, or none
  bool escape;
  std::size_t pins;
  int frames_at_16k;  // of the stored take
};

TEST_F(AppAudioTakesTest, EveryEndingOfTheRecordingWindowStoresOrDropsAsItSays) {
  const EndingCase cases[] = {
      {"Escape discards", 3, nullptr, true, 0, 0},
      {"Cancel and stop discards", 3, "Cancel and stop", false, 0, 0},
      {"the time limit saves without a click", 30, nullptr, false, 1, 480000},
      {"a frame just before the limit keeps recording", 29.9, nullptr, false, 0, 0},
  };
  float u = 0.1f;
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    u += 0.15f;  // a fresh place each time: a click on a pin kept before would play it
    takes().recorder.reset();
    takes().last_saved_pin.reset();
    const std::size_t before = stored_count(*app, Stored::Audios);
    start_recording(u, 0.5f);
    if (c.escape) h.tap_key(sh::Key::Escape);
    record_for(c.secs);
    if (c.button) {
      ASSERT_TRUE(click_button("audio_recording", c.button));
    }
    h.run_frames_until_idle(*app, 6);
    const auto audios = stored_audios(*app);
    EXPECT_EQ(audios.size(), before + c.pins);
    if (c.pins == 1) {
      ASSERT_TRUE(takes().last_saved_pin);
      const auto& wav = audios.at(*takes().last_saved_pin).wav_bytes;
      // 44 header bytes, then two bytes a sample.
      EXPECT_NEAR(static_cast<int>((wav.size() - 44) / 2), c.frames_at_16k, 2);
    }
    const bool still_recording = c.pins == 0 && !c.escape && !c.button;
    EXPECT_EQ(takes().recorder != nullptr, still_recording);
    EXPECT_EQ(current_tool(*app), still_recording ? ToolType::Audio : ToolType::Mover);
  }
}

// The audio windows are the application's to draw: handed a frame and the frame's context, its
// `render_audio_windows` saves a recording at the time limit and raises the context's document
// change; with nothing recorded, nothing is raised.
TEST_F(AppAudioTakesTest, TheApplicationsAudioWindowsRaiseTheFrameContextsDocumentChange) {
  start_recording(0.35f, 0.65f);
  const std::size_t before = stored_count(*app, Stored::Audios);
  clock.advance(30.0);
  frame::FrameCtx ctx;
  h.run_ui([&](sh::Frame& f) { app->render_audio_windows(f, ctx); });
  EXPECT_TRUE(ctx.document_changed);
  EXPECT_EQ(stored_count(*app, Stored::Audios), before + 1);
  EXPECT_EQ(takes().recorder, nullptr);
  EXPECT_EQ(current_tool(*app), ToolType::Mover);
  frame::FrameCtx quiet;
  h.run_ui([&](sh::Frame& f) { app->render_audio_windows(f, quiet); });
  EXPECT_FALSE(quiet.document_changed);
}

// Storing the recording needs both the recording and the pin it was started from: without the
// recording nothing is stored and the pin keeps waiting; a recording without a pin is stopped and
// dropped.
TEST_F(AppAudioTakesTest, ARecordingIsStoredOnlyWithThePinItWasStartedFrom) {
  struct Case {
    const char* name;
    bool drop_recorder, drop_pin;
  };
  const Case cases[] = {{"no recording", true, false}, {"no pin", false, true}};
  float u = 0.2f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    u += 0.2f;
    const std::size_t before = stored_count(*app, Stored::Audios);
    start_recording(u, 0.5f);
    record_for(0.5);
    if (c.drop_recorder) takes().recorder.reset();
    if (c.drop_pin) app->board->tools->page.pins.pending_audio_note.reset();
    EXPECT_FALSE(app->commit_active_audio());
    EXPECT_EQ(takes().recorder, nullptr);
    EXPECT_EQ(audio_pin_pending(*app), c.drop_recorder) << "a pin waits for its recording";
    EXPECT_EQ(stored_count(*app, Stored::Audios), before);
    app->board->tools->page.pins.pending_audio_note.reset();
    h.run_frames_until_idle(*app, 4);
  }
}

// The recording window's heading is set off by the modal rule: one point high, across the
// window's content, opaque, in the rule colour of the theme in use.
TEST_F(AppAudioTakesTest, TheRecordingWindowsRuleHasTheThemesRuleColour) {
  // The rule colours as the toolkit packs them (alpha, blue, green, red), from the themes' tables.
  struct Case {
    theme::AppTheme theme;
    std::uint32_t col;
  };
  const Case cases[] = {{theme::AppTheme::DarkRosewood, 0xFF384A5Au},
                        {theme::AppTheme::IvoryWhite, 0xFFD7D2D2u},
                        {theme::AppTheme::SonataGold, 0xFFB0C8D8u},
                        {theme::AppTheme::Nocturn, 0xFFEADACCu}};
  start_recording(0.3f, 0.5f);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.theme));
    app->history->config.theme = c.theme;
    h.run_frame(*app);
    h.run_frame(*app);
    ASSERT_TRUE(recording_window_shown());
    const std::uint32_t rgb = theme::modal_rule_color(c.theme);
    EXPECT_EQ(0xFF000000u | (rgb & 0xFFu) << 16 | (rgb & 0xFF00u) | (rgb >> 16 & 0xFFu), c.col);
    EXPECT_FALSE(rule_tops("audio_recording").empty()) << "no shape one point high across the window in the rule colour";
  }
}

// The recording's elapsed time is one single-precision value: a time that rounds to 25 s turns
// the countdown and the waveform to the error colour, and one that rounds to 2 s is not yet past
// the no-signal wait. From a silent input, so the no-signal messages show once they are due.
TEST_F(AppAudioTakesTest, TheWarningAndTheNoSignalMessagesReadTheElapsedTimeAsOneFloat) {
  struct Case {
    const char* name;
    double secs;
    bool warning;    // the waveform's 120 lines (and the countdown) in the error colour
    bool no_signal;  // "No audio signal detected." shown, in the error colour
  };
  const Case cases[] = {
      {"at 2 s the wait is not over", 2.0, false, false},
      {"a time that rounds to 2 s is not past it", 2.00000005, false, false},
      {"past 2 s a silent input is told", 2.5, false, true},
      {"just short of 25 s", 24.99, false, true},
      {"a time that rounds to 25 s warns", 24.9999995, true, true},
      {"at 25 s", 25.0, true, true},
  };
  audio::ScopedFakeHost fake;
  fake.host.input = audio::FakeDeviceSpec{};
  app->audio_output_mode = 0;
  const theme::Tokens tk = theme::tokens_for(app->history->config.theme);
  ASSERT_NE(tk.danger, tk.accent);
  const std::uint32_t danger = theme::to_toolkit(tk.danger), accent = theme::to_toolkit(tk.accent);
  float u = 0.1f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    u += 0.12f;  // a fresh place each time
    start_recording(u, 0.35f);
    audio::FakeStream& input = fake.host.last();
    input.feed(std::vector<float>(std::size_t{48000} * 2 * 3, 0.0f));
    record_for(c.secs);
    h.run_frame(*app);
    ASSERT_TRUE(recording_window_shown());
    const auto drawn = toolkit_testing::window_vertices(h, "audio_recording");
    ASSERT_TRUE(drawn);
    std::size_t in_danger = 0, in_accent = 0;
    for (const auto& v : *drawn) {
      in_danger += v.col == danger;
      in_accent += v.col == accent;
    }
    // Each of the 120 lines takes at least four vertices; a label's glyphs far fewer.
    EXPECT_EQ(in_danger >= 480, c.warning) << in_danger;
    EXPECT_EQ(in_accent >= 480, !c.warning) << in_accent;
    if (!c.warning) {
      EXPECT_EQ(in_danger > 0, c.no_signal) << in_danger;
    }
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 6);
    ASSERT_EQ(takes().recorder, nullptr);
  }
}

TEST_F(AppAudioTakesTest, AClickOnAnAudioPinPlaysItInItsInspectorUntilTheInspectorClosesIt) {
  start_recording(0.4f, 0.3f);
  record_for(2.0);
  ASSERT_TRUE(click_button("audio_recording", kSave));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(takes().last_saved_pin);
  const std::string id = *takes().last_saved_pin;
  start_recording(0.7f, 0.15f);
  record_for(1.0);
  ASSERT_TRUE(click_button("audio_recording", kSave));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(takes().last_saved_pin);
  const std::string second = *takes().last_saved_pin;

  pick(ToolType::Audio);
  click_page(0.4f, 0.3f);
  ASSERT_NE(takes().player, nullptr) << "the click on the pin did not play it";
  EXPECT_EQ(takes().recorder, nullptr) << "a click on a pin plays it, it starts no recording";
  EXPECT_EQ(playing_pin(*app), id);
  const std::size_t rate = takes().player->sample_rate();
  EXPECT_EQ(takes().player->total(), 2u * rate) << "two seconds at the output's rate";
  h.run_frame(*app);
  // The tapped pin's inspector opens and holds the playback controls, its own recording the one
  // loaded (its row's title bold while it stays loaded, ended or not).
  ASSERT_TRUE(takes().playing_track) << "the tapped pin's recording is the inspector's loaded track";
  EXPECT_EQ(*takes().playing_track, (modal_router::EchoTrack{modal_router::EchoTrack::Kind::PinDemo, id}));
  const std::string window = "Audio pin###audio_inspector";
  EXPECT_NE(button(window.c_str(), "\u23F8"), nullptr) << "the pin's own recording shows Pause while it plays";
  EXPECT_EQ(button(("\U0001F50A Playing audio by " + app->local_participant_name()).c_str(), "\u23F8"), nullptr)
      << "no playback window beside the inspector";

  record_for(1.0);
  EXPECT_NEAR(static_cast<double>(takes().player->position()), static_cast<double>(rate), rate / 20.0);
  EXPECT_FALSE(takes().player->finished());
  record_for(1.5);
  h.run_frame(*app);
  EXPECT_TRUE(takes().player->finished()) << "the clip ends at its last sample";
  EXPECT_NE(button(window.c_str(), "\u25B6"), nullptr) << "and Play once the clip has ended";
  ASSERT_TRUE(takes().playing_track) << "an ended clip is still the loaded track";
  EXPECT_EQ(takes().playing_track->id, id);
  EXPECT_EQ(button(window.c_str(), "\u23F8"), nullptr);

  // Another pin while one plays: the new clip takes the player's place from its start.
  record_for(0.0);
  ASSERT_TRUE(click_button(window.c_str(), "\u25B6"));
  h.run_frames_until_idle(*app, 4);
  EXPECT_FALSE(takes().player->finished()) << "Play after the end plays again";
  click_page(0.7f, 0.15f);
  ASSERT_NE(takes().player, nullptr);
  EXPECT_EQ(playing_pin(*app), second);
  EXPECT_EQ(takes().player->total(), rate) << "the second pin's one second";
  EXPECT_LT(takes().player->position(), rate / 4);

  ASSERT_TRUE(click_button(window.c_str(), "Close"));
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(takes().player, nullptr) << "closing the inspector ends the sound";
  EXPECT_FALSE(playing_pin(*app).has_value());
  EXPECT_EQ(stored_count(*app, Stored::Audios), 2u) << "playing changes nothing stored";
}

// The inspector of the user's own pin with bob's take on it: the take is listed, new to the pin's
// author, with a Delete chip and a note field.
TEST_F(AppAudioTakesTest, TheInspectorOfOnesPinListsATakeAsNew) {
  const std::string take = base::uuid_v7();
  const std::string pin = tap_pin_with_bobs_take(take);
  ASSERT_TRUE(takes().inspector) << "the tap opens the pin's inspector";
  EXPECT_EQ(takes().inspector->pin_id, pin);
  EXPECT_NE(in_take_row(take, "Delete"), nullptr);
  EXPECT_NE(in_take_row(take, "Save note"), nullptr) << "the pin's author notes the take";
  const auto views = echo_testing::echo_takes(*app, pin);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_TRUE(views[0].is_new);
  EXPECT_EQ(views[0].title, "bob's Take 1");
}

// The inspector's byline reads the pin's time from its id as any mark's id carries it: the UUID
// alone or after a hyphen, its hex in either letter case; an id without one gives the author only.
TEST_F(AppAudioTakesTest, TheInspectorsBylineReadsThePinsTimeInEitherLetterCase) {
  const std::string pin = pin_of("ann");
  ASSERT_FALSE(pin.empty());
  auto upper = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
  };
  const std::string uuid = pin.substr(pin.size() - 36);
  const auto when = ::shared::audio_echo::recorded_label(base::uuid_v7_time_ms(uuid), practice::audio_echo::utc_offset_minutes());
  ASSERT_TRUE(when);
  struct Case {
    std::string id;
    bool dated;
  };
  const Case cases[] = {{uuid, true}, {upper(uuid), true}, {"audio-" + upper(uuid), true},
                        {"audio_" + uuid, false}, {"voice-note", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const modal_router::InspectorView v =
        practice::audio_echo::inspector_view(takes(), audio_takes::deps(*app), model::AudioData{c.id, "ann"});
    EXPECT_EQ(v.recorded_label, c.dated ? when : std::nullopt);
    EXPECT_EQ(modal_router::audio_byline(v.pin_author, v.recorded_label), c.dated ? "By ann \u00b7 " + *when : "By ann");
  }
}

// The record row of ann's pin holding bob's take, signed out, by the user name the settings
// keep: bob is offered another take, a name that differs from his in case only is offered a first
// one, and the pin's author is offered none; "Close" is there in every case.
TEST_F(AppAudioTakesTest, TheRecordRowWeighsTheTakesAgainstTheSettingsNameExactly) {
  const std::string take = base::uuid_v7();
  tap_pin_with_bobs_take(take);
  ASSERT_TRUE(takes().inspector);
  const char* window = "Audio pin###audio_inspector";
  struct Case {
    const char* user;
    bool first, another;
  };
  const Case cases[] = {{"bob", false, true}, {"Bob", true, false}, {"cy", true, false}, {"ann", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    app->history->config.username = c.user;
    h.run_frame(*app);
    h.run_frame(*app);
    EXPECT_EQ(button(window, "Record My Take") != nullptr, c.first);
    EXPECT_EQ(button(window, "+ Record Another Take") != nullptr, c.another);
    EXPECT_NE(button(window, "Close"), nullptr);
  }
}

// Who the record row takes the user for: the signed-in account's name, the settings' name only
// while signed out, the one the takes' rights are judged by. Its offer and its own-take match
// follow that name; a blank name or the pin's author is offered nothing. In every case "Close"
// stands at the right end of a row of its own below the last rule, beside the record button when
// there is one.
TEST_F(AppAudioTakesTest, TheRecordRowTakesTheUserTheTakesRightsDo) {
  using modal_router::TakeOffer;
  const std::string pin = tap_pin_with_bobs_take(base::uuid_v7());
  ASSERT_TRUE(takes().inspector);
  const char* window = "Audio pin###audio_inspector";
  struct Case {
    const char* account;  // the signed-in roster name; none: signed out
    const char* settings;
    TakeOffer offer;
  };
  // ann's pin, bob's take on it.
  const Case one_take[] = {
      {nullptr, "bob", TakeOffer::RecordAnotherTake},  {"bob", "ann", TakeOffer::RecordAnotherTake},
      {"cy", "bob", TakeOffer::RecordMyTake},          {"cy", "", TakeOffer::RecordMyTake},
      {"ann", "", TakeOffer::None},                    {"ann", "cy", TakeOffer::None},
      {nullptr, "", TakeOffer::None},                  {nullptr, "  ", TakeOffer::None},
  };
  // Then dan's and eve's takes too: the pin is full.
  const Case three_takes[] = {
      {"cy", "ann", TakeOffer::ThreeTakesMessage},     {nullptr, "cy", TakeOffer::ThreeTakesMessage},
      {"bob", "cy", TakeOffer::RecordAnotherTake},     {"ann", "cy", TakeOffer::None},
      {nullptr, "", TakeOffer::None},
  };
  auto check = [&](const Case& c) {
    SCOPED_TRACE(std::string(c.account ? c.account : "(signed out)") + " / \"" + c.settings + "\"");
    if (c.account) rooms_start_support::sign_in_as(*app, {"", "x@example.com", c.account});
    else app->account->auth->state = auth::state::SignedOut{};
    h.run_frames_until_idle(*app, 4);
    // A first sign-in writes the roster name into the settings: the settings' name is set after.
    app->history->config.username = c.settings;
    h.run_frame(*app);
    h.run_frame(*app);
    ASSERT_TRUE(takes().inspector);
    const auto stored = practice::audio_echo::audio_pin(audio_takes::deps(*app), pin);
    ASSERT_TRUE(stored);
    const modal_router::InspectorView v = practice::audio_echo::inspector_view(takes(), audio_takes::deps(*app), *stored);
    EXPECT_EQ(v.user, c.account ? c.account : c.settings);
    std::vector<std::string> authors;
    for (const auto& t : v.takes) authors.push_back(t.author);
    // Compared by what the row shows for each (nothing for none).
    EXPECT_EQ(modal_router::take_offer_label(modal_router::take_offer(v.can_take_here, v.can_record, authors, v.user)),
              modal_router::take_offer_label(c.offer));
    const sh::DrawnItem* first = button(window, "Record My Take");
    const sh::DrawnItem* another = button(window, "+ Record Another Take");
    EXPECT_EQ(first != nullptr, c.offer == TakeOffer::RecordMyTake);
    EXPECT_EQ(another != nullptr, c.offer == TakeOffer::RecordAnotherTake);
    const sh::DrawnItem* close = button(window, "Close");
    ASSERT_NE(close, nullptr);
    const std::vector<float> rules = rule_tops(window);
    ASSERT_FALSE(rules.empty());
    const float last_rule = *std::max_element(rules.begin(), rules.end());
    // The rule is one point high and the window's items stand 6 points apart.
    EXPECT_NEAR(close->rect.min_y, last_rule + 1 + 6, 0.5f) << "Close starts the row below the rule";
    const ImGuiWindow* w = toolkit_testing::current_window(window);
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(close->rect.max_x, w->ContentRegionRect.Max.x, 0.5f) << "at the row's right end";
    if (const sh::DrawnItem* record = first ? first : another) {
      EXPECT_EQ(record->rect.min_y, close->rect.min_y) << "the record button shares Close's row";
      EXPECT_LT(record->rect.max_x, close->rect.min_x);
    }
  };
  for (const Case& c : one_take) check(c);
  put_take(base::uuid_v7(), pin, "dan", 1.0f, {});
  put_take(base::uuid_v7(), pin, "eve", 1.0f, {});
  for (const Case& c : three_takes) check(c);
}

std::string hex_of(const std::vector<std::uint8_t>& bytes) {
  std::string s;
  for (std::uint8_t b : bytes) s += {"0123456789abcdef"[b >> 4], "0123456789abcdef"[b & 15]};
  return s;
}
std::vector<std::uint8_t> bytes_of_hex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// A yjs document under node as another participant: it reads both maps of the takes as this
// program wrote them (bob's three takes on ann's pin, ann's note on the first), then takes the
// fourth take, which replaces bob's oldest, as one update that removes the old take and its note
// and brings the new one; and a take that yjs writes, its bytes laid out by hand, plays here.
TEST_F(AppAudioTakesTest, TakesAndTheirNotesReachAYjsPeerAndAYjsTakePlays) {
  const fs::path yjs = fs::path(TESSALINE_NODE_MODULES) / "yjs";
  ASSERT_TRUE(fs::exists(yjs)) << "npm yjs is not installed at " << yjs;
  const std::string pin = pin_of("ann");
  ASSERT_FALSE(pin.empty());

  app->history->config.username = "bob";
  const auto record_take = [&] {
    // Ids are ordered by their millisecond: one each.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    if (!echo_testing::start_take_recording(*app, pin)) return false;
    record_for(0.5);
    return echo_testing::commit_active_take(*app);
  };
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(record_take()) << i;
  auto views = echo_testing::echo_takes(*app, pin);
  ASSERT_EQ(views.size(), 3u);
  const std::string oldest = views[0].id;
  app->history->config.username = "ann";
  ASSERT_TRUE(echo_testing::set_take_note(*app, oldest, std::string("Lovely"), 1));
  app->history->config.username = "bob";
  ASSERT_EQ(echo_testing::take_plan(*app, pin).kind, ::shared::audio_echo::TakePlan::Kind::ReplaceOldest);

  platform::crdt::Doc& doc = *app->annotations->doc;
  const std::string before = hex_of(doc.encode_state_as_update_v1());
  const auto sv = doc.state_vector();
  ASSERT_TRUE(record_take());
  const std::string fourth = hex_of(doc.encode_state_as_update_v1(sv));
  views = echo_testing::echo_takes(*app, pin);
  ASSERT_EQ(views.size(), 3u);
  const std::string newest = views[2].id;

  const fs::path file = out.path() / "updates.hex";
  std::ofstream(file) << before << "\n" << fourth << "\n";
  // yjs prints each map as key=bytes, after each update; then writes carol's take of one second of
  // silence at 8 kHz (the take: text, text, f32, byte list, each length a u64 little-endian).
  const std::string script =
      "const Y = require(process.argv[1]); const fs = require('fs');"
      "const d = new Y.Doc(); const t = d.getMap('audio_takes_map'); const n = d.getMap('audio_take_notes_map');"
      "const hex = (b) => Buffer.from(b).toString('hex');"
      "const show = (m) => { const o = []; m.forEach((v, k) => o.push(k + '=' + hex(v))); return o.sort().join(',') || '-'; };"
      "for (const line of fs.readFileSync(process.argv[2], 'utf8').split('\\n')) { if (!line) continue;"
      "  Y.applyUpdate(d, Uint8Array.from(Buffer.from(line, 'hex'))); console.log(show(t) + ' ' + show(n)); }"
      "const u64 = (x) => { const b = Buffer.alloc(8); b.writeBigUInt64LE(BigInt(x)); return b; };"
      "const text = (s) => { const b = Buffer.from(s, 'utf8'); return Buffer.concat([u64(b.length), b]); };"
      "const pcm = Buffer.alloc(16000); const h = Buffer.alloc(44);"
      "h.write('RIFF', 0); h.writeUInt32LE(36 + pcm.length, 4); h.write('WAVEfmt ', 8); h.writeUInt32LE(16, 16);"
      "h.writeUInt16LE(1, 20); h.writeUInt16LE(1, 22); h.writeUInt32LE(8000, 24); h.writeUInt32LE(16000, 28);"
      "h.writeUInt16LE(2, 32); h.writeUInt16LE(16, 34); h.write('data', 36); h.writeUInt32LE(pcm.length, 40);"
      "const wav = Buffer.concat([h, pcm]); const f = Buffer.alloc(4); f.writeFloatLE(1.0);"
      "const sv = Y.encodeStateVector(d);"
      "t.set(process.argv[3], Uint8Array.from(Buffer.concat([text(process.argv[4]), text('carol'), f, u64(wav.length), wav])));"
      "console.log(hex(Y.encodeStateAsUpdate(d, sv)));";
  const std::string carols = base::uuid_v7();
  const auto node = test_support::run_tool({"node", "-e", script, yjs.string(), file.string(), carols, pin});
  ASSERT_EQ(node.status, 0) << node.err;
  const auto lines = node.out_lines();
  ASSERT_EQ(lines.size(), 3u) << node.out;

  // Each map as yjs read it: take id and note id to their bytes.
  const auto entries = [](std::string_view field) {
    std::map<std::string, std::vector<std::uint8_t>> m;
    if (field == "-") return m;
    std::size_t at = 0;
    while (at <= field.size()) {
      const std::size_t comma = std::min(field.find(',', at), field.size());
      const std::string_view e = field.substr(at, comma - at);
      const std::size_t eq = e.find('=');
      m[std::string(e.substr(0, eq))] = bytes_of_hex(e.substr(eq + 1));
      at = comma + 1;
    }
    return m;
  };
  const auto split = [&](const std::string& line) {
    const std::size_t space = line.find(' ');
    return std::pair{entries(std::string_view(line).substr(0, space)), entries(std::string_view(line).substr(space + 1))};
  };
  const auto [takes1, notes1] = split(lines[0]);
  ASSERT_EQ(takes1.size(), 3u);
  EXPECT_TRUE(takes1.count(oldest));
  for (const auto& [id, bytes] : takes1) {
    const auto take = ::shared::audio_echo::EchoTake::decode(bytes);
    ASSERT_TRUE(take) << id;
    EXPECT_EQ(take->parent_id, pin);
    EXPECT_EQ(take->author, "bob");
    EXPECT_FLOAT_EQ(take->duration_secs, 0.5f);
    EXPECT_EQ(std::string(take->audio_bytes.begin(), take->audio_bytes.begin() + 4), "RIFF");
  }
  ASSERT_EQ(notes1.size(), 1u);
  const auto note = ::shared::audio_echo::TakeNote::decode(notes1.at(oldest));
  ASSERT_TRUE(note);
  EXPECT_TRUE(note->reviewed);
  EXPECT_EQ(note->feedback, "Lovely");

  // The fourth take's one update: the oldest and its note gone, the new take there.
  const auto [takes2, notes2] = split(lines[1]);
  EXPECT_EQ(takes2.size(), 3u);
  EXPECT_FALSE(takes2.count(oldest));
  EXPECT_TRUE(takes2.count(newest));
  EXPECT_TRUE(notes2.empty());

  // carol's take from yjs: listed on the pin, and it plays its one second.
  ASSERT_TRUE(doc.apply_update_v1(bytes_of_hex(lines[2])).has_value());
  app->history->config.username = "ann";
  views = echo_testing::echo_takes(*app, pin);
  const auto carol = std::find_if(views.begin(), views.end(), [&](const auto& v) { return v.id == carols; });
  ASSERT_NE(carol, views.end());
  EXPECT_EQ(carol->author, "carol");
  EXPECT_TRUE(carol->is_new);
  ASSERT_TRUE(echo_testing::play_echo_track(*app, {modal_router::EchoTrack::Kind::TakeTrack, carols}));
  ASSERT_NE(takes().player, nullptr);
  EXPECT_EQ(takes().player->total(), takes().player->sample_rate()) << "one second at the output's rate";
  views = echo_testing::echo_takes(*app, pin);
  const auto heard = std::find_if(views.begin(), views.end(), [&](const auto& v) { return v.id == carols; });
  ASSERT_NE(heard, views.end());
  EXPECT_FALSE(heard->is_new) << "heard by the pin's author: reviewed";
}

// Clicks inside a take's row of the pin's inspector, in the window as drawn: its Play plays the
// take (heard by the pin's author, it is reviewed and no longer new), a typed note is kept with
// Save note, and Delete takes the take away with its sound.
TEST_F(AppAudioTakesTest, ClicksInsideATakesRowPlayNoteAndDeleteIt) {
  const std::string take = base::uuid_v7();
  // bob's take: half a second of a tone at 8 kHz.
  std::vector<float> tone(4000);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * std::sin(0.3f * static_cast<float>(i));
  const std::string pin = tap_pin_with_bobs_take(take, 0.5f, ::shared::audio_engine::encode_wav_mono16(tone, 8000));
  ASSERT_TRUE(takes().inspector);
  const auto in_row = [&](std::string_view label) { return in_take_row(take, label); };
  // The window fits its height to its rows a frame after they change: clicks wait for it.
  const auto settle = [&] {
    for (int i = 0; i < 3; ++i) h.run_frame(*app);
  };
  const auto click_in_row = [&](std::string_view label) {
    settle();
    const sh::DrawnItem* item = in_row(label);
    if (!item) return false;
    h.click({(item->rect.min_x + item->rect.max_x) / 2, (item->rect.min_y + item->rect.max_y) / 2});
    h.run_frames_until_idle(*app, 4);
    settle();
    return true;
  };
  ASSERT_TRUE(echo_testing::echo_takes(*app, pin).at(0).is_new);

  ASSERT_TRUE(click_in_row("\u25B6")) << "the take's Play";
  ASSERT_TRUE(takes().playing_track);
  EXPECT_EQ(takes().playing_track->id, take);
  ASSERT_NE(takes().player, nullptr);
  EXPECT_EQ(takes().player->total(), takes().player->sample_rate() / 2) << "the take's half second";
  EXPECT_FALSE(echo_testing::echo_takes(*app, pin).at(0).is_new) << "heard by the pin's author";
  EXPECT_NE(in_row("\u23F8"), nullptr) << "the row shows Pause while its take sounds";

  ASSERT_TRUE(click_in_row("##take_note"));
  h.text("Better!");
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(click_in_row("Save note"));
  {
    auto& doc = *app->annotations->doc;
    auto txn = doc.transact();
    const auto map = doc.get_map("audio_take_notes_map");
    ASSERT_TRUE(map);
    const auto value = map->get(*txn, take);
    ASSERT_TRUE(value && value->is_bytes());
    const auto note = ::shared::audio_echo::TakeNote::decode(value->as_bytes());
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->reviewed);
    EXPECT_EQ(note->feedback, "Better!");
  }

  ASSERT_TRUE(click_in_row("Delete"));
  EXPECT_TRUE(echo_testing::echo_takes(*app, pin).empty());
  EXPECT_EQ(takes().player, nullptr) << "the deleted take's sound ends";
  EXPECT_EQ(in_row("Delete"), nullptr) << "its row is gone";
  EXPECT_TRUE(takes().inspector) << "the inspector stays on its pin";
}

// The audio windows are laid out before the board: a window that a click on the board opened
// (the Audio tool's recording, a tapped pin's inspector) asks for the next frame at once, and
// shows in it.
TEST_F(AppAudioTakesTest, AWindowTheBoardOpensAsksForTheNextFrameAndShowsInIt) {
  using State = practice::audio_takes::AudioTakesState;
  const std::string pin = pin_of("ann");
  ASSERT_FALSE(pin.empty());
  const struct {
    const char* what;
    float u, v;
    bool (*opened)(const State&);
    const char* window;
    std::string_view label;
  } cases[] = {
      {"a click beside the pin starts a recording", 0.7f, 0.6f, [](const State& s) { return s.recorder != nullptr; },
       "audio_recording", kSave},
      {"a tap on the pin opens its inspector", 0.4f, 0.3f, [](const State& s) { return s.inspector.has_value(); },
       "Audio pin###audio_inspector", "Close"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pick(ToolType::Audio);
    h.click(on_page(*app, 0, c.u, c.v));
    const sh::FrameResult clicked = h.run_frames_until_idle(*app, 6);
    EXPECT_TRUE(c.opened(takes()));
    EXPECT_EQ(button(c.window, c.label), nullptr) << "laid out before the board saw the click";
    EXPECT_TRUE(clicked.repaint_requested) << "the next frame is asked for at once";
    h.run_frame(*app);
    EXPECT_NE(button(c.window, c.label), nullptr) << "and the window shows in it";
    // Escape discards the recording.
    h.tap_key(sh::Key::Escape);
    h.run_frames_until_idle(*app, 6);
  }
  EXPECT_EQ(stored_count(*app, Stored::Audios), 1u) << "the discarded recording stored nothing";
}

// A tap on the pin whose inspector is open opens it afresh: a note typed and not saved is gone,
// the field shows the take's stored note again, and the pin plays from its start.
TEST_F(AppAudioTakesTest, ATapOnThePinOfTheOpenInspectorOpensItAfresh) {
  const std::string take = base::uuid_v7();
  const std::string pin = tap_pin_with_bobs_take(take);
  ASSERT_TRUE(takes().inspector);
  for (int i = 0; i < 3; ++i) h.run_frame(*app);
  const sh::DrawnItem* field = in_take_row(take, "##take_note");
  ASSERT_NE(field, nullptr);
  h.click({(field->rect.min_x + field->rect.max_x) / 2, (field->rect.min_y + field->rect.max_y) / 2});
  h.run_frames_until_idle(*app, 4);
  h.text("Slower");
  h.run_frames_until_idle(*app, 4);
  ASSERT_TRUE(takes().inspector);
  ASSERT_EQ(takes().inspector->take_note_edits[take], "Slower") << "the typed note is kept between frames";

  record_for(0.5);
  click_page(0.4f, 0.3f);
  ASSERT_TRUE(takes().inspector) << "the tap opens the pin's inspector";
  EXPECT_EQ(takes().inspector->pin_id, pin);
  const auto& edits = takes().inspector->take_note_edits;
  const auto typed = edits.find(take);
  EXPECT_TRUE(typed == edits.end() || typed->second.empty()) << "the unsaved note went with the old inspector";
  ASSERT_NE(takes().player, nullptr);
  EXPECT_LT(takes().player->position(), takes().player->sample_rate() / 4) << "the pin plays from its start";
}

TEST_F(AppAudioTakesTest, TheMoversPlayVoiceNoteOnTheSelectedPinPlaysIt) {
  ASSERT_NO_FATAL_FAILURE(save_a_voice_note_with_the_mover());
  const std::size_t unselected = frame_testing::marks_shapes(*app);
  click_page(0.4f, 0.3f);  // the Mover takes the pin up
  EXPECT_GT(frame_testing::marks_shapes(*app), unselected) << "the selected pin is drawn with its ring";
  // The click on the pin played it too: that player goes, so the row's button is seen to start one.
  takes().player.reset();
  h.run_frame(*app);
  ui::toolbar::set_trace(true);
  h.run_frame(*app);
  const ui::toolbar::TracedItem* play = ui::toolbar::traced("\u25b6 Play Voice Note");
  ASSERT_NE(play, nullptr) << "the Mover's row of a selected voice note";
  const theme::Vec2 at = play->rect.center();
  ui::toolbar::set_trace(false);
  h.click({at.x, at.y});
  h.run_frames_until_idle(*app, 6);
  ASSERT_NE(takes().player, nullptr) << "the row's button plays the note";
  EXPECT_EQ(takes().player->total(), std::size_t{takes().player->sample_rate()}) << "the note's one second";
  EXPECT_FALSE(takes().player->paused());
  EXPECT_NE(button("Audio pin###audio_inspector", "Close"), nullptr) << "with the tapped pin's inspector open";
  ASSERT_TRUE(takes().inspector);
  ASSERT_TRUE(takes().playing_track) << "the note the row played is the inspector's loaded track";
  EXPECT_EQ(*takes().playing_track,
            (modal_router::EchoTrack{modal_router::EchoTrack::Kind::PinDemo, takes().inspector->pin_id}));
  EXPECT_NE(button("Audio pin###audio_inspector", "\u23F8"), nullptr) << "its row shows Pause while it sounds";
  const auto& t = frame_testing::board_toasts(*app);
  EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& s) { return s.find("not available") != s.npos; }),
            0);
}

TEST_F(AppAudioTakesTest, AVoiceNoteThatCannotStartSetsTheAudioStatusLineStampedWithTheTime) {
  ASSERT_NO_FATAL_FAILURE(save_a_voice_note_with_the_mover());
  click_page(0.4f, 0.3f);  // the Mover takes the pin up
  takes().player.reset();
  EXPECT_FALSE(takes().status) << "nothing said before the button";
  // From here the system has no output device: a clip cannot start.
  audio::ScopedFakeHost fake;
  app->audio_output_mode = 0;
  h.run_frame(*app);
  ui::toolbar::set_trace(true);
  h.run_frame(*app);
  const ui::toolbar::TracedItem* play = ui::toolbar::traced("\u25b6 Play Voice Note");
  ASSERT_NE(play, nullptr);
  const theme::Vec2 at = play->rect.center();
  ui::toolbar::set_trace(false);
  const auto before = std::chrono::system_clock::now();
  h.click({at.x, at.y});
  h.run_frames_until_idle(*app, 6);
  const auto after = std::chrono::system_clock::now();
  EXPECT_EQ(takes().player, nullptr);
  ASSERT_TRUE(takes().status) << "the failure is the audio status line";
  const std::string& text = takes().status->text;
  EXPECT_EQ(text.rfind("\u26a0\ufe0f ", 0), 0u) << text;
  EXPECT_GT(text.size(), std::string("\u26a0\ufe0f ").size()) << "followed by the error";
  EXPECT_GE(takes().status->at, before);
  EXPECT_LE(takes().status->at, after);
  const auto& t = frame_testing::board_toasts(*app);
  EXPECT_NE(std::find(t.begin(), t.end(), text), t.end()) << "and it is shown";
}

TEST_F(AppAudioTakesTest, WithTheSystemsDevicesATakeIsRecordedFromTheInputAndPlayedToTheOutput) {
  audio::ScopedFakeHost fake;
  fake.host.input = audio::FakeDeviceSpec{};
  fake.host.output = audio::FakeDeviceSpec{};
  app->audio_output_mode = 0;
  start_recording(0.6f, 0.6f);
  ASSERT_EQ(fake.host.streams.size(), 1u);
  audio::FakeStream& input = fake.host.last();
  EXPECT_TRUE(input.playing);
  // One second of a 440 Hz tone on both channels of the 48 kHz input.
  std::vector<float> stereo(std::size_t{48000} * 2);
  for (std::size_t i = 0; i < 48000; ++i)
    stereo[2 * i] = stereo[2 * i + 1] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * static_cast<float>(i) / 48000.0f);
  input.feed(stereo);
  record_for(1.0);
  ASSERT_TRUE(click_button("audio_recording", kSave));
  h.run_frames_until_idle(*app, 6);
  ASSERT_TRUE(takes().last_saved_pin);
  const auto saved = stored_audios(*app);  // held: the clip's bytes are read from it below
  const auto& wav = saved.at(*takes().last_saved_pin).wav_bytes;
  EXPECT_EQ((wav.size() - 44) / 2, 16000u) << "what the input brought, at 16 kHz";

  pick(ToolType::Audio);
  click_page(0.6f, 0.6f);
  ASSERT_NE(takes().player, nullptr);
  ASSERT_EQ(fake.host.streams.size(), 2u) << "the pin plays on an output stream of its own";
  const std::vector<float> out = fake.host.last().render(512);
  ASSERT_EQ(out.size(), 512u * 2);
  float peak = 0;
  for (float x : out) peak = std::max(peak, std::fabs(x));
  EXPECT_GT(peak, 0.3f) << "the tone is heard";
  takes().player.reset();
}

TEST_F(AppAudioTakesTest, ATakeWhoseBufferFillsIsSavedAtOnceAndTheUserToldWhy) {
  audio::ScopedFakeHost fake;
  fake.host.input = audio::FakeDeviceSpec{};
  // A slow mono input, so the take's whole buffer is quickly filled: the input brings more than
  // the buffer holds within the first second.
  fake.host.input->config = audio::StreamConfig{1000, 1, audio::SampleFormat::F32};
  app->audio_output_mode = 0;
  start_recording(0.55f, 0.5f);
  audio::FakeStream& input = fake.host.last();
  input.feed(std::vector<float>(std::size_t{1000} * (audio::kMaxTakeSecs + 5), 0.25f));
  record_for(1.0);
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(takes().recorder, nullptr) << "the full take is saved without a click";
  ASSERT_TRUE(takes().last_saved_pin);
  const auto saved = stored_audios(*app);
  EXPECT_EQ((saved.at(*takes().last_saved_pin).wav_bytes.size() - 44) / 2, std::size_t{16000} * audio::kMaxTakeSecs)
      << "all the buffer held, at 16 kHz";
  const auto& t = frame_testing::board_toasts(*app);
  EXPECT_NE(std::find(t.begin(), t.end(), "The recording reached its 20-minute limit and stopped; what was recorded is kept."),
            t.end());
}

TEST_F(AppAudioTakesTest, WithoutAnInputDeviceTheWindowOffersOnlyToCloseAndNoLimitSaves) {
  audio::ScopedFakeHost fake;
  fake.host.output = audio::FakeDeviceSpec{};
  app->audio_output_mode = 0;
  start_recording(0.7f, 0.45f);
  record_for(31.0);
  h.run_frame(*app);
  ASSERT_NE(takes().recorder, nullptr) << "without a stream the time limit does not apply";
  EXPECT_EQ(button("audio_recording", kSave), nullptr);
  ASSERT_TRUE(click_button("audio_recording", "Close"));
  h.run_frames_until_idle(*app, 6);
  EXPECT_EQ(takes().recorder, nullptr);
  EXPECT_EQ(stored_count(*app, Stored::Audios), 0u);
  EXPECT_EQ(current_tool(*app), ToolType::Mover);
}

struct SmartInkCase {
  const char* name;
  bool smoothing, snapping;
  int hold_frames;  // frames held still at the end before the release
  bool shape;       // the stored stroke is the recognised straight line
};

TEST_F(AppAudioTakesTest, TheMagicPenHeldStillStoresTheRecognisedShape) {
  const SmartInkCase cases[] = {
      {"held with snapping on: the line", false, true, 20, true},
      {"held with both off: as drawn", false, false, 20, false},
      {"released at once with snapping on: as drawn", false, true, 0, false},
  };
  for (const SmartInkCase& c : cases) {
    SCOPED_TRACE(c.name);
    set_magic_pen_ink(*app, c.smoothing, c.snapping, 220);
    const std::size_t before = stored_count(*app, Stored::Strokes);
    pick(ToolType::MagicPen);
    // A slightly wobbly stroke to the right, held at its end.
    const sh::Vec2 at = on_page(*app, 0, 0.2f, 0.5f);
    // Whole points: the pointer moves by whole points.
    const sh::Vec2 from{std::round(at.x), std::round(at.y)};
    h.move_pointer(from);
    h.press();
    h.run_frame(*app);
    std::vector<sh::Vec2> drawn;
    for (int i = 1; i <= 12; ++i) {
      const sh::Vec2 p{from.x + 10.0f * static_cast<float>(i), from.y + ((i % 2) ? 2.0f : -2.0f)};
      h.move_pointer(p);
      h.run_frame(*app);
      drawn.push_back(p);
    }
    std::optional<std::chrono::nanoseconds> asked;
    for (int i = 0; i < c.hold_frames; ++i) {
      const auto r = h.run_frame(*app);
      if (i == 0 && r.repaint_after) asked = *r.repaint_after;
    }
    if (c.hold_frames > 0 && c.snapping) {
      ASSERT_TRUE(asked) << "a hold asks for the frame in which it fires";
      EXPECT_LE(*asked, std::chrono::milliseconds(222));
      const auto live = live_stroke_points(*app);
      ASSERT_TRUE(live);
      EXPECT_EQ(*live, 2u) << "the shape is previewed while held";
    }
    h.release();
    h.run_frames_until_idle(*app, 6);
    const auto strokes = stored_strokes(*app);
    ASSERT_EQ(strokes.size(), before + 1);
    const auto last = last_placed_stroke(*app);
    ASSERT_TRUE(last);
    const model::StrokeData& stroke = strokes.at(*last);
    if (c.shape) {
      ASSERT_EQ(stroke.points.size(), 2u);
      EXPECT_FLOAT_EQ(stroke.points[0][1], stroke.points[1][1]) << "a line near level is stored level";
    } else {
      EXPECT_GT(stroke.points.size(), 10u);
      const theme::Rect r = frame_testing::drawn_page_rect(*app, 0);
      // Every drawn point is kept where it was drawn, the wobble with it.
      for (std::size_t i = 0; i < drawn.size() && i + 1 < stroke.points.size(); ++i) {
        EXPECT_NEAR(stroke.points[i + 1][0] * r.width() + r.min.x, drawn[i].x, 0.05f);
        EXPECT_NEAR(stroke.points[i + 1][1] * r.height() + r.min.y, drawn[i].y, 0.05f);
      }
    }
  }
}

// The recogniser sees every move of the pointer from the frame the press became a drag, however
// small (the stroke itself keeps points two screen points apart or more): the snapped line ends
// where the pen rests after a last nudge of 1 point, or after three of them, and a move made
// before the drag began (under the toolkit's drag threshold) is not seen at all.
struct StrokePointsCase {
  const char* name;
  std::vector<sh::Vec2> moves;  // offsets from the press, one frame each
  float end_x;                  // the snapped line's end, from the press
};

TEST_F(AppAudioTakesTest, TheMagicPensRecogniserSeesEveryMoveOfThePointer) {
  const StrokePointsCase cases[] = {
      {"a line to the right", {{10, 0}, {20, 0}, {30, 0}, {40, 0}}, 40.0f},
      {"a last nudge of 1 point", {{10, 0}, {20, 0}, {30, 0}, {40, 0}, {41, 0}}, 41.0f},
      {"three nudges of 1 point", {{10, 0}, {20, 0}, {30, 0}, {40, 0}, {41, 0}, {42, 0}, {43, 0}}, 43.0f},
      {"5 points up before the drag", {{0, -5}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}, 40.0f},
  };
  for (const StrokePointsCase& c : cases) {
    SCOPED_TRACE(c.name);
    set_magic_pen_ink(*app, false, true, 220);
    pick(ToolType::MagicPen);
    const sh::Vec2 at = on_page(*app, 0, 0.3f, 0.4f);
    const sh::Vec2 from{std::round(at.x), std::round(at.y)};
    h.move_pointer(from);
    h.press();
    h.run_frame(*app);
    for (const sh::Vec2& d : c.moves) {
      h.move_pointer({from.x + d.x, from.y + d.y});
      h.run_frame(*app);
    }
    for (int i = 0; i < 20; ++i) h.run_frame(*app);
    h.release();
    h.run_frames_until_idle(*app, 6);
    const auto last = last_placed_stroke(*app);
    ASSERT_TRUE(last);
    const auto strokes = stored_strokes(*app);
    const model::StrokeData& stroke = strokes.at(*last);
    const theme::Rect r = frame_testing::drawn_page_rect(*app, 0);
    ASSERT_EQ(stroke.points.size(), 2u) << "the recognised line";
    EXPECT_NEAR(stroke.points[0][0] * r.width() + r.min.x, from.x, 0.05f);
    EXPECT_NEAR(stroke.points[0][1] * r.height() + r.min.y, from.y, 0.05f);
    EXPECT_NEAR(stroke.points[1][0] * r.width() + r.min.x, from.x + c.end_x, 0.05f);
    EXPECT_NEAR(stroke.points[1][1] * r.height() + r.min.y, from.y, 0.05f);
  }
}

}  // namespace
}  // namespace client::app
