/*
 * Takes the notation toolbar's keys from a frame's presses, skipping consumed ones.
 */
#include "client/src/chrome/chords.hpp"

namespace client::chrome {

NotationKeys notation_toolbar_keys(ChordInput& in, const NotationKeyContext& ctx) {
  NotationKeys out;
  if (ctx.modal || ctx.timeline_open || in.text_focus) return out;
  for (KeyPress& p : in.presses) {
    if (p.consumed) continue;
    // Only the first Escape is taken; a second stays unconsumed for the chord steps that follow.
    if (p.key == keys::Escape && ctx.armed && !out.give_back) {
      p.consumed = true;
      out.give_back = true;
    } else if (p.key >= keys::One && p.key <= keys::Nine && p.mods == 0 && ctx.toolbar_shown) {
      p.consumed = true;
      // Key 51 gives 51 - 48 = 3.
      out.digit = static_cast<std::size_t>(p.key - keys::Zero);
    }
  }
  return out;
}

}  // namespace client::chrome
