/*
 * Plants players and a replay request directly in the app's board and rooms state, where the
 * frames pick them up, and reads back what the frames left there. A hold function starts a real
 * note and pauses it, so a test decides with the matching resume when the note may run to its end.
 * A resume dereferences the player unchecked, so it must follow a hold that returned no error.
 */
#include "client/tests/frame_ticks_support.hpp"

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/instrument_frame/passage_audition_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/audio/score_player.hpp"
#include "client/src/rooms/student_controller.hpp"

namespace client::app::frame_testing {

namespace {

// Returns nullopt on success; on failure the player's error comes back and `into` keeps what it
// held.
std::optional<std::string> paused_note(std::unique_ptr<audio::ScorePlayer>& into) {
  auto player = audio::ScorePlayer::play_single_note(1, 60, 1, 0.2f);
  if (!player) return player.error();
  into = std::move(*player);
  into->pause();
  return std::nullopt;
}

}  // namespace

std::optional<std::string> hold_paused_staff_player(PdfViewerApp& app, const std::string& bar) {
  auto& staff = app.board->tools->instruments->staff;
  if (auto error = paused_note(staff.player)) return error;
  // Set only once a player exists, so a failed start leaves label and copy as they were.
  staff.playing = bar;
  staff.playing_copy = shared::staff_bar::StaffBarData{};
  return std::nullopt;
}

std::optional<std::string> hold_paused_chord_player(PdfViewerApp& app, const std::string& chord) {
  auto& it = *app.board->tools->instruments;
  if (auto error = paused_note(it.chords.player)) return error;
  it.chords.sounding = chord;
  return std::nullopt;
}

// The tool is switched before the note starts, so it stays selected even when an error is
// returned.
std::optional<std::string> hold_paused_passage_player(PdfViewerApp& app) {
  app.chrome->current_tool = tools::ToolType::PassageAudition;
  return paused_note(app.board->tools->instruments->audition_passage->player);
}

void resume_passage_player(PdfViewerApp& app) { app.board->tools->instruments->audition_passage->player->resume(); }

bool passage_player(const PdfViewerApp& app) { return app.board->tools->instruments->audition_passage->player != nullptr; }

void resume_staff_player(PdfViewerApp& app) { app.board->tools->instruments->staff.player->resume(); }
void resume_chord_player(PdfViewerApp& app) { app.board->tools->instruments->chords.player->resume(); }

HeldPlayer staff_player(const PdfViewerApp& app) {
  const auto& staff = app.board->tools->instruments->staff;
  return {staff.player != nullptr, staff.playing, staff.playing_copy.has_value()};
}

// The chords row has no copy to report, so that field is false.
HeldPlayer chord_player(const PdfViewerApp& app) {
  const auto& it = *app.board->tools->instruments;
  return {it.chords.player != nullptr, it.chords.sounding, false};
}

bool has_students(const PdfViewerApp& app) { return app.rooms->students != nullptr; }

// Replaces an earlier request; `students` must be non-null, which has_students tells.
void ask_replay(PdfViewerApp& app, std::uint64_t from, std::uint64_t until) {
  app.rooms->students->replay = shared::lesson_recap::ReplayWindow{from, until};
}

bool replay_asked(const PdfViewerApp& app) { return app.rooms->students->replay.has_value(); }

// A reference to the live list: take its size before running a frame to compare afterwards.
const std::vector<std::string>& board_toasts(const PdfViewerApp& app) { return app.board->toasts; }

}  // namespace client::app::frame_testing
