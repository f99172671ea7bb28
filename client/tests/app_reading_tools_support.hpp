#pragma once
// What the application tests of the tools that lean on the score's reading share: a first page
// read as one staff of two bars, what they read and set of the passage audition, the masking
// tape's player, the bar fixer and the settings, and frames run until a condition holds. Declared
// here and defined in app_reading_tools_support.cpp, which alone reads the board's, the
// audition's and the settings' states; the tests see only the facade, the harness and the pointer
// input of the audition whose rectangles they click.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "client/src/theme/shapes.hpp"
#include "client/src/tools/audition_input.hpp"
#include "client/tests/app_bar_fixer_support.hpp"
#include "client/tests/app_documents_support.hpp"

struct ImGuiContext;

namespace client::app::documents_test {

// The first page read as one staff of two 4/4 bars: C4 and E4 halves, then a whole G4.
void put_two_bar_reading(PdfViewerApp& app);
// A printed fingering of each kind added to the reading's first page, in three places apart:
// a left-hand finger, a right-hand finger and a string number.
void put_printed_fingerings(PdfViewerApp& app);
// The reading's second bar made one that does not fill its length (what was read of it kept as
// its partial music, a whole expected).
void make_second_bar_not_fill(PdfViewerApp& app);
// The second bar's whole note becomes a quarter: the passage ends in three beats of rest.
void shorten_last_note(PdfViewerApp& app);

// The pointer input of the passage audition: its selection and the bar fixer's return.
const tools::AuditionInput& audition_input(const PdfViewerApp& app);
// The verdict rows' buttons the last paint kept in the toolkit's memory of `gui` for the next
// frame's clicks, as one list: the thumbs, then the Fix it buttons (screen rectangles x0, y0,
// x1, y1).
struct ShownButton {
  enum class Kind { Fix, ThumbUp, ThumbDown };
  Kind kind = Kind::Fix;
  std::uint32_t bar = 0;
  std::array<float, 4> rect{};
  std::uint32_t staff = 0;
};
std::vector<ShownButton> shown_row_buttons(ImGuiContext* gui);

// The passage the audition holds, as the tests read it.
struct PassageView {
  bool playable = false;
  std::optional<std::string> refusal;
  std::uint16_t bpm = 0;
  std::string label;
  std::size_t unreadable = 0;  // how many bars of it could not be read
};
std::optional<PassageView> audition_passage(const PdfViewerApp& app);
// Whether a selection waits for the reading.
bool audition_waiting(const PdfViewerApp& app);
// Whether the passage has a player, and how far that player is (seconds).
bool audition_has_player(const PdfViewerApp& app);
float audition_player_elapsed(const PdfViewerApp& app);
// Where the audition player's sound ends, in seconds, once all of it is rendered; none before.
std::optional<float> audition_player_sound_end(const PdfViewerApp& app);
// Whether a tape's notes have a player.
bool tape_has_player(const PdfViewerApp& app);

// The settings: the audition's tempo and speed, whether doubtful bars are played, and how many
// of a hidden bar's notes sound (all of them).
void set_audition_tempo(PdfViewerApp& app, int bpm, float speed);
void set_play_doubtful_bars(PdfViewerApp& app, bool play);
// A bar the user confirmed by ear, under its key in the settings.
void keep_confirmed_bar(PdfViewerApp& app, const std::string& key);
void play_all_hidden_bar_notes(PdfViewerApp& app);

// The size the chord tool is armed with.
float armed_chord_size(const PdfViewerApp& app);
// The metronome's tempo.
std::uint16_t metronome_bpm(PdfViewerApp& app);
// A masking tape from `start` to `end` written by the local participant, as its tool stores it.
void write_tape(PdfViewerApp& app, const std::string& id, std::array<float, 2> start, std::array<float, 2> end);

// The bar the fixer is at (page and measure), none when it is at none.
struct FixerBar {
  std::uint64_t page = 0, measure = 0;
};
std::optional<FixerBar> fixer_bar(PdfViewerApp& app);
// The fixer's card, from its next frame on, asks to finish.
void finish_fixer_at_its_card(PdfViewerApp& app);

// Frames until `done`, for at most `secs` seconds of the real clock the synthetic output runs on.
template <class Done>
bool frames_until(sh::Harness& h, PdfViewerApp& app, Done done, double secs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(secs);
  while (std::chrono::steady_clock::now() < until) {
    h.run_frame(app);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace client::app::documents_test
