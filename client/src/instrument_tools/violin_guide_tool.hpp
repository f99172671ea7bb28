#pragma once
// Bowed-string guides: shift lines between two notes and bow-division rulers, each written as an
// undo step of its own.
#include <cstdint>
#include <optional>
#include <string>

#include "client/src/instrument_tools/stamp_dials.hpp"
#include "shared/src/violin_guide/guide_geometry.hpp"
#include "shared/src/violin_guide/violin_guide.hpp"

namespace client::instrument_tools {

namespace vg = ::shared::violin_guide;

struct ViolinGuideTool {
  vg::ViolinGuideStyle style;  // the armed style
  std::array<uint8_t, 4> color = {58, 58, 60, 255};
  float width = 1.5f;
  std::optional<std::string> last_placed;
};

void write_violin_guide(StampTarget& t, const vg::ViolinGuideData& g);
// The end of a guide drag (page fractions, the page w × h): a bow ruler stays level and gets a
// fifth of the page on a click; a shift line needs a drag. Returns the id written.
std::optional<std::string> place_violin_guide(StampTarget& t, ViolinGuideTool& tool, vg::ViolinGuideKind kind,
                                              uint16_t page, std::optional<Vec2> end, Vec2 start, float w, float h);
// The first guide of the page whose end handle, start handle (each within 10 screen points) or
// stroke lies under the point: `pos` in page fractions, the page `w` × `h` screen points at `zoom`.
// Read in the hit test's write transaction; the read form serves the searches that hold only a
// read transaction (the hover and the clicks).
std::optional<tools::SelectedItem> violin_guide_at(const platform::crdt::TransactionMut& txn, uint16_t page, Vec2 pos,
                                                   float w, float h, float zoom);
std::optional<tools::SelectedItem> violin_guide_at(const platform::crdt::ReadTxn& txn, uint16_t page, Vec2 pos,
                                                   float w, float h, float zoom);
namespace violin_guide {
// Moves one end (Start, End) or the whole guide by a page-fraction offset in the caller's
// transaction, and puts the moved copy in the guide map the caller hands in; a missing or
// unreadable entry changes nothing.
void move_in(platform::crdt::TransactionMut& txn, sidecar::ById<vg::ViolinGuideData>& guides, std::string_view id,
             vg::ViolinGuideGrab grab, float dx, float dy);
}  // namespace violin_guide

}  // namespace client::instrument_tools
