/*
 * Watches the viewer's page turns and raises an alarm when the watch reports signed comments
 * broken by leaving a position. note_jump and note_follower_turn mark how a coming turn arises;
 * speed_trap, run as a frame step, combines those marks with the current position, hands the turn
 * to the watch, and shows, sounds and stores what comes back.
 */
#include "client/src/app/speed_trap.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "client/src/audio/alert_player.hpp"

#include "client/src/app/app.hpp"
#include "client/src/app/audio_step.hpp"
#include "client/src/board/board_step.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/document_generation.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/canvas/canvas_state.hpp"

namespace client::app::speed_trap {

namespace cs = ::shared::comment_sign;

SpeedTrap::SpeedTrap() = default;
SpeedTrap::~SpeedTrap() = default;

namespace {

// Needs app.trap to be set; the two note functions test it first.
SpeedTrap& trap_of(PdfViewerApp& app) { return *app.trap; }

std::uint32_t position_of(const PdfViewerApp& app, std::size_t page) {
  const BoardState& b = *app.board;
  return view_position(page, b.view.mode != canvas::PageViewMode::Single, b.view.cover);
}

}  // namespace

// Pages seen together share one position. In two-page view with a cover, page 0 is position 0,
// pages 1 and 2 are position 1, pages 3 and 4 position 2; without a cover, pages 0 and 1 are
// position 0.
std::uint32_t view_position(std::size_t page, bool two_page, bool cover) {
  if (!two_page) return static_cast<std::uint32_t>(page);
  if (cover) return page == 0 ? 0 : static_cast<std::uint32_t>((page - 1) / 2 + 1);
  return static_cast<std::uint32_t>(page / 2);
}

void note_jump(PdfViewerApp& app) {
  if (app.trap) trap_of(app).jump_pending = true;
}

void note_follower_turn(PdfViewerApp& app) {
  if (!app.trap) return;
  trap_of(app).follower_turn = true;
  trap_of(app).jump_pending = true;
}

std::vector<cs::TrapComment> trap_comments(PdfViewerApp& app, std::uint32_t position) {
  std::vector<cs::TrapComment> out;
  // The comments shown to this viewer, with their signs.
  for (const auto& shown : rooms::shown_comments(app))
    if (shown.sign && position_of(app, shown.comment.page_index) == position)
      out.push_back({shown.comment.id, shown.comment.author, *shown.sign});
  return out;
}

void speed_trap(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  SpeedTrap& t = trap_of(app);
  const std::size_t pages = app.board->pages.page_count();
  if (pages == 0) return;
  const auto now_ms = static_cast<std::uint64_t>(f.time() * 1000.0);
  const std::uint32_t position = position_of(app, app.board->canvas.current_page);
  // Another document (or the same one with another page count) starts the watch again.
  if (t.document != documents::generation(app) || t.page_count != pages) {
    t.document = documents::generation(app);
    t.page_count = pages;
    // Starting at the present position keeps the change of document itself from counting as a
    // turn.
    t.watch.at = {position, now_ms};
    t.follower_turn = t.jump_turn = t.jump_pending = false;
  }
  if (t.jump_pending && !t.follower_turn) t.jump_turn = true;
  if (!t.watch.at || t.watch.at->first != position) {
    // Following the presenter outranks a jump, and what is neither counts as the viewer's own
    // turn.
    std::uint8_t cause = cs::kOwnTurn;
    if (app.rooms->presenter.follow.following) cause = cs::kFollowingPresenter;
    else if (!t.follower_turn && t.jump_turn) cause = cs::kJump;
    std::vector<cs::TrapComment> leaving;
    // The signs that matter are those at the position being left, so they are collected before the
    // watch is given the new one.
    if (t.watch.at) leaving = trap_comments(app, t.watch.at->first);
    auto broken = t.watch.turn(position, now_ms, cause, rooms::comment_viewer(app).identity(), leaving);
    t.follower_turn = false;
    // A jump still scrolling may cross several positions; the mark survives so that each of them
    // counts as part of the jump.
    t.jump_turn = t.jump_turn && cause == cs::kJump && t.jump_pending && app.board->canvas.scroll_request;
    if (!broken.empty()) {
      for (const auto& v : broken) overlays::note_rush(app, v.comment_id, f.time());
      // One toast speaks for all the violations: the one with the largest remaining_ms, the last
      // among equals.
      const cs::SpeedTrapViolation* worst = &broken.front();
      for (const auto& v : broken)
        if (v.remaining_ms >= worst->remaining_ms) worst = &v;
      show_toast(*app.board, worst->message());
      ++t.alarms;
      auto alert = ::client::audio::AlertPlayer::play_with(
          audio_takes::backend_of(app), [](std::uint32_t rate) { return cs::generate_rush_alert_pcm(rate, 0.8f); });
      // If the alert could not be played the stream is null; the toast and the alarm count stand
      // regardless.
      t.alarm_stream = alert ? std::move(*alert) : nullptr;
      // Moved only here, because `worst` points into this vector.
      t.violations = std::move(broken);
      f.request_repaint();
    }
  }
  // A jump has landed once nothing is pending on the canvas.
  if (!app.board->canvas.scroll_request) t.jump_pending = false;
  // With no jump under way both marks are dropped, so the next turn is judged afresh.
  if (!t.jump_pending) t.follower_turn = t.jump_turn = false;
}

}  // namespace client::app::speed_trap
