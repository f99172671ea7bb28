#pragma once
// The piano's interactive marks, placed through their dials: touch marks (arm drop, wrist lift,
// drop-roll, cantabile) and harmony marks (a Roman numeral, an optional figure, a voice letter).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/src/instrument_tools/stamp_dials.hpp"
#include "shared/src/piano_keyboard/mark_layout.hpp"
#include "shared/src/piano_keyboard/piano_keyboard.hpp"

namespace client::instrument_tools {

namespace pk = ::shared::piano_keyboard;

struct PianoMarkRemembered {
  pk::TouchMark touch = pk::TouchMark::ArmDrop;
  pk::HarmonyMark harmony;
};

void write_piano_mark(StampTarget& t, const pk::PianoMarkData& r);
// A new mark at a page fraction; it becomes the selection and the last placed mark.
std::string place_piano_mark(StampTarget& t, uint16_t page, const pk::PianoMark& mark, Vec2 pos);
// A touch pick outside the dead zone is remembered; inside it the remembered mark is placed.
std::string place_touch_from_dial(StampTarget& t, PianoMarkRemembered& rem, uint16_t page, Vec2 pos, Vec2 d);
// With a numeral on the track the new harmony (the track's numeral and figure, the remembered
// voice) is remembered and placed; without one the remembered harmony is placed.
std::string place_harmony_from_dial(StampTarget& t, PianoMarkRemembered& rem, uint16_t page,
                                    const pk::HarmonyDialTrack& track, Vec2 pos);
// The harmony the options row shows: the selected harmony mark's, else the remembered one.
pk::HarmonyMark shown_harmony(const StampTarget& t, const PianoMarkRemembered& rem,
                              const std::optional<tools::SelectedItem>& selection);

}  // namespace client::instrument_tools
