#pragma once
// Every change to a staff bar: one edit applied to the stored bar gives the changed bar, or
// nothing when the edit would break the bar's rules or changes nothing. Also new bars from the
// armed tool and grip drags turned into edits.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "shared/src/staff_bar/staff_bar.hpp"
#include "shared/src/staff_bar/staff_layout.hpp"

namespace shared::staff_bar {

namespace staff_edit {
struct InsertEvent {
  StaffEvent event;
  std::size_t index = 0;
};
struct AddHead {
  std::size_t event = 0;
  StaffHead head;
};
struct RemoveHead {
  std::size_t event = 0;
  std::size_t head = 0;
};
struct RemoveEvent {
  std::size_t event = 0;
};
struct SetStep {
  std::size_t event = 0;
  std::size_t head = 0;
  std::int8_t step = 0;
};
struct MoveEvent {
  std::size_t from = 0;
  std::size_t to = 0;
};
struct SetValue {
  std::size_t event = 0;
  metronome::NoteValue value = metronome::NoteValue::Quarter;
};
struct SetDotted {
  std::size_t event = 0;
  bool dotted = false;
};
struct SetAccidental {
  std::size_t event = 0;
  std::size_t head = 0;
  StaffAccidental accidental = StaffAccidental::None;
};
struct MakeRest {
  std::size_t event = 0;
};
struct SetClef {
  Clef clef = Clef::Treble;
};
struct SetTime {
  std::optional<TimeSig> time;
};
struct SetColor {
  std::array<std::uint8_t, 4> color = {0, 0, 0, 255};
};
// Page points.
struct Resize {
  float length = 180;
  float space = 6;
};
// Normalised page units.
struct MoveBy {
  float dx = 0;
  float dy = 0;
};
struct SetStem {
  std::size_t event = 0;
  Stem stem = Stem::Auto;
};
}  // namespace staff_edit

using StaffEdit =
    std::variant<staff_edit::InsertEvent, staff_edit::AddHead, staff_edit::RemoveHead, staff_edit::RemoveEvent,
                 staff_edit::SetStep, staff_edit::MoveEvent, staff_edit::SetValue, staff_edit::SetDotted,
                 staff_edit::SetAccidental, staff_edit::MakeRest, staff_edit::SetClef, staff_edit::SetTime,
                 staff_edit::SetColor, staff_edit::Resize, staff_edit::MoveBy, staff_edit::SetStem>;

inline constexpr float kMinLength = 48, kMaxLength = 1200, kMinSpace = 3, kMaxSpace = 16;

namespace edit {

// Sorts the heads by step (stable) and answers whether the event keeps the rules: at most 6 heads,
// every step in -6..14 (left unsorted otherwise), no two heads on one step.
bool tidy(StaffEvent& event);

std::optional<StaffBarData> apply(const StaffBarData& bar, const StaffEdit& edit);

// A grip dragged to a point in layout space: the length grip's new right end, or the scale
// grip's new position (the bar keeps its proportions). None for other grips.
std::optional<StaffBarData> drag_handle(const StaffBarData& bar, const StaffPart& grip, Vec2 point);

// A new bar tapped (or dragged, to `drag_end`) at a point, in page points.
StaffBarData placed(std::string_view id, std::string_view author, std::uint16_t page_index,
                    std::optional<float> drag_end, Vec2 point, Vec2 page_size, const StaffArmed& armed);

}  // namespace edit

}  // namespace shared::staff_bar
