#pragma once
// The chrome's share of the application object: the registries and motion of the current frame,
// the pending generic toast, and the chord actions the window's input of this frame produced.
#include <memory>
#include <optional>
#include <vector>

#include "client/src/app/frame_step.hpp"
#include "client/src/chrome/chords.hpp"
#include "client/src/chrome/favorites.hpp"
#include "client/src/chrome/gui.hpp"
#include "client/src/chrome/islands.hpp"
#include "client/src/chrome/notation_toolbar.hpp"
#include "client/src/chrome/overlays.hpp"
#include "client/src/chrome/toast.hpp"
#include "client/src/tools/markup_access.hpp"
#include "client/src/tools/tool_type.hpp"
#include "platform/src/shell/input.hpp"

struct ImGuiContext;

namespace client::chrome {

struct ChromeState {
  ChromeRegistry registry;
  BoardMotion motion;
  ScrollDim dim;
  PendingToast toast;
  std::size_t board_toasts_seen = 0;         // the board's toasts already handed to `toast`
  std::vector<ChordAction> pending_actions;  // from this frame's keys, applied by the frame step
  // The tool out, held here until the tools keep their own state.
  tools::ToolType current_tool = tools::ToolType::None;
  std::optional<std::size_t> open_flyout;
  // The rehearsal timeline: open, and showing a past moment (the rail then gives way to its lone
  // keys); its state lives with the frame step.
  bool timeline_open = false, timeline_past = false;
  std::shared_ptr<struct AppTimeline> timeline;
  // What the board shows of the marks: the View menu's score filters and the timeline's cut-off.
  tools::markup_access::ScoreFilter score_filter;
  std::optional<Rect> room_key_rect;  // the room key's rectangle, which the room window anchors to
  std::optional<Vec2> rail_size;            // the rail island's size in the previous frame
  std::vector<tools::ToolType> remembered;  // per hub, its last used tool
  tools::ToolType erase_fix_remembered = tools::ToolType::Eraser;
  FavoritesState favorites;
  NotationToolbarState notation;
  NotationRowMemory notation_row;
  bool notation_seeded = false;
  std::optional<float> notation_width;  // the toolbar island's width in the previous frame
  // Who joined or left the room, set by the room connection when its participants change.
  std::optional<ParticipantToast> participant;
  // The running count-in of the acoustic page turn: its start and beat length in seconds.
  struct CountIn {
    double start = 0, beat = 0;
  };
  std::optional<CountIn> count_in;
};

// Runs the chord tables over the window's events of the coming frame, before the toolkit sees
// them, and removes what they consumed.
void take_chords(app::PdfViewerApp& app, ImGuiContext* imgui, platform::shell::RawInput& input);

// Frame step: empties the registries, computes the scroll dim, carries out the chords' actions
// that this build can do (quit, full screen, zoom, putting the tool away), draws the tool rail and
// its flyout while a document is open (the rail's dragged place is kept in the settings), and the
// pending toast.
void frame(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices& services);

}  // namespace client::chrome
