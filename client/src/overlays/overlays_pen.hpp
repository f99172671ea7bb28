#pragma once
// The magic pen's steps: once a frame before the board (the pointer, the press its hold watches and
// the pen's stages), and on one page (its hold, dials and hand-over); the barre dial and the
// chord-diagram editor it hands over to. They work on the overlays' per-page state with what they
// read of the rest of the application, gathered afresh for each call, and ask the application
// through the pen's host.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/src/overlays/overlays_frame_state.hpp"
#include "client/src/tools/magic_pen.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/tools/mark_edits.hpp"
#include "client/src/tools/tool_type.hpp"
#include "platform/src/shell/app.hpp"

namespace client::tools {
struct ToolStyles;
}
namespace client::canvas::overlays::editors {
struct Target;
}
namespace client::canvas::paint {
struct PagePlacement;
}
namespace client::sidecar {
struct SidecarState;
}
namespace platform::crdt {
class Doc;
}

namespace client::board {
struct BoardTools;
}  // namespace client::board
namespace client::overlays {

using board::BoardTools;

struct OverlaysPenInputs {
  // The tool in hand, and the tools on the pen's dial in the catalogue's order.
  tools::ToolType tool = tools::ToolType::None;
  tools::magic_pen::ToolList dial_tools;
  // The board's window on screen, when it has been laid out.
  std::optional<theme::Rect> viewport;
  // Where a mark made from the dial is written: the document (none without one), the state written
  // beside it (none before the board's tools are made), the tools' styles, whether in a room, and
  // this user.
  platform::crdt::Doc* doc = nullptr;
  sidecar::SidecarState* written = nullptr;
  const tools::ToolStyles* styles = nullptr;
  bool in_room = false;
  std::string me;
  // The application's edits of whole marks, by which a slur picked on the dial is placed.
  std::shared_ptr<const tools::MarkEdits> edits;
  // The theme the dials are painted in.
};

namespace pen {

// Once a frame before the board, with who has the keyboard in this frame (kept for the editors on
// the page): the pen's Escape is its own only while the board has it.
void pen_frame(OverlaysFrameState& o, tools::magic_pen::PenCalls& host, frame::KeyboardOwner keyboard,
               platform::shell::Frame& f);

// On one page: the hold, the tool dial, the stamp ring and the hand-over of a ligado or barre
// picked on the dial. The hand-over's preview goes into the board's tools' drag bands; the host
// tells the board's frame when the document changed.
// `page` is the page's rectangle as shown (the crop of the whole page; a band's piece of it in the
// part view): the hold and the shape preview follow the pointer only while it lies on it.
void pen_page(OverlaysFrameState& o, const OverlaysPenInputs& in, tools::magic_pen::PenCalls& host,
              BoardTools& t, const canvas::paint::PagePlacement& placement, const theme::Rect& page);

// The pen's reach into the instrument tools (overlays_pen_stamps.cpp): a fingering stamp picked on
// its ring placed in the armed style where the inputs say (the new id; empty for a tool that is no
// fingering stamp), and the notation palette opened at a page point.
std::string place_pen_stamp(const OverlaysPenInputs& in, BoardTools& t, const tools::magic_pen::PenHost& host,
                            tools::ToolType kind, std::uint8_t value, std::uint16_t page, std::array<float, 2> at);
void open_pen_palette(BoardTools& t, std::uint16_t page, std::array<float, 2> at);

// Closes the barre dial and forgets the barre gesture: the dial with the id of a barre being
// relabelled, and the drag's start and end points (the Barre tool's dial flag is read from the
// dial). Writes nothing to the document.
void close_barre_dial(OverlaysFrameState& o, BoardTools& t);

// Whether the barre dial stands on a page and so takes the pages' pointer: a dial opened for a new
// barre always; one opened to relabel a barre only while that barre is in the document (erased by
// a peer, it waits unseen, and shows again should the barre come back).
bool barre_dial_stands(const OverlaysFrameState& o, const platform::crdt::Doc* doc);

// The barre dial on its page (overlays_barre_dial.cpp): a click in a sector stores the barre with
// that fret's label, and the pen comes back. In the part view (`bands_area`, the board's whole
// visible area) the band holding the dial's centre works it.
void barre_dial_page(OverlaysFrameState& o, const OverlaysPenInputs& in, tools::magic_pen::PenCalls& host,
                     BoardTools& t, const canvas::paint::PagePlacement& placement,
                     const canvas::overlays::editors::Target& target,
                     const std::optional<theme::Rect>& bands_area = std::nullopt);

// The chord-diagram editor (overlays_chord.cpp): opened on a new diagram with its corner at a page
// point (view frame, 0..1), stored and closed (true when the document changed; `t` is null before
// the board's tools are made), and shown over its page, where Done, Escape or a click outside
// stores it and the pen comes back.
void open_chord_editor(OverlaysFrameState& o, const OverlaysPenInputs& in, std::uint16_t page,
                       std::array<float, 2> at);
bool commit_chord_editor(OverlaysFrameState& o, const OverlaysPenInputs& in, BoardTools* t,
                         const tools::magic_pen::PenHost& host);
// The editor stays inside the visible rectangle of the page's painting; in the part view, where
// the page's pass runs once for each of its bands, it is shown once, inside the band holding the
// diagram's corner, else the band nearest to it. `commit` stores and closes it (true when the
// document changed).
void chord_editor_page(OverlaysFrameState& o, tools::magic_pen::PenCalls& host,
                       const std::function<bool()>& commit, const canvas::paint::PagePlacement& placement);

}  // namespace pen

}  // namespace client::overlays
