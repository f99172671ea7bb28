#pragma once
// The speed trap: a forward turn off a view position before another user's anti-rush sign on it
// has had its dwell shows how much longer to stay, halos the comment and sounds the alert. Turns
// the application makes (a jump to a comment or a bar) and turns while following the presenter do
// not count; a turn the listening page turner or the bar fixer's playback made counts as the
// player's own.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/src/audio/device.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/rooms/comments.hpp"
#include "shared/src/comment_sign/comment_sign.hpp"

namespace client::audio {
class AlertPlayer;
}
namespace client::board {
struct BoardState;
}

namespace client::practice::speed_trap {

struct SpeedTrap {
  ::shared::comment_sign::DwellWatch watch;
  // The last alarm's stream, kept so that it plays to its end.
  std::unique_ptr<::client::audio::AlertPlayer> alarm_stream;
  std::vector<::shared::comment_sign::SpeedTrapViolation> violations;  // of the last trapped turn
  std::optional<std::uint64_t> document;                               // the document generation watched
  std::size_t page_count = 0;
  std::uint32_t alarms = 0;
  bool follower_turn = false;  // the pending jump is a musical turn (counts as the player's own)
  bool jump_turn = false;      // a change made while a jump of the application was pending
  bool jump_pending = false;   // the application asked for a jump that has not landed yet

  SpeedTrap();
  ~SpeedTrap();
};

// What the trap reads of what only the application knows.
class Host {
 public:
  virtual ~Host() = default;
  // The count of the document shown: another document starts the watch again.
  virtual std::uint64_t document() const = 0;
  // Whether this viewer follows the presenter (such turns do not count).
  virtual bool following_presenter() const = 0;
  // The comments shown to this viewer, with their signs, and who this viewer is to them.
  virtual std::vector<::client::rooms::comments::ShownComment> shown_comments() const = 0;
  virtual std::string viewer() const = 0;
  // Halos a comment whose dwell a turn broke, from the frame's time on.
  virtual void note_rush(std::string comment_id, double at) const = 0;
  // Where the alert sounds.
  virtual audio::AudioBackend backend() const = 0;
};

// What the trap reads of the others: the board (its pages, the page in view, the view's layout,
// a scroll still pending, its toasts), and its host.
struct Deps {
  board::BoardState* board = nullptr;
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

// The view position of a page: the page itself on single pages, its spread in a two-page view
// (the first page alone in spread 0 when `cover`).
std::uint32_t view_position(std::size_t page, bool two_page, bool cover);

// The application is about to move the view itself (to a comment, a bar, a search hit).
void note_jump(SpeedTrap& trap);
// The next change of page is a musical turn (the listening page turner, the bar fixer's playback).
void note_follower_turn(SpeedTrap& trap);

// The comments of a view position that can trap this viewer: visible, with a sign.
std::vector<::shared::comment_sign::TrapComment> trap_comments(const Deps& deps, std::uint32_t position);

// Frame step: watches the view position and springs the trap.
void speed_trap(SpeedTrap& trap, const Deps& deps, platform::shell::Frame& f);

// Fills the "speed trap" slot with the frame step over the trap and what it is handed.
void install(SpeedTrap& trap, const Deps& deps, frame::Registry& slots);

}  // namespace client::practice::speed_trap
