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
  // The document watched: its path (empty without one) and its page count.
  std::optional<std::string> document;
  std::size_t page_count = 0;
  std::uint32_t alarms = 0;
  // The board's count of pages asked for, and whether one was still on its way, as the last check
  // left them: a turn made while a page asked for was pending is the application's jump, unless
  // that page was asked as a page step.
  std::uint64_t scrolls_seen = 0;
  bool scroll_was_pending = false;

  SpeedTrap();
  ~SpeedTrap();
};

// What the trap reads of what only the application knows.
class Host {
 public:
  virtual ~Host() = default;
  // The path of the document shown (empty when it has none): another path, or another page
  // count, starts the watch again.
  virtual std::string document() const = 0;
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

// The comments of a view position that can trap this viewer: visible, with a sign.
std::vector<::shared::comment_sign::TrapComment> trap_comments(const Deps& deps, std::uint32_t position);

// Frame step: watches the view position and springs the trap.
void speed_trap(SpeedTrap& trap, const Deps& deps, platform::shell::Frame& f);

// Fills the "speed trap" slot with the frame step over the trap and what it is handed.
void install(SpeedTrap& trap, const Deps& deps, frame::Registry& slots);

}  // namespace client::practice::speed_trap
