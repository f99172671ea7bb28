#pragma once
// The radial dials of the piano tools: slot i of n stands at equal steps clockwise from straight
// up, 64 units from the press point; a drag picks the slot whose sector holds its direction once it
// leaves the dead zone of radius 14.
#include <array>
#include <cstdint>
#include <optional>

namespace shared::piano_stamp {

inline constexpr float kDialDeadZone = 14.0f;
inline constexpr float kDialSlotRadius = 64.0f;

// The centre of slot i of n relative to the press point (y downwards); an n of 0 counts as 1.
std::array<float, 2> dial_offset(std::uint32_t n, std::uint32_t i);
// The slot the drag offset picks, in single precision; halfway between two slots picks the later.
std::optional<std::uint32_t> dial_pick(std::uint32_t n, float dx, float dy);

std::optional<std::uint32_t> pedal_dial_pick(float dx, float dy);      // 5 slots
std::optional<std::uint32_t> fingering_dial_pick(float dx, float dy);  // 15 slots
std::optional<std::uint32_t> keyboard_dial_pick(float dx, float dy);   // 5 slots
std::optional<std::uint32_t> touch_dial_pick(float dx, float dy);      // 4 slots

}  // namespace shared::piano_stamp
