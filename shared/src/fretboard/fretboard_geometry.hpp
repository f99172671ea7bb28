#pragma once
// The guitar chord diagram's geometry and names: fret rows shown, starting fret and position
// numeral, the box with its numeral band and badge band, the string grid's place, the cell under a
// pointer, and the tuning presets. Strings are numbered 1 (highest, rightmost) to 6 (lowest).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shared::fretboard {

struct TuningPreset {
  std::string_view name;
  std::array<std::string_view, 6> strings;  // string 1 first
};
std::span<const TuningPreset> tuning_presets();

std::uint8_t clamp_frets(std::uint8_t n);
std::uint8_t clamp_starting_fret(std::uint8_t f);
// "II" ... "XIX"; none below 2.
std::optional<std::string> position_label(std::uint8_t starting_fret);
float string_x(std::uint8_t string, float s);
// The names from string 6 to string 1 joined by spaces; none for the standard or an incomplete
// tuning.
std::optional<std::string> tuning_badge(std::span<const std::string> tuning);
std::optional<std::string> preset_name(std::span<const std::string> tuning);
std::vector<std::string> preset_tuning(const std::array<std::string_view, 6>& names);
std::array<float, 2> diagram_box(std::uint8_t num_frets, std::uint8_t starting_fret,
                                 std::span<const std::string> tuning, float s);
std::array<float, 2> grid_origin(std::uint8_t starting_fret, std::span<const std::string> tuning, float s);
bool diagram_hit(std::uint8_t num_frets, std::uint8_t starting_fret, std::span<const std::string> tuning, float px,
                 float py, float ox, float oy, float s);
// (string, row), row 255 being the band of open and muted marks above the grid.
std::optional<std::pair<std::uint8_t, std::uint8_t>> nearest_cell(std::uint8_t num_frets, std::uint8_t starting_fret,
                                                                  std::span<const std::string> tuning, float px,
                                                                  float py, float ox, float oy, float s);

}  // namespace shared::fretboard
