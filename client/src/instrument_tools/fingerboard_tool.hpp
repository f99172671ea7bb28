#pragma once
// Fingerboard diagrams of the bowed strings: finger dots on the strings of a position window,
// edited in their editor and committed (an emptied stored diagram goes; a blank new one leaves
// no trace).
#include <cstdint>
#include <optional>
#include <string>

#include "client/src/instrument_tools/stamp_dials.hpp"
#include "client/src/tools/tool_styles.hpp"
#include "shared/src/violin_fingerboard/fingerboard_layout.hpp"
#include "shared/src/violin_fingerboard/violin_fingerboard.hpp"

namespace client::instrument_tools {

namespace vf = ::shared::violin_fingerboard;

// The editor open on one diagram, what its inspector shows and changes: the working copy, the
// stored diagram's id (none for a diagram just dropped, not yet written), its page, and whether
// the panel has been shown for a frame (so that the click that dropped the diagram does not
// close it).
struct ViolinFingerboardEditor {
  vf::ViolinFingerboardData working;
  std::optional<std::string> stored_id;
  uint16_t page_index = 0;
  bool shown = false;
};

struct FingerboardTool {
  float scale = 1.0f;
  std::array<uint8_t, 4> color = {0, 0, 0, 255};
  vf::BowedInstrument instrument = vf::BowedInstrument::Violin;
  std::optional<ViolinFingerboardEditor> editor;
  std::optional<std::string> last_placed;
};

std::optional<vf::ViolinFingerboardData> stored_violin_fingerboard(const StampTarget& t, std::string_view id);
// Sanitised and written as an undo step of its own.
void write_violin_fingerboard(StampTarget& t, vf::ViolinFingerboardData d);
void edit_violin_fingerboard(StampTarget& t, FingerboardTool& tool, std::string_view id);
bool commit_violin_fingerboard_editor(StampTarget& t, FingerboardTool& tool);
// The scale, colour and instrument the tool holds become the armed ones the next diagram takes.
void adopt_armed_look(const FingerboardTool& tool, tools::ToolStyles& s);

// The first diagram of the page (in the map's order) whose box, grown by 2 screen points on every
// side, holds the point: `pos` in page fractions, the page `w` × `h` screen points at `zoom`. Read
// in the hit test's write transaction; the read form serves the searches that hold only a read
// transaction (the hover and the clicks).
std::optional<tools::SelectedItem> violin_fingerboard_at(const platform::crdt::TransactionMut& txn, uint16_t page,
                                                         Vec2 pos, float w, float h, float zoom);
std::optional<tools::SelectedItem> violin_fingerboard_at(const platform::crdt::ReadTxn& txn, uint16_t page,
                                                         Vec2 pos, float w, float h, float zoom);
namespace violin_fingerboard {
// A diagram from a document value in the view frame: none for a value that is not a byte buffer
// or whose bytes do not read as a diagram.
std::optional<vf::ViolinFingerboardData> decode(const platform::crdt::Value& value);
// Moves the diagram by a page-fraction offset, its corner kept on the page, in the caller's
// transaction; the sidecar's diagram map takes the moved copy in the unturned page frame.
void move_in(platform::crdt::TransactionMut& txn, sidecar::ById<vf::ViolinFingerboardData>& diagrams,
             std::string_view id, float dx, float dy);
}  // namespace violin_fingerboard

}  // namespace client::instrument_tools
