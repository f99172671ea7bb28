#pragma once
// The layers' inputs the overlays make once a frame before the board: the comments' facts, the
// pins and their takes, other participants' pointers, the presenter's flashes, the score map's part
// lines, the arrivals' beacons, and a follower's page and framing brought into view. Each call works
// on the overlays' state and on what it reads of the rest of the application, gathered afresh for
// the call; what it asks other modules to do goes out as a command, and the calls of the overlays'
// own parts that still see the whole application come as function objects.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/src/overlays/overlays_room_inputs.hpp"
#include "client/src/canvas/overlays/layers.hpp"
#include "client/src/rooms/comments.hpp"
#include "client/src/tools/tool_type.hpp"

namespace client::canvas::overlays {
class BarFixerLayers;
struct ActionSlots;
}
namespace client::document_actions {
struct ScoreMapState;
}
namespace client::frame::commands {
struct Commands;
}

namespace client::overlays {

namespace commands = frame::commands;

struct OverlaysState;

struct OverlaysLayersInputs {
  // The room, the board and the zoom, as the room part reads them.
  OverlaysRoomInputs room;
  // The comments the viewer may see (read only while there is a document, and only
  // for the comments' part of the step).
  std::vector<::client::rooms::comments::ShownComment> shown;
  // The tool in hand, and the comment whose window the page tools opened.
  tools::ToolType tool = tools::ToolType::None;
  std::optional<std::string> popup;
  // Whose takes of the audio pins this viewer hears.
  canvas::overlays::TakeViewer viewer;
  // The score map, and whether the full score is shown (no part chosen); and whether a go-to-page
  // request moves the board this frame.
  const document_actions::ScoreMapState* score_map = nullptr;
  bool full_score_shown = false;
  bool scroll_requested = false;
};

// The overlays' parts that still see the whole application, as the layers call them; the
// application implements every call, and they live as long as it does (the comments' layer keeps
// the window's call).
class OverlaysLayersCalls {
 public:
  virtual ~OverlaysLayersCalls() = default;
  // The open comment's window over its badge, its buttons' choices left in the board's action
  // slots.
  virtual void open_window(const model::CommentData& comment, theme::Vec2 at,
                           canvas::overlays::ActionSlots* slots) const = 0;
  // The bar fixer's layers over the pages.
  virtual const canvas::overlays::BarFixerLayers& bar_fix_layers() const = 0;
};

namespace layers {

// A comment jumped to pulses once the board has reached its page: after the board's frame, the
// first frame with pages and no page request pending takes the waiting flash (dropped when its
// page is past the document's end).
void comment_jump_flash(OverlaysState& o, const OverlaysLayersInputs& in, platform::shell::Frame& f);

// The open comment's window of the last frame forgotten, and the comments' facts read afresh.
// False when the board does not run this frame, and nothing more is made.
bool read_comments(OverlaysState& o, const OverlaysLayersInputs& in);
// The pages' areas and cursors forgotten, the layers' inputs made, a
// follower's zoom, and the presenter's framing brought into view. Before the steps that add their
// own layers (score playback's playhead), so that what they add lasts until the board draws.
void gather(OverlaysState& o, const OverlaysLayersInputs& in, const OverlaysLayersCalls& calls,
            commands::Commands& out, platform::shell::Frame& f);
// After the players and score playback: the presenter's flashes older than their lifetime pruned,
// this participant's new marks announced (`watch_local_marks`), the arrivals' flashes pruned
// (each prune asking its repaint while any is left), and the arrivals' beacons handed to the
// layers made before.
void prune_flashes(OverlaysState& o, const OverlaysRoomInputs& room, platform::shell::Frame& f,
                   const std::function<void()>& watch_local_marks = {});
// Right after the magic pen's frame: a press's closing of the chord editor forgotten once the
// pointer is free.
void after_pen(OverlaysState& o);

}  // namespace layers

}  // namespace client::overlays
