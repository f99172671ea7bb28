#pragma once
// The single letters that pick a tool (V the Mover, P the pen, E the eraser, ...), each pressed
// again putting its tool down, and the few keys that act on the tool in hand: Space starts and
// stops the metronome while its bar is open (unless the ruler or the passage audition has it) and
// plays the metric ruler, U takes up or puts down the passage audition (when it is switched on)
// and Space then plays or pauses its passage, Escape puts the staff tool's placing down, Delete and Backspace delete the
// selected mark, Ctrl+R goes back to the tool in hand before the last change. They are read in two
// steps, with the notation toolbar's Escape and digits between them: first the bar fixer's, the
// passage audition's and the metronome's keys, then Ctrl+R and the tool letters (with the ruler's
// Space, the staff tool's Escape and Delete), over the tool in hand the toolbar's keys left. The
// presses that are consumed are listed in the outcome.
#include <optional>
#include <vector>

#include "client/src/tools/tool_type.hpp"
#include "platform/src/shell/input.hpp"

namespace client::tools::tool_keys {

struct Gate {
  bool blocked = false;  // a dialog that holds the board, or Preferences, is open
  bool timeline_shown = false;
  bool text_entry_active = false;
  bool has_pages = false;
  bool metric_ruler_selected = false;  // the selected mark is a metric ruler or one of its ends
  bool metronome_bar_open = false;  // the metronome's bar is shown
  bool experimental_audition = false;  // the passage audition is switched on in the settings
  // The tool in hand before the last change of tool, once one was recorded (never None).
  std::optional<tools::ToolType> previous_tool;
};

struct Outcome {
  tools::ToolType tool = tools::ToolType::None;  // the tool in hand after the keys
  bool changed = false;                          // the tool in hand changed
  // The tool Ctrl+R took up again, before the tool letters of the same input acted.
  std::optional<tools::ToolType> recalled;
  bool toggle_ruler_playback = false;
  bool toggle_metronome = false;
  bool put_staff_down = false;
  bool delete_selected = false;
  bool toggle_audition_playback = false;
  // With the bar fixer in hand: N and Shift+N step to the next and previous bar in doubt, O flips
  // between the bar as printed and as fixed.
  bool fixer_next = false, fixer_previous = false, fixer_flip_original = false;
  // The presses the keys consume (the bar fixer's N and Shift+N, Ctrl+R): taken out of the
  // frame's input by the caller, so that no widget sees them.
  std::vector<platform::shell::KeyEvent> consumed;
};

// Which of the two steps a reading is.
enum class Steps {
  Practice,  // the bar fixer's N, Shift+N and O, the passage audition's U and Space, the metronome's Space
  Tools,     // Ctrl+R, then the tool letters in their fixed order (skipped while the timeline shows)
};

Outcome read_tool_keys(const std::vector<platform::shell::KeyEvent>& keys, tools::ToolType current, const Gate& gate,
                       Steps steps);

}  // namespace client::tools::tool_keys
