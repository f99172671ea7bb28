/*
 * Takes the notation toolbar's keys out of a frame's presses, marking those it uses as consumed
 * and leaving the others for later readers.
 */
#include "client/src/ui/chrome/chords.hpp"

namespace client::ui::chrome {

NotationKeys notation_toolbar_keys(ChordInput& in, const NotationKeyContext& ctx) {
  using ShellKey = platform::shell::Key;
  NotationKeys out;
  if (ctx.modal || ctx.timeline_open || in.text_focus) return out;
  for (KeyPress& p : in.presses) {
    if (p.consumed) continue;
    // Only the first Escape is taken; a second one in the same frame stays unconsumed.
    if (p.key == ShellKey::Escape && ctx.armed && !out.give_back) {
      p.consumed = true;
      out.give_back = true;
    } else if (p.key >= ShellKey::Num1 && p.key <= ShellKey::Num9 && p.mods == platform::shell::Modifiers{} &&
               ctx.toolbar_shown && !ctx.fullscreen) {
      p.consumed = true;
      // Num3 minus Num0 gives 3. Every matching digit is consumed, and a later one overwrites an
      // earlier one.
      out.digit = static_cast<std::size_t>(static_cast<int>(p.key) - static_cast<int>(ShellKey::Num0));
    }
  }
  return out;
}

}  // namespace client::ui::chrome
