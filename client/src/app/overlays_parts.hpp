#pragma once
// The overlays' files between themselves. Each job of the overlays lives in a file of its own, so
// that each includes only the headers its own job needs:
// - the state and the small entry points (overlays.cpp);
// - the room's shared viewports, what this board reports and the arrivals after the board
//   (overlays_room.cpp), which sees only the records it is handed (overlays_room.hpp), gathered
//   from the application in overlays_calls.cpp;
// - the layers' inputs made before the board (overlays_layers.cpp), which also sees only the
//   records it is handed (overlays_layers.hpp);
// - the inputs in place on a page (overlays_page.cpp), what the comment inputs write through
//   (overlays_comment_inputs.cpp), the masking tapes' layer and flash (overlays_tapes.cpp), the
//   open comment's window (overlays_comment_window.cpp);
// - the magic pen (overlays_pen.cpp) with its stamps and palette (overlays_pen_stamps.cpp), the
//   barre dial (overlays_barre_dial.cpp), the chord-diagram editor (overlays_chord.cpp);
// - the step just before a page's tools (overlays_page_tools.cpp);
// - the cursors over a page (overlays_cursors.cpp), with the marks drawn in place of the pointer
//   (overlays_armed_mark.cpp, overlays_staff_cursor.cpp).
// Only those files (and overlays_calls.cpp) include this one.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "client/src/app/app.hpp"
#include "client/src/app/overlays.hpp"
#include "client/src/app/overlays_frame_state.hpp"

namespace client::canvas::paint {
struct MarkupSeams;
struct PagePlacement;
}  // namespace client::canvas::paint
namespace client::canvas::overlays {
struct CommentContext;
}
namespace client::canvas::overlays::editors {
struct Target;
}
namespace client::model {
struct CommentData;
}

namespace client::app::overlays::parts {

inline const mode::Room* room_of(const PdfViewerApp& app) { return app::room_of(app.mode); }

// The tool in hand, as the chrome holds it (overlays_page_tools.cpp).
tools::ToolType tool_in_hand(const PdfViewerApp& app);

// Whether this user has blocked `user`.
bool blocked(const PdfViewerApp& app, std::string_view user);
// The board's frame learns that the document changed.
void mark_changed(PdfViewerApp& app);

// The page's own area as its tools saw it this frame, the latest when the part view shows the
// page in several bands (neither hovered nor dragged when its tools did not run).
inline OverlaysFrameState::PageArea page_area(const OverlaysFrameState& o, std::uint16_t page) {
  for (auto a = o.page_areas.rbegin(); a != o.page_areas.rend(); ++a)
    if (a->page == page) return *a;
  return OverlaysFrameState::PageArea{page, false, false};
}


// The masking tapes' layer on one page (overlays_tapes.cpp): the tapes, the hovered one under the
// pointer at `hover` (page-normalised), the one playing, and whether notes lie under a tape.
void tape_layer(PdfViewerApp& app, const canvas::paint::MarkupSeams* seams, std::optional<theme::Vec2> hover);

// What the comment composer and editor in place write through on a page: the rooms' entry points,
// which keep a room's private comments off its document (overlays_comment_inputs.cpp).
canvas::overlays::CommentContext comment_context(PdfViewerApp& app, const canvas::overlays::editors::Target& target);

// The open comment's window over its badge at `at` (overlays_comment_window.cpp).
void show_window(PdfViewerApp& app, const model::CommentData& c, theme::Vec2 at);

// The magic pen (overlays_pen.cpp): once a frame before the board, the pointer, the press the
// hold watches and the pen's stages; on one page, its hold, dials and hand-over. The barre dial
// on its page (overlays_barre_dial.cpp).
void pen_frame(PdfViewerApp& app, platform::shell::Frame& f);
// What the magic pen asks of the application.
notation_tools::magic_pen::PenHost pen_host(PdfViewerApp& app);
// Its reach into the instrument tools (overlays_pen_stamps.cpp): a fingering stamp picked on its
// ring placed in the armed style (the new id; empty for a tool that is no fingering stamp), and
// the notation palette opened at a page point.
std::string place_pen_stamp(PdfViewerApp& app, tools::ToolType kind, std::uint8_t value, std::uint16_t page,
                            std::array<float, 2> at);
void open_pen_palette(PdfViewerApp& app, std::uint16_t page, std::array<float, 2> at);
void pen_page(PdfViewerApp& app, const canvas::paint::PagePlacement& placement);
void barre_dial_page(PdfViewerApp& app, const canvas::paint::PagePlacement& placement,
                     const canvas::overlays::editors::Target& target);

// The chord-diagram editor over its page (overlays_chord.cpp).
void chord_editor_page(PdfViewerApp& app, std::uint16_t page_index, const theme::Rect& full,
                       const theme::Rect& visible);

// The marks under the hidden pointer in place of the tool's badge, true when drawn: the notation
// tool's armed mark (overlays_armed_mark.cpp), and the staff tool's note over a bar's writing area
// (overlays_staff_cursor.cpp).
bool armed_mark_cursor(PdfViewerApp& app, const canvas::paint::PagePlacement& placement, theme::Vec2 p, bool writable);
bool staff_note_cursor(PdfViewerApp& app, const canvas::paint::PagePlacement& placement, theme::Vec2 p);

}  // namespace client::app::overlays::parts
