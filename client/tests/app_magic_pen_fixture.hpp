#pragma once
// The magic pen's tests' fixture: an opened score with the pen in hand, holding the pointer still
// until the dial opens, and the points of the dial's slots. The tests read the pen's part of the
// overlays' state (overlays/overlays_frame_state.hpp), the stored records and the rest through the
// support functions, never the board's, the sidecar's or the whole overlays' states.
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/src/app/overlays_calls.hpp"
#include "client/src/overlays/overlays_frame_state.hpp"
#include "client/src/canvas/overlays/editors.hpp"
#include "client/src/barre_label/barre_label.hpp"
#include "client/src/ui/toolbar/widgets.hpp"
#include "client/tests/app_documents_support.hpp"
#include "client/tests/app_instrument_marks_support.hpp"
#include "client/tests/app_magic_pen_support.hpp"
#include "client/tests/app_overlays_fixture.hpp"
#include "client/tests/app_overlays_state_support.hpp"
#include "client/tests/audio_test_support.hpp"
#include "shared/src/fretboard/fretboard_geometry.hpp"

namespace client::app::documents_test {

using instrument_testing::current_tool;
using instrument_testing::set_current_tool;
using instrument_testing::Stored;
using instrument_testing::stored_count;

// The magic pen through the whole frame: a press held still opens its dial where it rests; the
// tool picked there is lent for one use, and the pen comes back.
class AppMagicPenTest : public AppOverlaysTest {
 protected:
  // Holds the pointer down at `at` until the dial opens (the fake clock moves 16.7 ms a frame).
  static bool hold_open(sh::Harness& h, PdfViewerApp& app, sh::Vec2 at) {
    h.move_pointer(at);
    h.run_frame(app);
    h.press();
    for (int i = 0; i < 60; ++i) {
      h.run_frame(app);
      if (std::holds_alternative<tools::magic_pen::ToolDial>(overlays::frame_state(app).pen.phase)) break;
    }
    // The dial is drawn, and its centre known, from the frame after it opened.
    h.run_frame(app);
    return std::holds_alternative<tools::magic_pen::ToolDial>(overlays::frame_state(app).pen.phase) &&
           overlays::frame_state(app).pen_page.dial_centre.has_value();
  }
  // A point `r` from the dial's or ring's centre, in slot `slot` of `n` (slot 0 straight up, then
  // clockwise on screen).
  static sh::Vec2 slot_point(PdfViewerApp& app, std::size_t slot, std::size_t n, float r = 60) {
    const theme::Vec2 c = *overlays::frame_state(app).pen_page.dial_centre;
    const float a = 2 * 3.14159265f * static_cast<float>(slot) / static_cast<float>(n);
    return {c.x + r * std::sin(a), c.y - r * std::cos(a)};
  }
  // Holds the pen still at `hold` and lets go over the second of the dial's tools (the stamp
  // ring, after Text in catalogue order): whether the ring is open.
  static bool open_stamp_ring(sh::Harness& h, PdfViewerApp& app, sh::Vec2 hold) {
    if (!hold_open(h, app, hold)) return false;
    h.move_pointer(slot_point(app, 1, 2));
    h.run_frame(app);
    h.release();
    h.run_frames_until_idle(app, 6);
    return std::holds_alternative<tools::magic_pen::StampDial>(overlays::frame_state(app).pen.phase);
  }
  // Clicks the middle of the options row's control traced under `label` on the next frame: false
  // when no such control was drawn.
  static bool click_traced(sh::Harness& h, PdfViewerApp& app, std::string_view label) {
    ui::toolbar::set_trace(true);
    h.run_frame(app);
    const ui::toolbar::TracedItem* item = ui::toolbar::traced(label);
    const bool found = item != nullptr;
    const theme::Vec2 at = found ? item->rect.center() : theme::Vec2{};
    ui::toolbar::set_trace(false);
    if (found) {
      h.click({at.x, at.y});
      h.run_frames_until_idle(app, 6);
    }
    return found;
  }
  PdfViewerApp* open_score(sh::Harness& h, std::vector<std::string> tool_ids) {
    PdfViewerApp* app = start(h, {score().string()});
    if (!run_until_pages(h, *app)) return nullptr;
    set_username(*app, "ann");
    app->magic_pen_tools = tools::magic_pen::tools_from_ids(tool_ids);
    set_current_tool(*app, tools::ToolType::MagicPen);
    h.run_frames_until_idle(*app, 6);
    return app;
  }
};

}  // namespace client::app::documents_test
