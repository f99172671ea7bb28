#pragma once
// The room's shared viewports as the overlays keep them: the overlays' clock and the room's
// messages they take, a follower's zoom, what this board reports to the room, the presenter's box
// of a follower's view and the arrivals of other participants' marks. Each call works on the
// overlays' state and on what it reads of the rest of the application (overlays_room_inputs.hpp),
// gathered afresh for the call; what it asks other modules to do goes out as a command.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/theme/shapes.hpp"
#include "client/src/geometry/geometry.hpp"
#include "platform/src/shell/app.hpp"
#include "shared/src/score_map/layout.hpp"

struct ImGuiContext;

namespace shared::room_messages {
struct ViewportUpdate;
struct PresenterFlash;
}  // namespace shared::room_messages
namespace client::canvas::overlays::viewport_share {
struct ViewfinderBox;
}
namespace client::frame::commands {
struct Commands;
}

namespace client::overlays {

namespace commands = frame::commands;

struct OverlaysState;
struct OverlaysRoomInputs;

// What the toolbox's zoom badge reads: whether another participant is presenting, this
// follower's own span of the page width, and the span the presenter last reported.
struct ZoomBadgeFacts {
  bool presenter_active = false;
  std::optional<float> own_span;
  std::optional<float> presenter_span;
};

namespace room {

// The share of the current page's displayed width and height the board shows at its zoom.
std::optional<theme::Vec2> own_span(const OverlaysRoomInputs& in);
// This participant's own zoom span as the room keeps it, under the name it takes part in the room
// with.
std::optional<float> read_own_zoom_span(const OverlaysRoomInputs& in);
// The box of a follower's view over the board's visible rectangle in `in`, and the room left above
// and below it; none before a follower reported its view.
std::optional<canvas::overlays::viewport_share::ViewfinderBox> viewfinder_box(const OverlaysState& o,
                                                                               const OverlaysRoomInputs& in);

// Another board's viewport, and a presenter's flash, as the room sent them.
void take_viewport(OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands& out,
                   const shared::room_messages::ViewportUpdate& u);
void take_flash(OverlaysState& o, const OverlaysRoomInputs& in, const shared::room_messages::PresenterFlash& fl);

// Frame step before the room's messages: the overlays' clock.
void clock(OverlaysState& o, const OverlaysRoomInputs& in, platform::shell::Frame& f);
// What one room's participants showed of their boards goes with that room (a room entered, left
// or changed for another): the presenter's framing this board follows, pending or taken, with the
// followers' views and what was last sent of this board's; who was last seen; their cursors.
void forget_followed_framing(OverlaysState& o);
void forget_presence(OverlaysState& o);
void forget_cursors(OverlaysState& o);
// Following that starts or ends, once a frame before the board: the follower's own span read from
// the room, or dropped with its pending write; a framing of a page the score lacks is dropped.
void follow_state(OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands& out);
// Following switched on by the room window's follow switch: the span the room holds for this
// follower (`span`, read at once), noted as following so that the follow state does not read it
// again.
void follow_switched_on(OverlaysState& o, std::optional<float> span);
// A follower's zoom fitted to the board's viewport in `in` (the board calls it with this frame's,
// before it lays out the pages); the follow state first.
void follow_zoom(OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands& out, platform::shell::Frame& f);
// The part view's follow, asked by the board in a frame that moves to no page: the presenter's
// framing waiting is taken, its centre turned from the displayed page to the page, and the band
// of `layout` that shows it is named (none when nothing waits or no band shows it).
std::optional<std::size_t> presenter_band(OverlaysState& o, const OverlaysRoomInputs& in,
                                          const shared::score_map::layout::PartLayout& layout,
                                          platform::shell::Frame& f);
// Frame step after the board: what this board reports to the room and, while presenting, the box
// of a follower's view.
void report_viewport(OverlaysState& o, const OverlaysRoomInputs& in, platform::shell::Frame& f);
// Frame step before the board: the toast of a mark added out of view (its Jump asks the board for
// the mark's page). Frame step after the board: the glow along the board's edges, and the next
// frame the pages' pen and dials asked for.
void arrival_toast(OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands& out, platform::shell::Frame& f);
void arrivals(OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands& out, platform::shell::Frame& f);

// A zoom the user made: while following a presenter it becomes this participant's own share of
// the page width, written to the room half a second after the newest change.
void note_user_zoom_change(OverlaysState& o, const OverlaysRoomInputs& in, commands::Commands& out,
                           platform::shell::Instant now);
// Writes the follower's own span into the room's metadata and sends it; false without one.
bool write_viewer_zoom_span(const OverlaysState& o, const OverlaysRoomInputs& in);
ZoomBadgeFacts zoom_badge_facts(const OverlaysState& o, const OverlaysRoomInputs& in);
// The badge's Match: the follower's own span becomes `span`, its delayed write called off (the
// caller writes it to the room at once).
void match_presenter_zoom(OverlaysState& o, commands::Commands& out, float span);
// The room the board keeps above and below its pages while this client presents to others.
float viewfinder_pad(const OverlaysState& o, const OverlaysRoomInputs& in);

}  // namespace room

}  // namespace client::overlays
