#include "client/src/practice/speed_trap.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "client/src/audio/alert_player.hpp"
#include "client/src/board/board_state.hpp"
#include "platform/src/shell/app.hpp"

namespace client::practice::speed_trap {

namespace cs = ::shared::comment_sign;

SpeedTrap::SpeedTrap() = default;
SpeedTrap::~SpeedTrap() = default;

namespace {

std::uint32_t position_of(const board::BoardState& b, std::size_t page) {
  return view_position(page, b.view.mode != canvas::PageViewMode::Single, b.view.cover);
}

}  // namespace

std::uint32_t view_position(std::size_t page, bool two_page, bool cover) {
  if (!two_page) return static_cast<std::uint32_t>(page);
  if (cover) return page == 0 ? 0 : static_cast<std::uint32_t>((page - 1) / 2 + 1);
  return static_cast<std::uint32_t>(page / 2);
}

std::vector<cs::TrapComment> trap_comments(const Deps& deps, std::uint32_t position) {
  std::vector<cs::TrapComment> out;
  // The comments shown to this viewer, with their signs.
  for (const auto& shown : deps->shown_comments())
    if (shown.sign && position_of(*deps.board, shown.comment.page_index) == position)
      out.push_back({shown.comment.id, shown.comment.author, *shown.sign});
  return out;
}

void speed_trap(SpeedTrap& t, const Deps& deps, platform::shell::Frame& f) {
  board::BoardState& board = *deps.board;
  const std::size_t pages = board.pages.page_count();
  if (pages == 0) return;
  const auto now_ms = static_cast<std::uint64_t>(f.time() * 1000.0);
  const std::uint32_t position = position_of(board, board.canvas.current_page);
  // A page asked for was on its way at some time since the last check: still pending, pending
  // as the last check ended, or asked (and perhaps already reached) since.
  const bool scroll_pending = board.canvas.scroll_request.has_value() || t.scroll_was_pending ||
                              board.page_scrolls_asked != t.scrolls_seen;
  t.scrolls_seen = board.page_scrolls_asked;
  t.scroll_was_pending = board.canvas.scroll_request.has_value();
  // Another document (another path, or the same one with another page count) starts the watch
  // again.
  std::string document = deps->document();
  if (t.document != document || t.page_count != pages) {
    t.document = std::move(document);
    t.page_count = pages;
    t.watch.at = {position, now_ms};
  }
  if (!t.watch.at || t.watch.at->first != position) {
    // Following the presenter; a jump the application made (a page asked for that was no page
    // step: a comment, the page field, a search hit, the library's start page); else the
    // player's own turn (the page keys and the pedal, the listening turn, the bar fixer, or a
    // scroll).
    std::uint8_t cause = cs::kOwnTurn;
    if (deps->following_presenter())
      cause = cs::kFollowingPresenter;
    else if (scroll_pending && !board.page_step_asked)
      cause = cs::kJump;
    std::vector<cs::TrapComment> leaving;
    if (t.watch.at) leaving = trap_comments(deps, t.watch.at->first);
    const std::string viewer = deps->viewer();
    auto broken = t.watch.turn(position, now_ms, cause, viewer, leaving);
    if (!broken.empty()) {
      for (const auto& v : broken) deps->note_rush(v.comment_id, f.time());
      const cs::SpeedTrapViolation* worst = &broken.front();
      for (const auto& v : broken)
        if (v.remaining_ms >= worst->remaining_ms) worst = &v;
      board::show_toast(board, worst->message());
      ++t.alarms;
      const audio::AudioBackend backend = deps->backend();
      auto alert = ::client::audio::AlertPlayer::play_with(
          backend, [](std::uint32_t rate) { return cs::generate_rush_alert_pcm(rate, 0.8f); });
      t.alarm_stream = alert ? std::move(*alert) : nullptr;
      t.violations = std::move(broken);
      f.request_repaint();
    }
  }
}

void install(SpeedTrap& trap, const Deps& deps, frame::Registry& slots) {
  slots.bind("speed trap", deps.host.get());
  slots.fill("speed trap", [&trap, deps](platform::shell::Frame& f) { speed_trap(trap, deps, f); });
}

}  // namespace client::practice::speed_trap
