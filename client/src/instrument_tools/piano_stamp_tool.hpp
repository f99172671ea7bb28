#pragma once
// The piano stamp tools: finger numbers (1 to 5, with an optional hand letter, perhaps editorial)
// and pedal marks, placed through their dials; a click on a pedal mark flips it to its partner.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/instrument_tools/stamp_dials.hpp"
#include "shared/src/piano_stamp/piano_stamp.hpp"

namespace client::instrument_tools {

namespace ps = ::shared::piano_stamp;

// What the piano tools remember between placements.
struct PianoRemembered {
  ps::PianoSymbol last_finger = ps::PianoSymbol::Finger1;
  ps::PianoSymbol last_pedal = ps::PianoSymbol::PedalDown;
  ps::HandPrefix hand = ps::HandPrefix::None;
  bool editorial = false;
};

// The fixed colours of fingers with a hand letter.
inline constexpr std::array<uint8_t, 4> kRightHandColour = {0x1C, 0x42, 0x96, 0xFF};
inline constexpr std::array<uint8_t, 4> kLeftHandColour = {0xC8, 0x78, 0x00, 0xFF};

// Stores one record under its id as an undo step of its own, in the map and the sidecar state.
void write_piano_stamp(StampTarget& t, const ps::PianoStampData& r);

// A new stamp at a page fraction; it becomes the selection and the last placed mark.
std::string place_piano_stamp(StampTarget& t, const PianoRemembered& rem, uint16_t page, ps::PianoSymbol symbol,
                              Vec2 pos);
// The dials: a pick outside the dead zone is remembered; inside it the remembered value is placed.
std::string place_pedal_from_dial(StampTarget& t, PianoRemembered& rem, uint16_t page, Vec2 pos, Vec2 d);
std::string place_fingering_from_dial(StampTarget& t, PianoRemembered& rem, uint16_t page, Vec2 pos, Vec2 d);

enum class PianoKindFilter : uint8_t { Fingers = 0, Pedals = 1, Any = 2 };

// Every stamp (view frame) of the page under the normalised position; the first of them.
std::vector<ps::PianoStampData> piano_stamps_at(const platform::crdt::ReadTxn& txn, uint16_t page,
                                                PianoKindFilter filter, Vec2 pos, float w, float h, float scale);
std::optional<ps::PianoStampData> piano_stamp_at(const platform::crdt::ReadTxn& txn, uint16_t page,
                                                 PianoKindFilter filter, Vec2 pos, float w, float h, float scale);

// A click with a piano stamp tool: on bare paper the remembered symbol is placed; on a pedal mark
// the user may change, its partner is written (down and up, una corda and tre corde). Returns the
// id written, if any.
std::optional<std::string> piano_stamp_click(StampTarget& t, const PianoRemembered& rem, ToolType tool, uint16_t page,
                                             Vec2 pos, float w, float h, float scale);

// Moves a stamp of the piano stamps' map by (dx, dy) page fractions, carried on to the
// neighbouring pages; x is not clamped.
namespace piano_stamp {
void move_in(platform::crdt::TransactionMut& txn, sidecar::ById<ps::PianoStampData>& stamps, std::string_view id,
             float dx, float dy, uint16_t page_count);
}  // namespace piano_stamp

}  // namespace client::instrument_tools
