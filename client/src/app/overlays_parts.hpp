#pragma once
// The overlays' files between themselves: the magic pen with the barre dial and the chord-diagram
// editor (overlays_pen.cpp) lives apart from the rest of the overlays (overlays.cpp), so that the
// rest parses none of the instrument tools' stamps and dials. Only those files include this one.
#include <cstdint>

#include "client/src/app/frame_step.hpp"

namespace client::app::mode {
struct Room;
}
namespace client::canvas::overlays::editors {
struct Target;
}
namespace client::canvas::paint {
struct MarkupInput;
}
namespace client::theme {
struct Rect;
}

namespace client::app::overlays {

// The room this board is in, if any.
const mode::Room* room_of(const PdfViewerApp& app);
// The document changed this frame (the frame sends it to the room and saves it).
void mark_changed(PdfViewerApp& app);

// Once a frame before the board: the pointer, the press the hold watches, and the pen's stages.
void pen_frame(PdfViewerApp& app, platform::shell::Frame& f);
// The magic pen's step on one page, the barre dial on its page and the chord-diagram editor over
// its page.
void pen_page(PdfViewerApp& app, const canvas::paint::MarkupInput& m);
void barre_dial_page(PdfViewerApp& app, const canvas::paint::MarkupInput& m,
                     const canvas::overlays::editors::Target& target);
void chord_editor_page(PdfViewerApp& app, std::uint16_t page_index, const theme::Rect& full,
                       const theme::Rect& visible);

}  // namespace client::app::overlays
