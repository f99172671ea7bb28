#pragma once
// The piano stamp tools: finger numbers (1 to 5, with an optional hand letter, perhaps editorial)
// and pedal marks, placed through their dials; a click on a pedal mark flips it to its partner.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/instrument_tools/stamp_dials.hpp"
#include "client/src/tools/piano_stamp.hpp"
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
// The symbol a dial's release places: a pick outside the dead zone is remembered (a pedal symbol; a
// finger with the slot's hand), inside it the remembered one stays.
ps::PianoSymbol pedal_from_dial(PianoRemembered& rem, Vec2 d);
ps::PianoSymbol fingering_from_dial(PianoRemembered& rem, Vec2 d);
// The dials: the symbol above, placed (through the application's operations when the target carries
// them).
std::string place_pedal_from_dial(StampTarget& t, PianoRemembered& rem, uint16_t page, Vec2 pos, Vec2 d);
std::string place_fingering_from_dial(StampTarget& t, PianoRemembered& rem, uint16_t page, Vec2 pos, Vec2 d);

// A click with a piano stamp tool: on bare paper the remembered symbol is placed; on a pedal mark
// the user may change, its partner is written (down and up, una corda and tre corde). Returns the
// id written, if any.
std::optional<std::string> piano_stamp_click(StampTarget& t, const PianoRemembered& rem, ToolType tool, uint16_t page,
                                             Vec2 pos, float w, float h, float scale);

}  // namespace client::instrument_tools
