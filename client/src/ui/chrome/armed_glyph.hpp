#pragma once
// The mark the notation tool will stamp, drawn at the pointer over a page while it is armed (from
// the notation toolbar for one stamp, else the tool's held mark), so the user sees what a click
// places and how large it will be.
#include <cstdint>
#include <optional>

#include "client/src/theme/shapes.hpp"
#include "shared/src/notation_stamp/notation_stamp.hpp"

namespace client::ui::chrome {

struct ArmedGlyphInput {
  bool notation_tool = false;  // the notation stamp tool is in hand
  std::optional<shared::notation_stamp::NotationSymbol> toolbar_mark;  // armed for one stamp
  std::optional<shared::notation_stamp::NotationSymbol> held_mark;     // the tool's own
  std::uint8_t color[4] = {0, 0, 0, 255};  // the tool's colour, unmultiplied
  float size = 1;                          // the tool's stamp size
  float page_scale = 1;                    // screen points per page point
};

// The glyph at the pointer, or none when no mark is armed: the mark's glyph in its own font,
// centred on its ink at the pointer, at the tool's size on this page times the mark's own factor,
// in the tool's colour at alpha 210. It shows on a board that takes no changes too (a read-only
// room, a past moment of the timeline), where a click stamps nothing.
std::optional<theme::TextShape> armed_glyph(const ArmedGlyphInput& in, theme::Vec2 pointer);

}  // namespace client::ui::chrome
