#pragma once
// The magic pen's work on one page and frame: the hold that opens its tool dial, the dial and
// the stamp ring after it, and the live preview of a barre or ligado picked on the dial. The
// pen's own stages are held by its tool; this step reads them and answers through `MagicPenOps`.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/src/canvas/overlays/dials.hpp"

namespace client::canvas::overlays {

using theme::Rect;
using theme::Vec2;

enum class PenStage : std::uint8_t { Pen, ToolDial, StampRing, HandOver };

struct MagicPenPageInput {
  // The pen's stage, the page it lives on and its point there (0..1 of the full page).
  PenStage stage = PenStage::Pen;
  std::uint16_t stage_page = 0;
  Vec2 stage_pos;
  dials::RingTool ring_tool = dials::RingTool::Other;
  // The tool dial's held and click-mode flags and the ring's released flag, as the pen's state
  // holds them; the step hands them back changed through `MagicPenOps`.
  dials::ToolDial dial;
  dials::StampRing ring;
  bool hand_over_barre = false;  // the hand-over's tool: Barre, else Ligado
  std::size_t tool_count = 0;    // the magic pen's dial tools
  bool barre_dial_open = false;
  // This page.
  std::uint16_t page = 0;
  Rect full_page;  // the whole page on screen
  Rect page_rect;  // the part shown
  Rect board;      // the visible board
  // The pointer this frame.
  std::optional<Vec2> pointer;
  bool any_down = false;
  bool clicked = false;
  bool pressed_on_page = false;  // a press began on this page this frame
  bool press_held = false;       // the press that began on the page is still down
  bool released = false;         // the page's drag ended or its press was clicked
  Vec2 press_point;
  std::uint64_t press_at = 0;
  std::uint64_t now = 0;
};

struct MagicPenOps {
  std::function<bool(std::uint16_t page, Vec2 pos)> open_dial;  // true when the room saw a change
  std::function<void(const dials::ToolDial& flags)> dial_flags;
  std::function<void(const dials::StampRing& flags)> ring_flags;
  std::function<void(std::size_t slot)> pick_tool;
  std::function<bool(std::size_t slot)> place_stamp;  // true when stored
  std::function<void()> close_dial;                   // back to the pen, nothing picked
  std::function<void()> finish_ring;                  // the stamp gesture ended without a stamp
  std::function<void(const dials::Preview& page_points)> preview;
  std::function<std::optional<std::string>(Vec2 end, Vec2 press)> place_ligado;
  std::function<void(const std::optional<std::string>& placed)> finish_ligado;
  std::function<void(Vec2 release)> barre_next;
};

struct MagicPenPageState {
  dials::HoldToOpen hold;
  dials::PressConsumed consumed;
  std::optional<Vec2> dial_centre;
};

struct MagicPenPageResult {
  bool document_changed = false;
  bool repaint = false;
  std::optional<std::uint64_t> repaint_at;
  std::optional<Vec2> centre;          // where the dial or ring is painted
  std::optional<std::size_t> lit_slot;  // the slot under the pointer
};

// Once a frame before the pages: the press-consumed flag is cleared once every button is up (a
// press a dial used reaches no tool, and the next press works again).
void begin_magic_pen_frame(MagicPenPageState& state, bool any_down);
// Call once per page and frame while the active tool is the magic pen; `state` is shared by all
// pages.
MagicPenPageResult magic_pen_page(MagicPenPageState& state, const MagicPenPageInput& in, const MagicPenOps& ops);

}  // namespace client::canvas::overlays
