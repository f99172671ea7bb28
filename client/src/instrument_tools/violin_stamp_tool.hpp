#pragma once
// The bowed-string stamps: bowings, positions, strings and techniques, one tool per family. A
// click on bare paper places the family's remembered symbol, a click on a down-bow or up-bow
// flips it, and a double click with the bowing tool leaves one up-bow.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "client/src/instrument_tools/stamp_dials.hpp"
#include "shared/src/violin_stamp/violin_stamp.hpp"

namespace client::instrument_tools {

namespace vs = ::shared::violin_stamp;

// The id the last single click placed or flipped, and whether it placed it.
struct ViolinStampClick {
  std::string id;
  bool created = false;
};

// Each family's tool starts with the family's default symbol.
struct ViolinRemembered {
  std::array<vs::ViolinSymbol, 4> symbol = {
      vs::default_symbol(vs::ViolinStampFamily::Bow), vs::default_symbol(vs::ViolinStampFamily::Position),
      vs::default_symbol(vs::ViolinStampFamily::String), vs::default_symbol(vs::ViolinStampFamily::Articulation)};
  std::optional<ViolinStampClick> last_click;
};

// Stores one record under its id as an undo step of its own, in the map and the sidecar state.
void write_violin_stamp(StampTarget& t, const vs::ViolinStampData& r);
// A new stamp at a page fraction; it becomes the selection and the last placed mark.
std::string place_violin_stamp(StampTarget& t, uint16_t page, vs::ViolinSymbol symbol, Vec2 pos);
// Swaps a down-bow and an up-bow the user may change; false for other symbols, for a stamp the
// document does not hold and for one the user may not change. The stamp is read from the
// document, so that one loaded from the file or placed by a room peer flips too.
bool flip_violin_stamp(StampTarget& t, std::string_view id);
// Gives a stamp another symbol of its family; true when it has it afterwards (nothing written
// when it already had it). False across families, for a stamp the document does not hold or one
// the user may not change.
bool set_violin_stamp_symbol(StampTarget& t, std::string_view id, vs::ViolinSymbol symbol);

// A single click of a family's tool; records the last click. Returns the id placed or flipped.
std::optional<std::string> violin_stamp_click(StampTarget& t, ViolinRemembered& rem, uint16_t page, uint8_t family,
                                              Vec2 pos, float w, float h, float scale);
// A double click with the bowing tool (it follows the single click of the same gesture).
std::optional<std::string> violin_stamp_double_click(StampTarget& t, ViolinRemembered& rem, ToolType tool,
                                                     uint16_t page, Vec2 pos, float w, float h, float scale);

}  // namespace client::instrument_tools
