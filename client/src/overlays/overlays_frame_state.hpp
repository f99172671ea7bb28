#pragma once
// What the overlays' steps on each page keep between frames besides the layers, the inputs in place
// and the room: the overlays' clock, the pointer of the frame, the magic pen's session and its
// dials, the chord-diagram editor, and what the cursors drew. The state of the overlays
// (overlays/overlays_state.hpp) is made of it and the rest; the files of the pen, the dials, the editor
// and the cursors read only this part.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/canvas/overlays/magic_pen.hpp"
#include "client/src/frame/keyboard_owner.hpp"
#include "client/src/model/marks.hpp"
#include "client/src/tools/magic_pen.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/tools/tool_cursor.hpp"
#include "client/src/tools/tool_type.hpp"
#include "platform/src/shell/app.hpp"

namespace client::overlays {

// The pointer of this frame, as every page's pen and dial steps read it.
struct PointerFrame {
  std::optional<theme::Vec2> pos;
  bool any_down = false, any_pressed = false, any_released = false;
  bool clicked = false;  // a button went up without having dragged
  bool primary_down = false, primary_pressed = false, primary_released = false, dragging = false;
  bool escape = false;
};

// The barre dial, open at the start of a barre line (page-normalised, view frame).
struct OpenBarreDial {
  std::uint16_t page = 0;
  theme::Vec2 anchor;
  float end_x = 0;
  std::optional<std::string> relabel_id;
};

// The part of the overlays' state the pages' pen, dial, editor and cursor steps read.
struct OverlaysFrameState {
  // The overlays' clock: milliseconds since the first frame.
  std::optional<platform::shell::Instant> epoch;
  std::uint64_t now_ms = 0;
  // Who has the keyboard in this frame: the editors on the page take Escape only when no dialog
  // has it.
  frame::KeyboardOwner keyboard;
  // The magic pen: its stages, its dials' frame state, and the press the hold watches.
  tools::magic_pen::MagicPenSession pen;
  canvas::overlays::MagicPenPageState pen_page;
  PointerFrame pointer;
  std::optional<std::uint16_t> press_page;
  theme::Vec2 press_point;
  std::uint64_t press_at = 0;
  std::optional<std::array<float, 2>> barre_release;  // the hand-over's release, for the barre's next step
  std::optional<OpenBarreDial> barre_dial;
  std::optional<theme::Vec2> barre_dial_centre;  // where the barre dial stands on screen while it is shown
  bool pen_repaint = false;  // a page's pen or dial step asks for the next frame
  // The moment a page's held press will have been held long enough to open the dial (overlays'
  // clock): a press held still sends no event then, so the frame is asked for at that moment.
  std::optional<std::uint64_t> pen_repaint_at;
  // The chord-diagram editor over its page, and the diagram its last commit stored.
  std::optional<model::FretboardEditor> chord_editor;
  // The editor was opened since the tools last looked for a change of tool: a change seen then is
  // the one that opened it (the magic pen takes up the chord-diagram tool with its editor).
  bool chord_editor_unseen = false;
  std::optional<std::string> last_chord_diagram;
  bool chord_close_press = false;   // the press under way closed the editor
  tools::tool_cursor::CursorRecord cursor;       // the tool's face at the pointer this frame: pointer, box and tool
  bool staff_cursor_drawn = false;  // the staff tool's note under the pointer, drawn this frame
  theme::Vec2 staff_cursor_at;      // the pointer that note was drawn at
  theme::Rect staff_cursor_rect;    // where that note's ink lies on screen
  // Each page's own area this frame as its tools saw it: hovered, and dragged on (the inputs in
  // place hide while their page is dragged, and come back unchanged after).
  struct PageArea {
    std::uint16_t page = 0;
    bool hovered = false;
    bool dragged = false;
  };
  std::vector<PageArea> page_areas;
  // The page's own area as its tools saw it this frame, the latest when the part view shows the
  // page in several bands (neither hovered nor dragged when its tools did not run).
  PageArea page_area(std::uint16_t page) const {
    for (auto a = page_areas.rbegin(); a != page_areas.rend(); ++a)
      if (a->page == page) return *a;
    return PageArea{page, false, false};
  }
  // The armed notation mark drawn at the pointer this frame, if any.
  std::optional<theme::TextShape> armed_glyph;
};

}  // namespace client::overlays
