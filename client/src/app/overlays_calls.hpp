#pragma once
// What the board paints and shows over its pages, wired into the frame: the page layers (comment
// badges, audio pins, tapes, other participants' pointers, presenter flashes, beacons), the Text
// tool's input and the comment composers in place, the window of an open comment, and in a room
// the shared viewports (what this board reports, the presenter's framing a follower takes) and
// the presenter's flashes.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/src/overlays/overlays_room.hpp"
#include "client/src/frame/frame_step.hpp"
#include "client/src/model/tool_type.hpp"
#include "platform/src/shell/app.hpp"

struct ImDrawList;

namespace client::canvas::paint {
struct MarkupInput;
struct PagePlacement;
}  // namespace client::canvas::paint
namespace client::theme {
struct Rect;
}
namespace client::tools::magic_pen {
struct MagicPenSession;
class PenHost;
}  // namespace client::tools::magic_pen
namespace client::tools {
struct PageToolInput;
class HitSearch;
struct SelectedItem;
using model::ToolType;
}  // namespace client::tools

namespace client::overlays {
struct OverlaysFrameState;
struct OverlaysState;
}  // namespace client::overlays
namespace client::frame {
extern template struct StateFree<overlays::OverlaysState>;
}  // namespace client::frame

// The overlays' calls over the whole application: each gathers what its part of the overlays
// reads from the application object.
namespace client::overlays {

using app::AppServices;
using client::frame::OwnedState;
using app::PdfViewerApp;
struct Deps;
// What the overlays' steps read of the application, gathered into their read views when they are
// installed (overlays/overlays.hpp).
Deps deps(PdfViewerApp& app);
// The application object's overlay state.
OverlaysState& state(PdfViewerApp& app);
// Its part the pages' pen, dial, editor and cursor steps keep (overlays/overlays_frame_state.hpp), for
// the files that read no other part of it.
OverlaysFrameState& frame_state(PdfViewerApp& app);

// A page turned too early past a comment with a dwell sign: its badge pulses from `at` (the
// frame's time, in seconds).
void note_rush(PdfViewerApp& app, std::string comment_id, double at);
// Whether the Text tool's input in place is open, and closing it without storing it.
bool text_input_open(const PdfViewerApp& app);
void close_text_input(PdfViewerApp& app);
// The open comment's window closes.
void close_comment_window(PdfViewerApp& app);
// A page's pen or dial step asks for the next frame.
void ask_pen_repaint(PdfViewerApp& app);
namespace parts {
// One step of the magic pen over the session the overlays keep for it and what the pen asks of
// the application (its tool, selection, editors, recorder, stamps and repaint); the step's answer.
using PenStep = std::function<bool(tools::magic_pen::MagicPenSession&, tools::magic_pen::PenHost&)>;
bool with_magic_pen(PdfViewerApp& app, const PenStep& step);
}  // namespace parts
// Whether the board takes changes now: not a read-only room, not a past moment of the timeline.
bool board_writable(PdfViewerApp& app);

// (A zoom the user made, and the follower's span written to the room, are
// PdfViewerApp::note_user_zoom_change and write_viewer_zoom_span.)
// A follower's zoom fitted to the board's visible rectangle of this frame, carried out at once:
// the new zoom when the fit changed it.
std::optional<float> follow_fit(PdfViewerApp& app, const theme::Rect& visible, platform::shell::Frame& f);
// In the part view, the presenter's framing waiting taken: the band of `layout` that shows its
// point, if one does.
std::optional<std::size_t> presenter_band(PdfViewerApp& app, const shared::score_map::layout::PartLayout& layout,
                                          platform::shell::Frame& f);

// What the toolbox's zoom badge reads (overlays_room.hpp).
ZoomBadgeFacts zoom_badge_facts(PdfViewerApp& app);
// The badge's Match: the follower's own span becomes `span`, written to the room at once (the
// zoom follows with the presenter's next framing).
void match_presenter_zoom(PdfViewerApp& app, float span);

// (The room the board keeps above and below its pages for the viewfinder box is
// PdfViewerApp::viewfinder_scroll_pad.)

// One page inside the board's window, just before its marks are painted: the layers put into
// their slots, the inputs in place its tools asked for shown.
void page(PdfViewerApp& app, canvas::paint::MarkupInput& markup);
// A page off the board: the overlays' pass, for the inputs in place open on it (`markup` makes
// what the pass is handed).
void off_board_page(PdfViewerApp& app, std::size_t page, const std::function<canvas::paint::MarkupInput()>& markup);
// The notation tool's armed mark at the pointer over one page, run by its tools after the pick-up.
void notation_ghost(PdfViewerApp& app, const canvas::paint::PagePlacement& placement, const theme::Rect& shown);
// The magic pen's hooks on one page, run by its tools after the pick-up and before the tools;
// true when the press is taken (the press-consumed flag set), which then reaches no tool.
bool magic_pen_hooks(PdfViewerApp& app, const canvas::paint::PagePlacement& placement);
// A whole page's follow rule while the presenter's framing waits for it: the follower's board
// scrolled to the framing.
void presenter_follow(PdfViewerApp& app, std::size_t page, const theme::Rect& full, const theme::Rect& visible);
// The overlays' pass of that page, under the application's `page_overlays`.
void overlay_pass(PdfViewerApp& app, canvas::paint::MarkupInput& page);

// After one page's marks are painted: the ring of the ink tools under the hidden pointer (on the
// board, clipped to the page) and the tool's badge beside it (above the board), while the pointer
// is over the page and under no window of the chrome.
void page_cursors(PdfViewerApp& app, const canvas::paint::PagePlacement& placement, const theme::Rect& shown,
                  ImDrawList* dl);

// Just before one page's tools run: marks the pointer as over the user's own text when the Text
// tool presses on one (the click re-opens it instead of starting a new text), and gives the tool
// the page tools run: none, and the basic tools left out, while a dial of the magic pen or the
// barre dial owns the press.
tools::ToolType before_page_tools(PdfViewerApp& app, tools::PageToolInput& in, const tools::HitSearch& hits);
// The chord-diagram tool's free click on a page, run by the page tools at its place among their
// blocks: the diagram editor opens there on a new diagram.
void chord_diagram_click(PdfViewerApp& app, const tools::PageToolInput& in, const tools::HitSearch* hits,
                         tools::ToolType tool);

// Flashes a masking tape (shows what it hides) for `length_ms`, animated by the overlays' own
// tracker, the one the tapes are painted by; true when the document changed.
bool flash_tape(PdfViewerApp& app, const std::string& id, std::uint32_t length_ms);

// The chord-diagram editor on a new diagram with its corner at a page point (view frame, 0..1);
// an editor already open is stored first.
void open_chord_editor(PdfViewerApp& app, std::uint16_t page, std::array<float, 2> at);
// Stores the open chord-diagram editor and closes it; true when the document changed.
bool commit_chord_editor(PdfViewerApp& app);
// A change of tool seen: the open chord-diagram editor is stored, unless the change is the one that
// opened it (the magic pen takes up the chord-diagram tool and opens its editor in one frame: closed
// as it opens, that editor would never be seen). True when the document changed.
bool commit_chord_editor_at_tool_change(PdfViewerApp& app);
// The tools have looked for a change of tool: a later change is not the one that opened the editor.
void chord_editor_seen(PdfViewerApp& app);

// A jump to a comment (its page and point in the page's own frame): the board goes to the page,
// and once there the comment's spot pulses twice.
void jump_to_comment(PdfViewerApp& app, std::uint16_t page, float x, float y);

// The tool the magic pen lent for one use has been used (`placed` is what it made, if anything):
// the pen comes back. False when the pen had not lent that tool.
bool hand_pen_back(PdfViewerApp& app, tools::ToolType tool, std::optional<tools::SelectedItem> placed);
}  // namespace client::overlays
