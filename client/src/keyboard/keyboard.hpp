#pragma once
// The frame's key presses, read once before the frame by their readers in one order: the
// keyboard's rows (handed in by the features that carry their commands out), group by group, queue
// their commands and take their presses; the bar fixer's, the audition's and the metronome's keys
// queue theirs among the presses left; an open menu keeps Escape; the notation toolbar's keys are
// noted from all the frame's presses; and the presses left are kept for the tool letters, which
// the frame reads once it has carried the toolbar's keys out (a digit pressed with P arms the
// toolbar's mark and then P toggles from the notation stamp). What is left stays for the board's
// pedal and then its key scroll.
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "client/src/frame/commands.hpp"
#include "client/src/tools/tool_keys.hpp"
#include "platform/src/shell/input.hpp"

struct ImGuiContext;

namespace client::ui::chrome {
struct ChromeState;
}
namespace client::history {
struct HistoryConfig;
}

namespace client::keyboard {

// What the readers' conditions read of the others for one input, gathered by the composition.
struct Gates {
  frame::commands::KeyGate keys;
  // The tool keys' conditions; none while the tool keys are not read (the start page, or before
  // the settings and the audio are up).
  std::optional<tools::tool_keys::Gate> tools;
  // The window is in full screen (as the frame started).
  bool fullscreen = false;
};

// What the readers read of the others; the application implements every call.
class Host {
 public:
  virtual ~Host() = default;
  // The application's command queue.
  virtual frame::commands::Commands* queue() const = 0;
  // The one list of the keyboard's rows.
  virtual std::span<const frame::commands::Row> rows() const = 0;
  // The readers' conditions for this input.
  virtual Gates gates(ImGuiContext* imgui) const = 0;
  // The chrome's state: the tool in hand and the notation toolbar (none before the chrome is made).
  virtual ui::chrome::ChromeState* chrome() const = 0;
  // The settings the notation toolbar is seeded from (none before they are read).
  virtual const history::HistoryConfig* settings() const = 0;
};

struct Deps {
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

// One step of the tool keys over the presses the rows left: each queues its command; what they
// read is returned (with the presses they consume). The tool in hand is the one the frame's earlier
// keys asked for, when they did.
tools::tool_keys::Outcome take_tool_keys(const std::vector<platform::shell::KeyEvent>& keys, tools::ToolType in_hand,
                                         const tools::tool_keys::Gate& gate, frame::commands::Commands& queue,
                                         tools::tool_keys::Steps steps);

// The presses taken out of `before` (gone from `after`, which keeps its order) are not seen by
// the toolkit's widgets in this frame.
void hide_taken_presses(ImGuiContext* imgui, const std::vector<platform::shell::KeyEvent>& before,
                        const std::vector<platform::shell::KeyEvent>& after);

// Reads one group of the keyboard's rows over this input's key events `keys` before the frame:
// each row tested once, in order; the presses they take go out of `keys` and out of the sight of
// the text field holding the keyboard. The board's group is skipped whole while a modal window is
// open (its presses stay).
void take_shortcuts(const Deps& d, ImGuiContext* imgui, frame::commands::KeyGroup group,
                    std::vector<platform::shell::KeyEvent>& keys);

// The readers after the menus' chords, over the presses those left (`keys`; the rows beside
// other features take theirs out of it) and all this input's presses (`frame_keys`, which the
// notation toolbar reads): the rows beside other features, the tool keys, an open menu's Escape
// and the notation toolbar's keys.
void take_keys(const Deps& d, ImGuiContext* imgui, const std::vector<platform::shell::KeyEvent>& frame_keys,
               std::vector<platform::shell::KeyEvent>& keys);

// In the frame, once the notation toolbar's keys are carried out: Ctrl+R and the tool letters over
// the presses `take_keys` kept, from the tool in hand now; their commands are queued as the keys'.
void take_tool_letters(const Deps& d, ImGuiContext* imgui);

}  // namespace client::keyboard
