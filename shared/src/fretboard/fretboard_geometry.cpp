/*
 * Lays out the chord diagram from one scale s and turns a pointer position back into a string and
 * fret row. diagram_box, grid_origin and nearest_cell add up the same numeral band, badge band and
 * 0.19 s mark band, so a changed size must change in all three. The tuning functions compare six
 * names, string 1 first, with the preset table.
 */
#include "shared/src/fretboard/fretboard_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace shared::fretboard {

namespace {

// Standard must stay first, because tuning_badge takes entry 0 as the tuning that needs no badge.
constexpr TuningPreset kPresets[] = {
    {"Standard", {"E", "B", "G", "D", "A", "E"}},
    {"Drop D", {"E", "B", "G", "D", "A", "D"}},
    {"Lute", {"E", "B", "F\u266f", "D", "A", "E"}},
    {"Double Drop D", {"D", "B", "G", "D", "A", "D"}},
};

bool equals(std::span<const std::string> tuning, const std::array<std::string_view, 6>& names) {
  if (tuning.size() != 6) return false;
  for (std::size_t i = 0; i < 6; ++i)
    if (tuning[i] != names[i]) return false;
  return true;
}

float numeral_width(std::uint8_t starting_fret, float s) { return starting_fret >= 2 ? 0.34f * s : 0.0f; }
float badge_height(std::span<const std::string> tuning, float s) { return tuning_badge(tuning) ? 0.17f * s : 0.0f; }

}  // namespace

std::span<const TuningPreset> tuning_presets() { return kPresets; }

std::uint8_t clamp_frets(std::uint8_t n) { return n >= 5 ? 5 : 4; }
std::uint8_t clamp_starting_fret(std::uint8_t f) { return f == 0 ? 1 : std::min<std::uint8_t>(f, 19); }

std::optional<std::string> position_label(std::uint8_t fret) {
  static constexpr std::string_view kRoman[] = {"II", "III", "IV",   "V",   "VI", "VII", "VIII", "IX",    "X",
                                                "XI", "XII", "XIII", "XIV", "XV", "XVI", "XVII", "XVIII", "XIX"};
  if (fret < 2) return std::nullopt;
  // The table starts at fret 2, so fret 5 reads entry 3, "V"; frets above 19 also give "XIX".
  return std::string(kRoman[std::min<int>(fret, 19) - 2]);
}

float string_x(std::uint8_t string, float s) {
  const int n = std::clamp<int>(string, 1, 6);
  return 0.2f * s * static_cast<float>(6 - n);
}

std::optional<std::string> tuning_badge(std::span<const std::string> tuning) {
  if (tuning.size() != 6 || equals(tuning, kPresets[0].strings)) return std::nullopt;
  std::string out;
  // The index is already lowered inside the body, so string 1 comes last and gets no space after
  // it: Drop D gives "D A D G B E".
  for (std::size_t i = 6; i-- > 0;) {
    out += tuning[i];
    if (i) out += ' ';
  }
  return out;
}

std::optional<std::string> preset_name(std::span<const std::string> tuning) {
  // An incomplete tuning counts as Standard, while six names that match no preset give none.
  if (tuning.size() != 6) return std::string("Standard");
  for (const TuningPreset& p : kPresets)
    if (equals(tuning, p.strings)) return std::string(p.name);
  return std::nullopt;
}

std::vector<std::string> preset_tuning(const std::array<std::string_view, 6>& names) {
  return {names.begin(), names.end()};
}

std::array<float, 2> diagram_box(std::uint8_t num_frets, std::uint8_t starting_fret,
                                 std::span<const std::string> tuning, float s) {
  return {s + numeral_width(starting_fret, s),
          0.28f * s * static_cast<float>(clamp_frets(num_frets)) + 0.19f * s + badge_height(tuning, s)};
}

std::array<float, 2> grid_origin(std::uint8_t starting_fret, std::span<const std::string> tuning, float s) {
  return {numeral_width(starting_fret, s), 0.19f * s + badge_height(tuning, s)};
}

bool diagram_hit(std::uint8_t num_frets, std::uint8_t starting_fret, std::span<const std::string> tuning, float px,
                 float py, float ox, float oy, float s) {
  const auto box = diagram_box(num_frets, starting_fret, tuning, s);
  return ox - 2 <= px && px <= ox + box[0] + 2 && oy - 2 <= py && py <= oy + box[1] + 2;
}

std::optional<std::pair<std::uint8_t, std::uint8_t>> nearest_cell(std::uint8_t num_frets, std::uint8_t starting_fret,
                                                                  std::span<const std::string> tuning, float px,
                                                                  float py, float ox, float oy, float s) {
  if (!(s > 0)) return std::nullopt;
  const float c = (px - ox - numeral_width(starting_fret, s)) / (0.2f * s);
  // The negated test also refuses a NaN column. The edges -0.5 and 5.5 round to -1 and 6, hence
  // the clamp below.
  if (!(c >= -0.5f) || c > 5.5f) return std::nullopt;
  const int column = std::clamp(static_cast<int>(std::round(c)), 0, 5);
  const auto string = static_cast<std::uint8_t>(6 - column);
  const float dy = py - oy - (0.19f * s + badge_height(tuning, s));
  if (dy < 0) {
    if (dy >= -0.19f * s) return std::pair{string, std::uint8_t{255}};
    return std::nullopt;
  }
  // A NaN offset fails the test above and would fail the row limit below too, then reach an
  // undefined integer conversion.
  if (!std::isfinite(dy)) return std::nullopt;
  // With s 100, no numeral or badge, and the pointer at 62, 80 from the box corner, column 3.1
  // gives string 3 and (80 - 19) / 28 gives row 2, counted from the top row shown.
  const float row = std::floor(dy / (0.28f * s));
  if (row >= static_cast<float>(clamp_frets(num_frets))) return std::nullopt;
  return std::pair{string, static_cast<std::uint8_t>(row)};
}

}  // namespace shared::fretboard
