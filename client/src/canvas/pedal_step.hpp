#pragma once
// What a page-turn pedal's actions do to the board: whole pages and spreads, the first and last
// page, and half pages (in two-page view one page of the spread the pedal points at; otherwise
// half the visible height of the board), with the flash that shows which way the page went.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "client/src/canvas/board.hpp"
#include "platform/src/shell/input.hpp"
#include "shared/src/pedal/pedal_config.hpp"

namespace client::canvas::pedal {

using shared::pedal::PedalAction;
using shared::pedal::PedalConfig;
using shared::pedal::PedalFilterState;
using shared::pedal::StandardPedalKey;

// The pedal key a key of the window is: the named keys by name, a digit or letter as that
// character (letters in lower case), anything else by its key code.
StandardPedalKey pedal_key(platform::shell::Key key);

// What else wants the keyboard this frame.
struct KeyGate {
  bool keyboard_taken = false;  // a text entry, dialog, picker, in-place editor or the preferences
  bool space_free = true;       // no tool, selected mark or metronome uses Space
  bool backspace_free = true;   // no selection or edit in progress uses Backspace
};

// Takes the pedal's presses out of the frame's keys, in order, and gives the actions the filter
// fires for them. Every key-up reaches the filter, also one left for others; a key the pedal does
// not bind, one bound to None, one held with a modifier, or one another part of the window wants
// stays in the list.
std::vector<PedalAction> take_pedal_keys(std::vector<platform::shell::KeyEvent>& keys, PedalFilterState& filter,
                                         const PedalConfig& config, const KeyGate& gate, std::uint64_t now_ms);

// Learning a pedal key from the first fresh key-down: its events leave the list. Escape or Tab
// cancel (no config); any other key keeps its action, or turns forward if it had none.
struct Learned {
  StandardPedalKey key;
  std::optional<PedalConfig> config;  // the settings to store, normalised
};
std::optional<Learned> learn_pedal_key(std::vector<platform::shell::KeyEvent>& keys, const PedalConfig& config);

// The badge's opacity: whole for 250 ms, then fading out until 600 ms.
float flash_opacity(std::int64_t elapsed_ms);

// The flash after a pedal action; it ends 600 ms after it was set.
struct PedalFlash {
  std::uint64_t at_ms = 0;
  std::size_t page = 0;
  bool forward = true;
  friend bool operator==(const PedalFlash&, const PedalFlash&) = default;
};
inline constexpr std::uint64_t kFlashMs = 600;

struct PedalPages {
  std::size_t current = 0;
  std::size_t page_count = 0;
  canvas::BoardView view;
  std::optional<std::size_t> pedal_page;  // the page of the spread the pedal points at
  std::optional<std::size_t> scroll_request;
  bool page_turn = false;    // the last scroll request came from a page turn
  float pending_scroll = 0;  // in visible heights of the board
  std::optional<PedalFlash> flash;
};

// The page keys' own step of the layout shown, carried out on the board the pages came from: it
// makes `p.current` and `p.scroll_request` the board's afterwards (past the last page it goes on
// to a playing setlist's next score). Without one, the step is taken in `p` alone.
using PageStep = std::function<void(PedalPages& p, bool forward)>;

// The remembered pedal page when it lies in the current page's spread in two-page view,
// otherwise the current page.
std::size_t pedal_page(const PedalPages& p);

// Applies one action; with visual feedback on, every turning action sets the flash.
void apply_action(PedalPages& p, PedalAction action, bool visual_feedback, std::uint64_t now_ms,
                  const PageStep& step_page = {});

// The flash ends once more than 600 ms have passed; true while it still shows (keep repainting).
bool tick_flash(PedalPages& p, std::uint64_t now_ms);

}  // namespace client::canvas::pedal
