#pragma once
// The Magic Pen: a hold opens a dial of other tools; the picked tool is used once and the pen
// comes back. The catalogue of dial tools and the lists the options panel edits; the session's
// phases (tool dial, stamp ring, a picked tool in use) and the per-frame step.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/src/model/magic_pen_catalog.hpp"
#include "client/src/tools/selected_item.hpp"
#include "client/src/tools/tool_type.hpp"

namespace client::tools::magic_pen {

using tools::ToolType;
using ToolList = std::vector<ToolType>;

// The dial's catalogue and its default list are the model's, which the settings read too.
using model::magic_pen::catalog;
using model::magic_pen::CatalogEntry;
using model::magic_pen::default_tool_ids;
using model::magic_pen::DialGroup;
std::string_view group_label(DialGroup group);  // "General", "Music", "Guitar"

ToolList in_catalog_order(const ToolList& list);
std::optional<ToolList> set_enabled(const ToolList& list, ToolType tool, bool on);
ToolList deselect_all(const ToolList& list);
std::optional<ToolList> toggle_group(const ToolList& list, DialGroup group);
ToolList tools_from_ids(const std::vector<std::string>& ids);
// The tools the dial offers: the list's, without the guitar's own (the catalogue's "Guitar"
// group) while the guitar's rail is not shown, and the eraser alone when none is left.
ToolList offered_tools(const ToolList& list, bool guitar_rail_shown);
std::vector<std::string> ids_from_tools(const ToolList& list);

struct Idle {
  bool operator==(const Idle&) const = default;
};
struct ToolDial {
  std::array<float, 2> at{};
  std::uint16_t page = 0;
  // Held while the press that opened it is down; in click mode once that press ended over no slot.
  bool held = true;
  bool click_mode = false;
  bool operator==(const ToolDial&) const = default;
};
struct StampDial {
  std::array<float, 2> at{};
  std::uint16_t page = 0;
  ToolType kind = ToolType::ZorvStamp;
  bool released = false;  // the press that picked the stamp tool on the dial has ended
  bool operator==(const StampDial&) const = default;
};
struct Picked {
  bool held = false;
  std::array<float, 2> at{};
  std::uint16_t page = 0;
  bool pressed = false, dragged = false, released = false;
  ToolType tool = ToolType::Eraser;
  bool operator==(const Picked&) const = default;
};
using Phase = std::variant<Idle, ToolDial, StampDial, Picked>;

struct MagicPenSession {
  std::optional<tools::SelectedItem> target;
  std::optional<std::array<float, 2>> ring;
  Phase phase = Idle{};
  bool dial_press = false;  // the current press belongs to the dial
};

// What the pen asks of the rest of the application, bound once by it.
class PenHost {
 public:
  virtual ~PenHost() = default;
  // The tool in hand, and another put in hand.
  virtual ToolType current_tool() const = 0;
  virtual void set_tool(ToolType tool) const = 0;
  // Whether a mark is selected, and the selection dropped.
  virtual bool has_selection() const = 0;
  virtual void clear_selection() const = 0;
  // The stroke being drawn dropped; true when a published live stroke was removed.
  virtual bool drop_live_stroke() const = 0;
  // The text entry, the comment entry, the chord-diagram editor and the notation palette opened
  // at the hold point.
  virtual void open_text(std::uint16_t page, std::array<float, 2> at) const = 0;
  virtual void open_comment(std::uint16_t page, std::array<float, 2> at) const = 0;
  virtual void open_fretboard_editor(std::uint16_t page, std::array<float, 2> at) const = 0;
  virtual void open_notation_palette(std::uint16_t page, std::array<float, 2> at) const = 0;
  // Starts a recording: none when it started, else the error text.
  virtual std::optional<std::string> start_recording() const = 0;
  virtual bool recording() const = 0;
  // The audio note's pin, placed where the recording was asked for once it ends.
  virtual void pend_audio_pin(std::uint16_t page, std::array<float, 2> at) const = 0;
  virtual void toast(const std::string& text) const = 0;
  // The barre and ligado drags' pending points dropped.
  virtual void clear_drag_points() const = 0;
  // Places a fingering stamp of the kind and finger index at the hold point; returns its id.
  virtual std::string place_stamp(ToolType kind, std::uint8_t finger, std::uint16_t page,
                                  std::array<float, 2> at) const = 0;
  // A barre from the hold point to where the picked barre's press began.
  virtual void pend_barre_dial(std::uint16_t page, std::array<float, 2> at, std::array<float, 2> release) const = 0;
  virtual void request_repaint() const = 0;
  // The document's marks changed: the board's frame is told.
  virtual void mark_changed() const = 0;
  // Where the picked barre's press began, page-normalised, as the canvas recorded it this frame.
  virtual std::optional<std::array<float, 2>> barre_press_point() const = 0;
};

// The pen as the canvas and the flows that end a picked tool's one use reach it: what the pen asks
// of the application, and the application's own operations of the dial, which run the functions
// below over the session the application keeps.
class PenCalls : public PenHost {
 public:
  virtual bool open_magic_pen_dial(std::uint16_t page, float x, float y) const = 0;
  virtual void pick_magic_pen_tool(ToolType tool) const = 0;
  virtual bool place_magic_pen_stamp(std::size_t slot) const = 0;
  virtual bool finish_magic_pen(ToolType tool, std::optional<tools::SelectedItem> target) const = 0;
  virtual void magic_pen_frame() const = 0;
};

// The pointer and keys of one frame, read in one access to the GUI's input state.
struct FrameInput {
  bool any_down = false, any_pressed = false, any_released = false, dragging = false, escape = false;
};

bool open_magic_pen_dial(MagicPenSession& s, PenHost& h, std::uint16_t page, float x, float y);
void pick_magic_pen_tool(MagicPenSession& s, PenHost& h, ToolType tool);
bool place_magic_pen_stamp(MagicPenSession& s, PenHost& h, std::size_t slot);
bool finish_magic_pen(MagicPenSession& s, PenHost& h, ToolType tool, std::optional<tools::SelectedItem> target);
void magic_pen_frame(MagicPenSession& s, PenHost& h, const FrameInput& in);

}  // namespace client::tools::magic_pen
