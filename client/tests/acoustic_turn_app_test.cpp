// Page turning by listening in the running application: a LilyPond score with its MIDI, rendered
// to sound by FluidSynth with the General MIDI sound font, is played into a fake microphone in
// device-sized buffers while the application runs its frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "client/src/app/practice_calls.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/audio/fake_host.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/history/history_config.hpp"
#include "client/tests/app_documents_state_support.hpp"
#include "client/tests/app_documents_support.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/lilypond_cache.hpp"
#include "tests/support/run_tool.hpp"

namespace client::app::documents_test {
namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

struct Rendered {
  fs::path pdf;
  std::vector<float> stereo;  // interleaved, 48 kHz
};

// Engraves `ly` with LilyPond (its PDF and MIDI) and renders the MIDI at 48 kHz with FluidSynth.
Rendered engrave_and_play(const fs::path& ly, const fs::path& dir) {
  Rendered out;
  EXPECT_TRUE(test_support::require_tool("lilypond"));
  EXPECT_TRUE(test_support::require_tool("fluidsynth"));
  EXPECT_TRUE(test_support::require_tool("sox"));
  EXPECT_TRUE(fs::exists(kSoundFont)) << "fluid-soundfont-gm is not installed (run scripts/install-deps)";
  std::ifstream source(ly, std::ios::binary);
  const auto engraved =
      test_support::engraved(ly.stem().string(), {std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()});
  EXPECT_EQ(engraved.run.status, 0) << engraved.run.err;
  // The application keeps its notes beside the PDF it opens: it opens a copy of its own.
  const fs::path base = dir / ly.stem();
  std::error_code copied;
  fs::copy_file(engraved.prefix.string() + ".pdf", base.string() + ".pdf", fs::copy_options::overwrite_existing, copied);
  EXPECT_FALSE(copied) << copied.message();
  const fs::path wav = dir / "played.wav", raw = dir / "played.f32";
  const auto played = test_support::run_tool(
      {"fluidsynth", "-ni", "-q", "-F", wav.string(), "-r", "48000", kSoundFont, engraved.prefix.string() + ".midi"});
  EXPECT_EQ(played.status, 0) << played.err;
  const auto converted =
      test_support::run_tool({"sox", wav.string(), "-e", "floating-point", "-b", "32", "-t", "raw", raw.string()});
  EXPECT_EQ(converted.status, 0) << converted.err;
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  out.stereo.resize(bytes.size() / 4);
  std::memcpy(out.stereo.data(), bytes.data(), out.stereo.size() * 4);
  out.pdf = base.string() + ".pdf";
  return out;
}

class ListeningInTheApp : public AppDocumentsTest {
 protected:
  // Opens the score with a 48 kHz stereo microphone standing by and the listener following a
  // piano (the recordings are a piano's: the written pitches), listening for turns or following
  // the bars as asked; the application once the score is read and the microphone is open.
  PdfViewerApp* listening(sh::Harness& h, audio::ScopedFakeHost& fake, const fs::path& pdf, bool turning,
                          bool highlight) {
    fake.host.input = audio::FakeDeviceSpec{};
    fake.host.input->config = audio::StreamConfig{48000, 2, audio::SampleFormat::F32};
    PdfViewerApp* app = start(h, {pdf.string()});
    if (!run_until_pages(h, *app)) return nullptr;
    app->history->config.hidden_bar_instrument =
        shared::score_audio::choice::Fixed{shared::score_audio::PlaybackInstrument::Piano};
    app->chrome->turning_enabled = turning;
    app->history->config.acoustic_turn.highlight_bar = highlight;
    const bool open = test_support::eventually([&] {
      h.run_frame(*app);
      return modals::score_reading(*app) && !fake.host.streams.empty() && fake.host.last().playing;
    });
    return open ? app : nullptr;
  }
};

// Two pages of sixteen 4/4 bars at 120 beats a minute: the first page's written end is at 32 s,
// so its turn is due one beat (0.5 s) before, give or take half a beat. The last page never turns.
TEST_F(ListeningInTheApp, ThePageTurnsOnceABeatBeforeItsWrittenEnd) {
  const Rendered r = engrave_and_play(fs::path(TESSALINE_SOURCE_DIR) / "client/tests/fixtures/listening-two-pages.ly",
                                      docs.path());
  ASSERT_FALSE(r.stereo.empty());
  audio::ScopedFakeHost fake;
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = listening(h, fake, r.pdf, true, false);
  ASSERT_NE(app, nullptr) << "the score is read and the microphone opens";
  ASSERT_EQ(current_page(*app), 0u);
  const std::uint64_t commanded = app->board->page_moves_commanded;
  std::vector<std::pair<double, std::size_t>> turns;  // audio time, page reached
  std::size_t page = 0;
  constexpr std::size_t kBuffer = 480;  // 10 ms of the device, two channels each
  for (std::size_t at = 0; at + 2 * kBuffer <= r.stereo.size(); at += 2 * kBuffer) {
    fake.host.last().feed(std::vector<float>(r.stereo.begin() + at, r.stereo.begin() + at + 2 * kBuffer));
    if ((at / (2 * kBuffer)) % 5 != 4) continue;
    h.advance(std::chrono::milliseconds(50));
    h.run_frame(*app);
    if (current_page(*app) != page) {
      page = current_page(*app);
      turns.push_back({double(at / 2 + kBuffer) / 48000.0, page});
    }
  }
  ASSERT_EQ(turns.size(), 1u);
  EXPECT_EQ(turns[0].second, 1u);
  EXPECT_EQ(app->board->page_moves_commanded, commanded + 1) << "the turn is asked of the board as its command";
  EXPECT_NEAR(turns[0].first, 31.5, 0.25 + 0.05) << "a beat before the end, within half a beat (and a frame)";
  ASSERT_NE(acoustic::of(*app), nullptr);
  EXPECT_FALSE(app->chrome->toast.message.has_value() &&
               app->chrome->toast.message->starts_with("Acoustic page turn is off"));
}

// Following the system for hands-free page turning is shown only while the listener is sure of
// where the player is and is not paused: thirty seconds of the first page followed show the
// followed system on it; paused, or with the confidence asked above the alignment's, nothing.
TEST_F(ListeningInTheApp, TheFollowedSystemShowsOnlyWhileTheListenerIsSureAndNotPaused) {
  const Rendered r = engrave_and_play(fs::path(TESSALINE_SOURCE_DIR) / "client/tests/fixtures/listening-two-pages.ly",
                                      docs.path());
  ASSERT_FALSE(r.stereo.empty());
  audio::ScopedFakeHost fake;
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = listening(h, fake, r.pdf, true, false);
  ASSERT_NE(app, nullptr) << "the score is read and the microphone opens";
  acoustic::AcousticTurn& turn = *acoustic::of(*app);
  constexpr std::size_t kBuffer = 480;
  for (std::size_t at = 0; at + 2 * kBuffer <= std::min<std::size_t>(r.stereo.size(), 2 * 48000 * 30); at += 2 * kBuffer) {
    fake.host.last().feed(std::vector<float>(r.stereo.begin() + at, r.stereo.begin() + at + 2 * kBuffer));
    if ((at / (2 * kBuffer)) % 5 != 4) continue;
    h.advance(std::chrono::milliseconds(50));
    h.run_frame(*app);
  }
  const auto aligned = turn.hub.alignment();
  ASSERT_TRUE(aligned.has_value());
  float& min_confidence = app->history->config.acoustic_turn.config.min_confidence;
  ASSERT_GE(aligned->confidence, min_confidence) << "the listener follows the first page";
  const auto layer = acoustic::listener_page(*app, 0);
  ASSERT_TRUE(layer.has_value());
  EXPECT_FALSE(layer->bar_following);
  EXPECT_TRUE(layer->system.has_value());

  turn.hub.set_paused(true);
  EXPECT_FALSE(acoustic::listener_page(*app, 0).has_value()) << "paused";
  turn.hub.set_paused(false);
  ASSERT_TRUE(acoustic::listener_page(*app, 0).has_value());
  const float kept = min_confidence;
  min_confidence = std::nextafter(aligned->confidence, 2.0f);
  EXPECT_FALSE(acoustic::listener_page(*app, 0).has_value()) << "not sure enough";
  min_confidence = kept;
}

// A two-page song whose first page ends in a repeat with two endings (22 bars played there at
// 100 beats a minute, 2.4 s a bar) and whose second is at 140, played twice with the following
// band on and the frames at the idle pace of a quarter second: each take turns the page once, a
// beat (0.6 s) before page one's played end at 52.8 s, and while page two plays the band stays
// on page two's bars (17 to 28). Between the takes the player turns back to the first page.
TEST_F(ListeningInTheApp, EachTakeOfASongWithARepeatTurnsThePageOnTime) {
  const Rendered r = engrave_and_play(fs::path(TESSALINE_SOURCE_DIR) / "client/tests/fixtures/listening-song-repeats.ly",
                                      docs.path());
  ASSERT_FALSE(r.stereo.empty());
  audio::ScopedFakeHost fake;
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = listening(h, fake, r.pdf, true, true);
  ASSERT_NE(app, nullptr) << "the score is read and the microphone opens";
  acoustic::AcousticTurn& turn = *acoustic::of(*app);
  constexpr std::size_t kBuffer = 480;
  for (int take = 0; take < 2; ++take) {
    SCOPED_TRACE(take == 0 ? "first take" : "second take");
    ASSERT_EQ(current_page(*app), 0u);
    std::vector<std::pair<double, std::size_t>> turns;
    std::vector<std::uint64_t> bars_after_turn;
    std::size_t page = 0;
    std::vector<float> heard = r.stereo;
    heard.resize(heard.size() + 2 * 48000 * 3, 0.0f);  // three seconds of quiet after the take
    for (std::size_t at = 0; at + 2 * kBuffer <= heard.size(); at += 2 * kBuffer) {
      fake.host.last().feed(std::vector<float>(heard.begin() + at, heard.begin() + at + 2 * kBuffer));
      if ((at / (2 * kBuffer)) % 25 != 24) continue;
      h.advance(std::chrono::milliseconds(250));
      h.run_frame(*app);
      if (current_page(*app) != page) {
        page = current_page(*app);
        turns.push_back({double(at / 2 + kBuffer) / 48000.0, page});
      }
      if (const auto bar = turn.hub.followed_bar(); bar && !turns.empty() && double(at / 2) / 48000.0 > turns[0].first + 3)
        bars_after_turn.push_back(bar->bar);
    }
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_EQ(turns[0].second, 1u);
    EXPECT_NEAR(turns[0].first, 52.2, 0.3 + 0.25) << "a beat before page one's played end, within half a beat and a frame";
    EXPECT_FALSE(bars_after_turn.empty()) << "page two's music is followed";
    for (const std::uint64_t bar : bars_after_turn) EXPECT_GE(bar, 17u) << "the band stays on page two";
    // The player turns back for the next take.
    request_scroll(*app, 0);
    ASSERT_TRUE(test_support::eventually([&] {
      h.run_frame(*app);
      return current_page(*app) == 0;
    }));
  }
  EXPECT_FALSE(app->chrome->toast.message.has_value() &&
               app->chrome->toast.message->starts_with("Acoustic page turn is off"));
}

// Highlight Bar Being Played with a count-in at 120 beats a minute: the listener is cued 1.5 s
// ahead (the fourth click, on the chosen bar's first beat), the count-in ends after four beats,
// and once the player starts there the box follows the bars being played.
TEST_F(ListeningInTheApp, ACountInCuesTheListenerAndTheBoxFollowsTheBars) {
  const Rendered r = engrave_and_play(fs::path(TESSALINE_SOURCE_DIR) / "client/tests/fixtures/listening-two-pages.ly",
                                      docs.path());
  ASSERT_FALSE(r.stereo.empty());
  audio::ScopedFakeHost fake;
  fake.host.input = audio::FakeDeviceSpec{};
  fake.host.input->config = audio::StreamConfig{48000, 2, audio::SampleFormat::F32};
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {r.pdf.string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->history->config.hidden_bar_instrument = shared::score_audio::choice::Fixed{shared::score_audio::PlaybackInstrument::Piano};
  app->history->config.acoustic_turn.count_in_bpm = 120;
  app->history->config.acoustic_turn.highlight_bar = true;  // listening for page turns stays off: following alone opens the microphone
  ASSERT_TRUE(test_support::eventually([&] {
    h.run_frame(*app);
    return modals::score_reading(*app) && !fake.host.streams.empty() && fake.host.last().playing;
  }));
  acoustic::AcousticTurn& turn = *acoustic::of(*app);
  // The toolbox strip's pause is the listener's.
  app->bars->toolbox.hub.set_paused(true);
  EXPECT_TRUE(turn.hub.is_paused());
  EXPECT_TRUE(app->chrome->page_turn->is_paused());
  app->bars->toolbox.hub.set_paused(false);
  ASSERT_TRUE(app->chrome->page_turn->start_count_in());
  EXPECT_TRUE(turn.hub.is_cued());
  ASSERT_TRUE(turn.count_in);
  EXPECT_DOUBLE_EQ(turn.count_in->beat, 0.5);
  EXPECT_EQ(turn.count_in_starts, 1u);
  // The count-in's four beats on the frame clock, then it is over; the cue stays.
  h.advance(std::chrono::milliseconds(2100));
  h.run_frame(*app);
  EXPECT_FALSE(turn.count_in);
  EXPECT_TRUE(turn.hub.is_cued());
  EXPECT_FALSE(turn.hub.is_following_cue()) << "no audio has reached the cue time yet";

  // The microphone hears 1.5 s of the count-in's silence, then the player from bar 1.
  std::vector<float> heard(2 * 72000, 0.0f);
  heard.insert(heard.end(), r.stereo.begin(), r.stereo.begin() + 2 * 48000 * 20);
  std::vector<std::uint64_t> bars;
  for (std::size_t at = 0; at + 960 <= heard.size(); at += 960) {
    fake.host.last().feed(std::vector<float>(heard.begin() + at, heard.begin() + at + 960));
    if ((at / 960) % 25 != 24) continue;
    h.run_frame(*app);
    if (const auto bar = turn.hub.followed_bar(); bar && (bars.empty() || bars.back() != bar->bar)) bars.push_back(bar->bar);
  }
  EXPECT_TRUE(turn.hub.is_following_cue());
  // Twenty seconds at two seconds a bar: bars 1 to 10 in order, each boxed on its page.
  ASSERT_GE(bars.size(), 8u);
  EXPECT_EQ(bars.front(), 1u);
  EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end()));
  EXPECT_GE(bars.back(), 9u);
  const auto layer = acoustic::listener_page(*app, 0);
  ASSERT_TRUE(layer);
  EXPECT_TRUE(layer->bar_following);
  EXPECT_TRUE(layer->followed);
  EXPECT_FALSE(layer->lit.empty()) << "the band of light around the followed beat";
  // Each piece is a stretch of its bar, lit by its ends' distance from the followed beat (1.5
  // beats behind to half a beat ahead).
  for (const auto& piece : layer->lit) {
    EXPECT_LE(0.0f, piece.from);
    EXPECT_LT(piece.from, piece.to);
    EXPECT_LE(piece.to, 1.0f);
    EXPECT_GE(piece.start_offset, -1.5f);
    EXPECT_LE(piece.end_offset, 0.5f);
    EXPECT_LE(piece.start_offset, piece.end_offset);
  }
}

// The sound check of the preferences names what it hears: a triad E3 G3 C4 plucked by sox is
// C major over its third.
TEST_F(ListeningInTheApp, TheSoundCheckNamesAPluckedTriad) {
  ASSERT_TRUE(test_support::require_tool("sox"));
  const fs::path raw = docs.path() / "triad.f32";
  const auto made = test_support::run_tool({"sox", "-n", "-r", "48000", "-c", "1", "-e", "floating-point", "-b", "32",
                                            "-t", "raw", raw.string(), "synth", "1.0", "pluck", "E3", "pluck", "G3",
                                            "pluck", "C4", "remix", "-", "pad", "0.505", "0.3"});
  ASSERT_EQ(made.status, 0) << made.err;
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> mono(bytes.size() / 4);
  std::memcpy(mono.data(), bytes.data(), mono.size() * 4);

  audio::ScopedFakeHost fake;
  fake.host.input = audio::FakeDeviceSpec{};
  fake.host.input->config = audio::StreamConfig{48000, 1, audio::SampleFormat::F32};
  sh::Harness& h = shared_harness();
  PdfViewerApp* app = start(h, {score().string()});
  ASSERT_TRUE(run_until_pages(h, *app));
  app->chrome->turning_enabled = true;
  app->ticks->preferences_open = true;  // the panel is shown there
  ASSERT_TRUE(app->chrome->page_turn->start_sound_check());
  ASSERT_TRUE(test_support::eventually([&] {
    h.run_frame(*app);
    return !fake.host.streams.empty() && fake.host.last().playing;
  }));
  for (std::size_t at = 0; at + 480 <= mono.size(); at += 480)
    fake.host.last().feed(std::vector<float>(mono.begin() + at, mono.begin() + at + 480));
  h.run_frame(*app);
  const auto reading = app->chrome->page_turn->sound_check();
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->heard_big.value_or(""), "C/E");
  // The instrument follows the guitar rail shown by default: its notes are named as written, an
  // octave above their sound.
  EXPECT_EQ(reading->chord_notes.value_or(""), "E4 G4 C5");
  ASSERT_EQ(reading->recent_short.size(), 1u);
  EXPECT_EQ(reading->recent_short[0], "C/E");
}

}  // namespace
}  // namespace client::app::documents_test
